#!/usr/bin/env bash
# Tamarok84.clap through a third-party CLAP host: Debian's qtractor, whose
# scan helper loads a plug-in module, makes an instance, and reports its
# ports, parameters and GUI, one line per plug-in. qtractor itself cannot
# start its engine without the ALSA sequencer, which containers lack; its
# scan needs neither.
#
# Usage: qtractor-clap.sh PATH/TO/Tamarok84.clap
# Exit status: 0 all checks passed, 1 a check failed, 77 qtractor not installed.
set -uo pipefail

readonly kSkip=77
readonly kScanner=/usr/lib/x86_64-linux-gnu/qtractor/qtractor_plugin_scan

fail() { echo "FAIL $*"; exit 1; }

[ $# -eq 1 ] && [ -f "$1" ] || fail "usage: $0 PATH/TO/Tamarok84.clap"
plugin=$(realpath "$1")
if [ ! -x "$kScanner" ]; then
    echo "SKIP qtractor is not installed (Debian package qtractor)"
    exit "$kSkip"
fi

# The scanner answers for each request line on its standard input.
scan() { echo "CLAP:$1" | timeout -k 5 30 "$kScanner" 2>&1; }

lines=$(scan "$plugin")
echo "qtractor_plugin_scan: $lines"
[ "$(echo "$lines" | grep -c '^CLAP|')" = 1 ] || fail "expected one plug-in, the scan said: $lines"
IFS='|' read -r kind name audio midi params flags path index id <<<"$(echo "$lines" | grep '^CLAP|')"
[ "$name" = Tamarok84 ] || fail "name $name"
[ "$audio" = 2:2 ] || fail "audio ins:outs $audio, not 2:2"
[ "$midi" = 0:0 ] || fail "MIDI ins:outs $midi, not 0:0"
[ "$params" = 11:0 ] || fail "parameters in:out $params, not 11:0"
[[ ",$flags," == *,EXT,* ]] || fail "no GUI among the flags $flags"
[ "$path" = "$plugin" ] && [ "$index" = 0 ] || fail "path $path, index $index"
echo "ok: $kind $name, $audio audio, $params parameters, flags $flags, id $id"

# A file that is no CLAP module gives no plug-in, and the scanner survives it.
notAPlugin=$(mktemp --suffix=.clap)
trap 'rm -f "$notAPlugin"' EXIT
echo "not a module" >"$notAPlugin"
[ "$(scan "$notAPlugin" | grep -c '^CLAP|')" = 0 ] || fail "a file that is no module was listed"
echo "PASS"
