#!/usr/bin/env bash
# The fuzz targets of the parsers of outside input (machine.ini, terminal input, the telephone
# directory, the notes' list): each replays its corpus and then runs briefly (fuzz/run.sh);
# any crash, hang or sanitizer report fails. Skipped without clang's libFuzzer.
set -uo pipefail

bin_dir=$(cd "${1:?usage: fuzz_parsers.sh BIN_DIR}" && pwd) || exit 1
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
export ZEL_FUZZ_TIMEOUT=30
log="$bin_dir/../fuzz-parsers.log"
if ! "$root/fuzz/run.sh" 8 machine_ini_fuzz input_decoder_fuzz tele_file_fuzz dates_fuzz \
    >"$log" 2>&1; then
    echo "FAIL: a parser's fuzz target found a fault (inputs in $ZEL_FUZZ_BUILD/artifacts)" >&2
    grep -E -A40 "ERROR|_fuzz:|runtime error|deadly signal|timeout" "$log" | head -80 >&2
    tail -5 "$log" >&2
    exit 1
fi
grep -E "^Done|stat::number_of_executed_units" "$log"
echo "PASS"
