#!/usr/bin/env bash
# The fuzz targets of the parsers of outside input (machine.ini, terminal input, the telephone
# directory, the notes' list): each replays its corpus and then runs briefly (fuzz/run.sh).
set -uo pipefail
source "$(dirname "$0")/fuzz_lib.sh"
fuzz_init "$1"
fuzz_run "a parser's fuzz target" fuzz-parsers.log artifacts "$FUZZ_ROOT/fuzz/run.sh" 8 \
    machine_ini_fuzz input_decoder_fuzz tele_file_fuzz dates_fuzz
