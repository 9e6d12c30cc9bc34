#!/usr/bin/env bash
# The Debian package as a user gets it: lintian finds no errors in it, it
# holds the LV2 bundle and the VST and nothing else, and its Depends come
# from the libraries the plug-ins need. Then, in a fresh Debian 12 root made
# for the test: `apt-get install ./tamarok84_*.deb` pulls what it needs,
# lv2ls lists the plug-in, lv2apply renders through it exactly as through
# the build's bundle, and `apt-get remove` leaves no file of the package.
# The fresh root needs root and the Debian mirror apt uses; without them the
# test is skipped (exit 77).
#
# usage: debian-package.sh NATIVE_BUILD WORK_DIR
set -uo pipefail
export NATIVE_BUILD="$1"
work="$2"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
rm -rf "$work"
mkdir -p "$work"

source "$root/tests/support/checks.sh"
finish() {
    report "debian package"
}

bash "$root/scripts/package-linux.sh" "$work/dist" >"$work/package.log" 2>&1 || { fail "packaging: $(tail -n 5 "$work/package.log")"; finish; }
deb="$(ls "$work"/dist/tamarok84_*_amd64.deb)"
tarball="$(ls "$work"/dist/tamarok84-*-linux-x86_64.tar.gz)"

# 1. What lintian and dpkg see.
lintian "$deb" >"$work/lintian.log" 2>&1
grep -q '^E:' "$work/lintian.log" && fail "lintian: $(grep '^E:' "$work/lintian.log" | tr '\n' ' ')" || pass
files="$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sort | tr '\n' ' ')"
expected="./usr/lib/clap/Tamarok84.clap ./usr/lib/lv2/tamarok84.lv2/manifest.ttl ./usr/lib/lv2/tamarok84.lv2/presets.ttl ./usr/lib/lv2/tamarok84.lv2/tamarok84.so ./usr/lib/lv2/tamarok84.lv2/tamarok84.ttl ./usr/lib/lv2/tamarok84.lv2/tamarok84_ui.so ./usr/lib/vst/Tamarok84.so ./usr/lib/vst3/Tamarok84.vst3/Contents/Resources/moduleinfo.json ./usr/lib/vst3/Tamarok84.vst3/Contents/x86_64-linux/Tamarok84.so ./usr/share/doc/tamarok84/changelog.gz ./usr/share/doc/tamarok84/copyright "
[ "$files" = "$expected" ] && pass || fail "the package holds: $files"
depends="$(dpkg-deb -f "$deb" Depends)"
for library in libc6 libcairo2 libx11-6; do
    [[ "$depends" == *"$library"* ]] && pass || fail "Depends ($depends) does not name $library"
done
[[ "$depends" != *"libstdc++"* ]] && pass || fail "Depends names libstdc++, which is linked in"
archived="$(tar -tzf "$tarball" | sed 's|^[^/]*/||' | grep -v '/$' | grep -v '^$' | sort | tr '\n' ' ')"
[ "$archived" = "COPYRIGHT Tamarok84.clap Tamarok84.so Tamarok84.vst3/Contents/Resources/moduleinfo.json Tamarok84.vst3/Contents/x86_64-linux/Tamarok84.so tamarok84.lv2/manifest.ttl tamarok84.lv2/presets.ttl tamarok84.lv2/tamarok84.so tamarok84.lv2/tamarok84.ttl tamarok84.lv2/tamarok84_ui.so " ] &&
    pass || fail "the tarball holds: $archived"

# 2. A fresh Debian root: made once per build tree, copied for the test.
if [ "$(id -u)" != 0 ] || ! command -v debootstrap >/dev/null; then
    echo "debian package: the fresh-root part needs root and debootstrap; skipped"
    [ "$failed" -gt 0 ] && finish
    exit 77
