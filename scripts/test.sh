#!/usr/bin/env bash
# Builds both targets and runs every test: the native suite (the Linux
# plug-in, its editor on a virtual display, and the plug-in in Ardour), the
# native suite under sanitizers, then the Windows suite under Wine, and last
# the Linux and Windows plug-ins rendering the same input side by side.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

bash "$ROOT/scripts/install-dependencies.sh"
configure_and_build
start_display

# Tests labelled wine need the Windows build running under Wine; they run
# once it does, below.
echo "== Native tests"
ctest --test-dir "$NATIVE_BUILD" -j "$JOBS" --output-on-failure -LE wine

# The platform-free code again under AddressSanitizer + UndefinedBehaviorSanitizer
# and under ThreadSanitizer, with clang.
# The AddressSanitizer build also carries the fuzz targets.
for sanitizer in address,undefined thread; do
    dir="$ROOT/build/sanitize-${sanitizer%%,*}"
    fuzz=OFF
    [ "$sanitizer" = address,undefined ] && fuzz=ON
    echo "== Native tests under -fsanitize=$sanitizer"
    CC=clang CXX=clang++ cmake -S "$ROOT" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DTAMAROK_SANITIZE="$sanitizer" -DTAMAROK_FUZZ="$fuzz" >/dev/null
    cmake --build "$dir" -j "$JOBS"
    ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
        LSAN_OPTIONS=suppressions="$ROOT/tests/lsan-suppressions.txt" \
        TSAN_OPTIONS="halt_on_error=1 suppressions=$ROOT/tests/tsan-suppressions.txt" \
        ctest --test-dir "$dir" -j "$JOBS" --output-on-failure -LE "wine|thirdparty"
done

# Each fuzzer for a bounded time, starting from the corpus kept in the
# repository; what it finds new stays in the build tree. Nine of them at
# 30 s each keep the whole under five minutes. Inputs stay small, except the
# VST3 and CLAP streams', which must reach past the 4096 bytes the plug-in
# reads.
for entry in FuzzStateChunk:1024 FuzzString2Parameter:1024 FuzzHostSequence:1024 FuzzPresetFile:1024 \
             FuzzLv2State:1024 FuzzLv2Messages:1024 FuzzVst3State:5120 FuzzClapState:5120 FuzzClapEvents:1024; do
    target=${entry%%:*}
    max_len=${entry##*:}
    echo "== Fuzzing $target for ${FUZZ_SECONDS:-30} s"
    work="$ROOT/build/fuzz-corpus/$target"
    mkdir -p "$work"
    if ! "$ROOT/build/sanitize-address/bin/$target" -max_total_time="${FUZZ_SECONDS:-30}" -max_len="$max_len" \
        -print_final_stats=1 -artifact_prefix="$work-" "$work" "$ROOT/tests/fuzz/corpus/$target" >"$work.log" 2>&1; then
        tail -n 60 "$work.log"
        echo "$target found a fault; the input is beside $work"
        exit 1
    fi
    grep -E "^(Done|stat::number_of_executed_units)" "$work.log" || true
done

echo "== Windows tests under Wine"
start_wine_session
ctest --test-dir "$WINDOWS_BUILD" -j "$JOBS" --output-on-failure --timeout 600

echo "== The Linux plug-in against the Windows plug-in"
ctest --test-dir "$NATIVE_BUILD" --output-on-failure -L wine
