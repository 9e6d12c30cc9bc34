#!/usr/bin/env bash
# The Windows installer as a user runs it, under Wine in a Windows of its
# own: a silent install puts exactly the plug-in, its presets and its
# read-me into the chosen folder, the VST3 bundle and the CLAP module into
# the common VST3 and CLAP folders, and registers an uninstaller; the installed
# DLL loads and renders as the built one does, its presets load; installing
# again replaces the DLL, and an install elsewhere moves it; the uninstaller
# removes all of that and nothing else. The zip holds the same files.
#
# usage: windows-installer.sh NATIVE_BUILD WINDOWS_BUILD WORK_DIR
set -uo pipefail
export NATIVE_BUILD="$1" WINDOWS_BUILD="$2"
work="$3"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
rm -rf "$work"
mkdir -p "$work"

source "$root/tests/support/checks.sh"
finish() {
    wineserver -k >/dev/null 2>&1
    report "windows installer"
}

bash "$root/scripts/package-windows.sh" "$work/dist" >"$work/package.log" 2>&1 || { fail "packaging: $(tail -n 5 "$work/package.log")"; finish; }
installer="$(ls "$work"/dist/Tamarok84-*-setup.exe)"
archive="$(ls "$work"/dist/Tamarok84-*-windows-x64.zip)"

# A fresh Windows: nothing of an earlier run, and a server of its own that
# `wineserver -w` can wait for.
export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wineboot -i >/dev/null 2>&1
wineserver -w
drive="$WINEPREFIX/drive_c"

# Every Windows program starts through the one runner that tries a failed
# start again.
run() {
    bash "$root/cmake/wine-run.sh" "$@" >/dev/null 2>"$work/run-stderr"
    local status=$?
    wineserver -w
    [ $status -eq 0 ] || echo "  $1 exited with status $status: $(tr '\n' ' ' <"$work/run-stderr")"
    return $status
}
# Every file and folder under C:, less what Windows itself keeps changing.
snapshot() {
    (cd "$drive" && find . -path ./windows -prune -o -path ./users -prune -o -print | sort)
}
expected_files="Fall.fxp Fast.fxp Pedal.fxp Rise.fxp Sweep.fxp Tamarok84 ReadMe.txt Tamarok84.dll Tamarok84.fxb"
files_in() {
    (cd "$1" 2>/dev/null && ls -1 | tr '\n' ' ' | sed 's/ $//')
}
registered() {
    wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Tamarok84' /v "$1" 2>/dev/null | tr -d '\r' |
        awk -v name="$1" '$1 == name { $1 = ""; $2 = ""; sub(/^ +/, ""); print }'
}
uninstaller="$drive/Program Files/Tamarok84/Uninstall Tamarok84.exe"
host="$WINDOWS_BUILD/bin/tamarok-host.exe"
samples() { sox "$1" -t f32 - 2>/dev/null | md5sum; }

# 1. A silent install into a folder of the user's, which holds another
#    plug-in already.
mkdir -p "$drive/Plugins/VST2"
echo "someone else's" >"$drive/Plugins/VST2/Other.dll"
before="$(snapshot)"
run "$installer" /S '/D=C:\Plugins\VST2' || fail "the silent install failed"
installed="$drive/Plugins/VST2"
[ "$(files_in "$installed")" = "Fall.fxp Fast.fxp Other.dll Pedal.fxp Rise.fxp Sweep.fxp Tamarok84 ReadMe.txt Tamarok84.dll Tamarok84.fxb" ] &&
    pass || fail "installed files: $(files_in "$installed")"
cmp -s "$installed/Tamarok84.dll" "$WINDOWS_BUILD/bin/Tamarok84.dll" && pass || fail "the installed DLL is not the built one"
vst3="$drive/Program Files/Common Files/VST3/Tamarok84.vst3"
cmp -s "$vst3/Contents/x86_64-win/Tamarok84.vst3" "$WINDOWS_BUILD/vst3-bundles/Tamarok84.vst3/Contents/x86_64-win/Tamarok84.vst3" &&
    cmp -s "$vst3/Contents/Resources/moduleinfo.json" "$WINDOWS_BUILD/vst3-bundles/Tamarok84.vst3/Contents/Resources/moduleinfo.json" &&
    pass || fail "the VST3 bundle is not in Common Files\\VST3 as built"
cmp -s "$drive/Program Files/Common Files/CLAP/Tamarok84.clap" "$WINDOWS_BUILD/clap-plugins/Tamarok84.clap" &&
    pass || fail "the CLAP module is not in Common Files\\CLAP as built"
