#!/usr/bin/env bash
# A batch file double-clicked in the control panel runs from the restart batch and chains to
# another without return, as DOS does: the desktop does not come back by itself and the user
# is at the DOS prompt, where EXIT brings it back; after Quit the terminal is in its normal
# state.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
e2e_init "$1"
source "$(dirname "$0")/launch_lib.sh"

printf 'echo first %%0\r\nSECOND two\r\necho never\r\n' >"$DRIVE_C/RUN.BAT"
printf '@echo off\r\necho second %%1\r\nNOSUCH\r\necho after the unknown name\r\n' >"$DRIVE_C/SECOND.BAT"

e2e_start_shell HOME ZEL_HOME ZEL_SPEAKER LC_ALL
e2e_run "$E2E_BIN/zeldesk"
e2e_wait_for "Calendar/Calculator"
launch_pick_pattern "*.BAT"
e2e_wait_for "RUN.BAT"
launch_double_click "RUN.BAT"
e2e_wait_for "after the unknown name"
screen=$(e2e_screen)
grep -qF 'first RUN.BAT' <<<"$screen" || e2e_fail "the chosen batch did not run"
grep -qF 'second two' <<<"$screen" || e2e_fail "the chained batch did not get its parameter"
grep -qF 'Bad command or file name' <<<"$screen" || e2e_fail "no message for the unknown name"
grep -qF 'never' <<<"$screen" && e2e_fail "the first batch went on after chaining"
# At the DOS prompt: the desktop did not start again by itself.
e2e_wait_for "Type EXIT to return to the desktop."
e2e_wait_for 'C:\>'
e2e_type "exit"
e2e_keys Enter
e2e_wait_for "Calendar/Calculator"
e2e_click 29 26  # Quit
e2e_wait_gone "Calendar/Calculator"
e2e_check_sane
echo "PASS"
