#!/usr/bin/env bash
# Packs the Linux plug-ins for users, into OUT_DIR: the Debian package
# tamarok84_VERSION_amd64.deb (the LV2 bundle into /usr/lib/lv2, the VST into
# /usr/lib/vst, the VST3 bundle into /usr/lib/vst3, the CLAP module into
# /usr/lib/clap; its Depends worked out by dpkg-shlibdeps) and a .tar.gz with
# the same four for other distributions.
# Needs the native build.
#
# usage: package-linux.sh OUT_DIR
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

out="$(mkdir -p "$1" && cd "$1" && pwd)"
version="$(project_version)"
packaging="$ROOT/packaging/debian"
bundle="$NATIVE_BUILD/bundles/tamarok84.lv2"
vst3="$NATIVE_BUILD/vst3-bundles/Tamarok84.vst3"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The changelog's newest entry names the version being released.
changelog_version="$(sed -n '1s/^tamarok84 (\([^)]*\)).*/\1/p' "$packaging/changelog")"
if [ "$changelog_version" != "$version" ]; then
    echo "package-linux.sh: packaging/debian/changelog starts with $changelog_version, the build is $version" >&2
    exit 1
fi

# The tree the package installs, owned by root, plug-ins stripped and not
# executable: hosts load them, nobody runs them.
tree="$work/tree"
vst3Tree="$tree/usr/lib/vst3/Tamarok84.vst3/Contents"
install -d "$tree/usr/lib/lv2/tamarok84.lv2" "$tree/usr/lib/vst" "$vst3Tree/x86_64-linux" "$vst3Tree/Resources" "$tree/usr/lib/clap" \
    "$tree/usr/share/doc/tamarok84"
install -m 0644 "$bundle"/*.ttl "$bundle"/*.so "$tree/usr/lib/lv2/tamarok84.lv2/"
install -m 0644 "$NATIVE_BUILD/bin/Tamarok84.so" "$tree/usr/lib/vst/"
install -m 0644 "$vst3/Contents/x86_64-linux/Tamarok84.so" "$vst3Tree/x86_64-linux/"
install -m 0644 "$vst3/Contents/Resources/moduleinfo.json" "$vst3Tree/Resources/"
install -m 0644 "$NATIVE_BUILD/clap-plugins/Tamarok84.clap" "$tree/usr/lib/clap/"
strip --strip-unneeded --remove-section=.comment --remove-section=.note "$tree/usr/lib/lv2/tamarok84.lv2/"*.so \
    "$tree/usr/lib/vst/Tamarok84.so" "$vst3Tree/x86_64-linux/Tamarok84.so" "$tree/usr/lib/clap/Tamarok84.clap"
install -m 0644 "$packaging/copyright" "$tree/usr/share/doc/tamarok84/"
gzip -9n <"$packaging/changelog" >"$tree/usr/share/doc/tamarok84/changelog.gz"
chmod 0644 "$tree/usr/share/doc/tamarok84/changelog.gz"

# dpkg-shlibdeps reads the libraries the plug-ins need and names the
# packages that provide them; it wants a source tree around it.
mkdir -p "$work/source/debian"
printf 'Source: tamarok84\n\nPackage: tamarok84\nArchitecture: amd64\n' >"$work/source/debian/control"
depends="$(cd "$work/source" && dpkg-shlibdeps -O -e"$tree/usr/lib/lv2/tamarok84.lv2/tamarok84.so" \
    -e"$tree/usr/lib/lv2/tamarok84.lv2/tamarok84_ui.so" -e"$tree/usr/lib/vst/Tamarok84.so" \
    -e"$vst3Tree/x86_64-linux/Tamarok84.so" -e"$tree/usr/lib/clap/Tamarok84.clap" 2>/dev/null |
    sed -n 's/^shlibs:Depends=//p')"

install -d "$tree/DEBIAN"
sed -e "s/@VERSION@/$version/" -e "s/@DEPENDS@/$depends/" \
    -e "s/@INSTALLED_SIZE@/$(du -k -s --exclude=DEBIAN "$tree" | cut -f1)/" "$packaging/control.in" >"$tree/DEBIAN/control"
(cd "$tree" && find usr -type f -print0 | sort -z | xargs -0 md5sum >DEBIAN/md5sums)
chmod 0644 "$tree/DEBIAN/control" "$tree/DEBIAN/md5sums"

deb="$out/tamarok84_${version}_amd64.deb"
dpkg-deb --root-owner-group -Zxz --build "$tree" "$deb" >/dev/null

# The archive: the bundles and modules, as they go into ~/.lv2, ~/.vst3,
# ~/.clap and ~/.vst.
folder="$work/tamarok84-$version-linux-x86_64"
mkdir -p "$folder"
cp -r "$tree/usr/lib/lv2/tamarok84.lv2" "$folder/"
cp "$tree/usr/lib/vst/Tamarok84.so" "$folder/"
cp -r "$tree/usr/lib/vst3/Tamarok84.vst3" "$folder/"
cp "$tree/usr/lib/clap/Tamarok84.clap" "$folder/"
cp "$packaging/copyright" "$folder/COPYRIGHT"
tarball="$out/tamarok84-$version-linux-x86_64.tar.gz"
tar -C "$work" --owner=0 --group=0 --numeric-owner --sort=name -czf "$tarball" "tamarok84-$version-linux-x86_64"

echo "$deb"
echo "$tarball"
