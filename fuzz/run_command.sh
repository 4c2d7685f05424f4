#!/usr/bin/env bash
# Builds the command-line fuzz target with clang's libFuzzer and runs it for SECONDS (default
# 60) over the seeds in fuzz/command_corpus and what earlier runs found; exits non-zero when
# it finds a fault. Given a file instead, runs the target on that one input.
#
#   fuzz/run_command.sh [SECONDS | INPUT]
# The build directory and the time an input may take: see fuzz/common.sh.
set -euo pipefail
source "$(dirname "$0")/common.sh"

arg=${1:-60}
fuzz_build command_fuzz

if [[ -f $arg ]]; then
    "$build/command_fuzz" -timeout="$timeout" "$arg"
    exit
fi
[[ $arg =~ ^[0-9]+$ ]] || { echo "usage: fuzz/run_command.sh [SECONDS | INPUT]" >&2; exit 2; }
mkdir -p "$build/command_corpus" "$build/command_artifacts"
"$build/command_fuzz" -max_total_time="$arg" -timeout="$timeout" -rss_limit_mb=2048 -max_len=4096 \
    -print_final_stats=1 -artifact_prefix="$build/command_artifacts/" \
    "$build/command_corpus" "$root/fuzz/command_corpus"
