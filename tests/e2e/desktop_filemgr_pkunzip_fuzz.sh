#!/usr/bin/env bash
# A short fuzzing run of PKUNZIP's archive handling (fuzz/run_pkunzip.sh); a file written
# outside the target fails it too.
set -uo pipefail
source "$(dirname "$0")/fuzz_lib.sh"
fuzz_init "$1"
for tool in zip python3; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 0; }
done
fuzz_run "the PKUNZIP fuzz target" fuzz-pkunzip.log pkunzip_artifacts \
    "$FUZZ_ROOT/fuzz/run_pkunzip.sh" 15
