#!/usr/bin/env bash
# The Windows editor at the display's DPI: in a Wine prefix of its own whose
# display is set to 144 DPI (LogPixels, as Windows' display settings keep
# it), the editor opens at 150% and effEditGetRect says so.
#
# usage: display-dpi.sh WINDOWS_BIN WORK_DIR
set -uo pipefail
windows_bin="$1"
work="$2"
rm -rf "$work"
mkdir -p "$work"
export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wineboot -i >/dev/null 2>&1
wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 144 /f >/dev/null 2>&1
# The value is read when Wine starts: a new server for the test.
wineserver -k
wineserver -w
cd "$windows_bin" || exit 1
TAMAROK_DISPLAY_DPI=144 bash "$(dirname "${BASH_SOURCE[0]}")/../../cmake/wine-run.sh" editor_window_tests.exe --gtest_filter='EditorZoom.OpensAtTheDisplaysDpi' 2>&1 | tr -d '\r'
status=${PIPESTATUS[0]}
wineserver -k
exit "$status"
