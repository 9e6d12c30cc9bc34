#!/usr/bin/env bash
# Builds a release from scratch into dist/: the Windows installer and zip,
# the Debian package and the Linux tarball, and SHA256SUMS over them. The
# builds start from empty folders, from the committed sources: a tree with
# uncommitted changes is refused, so a release is always one commit.
#
# usage: bash scripts/release.sh
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

if [ -d "$ROOT/.git" ] && [ -n "$(git -C "$ROOT" status --porcelain --untracked-files=no)" ]; then
    echo "release.sh: the tree has uncommitted changes; commit them first" >&2
    exit 1
fi

bash "$ROOT/scripts/install-dependencies.sh"
export NATIVE_BUILD="$ROOT/build/release/native"
export WINDOWS_BUILD="$ROOT/build/release/windows"
rm -rf "$ROOT/build/release"
mkdir -p "$ROOT/build"
# What goes into the packages, and the host tool that writes the presets;
# no tests.
{
    cmake -S "$ROOT" -B "$NATIVE_BUILD" -DCMAKE_BUILD_TYPE=Release &&
        cmake --build "$NATIVE_BUILD" -j "$JOBS" --target Tamarok84 tamarok-host tamarok84_lv2 tamarok84_lv2_ui tamarok84_lv2_turtle &&
        cmake -S "$ROOT" -B "$WINDOWS_BUILD" -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-w64-x86_64.cmake" &&
        cmake --build "$WINDOWS_BUILD" -j "$JOBS" --target Tamarok84
} >"$ROOT/build/release.log" 2>&1 || { tail -n 30 "$ROOT/build/release.log"; exit 1; }

dist="$ROOT/dist"
rm -rf "$dist"
mkdir -p "$dist"
bash "$ROOT/scripts/package-windows.sh" "$dist" >/dev/null
bash "$ROOT/scripts/package-linux.sh" "$dist" >/dev/null
(cd "$dist" && sha256sum -- *.exe *.zip *.deb *.tar.gz >SHA256SUMS)

echo "Tamarok84 $(project_version):"
for file in "$dist"/*; do
    echo "  $file"
done
