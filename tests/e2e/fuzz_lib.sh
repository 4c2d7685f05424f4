#!/usr/bin/env bash
# Shared by the tests' short fuzzing runs, each built beside the test build: any crash, hang
# or sanitizer report fails. Sourced, not run (run by itself it does nothing).

# fuzz_init BIN_DIR: skips the test without clang's libFuzzer; sets FUZZ_BIN, FUZZ_ROOT and the
# fuzz build's environment.
fuzz_init() {
    FUZZ_BIN=$(cd "${1:?usage: $0 BIN_DIR}" && pwd) || exit 1
    FUZZ_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
    local probe
    probe=$(mktemp)
    if ! command -v clang++ >/dev/null ||
        ! printf 'extern "C" int LLVMFuzzerTestOneInput(const char*, unsigned long) { return 0; }\n' |
        clang++ -fsanitize=fuzzer -x c++ - -o "$probe" 2>/dev/null; then
        rm -f -- "$probe"
        echo "SKIP: clang++ with libFuzzer is not installed"
        exit 0
    fi
    rm -f -- "$probe"
    export ZEL_FUZZ_BUILD="$FUZZ_BIN/../fuzz-build"
    # The tests run side by side, so an input gets more time before it counts as a hang.
    export ZEL_FUZZ_TIMEOUT=30
}

# fuzz_run WHAT LOG ARTIFACTS COMMAND...: runs the fuzzing command with its output in LOG beside
# the build; a fault shows the report, says where the inputs are, and fails the test.
fuzz_run() {
    local what=$1 log="$FUZZ_BIN/../$2" artifacts=$3
    shift 3
    if ! "$@" >"$log" 2>&1; then
        echo "FAIL: $what found a fault (inputs in $ZEL_FUZZ_BUILD/$artifacts)" >&2
        grep -E -A40 "ERROR|_fuzz:|runtime error|deadly signal|timeout" "$log" | head -80 >&2
        tail -5 "$log" >&2
        exit 1
    fi
    grep -E "^Done|stat::number_of_executed_units" "$log"
    echo "PASS"
}
