#!/usr/bin/env bash
# Builds both targets and runs every test: the native suite, the native suite
# under sanitizers, then the Windows suite under Wine with a virtual display.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

bash "$ROOT/scripts/install-dependencies.sh"
configure_and_build

echo "== Native tests"
ctest --test-dir "$NATIVE_BUILD" -j "$JOBS" --output-on-failure

# The platform-free code again under AddressSanitizer + UndefinedBehaviorSanitizer
# and under ThreadSanitizer, with clang.
for sanitizer in address,undefined thread; do
    dir="$ROOT/build/sanitize-${sanitizer%%,*}"
    echo "== Native tests under -fsanitize=$sanitizer"
    CC=clang CXX=clang++ cmake -S "$ROOT" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAMAROK_SANITIZE="$sanitizer" >/dev/null
    cmake --build "$dir" -j "$JOBS"
    ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 TSAN_OPTIONS=halt_on_error=1 \
        ctest --test-dir "$dir" -j "$JOBS" --output-on-failure
done

echo "== Windows tests under Wine"
start_wine_session
ctest --test-dir "$WINDOWS_BUILD" -j "$JOBS" --output-on-failure --timeout 600
