#!/usr/bin/env bash
# Packs the Windows plug-in for users: the NSIS installer and a zip archive
# with the same DLL, VST3 bundle, CLAP module, factory presets and read-me,
# both into OUT_DIR. Needs
# the Windows build (the DLL) and the native build (the host tool writes the
# presets through the Linux plug-in: the same state, byte for byte).
#
# usage: package-windows.sh OUT_DIR
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

out="$(mkdir -p "$1" && cd "$1" && pwd)"
version="$(project_version)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

"$NATIVE_BUILD/bin/tamarok-host" presets "$NATIVE_BUILD/bin/Tamarok84.so" "$work/presets" >/dev/null
# Windows text: CRLF line ends.
sed -e "s/@VERSION@/$version/" -e 's/$/\r/' "$ROOT/packaging/windows/ReadMe.txt" >"$work/ReadMe.txt"

installer="$out/Tamarok84-$version-setup.exe"
makensis -V2 -WX -NOCD -DVERSION="$version" -DDLL="$WINDOWS_BUILD/bin/Tamarok84.dll" \
    -DVST3="$WINDOWS_BUILD/vst3-bundles/Tamarok84.vst3" -DCLAP="$WINDOWS_BUILD/clap-plugins/Tamarok84.clap" -DPRESETS="$work/presets" \
    -DREADME="$work/ReadMe.txt" -DOUTFILE="$installer" "$ROOT/packaging/windows/Tamarok84.nsi"

# The archive holds what the installer puts in the plug-in folders, in a
# folder of its own.
archive="$out/Tamarok84-$version-windows-x64.zip"
folder="$work/Tamarok84-$version"
mkdir -p "$folder"
cp "$WINDOWS_BUILD/bin/Tamarok84.dll" "$work/presets/"*.fxp "$work/presets/Tamarok84.fxb" "$folder/"
cp "$work/ReadMe.txt" "$folder/Tamarok84 ReadMe.txt"
cp -r "$WINDOWS_BUILD/vst3-bundles/Tamarok84.vst3" "$folder/"
cp "$WINDOWS_BUILD/clap-plugins/Tamarok84.clap" "$folder/"
rm -f "$archive"
(cd "$work" && zip -q -X -r "$archive" "Tamarok84-$version")

echo "$installer"
echo "$archive"