fi
base="$NATIVE_BUILD/debian-root"
if [ ! -x "$base/usr/bin/apt-get" ]; then
    mirror="$(grep -hoE 'https?://[^ ]+/debian/?( |$)' /etc/apt/sources.list.d/*.sources /etc/apt/sources.list 2>/dev/null |
        head -n 1 | tr -d ' ')"
    rm -rf "$base"
    if ! debootstrap --variant=minbase bookworm "$base" "$mirror" >"$work/debootstrap.log" 2>&1; then
        fail "debootstrap from $mirror: $(tail -n 3 "$work/debootstrap.log" | tr '\n' ' ')"
        rm -rf "$base"
        finish
    fi
fi
fresh="$work/root"
cp -a "$base/." "$fresh/"
cp /etc/resolv.conf "$fresh/etc/resolv.conf" 2>/dev/null
mount -t proc proc "$fresh/proc"
trap 'umount "$fresh/proc" 2>/dev/null' EXIT
inside() {
    chroot "$fresh" /usr/bin/env -i HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_FRONTEND=noninteractive "$@"
}

cp "$deb" "$fresh/tmp/"
name="$(basename "$deb")"
inside apt-get update -qq >"$work/apt.log" 2>&1
if inside apt-get install -y -qq --no-install-recommends "/tmp/$name" >>"$work/apt.log" 2>&1; then
    pass
else
    fail "apt-get install ./$name: $(tail -n 5 "$work/apt.log" | tr '\n' ' ')"
    finish
fi
for library in libcairo2 libx11-6; do
    inside dpkg-query -W -f='${Status}' "$library" 2>/dev/null | grep -q "install ok installed" && pass ||
        fail "installing the package did not bring $library"
done

# The same render through the installed bundle and through the build's.
inside apt-get install -y -qq --no-install-recommends lilv-utils >>"$work/apt.log" 2>&1 || fail "installing lilv-utils"
inside lv2ls 2>/dev/null | grep -qx 'urn:tamarok84:filter' && pass || fail "lv2ls does not list urn:tamarok84:filter"
"$NATIVE_BUILD/bin/tamarok-host" render "$NATIVE_BUILD/bin/Tamarok84.so" --generate saw --seconds 2 "$fresh/tmp/in.wav" \
    --param Bypass=1 >/dev/null
LV2_PATH="$NATIVE_BUILD/bundles" lv2apply -i "$fresh/tmp/in.wav" -o "$work/built.wav" -c mode 0 urn:tamarok84:filter
inside lv2apply -i /tmp/in.wav -o /tmp/installed.wav -c mode 0 urn:tamarok84:filter >"$work/lv2apply.log" 2>&1 ||
    fail "lv2apply through the installed plug-in: $(tail -n 3 "$work/lv2apply.log" | tr '\n' ' ')"
# The samples, not the files: libsndfile dates its PEAK chunk.
samples() { sox "$1" -t f32 - 2>/dev/null | md5sum; }
[ -s "$fresh/tmp/installed.wav" ] && [ "$(samples "$fresh/tmp/installed.wav")" = "$(samples "$work/built.wav")" ] && pass ||
    fail "lv2apply renders otherwise through the installed plug-in than through the build's"

# Removing the package leaves none of its files.
inside dpkg -L tamarok84 >"$work/package-files"
inside apt-get remove -y -qq tamarok84 >>"$work/apt.log" 2>&1 || fail "apt-get remove tamarok84"
left=""
while read -r path; do
    [ -f "$fresh$path" ] && left="$left $path"
done <"$work/package-files"
[ -e "$fresh/usr/lib/lv2/tamarok84.lv2" ] && left="$left /usr/lib/lv2/tamarok84.lv2/"
[ -e "$fresh/usr/lib/vst3/Tamarok84.vst3" ] && left="$left /usr/lib/vst3/Tamarok84.vst3/"
[ -e "$fresh/usr/lib/clap/Tamarok84.clap" ] && left="$left /usr/lib/clap/Tamarok84.clap"
[ -z "$left" ] && pass || fail "left after apt-get remove:$left"

umount "$fresh/proc"
trap - EXIT
rm -rf "$fresh"
finish
