#!/usr/bin/env bash
# Runs a command on an X display of its own: for tests that change what the
# whole display shares (the root window's resources, such as Xft.dpi), so
# that tests on the common display never see the change.
#
# usage: own-display.sh COMMAND [ARGUMENTS...]
set -u
work=$(mktemp -d "${TMPDIR:-/tmp}/tamarok-display.XXXXXX")
# Xvfb picks a free display number and writes it once it accepts clients.
Xvfb -displayfd 3 -screen 0 2880x1800x24 -nolisten tcp -noreset 3>"$work/number" >"$work/log" 2>&1 &
server=$!
for _ in $(seq 1 1000); do
    [ -s "$work/number" ] && break
    kill -0 "$server" 2>/dev/null || break
    sleep 0.01
done
number=$(head -n 1 "$work/number")
if [ -z "$number" ]; then
    echo "own-display.sh: Xvfb gave no display within 10 s; it said: $(cat "$work/log")" >&2
    kill "$server" 2>/dev/null
    rm -rf "$work"
    exit 1
fi
DISPLAY=":$number" "$@"
status=$?
kill "$server" 2>/dev/null
wait "$server" 2>/dev/null
rm -rf "$work"
exit "$status"
