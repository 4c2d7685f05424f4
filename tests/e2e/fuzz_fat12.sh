#!/usr/bin/env bash
# A short fuzzing run of the FAT12 volume over damaged diskette images (fuzz/run.sh), built
# beside the test build; any crash, hang or sanitizer report fails. Skipped without clang's
# libFuzzer.
set -uo pipefail

bin_dir=$(cd "${1:?usage: fuzz_fat12.sh BIN_DIR}" && pwd) || exit 1
root=$(cd "$(dirname "$0")/../.." && pwd)

probe=$(mktemp)
trap 'rm -f -- "$probe"' EXIT
if ! command -v clang++ >/dev/null ||
    ! printf 'extern "C" int LLVMFuzzerTestOneInput(const char*, unsigned long) { return 0; }\n' |
    clang++ -fsanitize=fuzzer -x c++ - -o "$probe" 2>/dev/null; then
    echo "SKIP: clang++ with libFuzzer is not installed"
    exit 0
fi

export ZEL_FUZZ_BUILD="$bin_dir/../fuzz-build"
# The tests run side by side, so an input gets more time before it counts as a hang.
export ZEL_FUZZ_TIMEOUT=30
log="$bin_dir/../fuzz-fat12.log"
if ! "$root/fuzz/run.sh" 20 fat12_fuzz >"$log" 2>&1; then
    echo "FAIL: the FAT12 fuzz target found a fault (inputs in $ZEL_FUZZ_BUILD/artifacts)" >&2
    grep -E -A40 "ERROR|fat12_fuzz:|runtime error|deadly signal|timeout" "$log" | head -80 >&2
    tail -5 "$log" >&2
    exit 1
fi
grep -E "^Done|stat::number_of_executed_units" "$log"
echo "PASS"
