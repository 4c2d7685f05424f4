#!/usr/bin/env bash
# A short fuzzing run of the machine's processor on random guest code (fuzz/run.sh): no host
# signal and no sanitizer report, whatever the code does; and of the processor judged by
# libx86emu on code the fuzzer chooses: no disagreement.
set -uo pipefail
source "$(dirname "$0")/fuzz_lib.sh"
fuzz_init "$1"
fuzz_run "the processor's fuzz target" fuzz-processor.log artifacts "$FUZZ_ROOT/fuzz/run.sh" 15 \
    processor_fuzz differential_fuzz
