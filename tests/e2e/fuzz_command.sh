#!/usr/bin/env bash
# A short fuzzing run of the command interpreter's line parser (fuzz/run_command.sh).
set -uo pipefail
source "$(dirname "$0")/fuzz_lib.sh"
fuzz_init "$1"
fuzz_run "the command-line fuzz target" fuzz-command.log command_artifacts \
    "$FUZZ_ROOT/fuzz/run_command.sh" 10
