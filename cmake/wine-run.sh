#!/usr/bin/env bash
# Runs a Windows program under Wine: for ctest's Windows tests and for every
# test script that starts one itself. Now and then, under load, Wine fails to
# start a program at all: it exits with an error before the program has
# printed a thing. Such a run is tried once more, and says so; a program that
# ran and failed is never run again.
out="$(mktemp)"
err="$(mktemp)"
trap 'rm -f "$out" "$err"' EXIT
for attempt in 1 2; do
    wine "$@" >"$out" 2>"$err"
    status=$?
    if [ "$status" -eq 0 ] || [ -s "$out" ] || [ "$attempt" -eq 2 ]; then
        cat "$out"
        cat "$err" >&2
        exit "$status"
    fi
    echo "wine-run: Wine did not start $1 (exit status $status, nothing printed, stderr: $(tr '\n' ' ' <"$err")); trying once more" >&2
done
