#!/usr/bin/env bash
# The VST3 bundle in a third-party host, Debian's Ardour 7, with no display:
#  1. Ardour's VST3 scanner indexes the bundle from ~/.vst3, and its cache
#     entry must describe the plug-in (class ID, names, category, buses);
#  2. Ardour's Lua session host, which loads VST3s from that cache only, runs
#     it on a track of a session whose engine is a private JACK server with
#     the dummy driver, in three steps that each load what the step before
#     saved (ardour-vst3.lua holds those checks: parameters by index, sound,
#     Ardour's own bypass, automation, programs, save and reload). Between
#     the steps this script reads the plug-in's own state in what Ardour
#     saved. A warning or an error in Ardour's output fails the test as a
#     failed check does.
# Everything Ardour and JACK write goes to one temporary folder, and the JACK
# server is stopped by its process id however the script ends.
#
# Usage: ardour-vst3.sh PATH/TO/Tamarok84.vst3
# Exit status: 0 all checks passed, 1 a check failed, 77 Ardour not installed.
set -uo pipefail

readonly kSkip=77
readonly kClassId=565354544D4B3274616D61726F6B3834
readonly kScanner=/usr/lib/ardour7/ardour-vst3-scanner
readonly kArdourLibraries=/usr/lib/ardour7
# A step takes 5 to 10 seconds; one that runs far longer has hung.
readonly kStepSeconds=45
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

fail() { echo "FAIL $*"; exit 1; }

