#!/usr/bin/env bash
# pkunzip at a real terminal: its overwrite question takes one key, no Enter (a key it does
# not know is ignored, n keeps the file, a says yes to the rest); the terminal's modes are
# given back afterwards. --help and --version answer as the other programs do.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
e2e_init "$1"
command -v zip >/dev/null || { echo "SKIP: Info-ZIP zip is not installed"; exit 0; }

export HOME="$E2E_TMP/user" ZEL_HOME="$E2E_TMP/user/zel" LC_ALL=C.UTF-8
mkdir -p "$HOME/made" "$HOME/OUT"
for f in ONE TWO THREE; do printf 'new %s\r\n' "$f" >"$HOME/made/$f.TXT"; done
(cd "$HOME/made" && zip -q "$HOME/K.ZIP" ONE.TXT TWO.TXT THREE.TXT) || e2e_fail "zip failed"
for f in ONE TWO THREE; do printf 'mine\r\n' >"$HOME/OUT/$f.TXT"; done

"$E2E_BIN/pkunzip" --help | grep -q "^usage: pkunzip" || e2e_fail "--help gives no usage"
[[ $("$E2E_BIN/pkunzip" --version) == "pkunzip (ZEL Desktop) "* ]] || e2e_fail "--version"

e2e_start_shell HOME ZEL_HOME LC_ALL
e2e_run "pkunzip() { '$E2E_BIN/pkunzip' \"\$@\"; }; clear"
e2e_run "pkunzip 'C:\\K.ZIP' 'C:\\OUT\\'; echo \"exit=\$?\""
e2e_wait_for 'Overwrite C:\OUT\ONE.TXT (y/n/a/q)?'
e2e_keys x
e2e_keys n
e2e_wait_for 'Overwrite C:\OUT\TWO.TXT (y/n/a/q)?'
e2e_screen | grep -qF 'Overwrite C:\OUT\ONE.TXT (y/n/a/q)? n' || e2e_fail "the answer is not shown"
e2e_keys a
e2e_wait_for "exit=1"
e2e_screen | grep -qF 'Overwrite C:\OUT\THREE.TXT' && e2e_fail "asked again after a (all)"
[[ $(cat "$HOME/OUT/ONE.TXT") == $'mine\r' ]] || e2e_fail "ONE.TXT was overwritten after n"
for f in TWO THREE; do
    cmp -s "$HOME/made/$f.TXT" "$HOME/OUT/$f.TXT" || e2e_fail "$f.TXT was not extracted"
done
e2e_check_sane
echo "PASS"
