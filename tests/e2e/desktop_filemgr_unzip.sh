#!/usr/bin/env bash
# UNZIP in the real desktop: an archive made by Info-ZIP zip (a deflated text, a stored
# binary, a file in a subdirectory) is tagged in C:\, UNZIP pressed; PKUNZIP runs through the
# command interpreter, the desktop comes back with the files in the source pane, and every
# file matches its original byte for byte.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
e2e_init "$1"
command -v zip >/dev/null || { echo "SKIP: Info-ZIP zip is not installed"; exit 0; }

export HOME="$E2E_TMP/user" ZEL_HOME="$E2E_TMP/user/zel" ZEL_SPEAKER=none LC_ALL=C.UTF-8
mkdir -p "$ZEL_HOME" "$E2E_TMP/src/SUB"
src="$E2E_TMP/src"
for i in $(seq 1 300); do printf 'line %d of the text\r\n' "$i"; done >"$src/HELLO.TXT"
head -c 50000 /dev/urandom >"$src/DATA.BIN"
printf 'deeper\r\n' >"$src/SUB/DEEP.TXT"
(cd "$src" && zip -qr -n .BIN "$HOME/ARC.ZIP" .) || e2e_fail "zip could not make the archive"

e2e_start_shell HOME ZEL_HOME ZEL_SPEAKER LC_ALL
e2e_run "$E2E_BIN/zeldesk"
e2e_wait_for "ZEL Desktop V1.10"

# "ZEL File" on the control panel.
e2e_click 32 9
e2e_wait_for "File Manager"
e2e_wait_for "TAG ALL"

# ARC.ZIP is the only file of C:\, the first row of File1.
size=$(stat -c %s "$HOME/ARC.ZIP")
e2e_double_click 21 5
e2e_wait_for "$size/ 1"

# UNZIP, client rows 28-30, columns 34-45.
e2e_click 30 40
for ((i = 0; i < 100; i++)); do
    [[ -f $HOME/SUB/DEEP.TXT ]] && break
    sleep 0.1
done
# The desktop is back, its source pane listing what PKUNZIP extracted.
e2e_wait_for "TAG ALL"
e2e_wait_for "DATA.BIN"
e2e_wait_for "HELLO.TXT"
for f in HELLO.TXT DATA.BIN SUB/DEEP.TXT; do
    cmp "$src/$f" "$HOME/$f" || e2e_fail "$f differs from the original after UNZIP"
done

# QUIT, then the control panel's Quit.
e2e_click 33 40
e2e_wait_gone "File Manager"
e2e_click 29 26
e2e_wait_gone "ZEL Desktop V1.10"
e2e_check_sane
echo "PASS"