[ $# -eq 1 ] && [ -f "$1/Contents/x86_64-linux/Tamarok84.so" ] || fail "usage: $0 PATH/TO/Tamarok84.vst3 (a bundle with Contents/x86_64-linux/Tamarok84.so)"
bundle=$(realpath "$1")

if ! command -v ardour7-lua >/dev/null || [ ! -x "$kScanner" ]; then
    echo "SKIP Ardour 7 is not installed (Debian package ardour)"
    exit "$kSkip"
fi
command -v jackd >/dev/null && command -v jack_lsp >/dev/null || fail "jackd and jack_lsp missing (Debian package jackd2)"

work=$(mktemp -d "${TMPDIR:-/tmp}/tamarok-ardour-vst3.XXXXXX")
# Its cleanup, and the start and stop of the private JACK server.
source "$here/ardour-jack.sh"
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

# A private home: ~/.vst3, Ardour's configuration, its plug-in cache and
# anything else it writes stay in the temporary folder. LV2_PATH names an
# empty folder, so no other plug-in is loaded.
export HOME="$work/home"
export XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache" XDG_DATA_HOME="$work/data"
export XDG_STATE_HOME="$work/state" XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$HOME/.vst3" "$XDG_CONFIG_HOME/ardour7/scripts" "$XDG_CACHE_HOME" "$XDG_DATA_HOME" "$XDG_STATE_HOME" "$work/lv2"
mkdir -m 700 "$XDG_RUNTIME_DIR"
export LV2_PATH="$work/lv2"
cp "$here"/ardour-scripts/*.lua "$XDG_CONFIG_HOME/ardour7/scripts/"
# The bundle installed as a user installs it. Its dates go back a few
# seconds: Ardour ignores a cache entry that is not newer than the module,
# to whole seconds, as if the module had changed after the scan.
installed="$HOME/.vst3/Tamarok84.vst3"
cp -R "$bundle" "$installed"
find "$installed" -exec touch -h -d "@$(($(date +%s) - 5))" {} +

echo "Ardour: $(timeout 10 ardour7-lua --version 2>&1 | head -n 1)"

# 1. The scanner: the program Ardour runs to index VST3 bundles; it loads
# the module, reads the factory and the component's buses, and writes one
# cache file per bundle.
start=$SECONDS
LD_LIBRARY_PATH="$kArdourLibraries" timeout -k 5 30 "$kScanner" --force "$installed" >"$work/scan.log" 2>&1
scanStatus=$?
[ "$scanStatus" -eq 0 ] || { cat "$work/scan.log"; fail "ardour-vst3-scanner exited with $scanStatus"; }
! grep -Eiq '^\[?(warning|error)' "$work/scan.log" || { cat "$work/scan.log"; fail "ardour-vst3-scanner complained"; }
cacheFiles=("$XDG_CACHE_HOME"/ardour7/vst/*.v3i)
[ -f "${cacheFiles[0]}" ] && [ ${#cacheFiles[@]} -eq 1 ] || { cat "$work/scan.log"; fail "ardour-vst3-scanner wrote no cache file"; }
expectedAttributes=(
    "bundle=\"$installed\""
    "module=\"$installed/Contents/x86_64-linux/Tamarok84.so\""
    "uid=\"$kClassId\""
    'name="Tamarok84"'
    'vendor="Tamarok84 DSP"'
    'category="Fx|Filter"'
    'n_inputs="2"'
    'n_outputs="2"'
    'n_aux_inputs="0"'
    'n_aux_outputs="0"'
    'n_midi_inputs="0"'
    'n_midi_outputs="0"'
)
for attribute in "${expectedAttributes[@]}"; do
    grep -qF -- "$attribute" "${cacheFiles[0]}" || { cat "${cacheFiles[0]}"; fail "the scanner's cache entry lacks $attribute"; }
done
[ "$(grep -c '<VST3Info ' "${cacheFiles[0]}")" -eq 1 ] || { cat "${cacheFiles[0]}"; fail "the scanner's cache entry does not hold exactly one class"; }
echo "ok   ardour-vst3-scanner indexes the bundle: ${#expectedAttributes[@]} attributes as expected ($((SECONDS - start)) s)"

# 2. Ardour's Lua session host, on a JACK server of our own: its name keeps
# it and its clients apart from any other server on the machine, and no
# client may start one by itself.
export JACK_DEFAULT_SERVER="tamarok-ardour-vst3-$$"
export JACK_NO_START_SERVER=1
export TAMAROK_SESSION_DIR="$work/session"

# Ardour's output holds no warning and no error: each would be about the
# plug-in or the session, but for the one line Ardour writes at every start
# on a machine without the General MIDI synth its auditioner looks for.
readonly kArdourLogProblem='^\[?(warning|error|critical)\]?:'
readonly kArdourOwnWarning='^\[WARNING\]: No synth for midi-audition found\.$'

# Runs one step of ardour-vst3.lua; its check lines go to the output. A run
# in which Ardour lost its JACK connection is started over, on the session as
# it was before the step.
runArdourStep() {
    local step=$1 log="$work/$1.log" before="$work/session-before-$1" status attempt
    if [ "$step" = create ]; then
        rm -rf "$before"
    else
        cp -R "$TAMAROK_SESSION_DIR" "$before"
    fi
    for attempt in $(seq "$kAttempts"); do
        rm -rf "$TAMAROK_SESSION_DIR"
        [ -d "$before" ] && cp -R "$before" "$TAMAROK_SESSION_DIR"
        startJack
        TAMAROK_ARDOUR_STEP=$step timeout -k 5 "$kStepSeconds" ardour7-lua "$here/ardour-vst3.lua" >"$log" 2>&1
        status=$?
        stopJack
        if grep -Eq "$kArdourJackBreakage" "$log" || grep -Eq "$kServerJackBreakage" "$work/jackd.log"; then
            echo "note Ardour lost its JACK connection during '$step' (attempt $attempt of $kAttempts); starting over"
            continue
        fi
        grep -E '^(ok|FAIL|DONE|Error)' "$log"
        if [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
            echo "FAIL Ardour hung during '$step': it was stopped after $kStepSeconds s; its last line: $(grep -v '^$' "$log" | tail -n 1)"
        fi
        local problems
        problems=$(grep -Ei "$kArdourLogProblem" "$log" | grep -Ev "$kArdourOwnWarning")
        [ -n "$problems" ] && echo "FAIL Ardour's output during '$step' holds: $problems"
        if [ "$status" -ne 0 ] || [ -n "$problems" ] || grep -q '^FAIL' "$log" || ! grep -q '^DONE' "$log"; then
            echo "--- ardour7-lua ($step) exited with $status; its whole output:"
            cat "$log"
            echo "--- the JACK server's output, its end:"
            tail -n 40 "$work/jackd.log"
            return 1
        fi
        return 0
    done
    cat "$log"
    echo "FAIL Ardour lost its JACK connection in all $kAttempts attempts at '$step'"
    return 1
}

# The plug-in's own state in a saved session: Ardour keeps a VST3's state
# in the layout of a .vstpreset file (header with the class ID, chunks, a
# list of them), base64 in the processor's <chunk>. Prints the component
# state's program and its eleven normalized values, one a line, after
# checking it is the plug-in's 108-byte chunk ('TMKC' little-endian, version
# 2, eleven values); fails otherwise.
pluginState() {
    local session=$1 blob="$work/state.bin"
    sed -n 's/.*<chunk>\([^<]*\)<\/chunk>.*/\1/p' "$session" | head -n 1 | base64 -d >"$blob" 2>/dev/null
    readInt() { od -An -v --endian=little -t "d$2" -j "$1" -N "$2" "$blob" | tr -d ' '; }
    readText() { tail -c "+$(($1 + 1))" "$blob" | head -c "$2"; }
    [ "$(readText 0 4)" = VST3 ] && [ "$(readText 8 32)" = "$kClassId" ] || { echo "not a VST3 state of class $kClassId"; return 1; }
    local list count entry offset="" size=""
    list=$(readInt 40 8)
    [ "$(readText "$list" 4)" = List ] || { echo "no chunk list"; return 1; }
    count=$(readInt $((list + 4)) 4)
    for ((entry = list + 8; entry < list + 8 + 20 * count; entry += 20)); do
        if [ "$(readText "$entry" 4)" = Comp ]; then
            offset=$(readInt $((entry + 4)) 8)
            size=$(readInt $((entry + 12)) 8)
        fi
    done
    [ -n "$offset" ] || { echo "no component state"; return 1; }
    [ "$size" -eq 108 ] && [ "$(readText "$offset" 4)" = CKMT ] && [ "$(readInt $((offset + 4)) 4)" -eq 2 ] &&
        [ "$(readInt $((offset + 12)) 4)" -eq 11 ] || { echo "the component state is not the plug-in's chunk ($size bytes)"; return 1; }
    readInt $((offset + 8)) 4
    od -An -v --endian=little -t f8 -w8 -j $((offset + 16)) -N 88 "$blob" | tr -d ' '
}

