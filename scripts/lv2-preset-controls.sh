#!/usr/bin/env bash
# Prints the control values of one of the LV2 bundle's presets as lv2apply
# takes them ("-c SYMBOL VALUE" each), read from the bundle's presets.ttl.
# lv2apply loads no presets itself.
#
# usage: lv2-preset-controls.sh BUNDLE_DIR PRESET_LABEL
set -euo pipefail
bundle="$1"
label="$2"
sordi -o ntriples "$bundle/presets.ttl" 2>/dev/null | awk -v label="$label" '
    $2 == "<http://www.w3.org/2000/01/rdf-schema#label>" && $3 == "\"" label "\"" { preset = $1 }
    $2 == "<http://lv2plug.in/ns/lv2core#port>" { portOf[$3] = $1 }
    $2 == "<http://lv2plug.in/ns/lv2core#symbol>" { gsub(/"/, "", $3); symbol[$1] = $3 }
    $2 == "<http://lv2plug.in/ns/ext/presets#value>" { split($3, parts, "\""); value[$1] = parts[2] }
    END {
        if (preset == "") { print "no preset named " label > "/dev/stderr"; exit 1 }
        for (port in portOf)
            if (portOf[port] == preset) printf "-c %s %s ", symbol[port], value[port]
        print ""
    }'