[ -f "$uninstaller" ] && pass || fail "no uninstaller"
[ "$(registered DisplayName)" = "Tamarok84 1.0.0" ] && [ "$(registered Publisher)" = "Tamarok84 DSP" ] &&
    [ "$(registered InstallLocation)" = 'C:\Plugins\VST2' ] && pass ||
    fail "Add/Remove Programs shows '$(registered DisplayName)' by '$(registered Publisher)' in '$(registered InstallLocation)'"

# 2. The installed DLL renders what the built one renders, and its presets
#    load as the programs they are named after.
render() { bash "$root/cmake/wine-run.sh" "$host" render "$@" >/dev/null 2>"$work/render-stderr"; }
render 'C:\Plugins\VST2\Tamarok84.dll' --generate saw --seconds 1 'C:\installed.wav' --load-preset 'C:\Plugins\VST2\Fall.fxp'
render "Z:$(echo "$WINDOWS_BUILD/bin/Tamarok84.dll" | tr '/' '\\')" --generate saw --seconds 1 'C:\built.wav' --program Fall
[ -s "$drive/installed.wav" ] && [ "$(samples "$drive/installed.wav")" = "$(samples "$drive/built.wav")" ] && pass ||
    fail "the installed DLL with Fall.fxp does not sound like the built one with Fall: $(cat "$work/render-stderr")"
rm -f "$drive/installed.wav" "$drive/built.wav"

# 3. Installing over an older install replaces the DLL.
echo "an older Tamarok84" >"$installed/Tamarok84.dll"
run "$installer" /S '/D=C:\Plugins\VST2' || fail "the install over the old one failed"
cmp -s "$installed/Tamarok84.dll" "$WINDOWS_BUILD/bin/Tamarok84.dll" && pass || fail "the older DLL stayed"

# 4. The uninstaller removes everything the install made, and nothing else.
run "$uninstaller" /S || fail "the uninstaller failed"
after="$(snapshot)"
[ "$before" = "$after" ] && pass || fail "the uninstall left or took: $(diff <(echo "$before") <(echo "$after") | grep '^[<>]' | tr '\n' ' ')"
[ -z "$(registered DisplayName)" ] && pass || fail "still in Add/Remove Programs"

# 5. Without a folder, the common VST2 folder, made by the install and gone
#    with it; an install elsewhere later moves the plug-in there.
before="$(snapshot)"
run "$installer" /S || fail "the install into the default folder failed"
common="$drive/Program Files/Common Files/VST2"
[ "$(files_in "$common")" = "$expected_files" ] && pass || fail "default folder holds: $(files_in "$common")"
run "$installer" /S '/D=C:\Elsewhere' || fail "the install elsewhere failed"
[ "$(files_in "$drive/Elsewhere")" = "$expected_files" ] && [ ! -e "$common" ] && pass ||
    fail "after moving: C:\\Elsewhere holds '$(files_in "$drive/Elsewhere")', the common folder $( [ -e "$common" ] && echo stays || echo went)"
run "$uninstaller" /S || fail "the second uninstall failed"
after="$(snapshot)"
[ "$before" = "$after" ] && pass || fail "the second uninstall left or took: $(diff <(echo "$before") <(echo "$after") | grep '^[<>]' | tr '\n' ' ')"

# 6. The zip holds the same files in a folder of their own, the same DLL.
mkdir -p "$work/unzipped"
(cd "$work/unzipped" && unzip -q "$archive")
[ "$(files_in "$work/unzipped"/Tamarok84-*)" = "Fall.fxp Fast.fxp Pedal.fxp Rise.fxp Sweep.fxp Tamarok84 ReadMe.txt Tamarok84.clap Tamarok84.dll Tamarok84.fxb Tamarok84.vst3" ] && pass || fail "the zip holds: $(files_in "$work/unzipped"/Tamarok84-*)"
cmp -s "$work/unzipped"/Tamarok84-*/Tamarok84.vst3/Contents/x86_64-win/Tamarok84.vst3 \
    "$WINDOWS_BUILD/vst3-bundles/Tamarok84.vst3/Contents/x86_64-win/Tamarok84.vst3" && pass || fail "the zip's VST3 module is not the built one"
cmp -s "$work/unzipped"/Tamarok84-*/Tamarok84.dll "$WINDOWS_BUILD/bin/Tamarok84.dll" && pass || fail "the zip's DLL is not the built one"

finish
