#!/usr/bin/env bash
# Builds the command-line fuzz target with clang's libFuzzer and runs it for SECONDS (default
# 60) over the seeds in fuzz/command_corpus and what earlier runs found; exits non-zero when
# it finds a fault. Given a file instead, runs the target on that one input.
#
#   fuzz/run_command.sh [SECONDS | INPUT]
# ZEL_FUZZ_BUILD names the build directory (default build-fuzz in the source tree);
# ZEL_FUZZ_TIMEOUT the seconds one input may take before it counts as a hang (default 5).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${ZEL_FUZZ_BUILD:-$root/build-fuzz}
arg=${1:-60}
timeout=${ZEL_FUZZ_TIMEOUT:-5}

generator=()
if [[ ! -f $build/CMakeCache.txt ]] && command -v ninja >/dev/null; then generator=(-G Ninja); fi
cmake -S "$root/fuzz" -B "$build" "${generator[@]}" -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --parallel --target command_fuzz
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

if [[ -f $arg ]]; then
    "$build/command_fuzz" -timeout="$timeout" "$arg"
    exit
fi
[[ $arg =~ ^[0-9]+$ ]] || { echo "usage: fuzz/run_command.sh [SECONDS | INPUT]" >&2; exit 2; }
mkdir -p "$build/command_corpus" "$build/command_artifacts"
"$build/command_fuzz" -max_total_time="$arg" -timeout="$timeout" -rss_limit_mb=2048 -max_len=4096 \
    -print_final_stats=1 -artifact_prefix="$build/command_artifacts/" \
    "$build/command_corpus" "$root/fuzz/command_corpus"
