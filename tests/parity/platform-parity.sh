#!/usr/bin/env bash
# The Linux plug-in sounds exactly like the Windows one: the same input
# rendered through Tamarok84.so by the native host and through Tamarok84.dll
# by the Windows host under Wine gives the same samples, bit for bit, for
# every program at 44.1, 48 and 96 kHz in single and double precision; and a
# state saved by either plug-in loads in the other with the same sound.
#
# usage: platform-parity.sh LINUX_BIN WINDOWS_BIN WORK_DIR
# LINUX_BIN holds tamarok-host and Tamarok84.so, WINDOWS_BIN tamarok-host.exe
# and Tamarok84.dll. Needs Wine with an X display, and sox to read the files.
set -uo pipefail
linux_bin="$1"
windows_bin="$2"
work="$3"
rm -rf "$work"
mkdir -p "$work"

# Wine programs start through the one runner that tries a failed start again.
wine_run="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/cmake/wine-run.sh"
linux_host="$linux_bin/tamarok-host"
so="$linux_bin/Tamarok84.so"
dll="$windows_bin/Tamarok84.dll"

# The Windows host takes Windows paths: the Linux root is drive Z.
windows_path() {
    printf 'Z:%s' "$(realpath -m "$1" | tr '/' '\\')"
}
on_windows() {
    bash "$wine_run" "$windows_bin/tamarok-host.exe" "$@" >/dev/null 2>"$work/wine-stderr"
}
# What a failed Windows render showed: its exit status, what it printed on
# stderr, and whether it wrote its file.
wine_failure() {
    local status="$1" output="$2"
    printf 'the Windows host exited with status %s, wrote %s, and said: %s' "$status" \
        "$([ -s "$output" ] && echo "its output" || echo "no output")" "$(tr '\n' ' ' <"$work/wine-stderr")"
}

passed=0
failed=0
check() {
    local name="$1" linux_wav="$2" windows_wav="$3"
    # The files' headers may differ (the writers differ); the samples may not.
    if sox "$linux_wav" -t f32 "$work/linux.raw" && sox "$windows_wav" -t f32 "$work/windows.raw" &&
        [ -s "$work/linux.raw" ] && cmp -s "$work/linux.raw" "$work/windows.raw"; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        echo "FAILED: $name: the .so and the DLL differ"
    fi
}

for rate in 44100 48000 96000; do
    for program in Sweep Pedal Fast Rise Fall; do
        for precision in single double; do
            flag=()
            [ "$precision" = double ] && flag=(--double)
            name="$program at $rate Hz, $precision precision"
            args=(--generate saw --seconds 1.5 --rate "$rate" --block 300 --program "$program" "${flag[@]}")
            rm -f "$work/linux.wav" "$work/windows.wav"
            "$linux_host" render "$so" "$work/linux.wav" "${args[@]}" >/dev/null 2>"$work/linux-stderr" ||
                { failed=$((failed + 1)); echo "FAILED: $name: $(cat "$work/linux-stderr")"; continue; }
            on_windows render "$(windows_path "$dll")" "$(windows_path "$work/windows.wav")" "${args[@]}" ||
                { status=$?; failed=$((failed + 1)); echo "FAILED: $name: $(wine_failure "$status" "$work/windows.wav")"; continue; }
            check "$name" "$work/linux.wav" "$work/windows.wav"
        done
    done
done

# A state made on one platform, loaded on the other, sounds the same there.
settings=(--program Fall --set Centre=440 --param Blend=0.8 --param Waveform=0.5)
render_state() {
    # $1: where it renders (linux|windows), $2: the state file, $3: the output
    if [ "$1" = linux ]; then
        "$linux_host" render "$so" "$3" --generate noise --seconds 1 --load-state "$2" >/dev/null
    else
        on_windows render "$(windows_path "$dll")" "$(windows_path "$3")" --generate noise --seconds 1 \
            --load-state "$(windows_path "$2")"
    fi
}
"$linux_host" render "$so" "$work/unused.wav" --generate noise --seconds 0.1 "${settings[@]}" \
    --save-state "$work/linux.state" >/dev/null
on_windows render "$(windows_path "$dll")" "$(windows_path "$work/unused.wav")" --generate noise --seconds 0.1 \
    "${settings[@]}" --save-state "$(windows_path "$work/windows.state")"
if cmp -s "$work/linux.state" "$work/windows.state"; then
    passed=$((passed + 1))
else
    failed=$((failed + 1))
    echo "FAILED: the two plug-ins save different states for the same settings"
fi
render_state windows "$work/linux.state" "$work/linux-state-on-windows.wav"
render_state linux "$work/windows.state" "$work/windows-state-on-linux.wav"
check "a Linux state on Windows against a Windows state on Linux" \
    "$work/windows-state-on-linux.wav" "$work/linux-state-on-windows.wav"

echo "platform parity: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
