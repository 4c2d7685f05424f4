#!/usr/bin/env bash
# Builds PKUNZIP's fuzz target with clang's libFuzzer and runs it for SECONDS (default 60) over
# seed archives made here (Info-ZIP zip: stored, deflated, subdirectories, encrypted, cut
# short; Python's zipfile: escaping names, links, devices) and what earlier runs found; exits
# non-zero when it finds a fault. Given a file instead, runs the target on that one input.
#
#   fuzz/run_pkunzip.sh [SECONDS | INPUT]
# The build directory and the time an input may take: see fuzz/common.sh.
set -euo pipefail
source "$(dirname "$0")/common.sh"

arg=${1:-60}
fuzz_build pkunzip_fuzz

if [[ -f $arg ]]; then
    "$build/pkunzip_fuzz" -timeout="$timeout" -rss_limit_mb=2048 "$arg"
    exit
fi
[[ $arg =~ ^[0-9]+$ ]] || { echo "usage: fuzz/run_pkunzip.sh [SECONDS | INPUT]" >&2; exit 2; }

make_seeds() {
    local out=$1 work
    work=$(mktemp -d "$ZEL_FUZZ_TMP/seeds-XXXXXX")
    mkdir -p "$out" "$work/src/sub/deeper" "$work/src/empty"
    printf 'A small file.\r\n' >"$work/src/readme.txt"
    head -c 4000 /dev/urandom >"$work/src/sub/random.bin"
    printf 'line of text\n%.0s' {1..500} >"$work/src/sub/deeper/Long Name.text"
    : >"$work/src/zero.txt"
    (cd "$work/src" &&
        zip -qr "$out/deflated.zip" . &&
        zip -qr -0 "$out/stored.zip" . &&
        zip -qr -P secret "$out/encrypted.zip" readme.txt sub &&
        zip -q "$out/single.zip" readme.txt)
    head -c 300 "$out/deflated.zip" >"$out/cut_short.zip"
    python3 - "$out/hostile.zip" <<'PY'
import sys, zipfile
z = zipfile.ZipFile(sys.argv[1], 'w')
z.writestr('../escape.txt', 'out')
z.writestr('a/../../escape2.txt', 'out')
z.writestr('/tmp/absolute.txt', 'out')
z.writestr('C:evil.txt', 'out')
z.writestr('dir\\..\\..\\back.txt', 'out')
i = zipfile.ZipInfo('link'); i.external_attr = 0o120777 << 16; z.writestr(i, '/etc/passwd')
i = zipfile.ZipInfo('dev'); i.external_attr = 0o020666 << 16; z.writestr(i, '')
z.writestr('good.txt', 'inside')
z.writestr('good.txt', 'twice')
PY
    rm -rf -- "$work"
}

seeds=$build/pkunzip_seeds
if [[ ! -d $seeds || $0 -nt $seeds ]]; then
    rm -rf -- "$seeds"
    make_seeds "$seeds.new"
    mv -- "$seeds.new" "$seeds"
fi
mkdir -p "$build/pkunzip_corpus" "$build/pkunzip_artifacts"

"$build/pkunzip_fuzz" -max_total_time="$arg" -timeout="$timeout" -rss_limit_mb=2048 \
    -max_len=65536 -print_final_stats=1 -artifact_prefix="$build/pkunzip_artifacts/" \
    "$build/pkunzip_corpus" "$seeds"
