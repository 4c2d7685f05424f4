#!/usr/bin/env bash
# A short fuzzing run of PKUNZIP's archive handling (fuzz/run_pkunzip.sh), built beside the
# test build; any crash, hang, sanitizer report or file written outside the target fails.
# Skipped without clang's libFuzzer.
set -uo pipefail

bin_dir=$(cd "${1:?usage: desktop_filemgr_pkunzip_fuzz.sh BIN_DIR}" && pwd) || exit 1
root=$(cd "$(dirname "$0")/../.." && pwd)

probe=$(mktemp)
trap 'rm -f -- "$probe"' EXIT
if ! command -v clang++ >/dev/null ||
    ! printf 'extern "C" int LLVMFuzzerTestOneInput(const char*, unsigned long) { return 0; }\n' |
    clang++ -fsanitize=fuzzer -x c++ - -o "$probe" 2>/dev/null; then
    echo "SKIP: clang++ with libFuzzer is not installed"
    exit 0
fi
for tool in zip python3; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 0; }
done

export ZEL_FUZZ_BUILD="$bin_dir/../fuzz-build"
# The tests run side by side, so an input gets more time before it counts as a hang.
export ZEL_FUZZ_TIMEOUT=30
log="$bin_dir/../fuzz-pkunzip.log"
if ! "$root/fuzz/run_pkunzip.sh" 15 >"$log" 2>&1; then
    echo "FAIL: the PKUNZIP fuzz target found a fault (inputs in $ZEL_FUZZ_BUILD/pkunzip_artifacts)" >&2
    grep -E -A40 "ERROR|pkunzip_fuzz:|runtime error|deadly signal|timeout" "$log" | head -80 >&2
    tail -5 "$log" >&2
    exit 1
fi
grep -E "^Done|stat::number_of_executed_units" "$log"
echo "PASS"
