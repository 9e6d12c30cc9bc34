#!/usr/bin/env bash
# Builds both targets and runs every test: the native suite, then the Windows
# suite under Wine with a virtual display.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

bash "$ROOT/scripts/install-dependencies.sh"
configure_and_build

echo "== Native tests"
ctest --test-dir "$NATIVE_BUILD" -j "$JOBS" --output-on-failure

echo "== Windows tests under Wine"
start_wine_session
ctest --test-dir "$WINDOWS_BUILD" -j "$JOBS" --output-on-failure --timeout 600
