#!/usr/bin/env bash
# The LV2 bundle in a third-party host, Debian's Ardour 7, with no display:
# Ardour's Lua session host finds the plug-in by its URI on LV2_PATH, runs it
# on a track of a session whose engine is a private JACK server with the
# dummy driver, applies a preset and sets controls (ardour-lv2.lua holds
# those checks), saves the session and loads it again. Between the two, this
# script reads what Ardour saved: the ports in the session file and the
# plug-in's own state (program and appearance) in the state folder beside
# it. The appearance has no control in a headless host, so the saved state is
# edited to the silver panel, as a user would have picked it in the UI; after
# the reload Ardour saves the plug-in's whole state as a user preset, which
# must hold the preset's program and that appearance. A warning or an error
# in Ardour's log fails the test as a failed check does.
# Everything Ardour and JACK write goes to one temporary folder, and the JACK
# server is stopped by its process id however the script ends.
#
# Usage: ardour-lv2.sh PATH/TO/BUNDLES     (the folder that holds tamarok84.lv2)
# Exit status: 0 all checks passed, 1 a check failed, 77 Ardour not installed.
set -uo pipefail

readonly kSkip=77
readonly kPluginUri=urn:tamarok84:filter
readonly kPedalProgram=1
readonly kSilverAppearance=2
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

fail() { echo "FAIL $*"; exit 1; }

[ $# -eq 1 ] && [ -f "$1/tamarok84.lv2/manifest.ttl" ] || fail "usage: $0 PATH/TO/BUNDLES (the folder that holds tamarok84.lv2)"
bundles=$(realpath "$1")

if ! command -v ardour7-lua >/dev/null; then
    echo "SKIP Ardour 7 is not installed (Debian package ardour)"
    exit "$kSkip"
fi
command -v jackd >/dev/null && command -v jack_lsp >/dev/null || fail "jackd and jack_lsp missing (Debian package jackd2)"

work=$(mktemp -d "${TMPDIR:-/tmp}/tamarok-ardour-lv2.XXXXXX")
# Its cleanup, and the start and stop of the private JACK server.
source "$here/ardour-jack.sh"
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

# A private home: Ardour's configuration, its user presets (~/.lv2) and
# anything else it writes stay in the temporary folder. Only the bundles'
# folder is searched for LV2 plug-ins.
export HOME="$work/home"
export XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache" XDG_DATA_HOME="$work/data"
export XDG_STATE_HOME="$work/state" XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$HOME" "$XDG_CONFIG_HOME/ardour7/scripts" "$XDG_CACHE_HOME" "$XDG_DATA_HOME" "$XDG_STATE_HOME"
mkdir -m 700 "$XDG_RUNTIME_DIR"
cp "$here"/ardour-scripts/*.lua "$XDG_CONFIG_HOME/ardour7/scripts/"
# Ardour searches a folder that holds our bundle alone: whatever else the
# build puts beside it is no LV2 bundle to scan.
mkdir -p "$work/lv2"
ln -s "$bundles/tamarok84.lv2" "$work/lv2/tamarok84.lv2"
export LV2_PATH="$work/lv2"

echo "Ardour: $(timeout 10 ardour7-lua --version 2>&1 | head -n 1)"

# Ardour's Lua session host, on a JACK server of our own: its name keeps it
# and its clients apart from any other server on the machine, and no client
# may start one by itself.
export JACK_DEFAULT_SERVER="tamarok-ardour-lv2-$$"
export JACK_NO_START_SERVER=1
export TAMAROK_SESSION_DIR="$work/session"

# Ardour's log holds no warning and no error: each would be about the
# plug-in or the session, but for the one line Ardour writes at every start
# on a machine without the General MIDI synth its auditioner looks for.
readonly kArdourLogProblem='^\[?(warning|error|critical)\]?:'
readonly kArdourOwnWarning='^\[WARNING\]: No synth for midi-audition found\.$'

# Runs one step of ardour-lv2.lua; its check lines go to the output. A run
# in which Ardour lost its JACK connection is started over.
runArdourStep() {
    local step=$1 log="$work/$1.log" status attempt
    for attempt in $(seq "$kAttempts"); do
        [ "$step" = create ] && rm -rf "$TAMAROK_SESSION_DIR"
        [ "$step" = reload ] && rm -rf "$HOME/.lv2"
        startJack
        TAMAROK_ARDOUR_STEP=$step timeout -k 5 60 ardour7-lua "$here/ardour-lv2.lua" >"$log" 2>&1
        status=$?
        stopJack
        if grep -Eq "$kArdourJackBreakage" "$log" || grep -Eq "$kServerJackBreakage" "$work/jackd.log"; then
            echo "note Ardour lost its JACK connection during '$step' (attempt $attempt of $kAttempts); starting over"
            continue
        fi
        grep -E '^(ok|FAIL|DONE|Error)' "$log"
        local problems
        problems=$(grep -Ei "$kArdourLogProblem" "$log" | grep -Ev "$kArdourOwnWarning")
        [ -n "$problems" ] && echo "FAIL Ardour's log during '$step' holds: $problems"
        if [ "$status" -ne 0 ] || [ -n "$problems" ] || grep -q '^FAIL' "$log" || ! grep -q '^DONE' "$log"; then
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

# The plug-in's saved integer PROPERTY in a Turtle state file, as lilv writes it.
savedInt() {
    sed -n "s/.*<$kPluginUri#$1> \"\\(-\\?[0-9]*\\)\"^^xsd:int.*/\\1/p" "$2" | head -n 1
}

