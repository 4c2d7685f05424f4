#!/usr/bin/env bash
# What the fuzzing scripts share; sourced by run.sh, run_command.sh and run_pkunzip.sh.
# fuzz_build [TARGET...]: sets root, build and timeout, configures the fuzz build with clang
# and builds the targets (all of them when none is named), makes a scratch directory
# ZEL_FUZZ_TMP (in memory where it can) removed on exit, and sets the sanitizers' options.
# ZEL_FUZZ_BUILD names the build directory (default build-fuzz in the source tree);
# ZEL_FUZZ_TIMEOUT the seconds one input may take before it counts as a hang (default 5).
fuzz_build() {
    root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
    build=${ZEL_FUZZ_BUILD:-$root/build-fuzz}
    timeout=${ZEL_FUZZ_TIMEOUT:-5}
    local generator=() targets=()
    if [[ ! -f $build/CMakeCache.txt ]] && command -v ninja >/dev/null; then generator=(-G Ninja); fi
    for t in "$@"; do targets+=(--target "$t"); done
    cmake -S "$root/fuzz" -B "$build" "${generator[@]}" -DCMAKE_CXX_COMPILER=clang++ \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build "$build" --parallel "${targets[@]}"
    local tmp_root=/dev/shm
    [[ -d $tmp_root && -w $tmp_root ]] || tmp_root=${TMPDIR:-/tmp}
    ZEL_FUZZ_TMP=$(mktemp -d "$tmp_root/zel-fuzz-XXXXXX")
    export ZEL_FUZZ_TMP
    trap 'rm -rf -- "$ZEL_FUZZ_TMP"' EXIT
    export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
}
