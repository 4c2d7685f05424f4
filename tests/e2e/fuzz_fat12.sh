#!/usr/bin/env bash
# A short fuzzing run of the FAT12 volume over damaged diskette images (fuzz/run.sh).
set -uo pipefail
source "$(dirname "$0")/fuzz_lib.sh"
fuzz_init "$1"
fuzz_run "the FAT12 fuzz target" fuzz-fat12.log artifacts "$FUZZ_ROOT/fuzz/run.sh" 20 fat12_fuzz