# Compares pluginState's output with a program and eleven values.
checkPluginState() {
    local what=$1 session=$2 expected=$3 state
    state=$(pluginState "$session") || fail "$what: $state"
    if awk -v expected="$expected" 'BEGIN { n = split(expected, e, " ") }
            { got[NR] = $1 }
            END {
                if (NR != n) exit 1
                if (got[1] != e[1]) exit 1
                for (i = 2; i <= n; ++i) if (got[i] - e[i] > 1e-6 || e[i] - got[i] > 1e-6) exit 1
            }' <<<"$state"; then
        echo "ok   $what: program and values $(echo $state)"
    else
        fail "$what: program and values are $(echo $state), not $expected"
    fi
}

start=$SECONDS
runArdourStep create || fail "Tamarok84.vst3 in Ardour: session"

# Ardour keeps the parameters by their VST3 IDs, which are the VST2
# indices; the values set by index reached the plug-in's parameters with
# those indices: 0.1 ... 0.7, then Bypass on, Waveform's middle position,
# Mode manual, Range on. No program was chosen (0, the first).
idsFile="$TAMAROK_SESSION_DIR/ids.ardour"
grep -qF "type=\"vst3\" unique-id=\"$kClassId\"" "$idsFile" || fail "the snapshot does not hold the VST3 by its class ID"
portIds=$(sed -n '/<vst3 /,/<\/vst3>/s/.*<Port id="\([0-9]*\)".*/\1/p' "$idsFile" | tr '\n' ' ')
[ "$portIds" = "0 1 2 3 4 5 6 7 8 9 10 " ] || fail "Ardour saved the parameters under the IDs '$portIds', not 0 to 10"
echo "ok   Ardour saves the parameters under the IDs 0 to 10"
checkPluginState "the plug-in's state after the parameters set by index" "$idsFile" "0 0.1 0.2 0.3 0.4 0.5 0.6 0.7 1 0.5 0 1"

runArdourStep reload || fail "Tamarok84.vst3 in Ardour: reload"

# The program Ardour chose is the plug-in's program 1 in its state, with
# Centre edited after it (0.25, a decade below the sine).
sessionFile="$TAMAROK_SESSION_DIR/tamarok.ardour"
grep -qF 'last-preset-label="Pedal"' "$sessionFile" || fail "the saved session does not name the Pedal program"
checkPluginState "the plug-in's state after the Pedal program and an edit" "$sessionFile" \
    "1 0.62 0.25 0.4 1 0.27 0.6666666666666666 0.8 0 0 0 0"

runArdourStep recall || fail "Tamarok84.vst3 in Ardour: recall"
echo "PASS Tamarok84.vst3 in Ardour: scanned, run, parameters by ID, bypass, automation, a program, saved and reloaded twice ($((SECONDS - start)) s in Ardour)"
