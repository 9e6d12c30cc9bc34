# The test scripts' checks: each passes or fails with its reason, and the
# last line, which ctest looks for, counts them: "NAME: N passed, M failed".
passed=0
failed=0
pass() { passed=$((passed + 1)); }
fail() {
    failed=$((failed + 1))
    echo "FAILED: $*"
}
report() {
    echo "$1: $passed passed, $failed failed"
    exit $((failed > 0))
}
