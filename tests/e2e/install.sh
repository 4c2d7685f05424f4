#!/usr/bin/env bash
# `cmake --install` puts the programs, their manual pages and the sample data under a prefix,
# and the installed programs answer --help and --version without a terminal.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
e2e_init "$1"

prefix="$E2E_TMP/prefix"
cmake --install "$ZEL_BINARY_DIR" --prefix "$prefix" >/dev/null || e2e_fail "cmake --install failed"
for file in bin/zeldesk bin/zeldocs share/man/man1/zeldesk.1 share/man/man1/zeldocs.1 \
    share/zel/tele.dat share/zel/dates.dat; do
    [[ -e $prefix/$file ]] || e2e_fail "$file is not installed"
done
if [[ -e $E2E_BIN/pkunzip ]]; then
    [[ -x $prefix/bin/pkunzip ]] || e2e_fail "pkunzip is not installed beside zeldesk"
fi

for program in zeldesk zeldocs; do
    help=$("$prefix/bin/$program" --help </dev/null) || e2e_fail "$program --help did not exit 0"
    grep -q "usage: $program" <<<"$help" || e2e_fail "$program --help shows no usage: $help"
    version=$("$prefix/bin/$program" --version </dev/null) || e2e_fail "$program --version failed"
    [[ $version == "$program (ZEL Desktop) 1.10" ]] || e2e_fail "$program --version says '$version'"
done
grep -q ZEL_HOME <<<"$("$prefix/bin/zeldesk" --help)" || e2e_fail "zeldesk --help names no ZEL_HOME"
"$prefix/bin/zeldesk" --bogus </dev/null 2>/dev/null
[[ $? == 2 ]] || e2e_fail "an unknown option is not exit status 2"
echo "PASS"
