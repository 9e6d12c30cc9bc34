#!/usr/bin/env bash
# Every preset of the bundle, applied by Debian's lv2apply, sounds like the
# VST2 plug-in's program of the same name rendered by tamarok-host: the same
# input gives the same samples within a millionth of full scale. The presets'
# port values are read from the bundle's presets.ttl (through sordi), as
# lv2apply takes them on its command line.
#
# usage: lv2-apply.sh BIN_DIR BUNDLES_DIR WAV_COMPARE WORK_DIR
# BIN_DIR holds tamarok-host and Tamarok84.so; BUNDLES_DIR holds tamarok84.lv2;
# WAV_COMPARE is the lv2_wav_compare program. Needs lv2apply (lilv-utils)
# and sordi (sordi).
set -uo pipefail

readonly kPluginUri=urn:tamarok84:filter
readonly kTolerance=1e-6
bin=$(realpath "$1")
bundles=$(realpath "$2")
compare=$3
work=$4
rm -rf "$work"
mkdir -p "$work/lv2"
# lv2apply sees our bundle alone: whatever else the build puts beside it is
# no LV2 bundle to scan.
ln -s "$bundles/tamarok84.lv2" "$work/lv2/tamarok84.lv2"
export LV2_PATH="$work/lv2"

for tool in lv2apply sordi; do
    command -v "$tool" >/dev/null || { echo "FAIL $tool is missing (Debian packages lilv-utils, sordi)"; exit 1; }
done

# One line per preset: its label, then symbol=value for each port it sets.
readonly pset=http://lv2plug.in/ns/ext/presets
readonly lv2core=http://lv2plug.in/ns/lv2core
sordi -i turtle -o ntriples "$bundles/tamarok84.lv2/presets.ttl" >"$work/presets.nt" ||
    { echo "FAIL sordi cannot read presets.ttl"; exit 1; }
awk -v label="<http://www.w3.org/2000/01/rdf-schema#label>" -v port="<$lv2core#port>" \
    -v value="<$pset#value>" -v symbol="<$lv2core#symbol>" '
    function literal(line) { match(line, /"[^"]*"/); return substr(line, RSTART + 1, RLENGTH - 2) }
    $2 == label { labels[$1] = literal($0) }
    $2 == port { ports[$1] = ports[$1] " " $3 }
    $2 == value { values[$1] = literal($0) }
    $2 == symbol { symbols[$1] = literal($0) }
    END {
        for (preset in labels) {
            line = labels[preset]
            n = split(ports[preset], nodes, " ")
            for (i = 1; i <= n; ++i) line = line " " symbols[nodes[i]] "=" values[nodes[i]]
            print line
        }
    }' "$work/presets.nt" | sort >"$work/presets.txt"

passed=0
failed=0
failure() {
    echo "FAIL $*"
    failed=$((failed + 1))
}

presetCount=$(wc -l <"$work/presets.txt")
[ "$presetCount" -eq 5 ] || failure "presets.ttl holds $presetCount presets, not 5"

# Float input gives float output from lv2apply; the dry render writes the
# tool's own sawtooth chord.
"$bin/tamarok-host" render "$bin/Tamarok84.so" --generate saw --seconds 3 "$work/in.wav" --param Bypass=1 >/dev/null ||
    { echo "FAIL tamarok-host cannot write the input"; exit 1; }

while read -r label assignments; do
    controls=()
    settings=0
    for assignment in $assignments; do
        controls+=(-c "${assignment%%=*}" "${assignment#*=}")
        settings=$((settings + 1))
    done
    [ "$settings" -eq 11 ] || { failure "preset $label sets $settings ports, not 11"; continue; }
    rm -f "$work/lv2.wav" "$work/vst2.wav"
    if ! lv2apply "${controls[@]}" -i "$work/in.wav" -o "$work/lv2.wav" "$kPluginUri" >"$work/lv2apply.log" 2>&1; then
        failure "lv2apply with preset $label: $(cat "$work/lv2apply.log")"
        continue
    fi
    if ! "$bin/tamarok-host" render "$bin/Tamarok84.so" "$work/in.wav" "$work/vst2.wav" --program "$label" \
        >/dev/null 2>"$work/host.log"; then
        failure "tamarok-host with program $label: $(cat "$work/host.log")"
        continue
    fi
    if result=$("$compare" "$work/lv2.wav" "$work/vst2.wav" "$kTolerance" 2>&1); then
        echo "ok   $label: $result"
        passed=$((passed + 1))
    else
        failure "$label: lv2apply and the VST2 plug-in differ: $result"
    fi
done <"$work/presets.txt"

echo "lv2apply against the VST2 plug-in: $passed passed, $failed failed"
[ "$failed" -eq 0 ] && [ "$passed" -eq 5 ]