start=$SECONDS
runArdourStep create || fail "tamarok84.lv2 in Ardour: session"

# What Ardour saved: the plug-in by its URI and the preset it last applied,
# and the plug-in's state in the one state folder beside the session.
sessionFile="$TAMAROK_SESSION_DIR/tamarok.ardour"
grep -qF "type=\"lv2\" unique-id=\"$kPluginUri\"" "$sessionFile" || fail "the saved session does not hold the plug-in by its URI"
grep -qF 'last-preset-label="Pedal"' "$sessionFile" || fail "the saved session does not name the Pedal preset"
stateFiles=("$TAMAROK_SESSION_DIR"/plugins/*/state*/state.ttl)
[ -f "${stateFiles[0]}" ] && [ ${#stateFiles[@]} -eq 1 ] || fail "Ardour saved ${#stateFiles[@]} plug-in state files, not one"
stateFile=${stateFiles[0]}
program=$(savedInt program "$stateFile")
appearance=$(savedInt appearance "$stateFile")
if [ "$program" = "$kPedalProgram" ] && [ "$appearance" = 0 ]; then
    echo "ok   the saved session holds the plug-in, and its state the Pedal program ($program) and the first appearance"
else
    cat "$stateFile"
    fail "the saved state holds program '$program' and appearance '$appearance', not $kPedalProgram and 0"
fi
sed -i "s/\\(<$kPluginUri#appearance> \"\\)0\"/\\1$kSilverAppearance\"/" "$stateFile"
[ "$(savedInt appearance "$stateFile")" = "$kSilverAppearance" ] || fail "could not set the saved appearance"

runArdourStep reload || fail "tamarok84.lv2 in Ardour: reload"

# The state Ardour asked of the reloaded plug-in.
presetFile="$HOME/.lv2/Tamarok84_Reloaded.lv2/Reloaded.ttl"
[ -f "$presetFile" ] || fail "Ardour wrote no preset file $presetFile"
program=$(savedInt program "$presetFile")
appearance=$(savedInt appearance "$presetFile")
if [ "$program" = "$kPedalProgram" ] && [ "$appearance" = "$kSilverAppearance" ]; then
    echo "ok   the reloaded plug-in's state holds the Pedal program ($program) and the silver appearance ($appearance)"
else
    cat "$presetFile"
    fail "the reloaded plug-in's state holds program '$program' and appearance '$appearance', not $kPedalProgram and $kSilverAppearance"
fi
echo "PASS tamarok84.lv2 in Ardour: found by URI, run, preset and controls applied, saved and reloaded with its state ($((SECONDS - start)) s in Ardour)"
