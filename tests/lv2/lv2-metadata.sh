#!/usr/bin/env bash
# The bundle's Turtle files as Debian's LV2 tools read them: lv2_validate
# finds no error in them against the LV2 vocabularies Debian installs, and lv2info
# shows the plug-in as designed (ports, ranges, switch labels, unit
# renderings, presets and UI) without a word on stderr.
#
# usage: lv2-metadata.sh BUNDLES_DIR     (the folder that holds tamarok84.lv2)
# Needs lv2_validate (lv2-dev, with sord_validate from sordi) and lv2info
# (lilv-utils).
set -uo pipefail

readonly kPluginUri=urn:tamarok84:filter
bundles=$(realpath "$1")

failures=0
fail() {
    echo "FAIL $*"
    failures=$((failures + 1))
}

for tool in lv2_validate sord_validate lv2info; do
    command -v "$tool" >/dev/null || { echo "FAIL $tool is missing (Debian packages lv2-dev, sordi, lilv-utils)"; exit 1; }
done
work=$(mktemp -d "${TMPDIR:-/tmp}/tamarok-lv2-metadata.XXXXXX")
trap 'rm -rf "$work"' EXIT
# The tools see our bundle alone, in a folder of its own: whatever else the
# build puts beside it is no LV2 bundle to scan.
mkdir "$work/lv2"
ln -s "$bundles/tamarok84.lv2" "$work/lv2/tamarok84.lv2"
bundle="$work/lv2/tamarok84.lv2"
export LV2_PATH="$work/lv2:/usr/lib/lv2"

# 1. lv2_validate checks the files against every LV2 vocabulary installed.
if lv2_validate "$bundle/manifest.ttl" "$bundle/tamarok84.ttl" "$bundle/presets.ttl" >"$work/validate.log" 2>&1 &&
    grep -q '^Found 0 errors' "$work/validate.log"; then
    echo "ok   lv2_validate: $(grep '^Found' "$work/validate.log")"
else
    cat "$work/validate.log"
    fail "lv2_validate finds errors in the bundle's Turtle files"
fi

# 2. lv2info, as a host's plug-in list reads the bundle.
lv2info "$kPluginUri" >"$work/info.txt" 2>"$work/info.err"
status=$?
if [ "$status" -ne 0 ] || [ -s "$work/info.err" ]; then
    cat "$work/info.err"
    fail "lv2info exits with $status or writes to stderr"
fi

# The lines of lv2info's paragraph about one port, by index.
portBlock() {
    awk -v port="$1" '
        /^\tPort [0-9]+:$/ { inside = ($2 == port ":") ; next }
        inside { print }' "$work/info.txt"
}

