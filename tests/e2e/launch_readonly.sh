#!/usr/bin/env bash
# A restart batch that cannot be written into a read-only desktop directory: the engine shows
# the error, the desktop stays, and quitting it leaves nothing typed for the interpreter.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
e2e_init "$1"
source "$(dirname "$0")/launch_lib.sh"

cat >"$DRIVE_C/HELLO.EXE" <<SH
#!/bin/sh
touch "$E2E_TMP/ran"
SH
chmod +x "$DRIVE_C/HELLO.EXE"

e2e_start_shell HOME ZEL_HOME ZEL_SPEAKER LC_ALL
e2e_run "$E2E_BIN/zeldesk"
e2e_wait_for "Calendar/Calculator"
e2e_wait_for "HELLO.EXE"
chmod 0555 "$ZEL_HOME"
launch_double_click "HELLO.EXE"
e2e_wait_for "Access denied"
chmod 0755 "$ZEL_HOME"
[[ -e $ZEL_HOME/ZEL.BAT || -e $ZEL_HOME/zel.bat ]] && e2e_fail "a batch file was written"
e2e_keys Enter
e2e_wait_gone "Access denied"
e2e_screen | grep -qF "Calendar/Calculator" || e2e_fail "the desktop did not stay"

# "&Quit": client rows 25-31, columns 20-31.
e2e_click 29 26
e2e_wait_gone "Calendar/Calculator"
e2e_check_sane
e2e_screen | grep -qF 'ZEL.BAT' && e2e_fail "the interpreter was handed a command"
[[ -e $E2E_TMP/ran ]] && e2e_fail "the program ran"
echo "PASS"
