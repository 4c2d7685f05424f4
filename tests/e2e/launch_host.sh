#!/usr/bin/env bash
# A host program double-clicked in the control panel runs in its own directory with the
# terminal handed to it, and the desktop comes back when it ends.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
e2e_init "$1"
source "$(dirname "$0")/launch_lib.sh"

mkdir -p "$DRIVE_C/GAMES"
cat >"$DRIVE_C/HELLO.EXE" <<SH
#!/bin/sh
echo "hello from \$PWD"
# Waits for the test to have read the output, which the desktop covers when it comes back.
while [ ! -e "$E2E_TMP/seen" ]; do sleep 0.1; done
SH
chmod +x "$DRIVE_C/HELLO.EXE"

e2e_start_shell HOME ZEL_HOME ZEL_SPEAKER LC_ALL
e2e_run "$E2E_BIN/zeldesk"
e2e_wait_for "Calendar/Calculator"
e2e_wait_for "HELLO.EXE"
launch_double_click "HELLO.EXE"
e2e_wait_for "hello from $DRIVE_C"
e2e_screen | grep -qF 'C:\ZEL>ZEL.BAT' || e2e_fail "the typed command is not shown"
[[ $(tr -d '\r' <"$ZEL_HOME/ZEL.BAT") == $'cd C:\\\nHELLO.EXE\ncd \\\ncd C:\\ZEL\nzeldesk.exe' ]] ||
    e2e_fail "unexpected ZEL.BAT: $(cat -A "$ZEL_HOME/ZEL.BAT")"
touch "$E2E_TMP/seen"
e2e_wait_for "Calendar/Calculator"
e2e_wait_for "HELLO.EXE"

# "&Quit": client rows 25-31, columns 20-31.
e2e_click 29 26
e2e_wait_gone "Calendar/Calculator"
e2e_check_sane
echo "PASS"
