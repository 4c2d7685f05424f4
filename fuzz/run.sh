#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer and runs each TARGET (default: all of them
# but the command line's, which has run_command.sh) for SECONDS (default 60) over its seed
# corpus and what earlier runs found; exits non-zero when one finds a fault. Given a file
# instead, runs the first TARGET (default fat12_fuzz) on that one input (to replay a fault).
#
#   fuzz/run.sh [SECONDS | INPUT] [TARGET...]
# Targets: fat12_fuzz (diskette images), machine_ini_fuzz, input_decoder_fuzz (terminal
# input), tele_file_fuzz (the telephone directory), dates_fuzz (the notes' list); the seeds of
# NAME_fuzz other than FAT12's are in fuzz/NAME_corpus.
# The build directory and the time an input may take: see fuzz/common.sh.
set -euo pipefail
source "$(dirname "$0")/common.sh"

arg=${1:-60}
shift || true
targets=("$@")
if ((${#targets[@]} == 0)); then
    targets=(fat12_fuzz machine_ini_fuzz input_decoder_fuzz tele_file_fuzz dates_fuzz)
fi
fuzz_build

if [[ -f $arg ]]; then
    "$build/${targets[0]}" -timeout="$timeout" -rss_limit_mb=2048 "$arg"
    exit
fi
[[ $arg =~ ^[0-9]+$ ]] || { echo "usage: fuzz/run.sh [SECONDS | INPUT]" >&2; exit 2; }

status=0
for target in "${targets[@]}"; do
    [[ $target == fat12_fuzz ]] && continue
    name=${target%_fuzz}
    mkdir -p "$build/${name}_corpus" "$build/artifacts"
    "$build/$target" -max_total_time="$arg" -timeout="$timeout" -rss_limit_mb=2048 \
        -max_len=8192 -print_final_stats=1 -artifact_prefix="$build/artifacts/$name-" \
        "$build/${name}_corpus" "$root/fuzz/${name}_corpus" || status=1
done
[[ " ${targets[*]} " == *" fat12_fuzz "* ]] || exit $status

seeds=$build/seeds
if [[ ! -d $seeds || $root/fuzz/make_corpus.sh -nt $seeds ]]; then
    rm -rf -- "$seeds"
    "$root/fuzz/make_corpus.sh" "$seeds.new" "$build/seed_tool"
    mv -- "$seeds.new" "$seeds"
fi
cp -- "$root"/fuzz/corpus/* "$seeds/" 2>/dev/null || true
mkdir -p "$build/corpus" "$build/artifacts"

"$build/fat12_fuzz" -max_total_time="$arg" -timeout="$timeout" -rss_limit_mb=2048 -max_len=65536 \
    -print_final_stats=1 -artifact_prefix="$build/artifacts/" "$build/corpus" "$seeds" || status=1
exit $status
