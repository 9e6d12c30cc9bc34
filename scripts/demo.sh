#!/usr/bin/env bash
# The main job: installs what is missing, builds everything, then plays a
# generated sawtooth chord through the plug-in with the command-line host
# (under Wine) and leaves the results in out/.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

bash "$ROOT/scripts/install-dependencies.sh"
configure_and_build
start_wine_session

OUT="$ROOT/out"
HOST="$WINDOWS_BUILD/bin/tamarok-host.exe"
mkdir -p "$OUT"
cd "$OUT"
# The host tool takes Windows paths; Wine's own converter gives the DLL's.
PLUGIN="$(winepath -w "$WINDOWS_BUILD/bin/Tamarok84.dll")"

# Every render hears the same six seconds of input: three sweeps at the
# default rate.
render() {
    local name="$1"
    shift
    wine "$HOST" render "$PLUGIN" --generate saw --seconds 6 "$name.wav" "$@"
}

echo "== What a host's scan sees (out/info.txt)"
wine "$HOST" info "$PLUGIN" | tr -d '\r' >info.txt
head -n 16 info.txt

echo "== Audio"
render input --param Bypass=1          # the plug-in bypassed: the dry chord
render defaults                         # as a fresh instance starts
render manual --param Mode=0            # the LFO off: the filter rests at Centre
for program in Sweep Pedal Fast Rise Fall; do
    render "$program" --program "$program"
done

echo
echo "Everything is in $OUT:"
ls -l "$OUT"