# expectPort INDEX LINE...: every LINE (a fixed string) is in the port's paragraph.
expectPort() {
    local index=$1 line missing=()
    shift
    local block
    block=$(portBlock "$index")
    for line in "$@"; do
        grep -qF -- "$line" <<<"$block" || missing+=("$line")
    done
    if [ ${#missing[@]} -eq 0 ]; then
        echo "ok   port $index: $(grep -o 'Symbol: *[a-z_]*' <<<"$block" | tr -s ' ')"
    else
        echo "$block"
        fail "port $index lacks: ${missing[*]}"
    fi
}

readonly core=http://lv2plug.in/ns/lv2core
readonly atom=http://lv2plug.in/ns/ext/atom
# lv2info lists a port's classes in no fixed order.
audioIn=("$core#AudioPort" "$core#InputPort")
audioOut=("$core#AudioPort" "$core#OutputPort")
controlIn=("$core#ControlPort" "$core#InputPort")
expectPort 0 "${audioIn[@]}" "Symbol:      in_left" "Name:        Left"
expectPort 1 "${audioIn[@]}" "Symbol:      in_right" "Name:        Right"
expectPort 2 "${audioOut[@]}" "Symbol:      out_left" "Name:        Left"
expectPort 3 "${audioOut[@]}" "Symbol:      out_right" "Name:        Right"
logarithmic="http://lv2plug.in/ns/ext/port-props#logarithmic"
# Plain units: the VST2 plug-in's parameter table, each default its own.
expectPort 4 "${controlIn[@]}" "Symbol:      rate" "Name:        Rate" \
    "Minimum:     0.050000" "Maximum:     2.000000" "Default:     0.492320" "$logarithmic"
expectPort 5 "${controlIn[@]}" "Symbol:      centre" "Name:        Centre" \
    "Minimum:     80.000000" "Maximum:     8000.000000" "Default:     800.000000" "$logarithmic"
expectPort 6 "${controlIn[@]}" "Symbol:      depth" "Name:        Depth" \
    "Minimum:     0.000000" "Maximum:     3.000000" "Default:     1.200000"
expectPort 7 "${controlIn[@]}" "Symbol:      blend" "Name:        Blend" \
    "Minimum:     0.000000" "Maximum:     100.000000" "Default:     65.000000"
expectPort 8 "${controlIn[@]}" "Symbol:      resonance" "Name:        Resonance" \
    "Minimum:     0.500000" "Maximum:     6.000000" "Default:     1.985000"
expectPort 9 "${controlIn[@]}" "Symbol:      input" "Name:        Input" \
    "Minimum:     -24.000000" "Maximum:     12.000000" "Default:     0.000000"
expectPort 10 "${controlIn[@]}" "Symbol:      output" "Name:        Output" \
    "Minimum:     -24.000000" "Maximum:     6.000000" "Default:     0.000000"
# The host's own bypass switch: on (1) processes.
expectPort 11 "${controlIn[@]}" "Symbol:      enabled" "Name:        Enabled" \
    "Designation: $core#enabled" "$core#toggled" "Minimum:     0.000000" "Maximum:     1.000000" "Default:     1.000000"
switch=("${controlIn[@]}" "$core#enumeration" "$core#integer" "Minimum:     0.000000")
expectPort 12 "${switch[@]}" "Symbol:      waveform" "Name:        Waveform" "Maximum:     2.000000" "Default:     0.000000" \
    '0 = "Triangle"' '1 = "Rising saw"' '2 = "Falling saw"'
expectPort 13 "${switch[@]}" "Symbol:      mode" "Name:        Mode" "Maximum:     1.000000" "Default:     1.000000" \
    '0 = "Manual"' '1 = "LFO"'
expectPort 14 "${switch[@]}" "Symbol:      range" "Name:        Range" "Maximum:     1.000000" "Default:     0.000000" \
    '0 = "x1"' '1 = "x10"'
expectPort 15 "$core#ControlPort" "$core#OutputPort" "Symbol:      position" "Name:        Position" \
    "Minimum:     0.000000" "Maximum:     1.000000" "Default:     0.500000"
expectPort 16 "$atom#AtomPort" "$core#InputPort" "Symbol:      control" "$core#connectionOptional"
expectPort 17 "$atom#AtomPort" "$core#OutputPort" "Symbol:      notify" "$core#connectionOptional"
ports=$(grep -cE '^	Port [0-9]+:$' "$work/info.txt")
[ "$ports" -eq 18 ] && echo "ok   18 ports" || fail "lv2info shows $ports ports, not 18"
designated=$(grep -c 'Designation:' "$work/info.txt")
[ "$designated" -eq 1 ] || fail "$designated ports have a designation; only enabled should"

# 3. The unit renderings hosts print values with, in the Turtle lv2info
# writes for the plug-in: each at the panel's precision, two decimals.
lv2info -p "$work/plugin.ttl" "$kPluginUri" >/dev/null 2>&1 || fail "lv2info -p does not write the plug-in's Turtle"
renders=$(awk '
    /^\t(lv2:port \[|\] [,;.])/ { if (symbol != "" && render != "") print symbol " " render; symbol = ""; render = "" }
    /units#render>/ { sub(/.*units#render> "/, ""); sub(/" ;?$/, ""); render = $0 }
    /lv2:symbol "/ { sub(/.*lv2:symbol "/, ""); sub(/" ;?$/, ""); symbol = $0 }' "$work/plugin.ttl" | sort)
expectedRenders=$(sort <<'EOF2'
rate %.2f Hz
centre %.2f Hz
depth %.2f oct
blend %.2f %%
resonance %.2f Q
input %.2f dB
output %.2f dB
EOF2
)
if [ "$renders" = "$expectedRenders" ]; then
    echo "ok   unit renderings: $(tr '\n' ',' <<<"$renders" | sed 's/,$//; s/,/, /g')"
else
    echo "$renders"
    fail "lv2info shows other unit renderings than the panel's two decimals"
fi

# The plug-in as a whole: its class, optional features, state, presets and UI.
expectLine() {
    grep -qF -- "$1" "$work/info.txt" && echo "ok   $2" || fail "lv2info does not show $2 ($1)"
}
expectLine "Name:              Tamarok84" "the name"
expectLine "Class:             Filter Plugin" "the class"
expectLine "Author:            Tamarok84 DSP" "the maker"
expectLine "http://lv2plug.in/ns/lv2core#hardRTCapable" "hard real-time capability"
expectLine "Extension Data:    http://lv2plug.in/ns/ext/state#interface" "the state interface"
grep -q "Required Features" "$work/info.txt" && fail "the plug-in requires features; it should run without any"
presets=$(awk '/^\tPresets:/ { inside = 1; next } inside && /^\t +[^ ]/ { sub(/^[ \t]+/, ""); print; next } { inside = 0 }' \
    "$work/info.txt" | sort | tr '\n' ' ')
[ "$presets" = "Fall Fast Pedal Rise Sweep " ] && echo "ok   presets: $presets" || fail "the presets are '$presets'"
ui=$(awk '/^\tUIs:/ { inside = 1; next } inside && /^\t\t/ { print; next } { inside = 0 }' "$work/info.txt")
if grep -qxF "		$kPluginUri#ui" <<<"$ui" && grep -qF "Class:  http://lv2plug.in/ns/extensions/ui#X11UI" <<<"$ui" &&
    grep -qF "Binary: file://$bundle/tamarok84_ui.so" <<<"$ui"; then
    echo "ok   the X11 UI in tamarok84_ui.so"
else
    echo "$ui"
    fail "lv2info does not show the X11 UI"
fi

echo "lv2 metadata: $failures failed"
[ "$failures" -eq 0 ]
