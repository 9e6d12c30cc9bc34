#!/usr/bin/env bash
# Tamarok84.so in a third-party host, Debian's Ardour 7, with no display:
#  1. Ardour's VST2 scanner indexes the plug-in, and its cache entry must
#     describe it (id, names, channels, editor);
#  2. Ardour's Lua session host runs it on a track of a session whose engine
#     is a private JACK server with the dummy driver (ardour-session.lua
#     holds those checks: sound, parameters, programs, save and reload).
# Everything Ardour and JACK write goes to one temporary folder, and the JACK
# server is stopped by its process id however the script ends.
#
# Usage: ardour-vst.sh PATH/TO/Tamarok84.so
# Exit status: 0 all checks passed, 1 a check failed, 77 Ardour not installed.
set -uo pipefail

readonly kSkip=77
readonly kPluginId=1414351666  # 'TMK2'
readonly kScanner=/usr/lib/ardour7/ardour-vst-scanner
readonly kArdourLibraries=/usr/lib/ardour7
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

fail() { echo "FAIL $*"; exit 1; }

[ $# -eq 1 ] && [ -f "$1" ] || fail "usage: $0 PATH/TO/Tamarok84.so"
plugin=$(realpath "$1")

if ! command -v ardour7-lua >/dev/null || [ ! -x "$kScanner" ]; then
    echo "SKIP Ardour 7 is not installed (Debian package ardour)"
    exit "$kSkip"
fi
command -v jackd >/dev/null && command -v jack_lsp >/dev/null || fail "jackd and jack_lsp missing (Debian package jackd2)"

work=$(mktemp -d "${TMPDIR:-/tmp}/tamarok-ardour.XXXXXX")
# Its cleanup, and the start and stop of the private JACK server.
source "$here/ardour-jack.sh"
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

# A private home: Ardour's configuration, plug-in cache and scan log, and
# anything else it writes, stay in the temporary folder.
export HOME="$work/home"
export XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache" XDG_DATA_HOME="$work/data"
export XDG_STATE_HOME="$work/state" XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$HOME" "$XDG_CONFIG_HOME/ardour7/scripts" "$XDG_CACHE_HOME" "$XDG_DATA_HOME" "$XDG_STATE_HOME" "$work/vst"
mkdir -m 700 "$XDG_RUNTIME_DIR"
cp "$here"/ardour-scripts/*.lua "$XDG_CONFIG_HOME/ardour7/scripts/"
# The plug-in alone in the folder Ardour searches, so nothing else is scanned.
# Its date goes back a few seconds: Ardour ignores a cache entry that is not
# newer than the plug-in's file, to whole seconds, as if installed after the
# scan.
cp "$plugin" "$work/vst/Tamarok84.so"
touch -d "@$(($(date +%s) - 5))" "$work/vst/Tamarok84.so"

echo "Ardour: $(timeout 10 ardour7-lua --version 2>&1 | head -n 1)"

# 1. The scanner: the same program Ardour runs to index VST2 plug-ins; it
# writes one cache file per plug-in, which Ardour later lists plug-ins from.
start=$SECONDS
LD_LIBRARY_PATH="$kArdourLibraries" timeout -k 5 30 "$kScanner" --force "$work/vst/Tamarok84.so" >"$work/scan.log" 2>&1
scanStatus=$?
[ "$scanStatus" -eq 0 ] || { cat "$work/scan.log"; fail "ardour-vst-scanner exited with $scanStatus"; }
cacheFiles=("$XDG_CACHE_HOME"/ardour7/vst/*.v2i)
[ -f "${cacheFiles[0]}" ] && [ ${#cacheFiles[@]} -eq 1 ] || { cat "$work/scan.log"; fail "ardour-vst-scanner wrote no cache file"; }
expectedAttributes=(
    "binary=\"$work/vst/Tamarok84.so\""
    "id=\"$kPluginId\""
    'name="Tamarok84 VST2"'
    'creator="Tamarok84 DSP"'
    'category="Effect"'
    'n_inputs="2"'
    'n_outputs="2"'
    'n_midi_inputs="0"'
    'n_midi_outputs="0"'
    'is_instrument="0"'
    'can_process_replace="1"'
    'has_editor="1"'
)
for attribute in "${expectedAttributes[@]}"; do
    grep -qF -- "$attribute" "${cacheFiles[0]}" || { cat "${cacheFiles[0]}"; fail "the scanner's cache entry lacks $attribute"; }
done
echo "ok   ardour-vst-scanner indexes the plug-in: ${#expectedAttributes[@]} attributes as expected ($((SECONDS - start)) s)"

# 2. Ardour's Lua session host, on a JACK server of our own: its name keeps
# it and its clients apart from any other server on the machine, and no
# client may start one by itself.
export JACK_DEFAULT_SERVER="tamarok-ardour-$$"
export JACK_NO_START_SERVER=1
export TAMAROK_SESSION_DIR="$work/session" LXVST_PATH="$work/vst"

# Runs one step of ardour-session.lua; its check lines go to the output. A run
# in which Ardour lost its JACK connection is started over.
runArdourStep() {
    local step=$1 log="$work/$1.log" status attempt
    for attempt in $(seq "$kAttempts"); do
        [ "$step" = create ] && rm -rf "$TAMAROK_SESSION_DIR"
        startJack
        TAMAROK_ARDOUR_STEP=$step timeout -k 5 60 ardour7-lua "$here/ardour-session.lua" >"$log" 2>&1
        status=$?
        stopJack
        if grep -Eq "$kArdourJackBreakage" "$log" || grep -Eq "$kServerJackBreakage" "$work/jackd.log"; then
            echo "note Ardour lost its JACK connection during '$step' (attempt $attempt of $kAttempts); starting over"
            continue
        fi
        grep -E '^(ok|FAIL|DONE|Error)' "$log"
        if [ "$status" -ne 0 ] || grep -q '^FAIL' "$log" || ! grep -q '^DONE' "$log"; then
            echo "--- ardour7-lua ($step) exited with $status; its whole output:"
            cat "$log"
            echo "--- the JACK server's output:"
            cat "$work/jackd.log"
            return 1
        fi
        return 0
    done
    cat "$log"
    echo "FAIL Ardour lost its JACK connection in all $kAttempts attempts at '$step'"
    return 1
}

start=$SECONDS
runArdourStep create || fail "Tamarok84.so in Ardour: session"

# What Ardour saved: the plug-in by its id, and its state as a chunk that is
# the plug-in's own (its magic number, 'TMKC', stored little-endian).
sessionFile="$TAMAROK_SESSION_DIR/tamarok.ardour"
chunkMagic=$(sed -n 's/.*<chunk[^>]*>\([^<]*\)<\/chunk>.*/\1/p' "$sessionFile" | head -n 1 | base64 -d 2>/dev/null | head -c 4)
if grep -qF "type=\"lxvst\" unique-id=\"$kPluginId\"" "$sessionFile" && [ "$chunkMagic" = CKMT ]; then
    echo "ok   the saved session holds the plug-in and its state chunk"
else
    fail "the saved session lacks the plug-in or its state chunk (chunk starts '$chunkMagic')"
fi

runArdourStep reload || fail "Tamarok84.so in Ardour: reload"
echo "PASS Tamarok84.so in Ardour: scanned, run, programs and parameters set, saved and reloaded ($((SECONDS - start)) s in Ardour)"
