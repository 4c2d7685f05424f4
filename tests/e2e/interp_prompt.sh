#!/usr/bin/env bash
# The DOS prompt after a launched batch file that does not restart the desktop: typed lines
# run, F3 repeats the last one, DIR /P pauses per screen, Ctrl+C stops a looping batch after
# asking, EXIT brings the desktop back, and after Quit the terminal is in its normal state.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
e2e_init "$1"
source "$(dirname "$0")/launch_lib.sh"

printf '@echo off\r\necho ready for typing\r\n' >"$DRIVE_C/GO.BAT"
printf '@echo off\r\necho looping\r\n:top\r\ngoto top\r\n' >"$DRIVE_C/LOOP.BAT"

e2e_start_shell HOME ZEL_HOME ZEL_SPEAKER LC_ALL
e2e_run "$E2E_BIN/zeldesk"
e2e_wait_for "Calendar/Calculator"
launch_pick_pattern "*.BAT"
e2e_wait_for "GO.BAT"
launch_double_click "GO.BAT"
e2e_wait_for "Type EXIT to return to the desktop."

e2e_type "echo typed once"
e2e_keys Enter
e2e_wait_for "typed once"
e2e_keys F3 Enter
for ((i = 0; i < E2E_TIMEOUT * 10; i++)); do
    [[ $(e2e_screen | grep -cxF 'typed once') -ge 2 ]] && break
    sleep 0.1
done
[[ $(e2e_screen | grep -cxF 'typed once') -ge 2 ]] || e2e_fail "F3 did not repeat the line"

e2e_type "dir /w > LIST.TXT"
e2e_keys Enter
for ((i = 0; i < E2E_TIMEOUT * 10; i++)); do
    grep -q 'GO.BAT' "$DRIVE_C/LIST.TXT" 2>/dev/null && break
    sleep 0.1
done
grep -q 'file(s)' "$DRIVE_C/LIST.TXT" || e2e_fail "DIR did not write its listing to the file"

# DIR /P pauses after a screenful of the console's 25 rows, as DOS does, however many rows
# the terminal has: from the line typed at the top, the notice comes on the 25th.
mkdir -p "$DRIVE_C/MANY"
for ((i = 1; i <= 30; i++)); do : >"$DRIVE_C/MANY/F$i.TXT"; done
e2e_type "cls"
e2e_keys Enter
e2e_type "dir many /p"
e2e_keys Enter
e2e_wait_for "Press any key to continue . . ."
e2e_screen | grep -qF ' Directory of C:\MANY' || e2e_fail "DIR /P let its head scroll away"
typed=$(e2e_screen | grep -nF 'dir many /p' | tail -1 | cut -d: -f1)
notice=$(e2e_screen | grep -nxF 'Press any key to continue . . .' | tail -1 | cut -d: -f1)
[[ $((notice - typed)) -eq 24 ]] || e2e_fail "DIR /P paused on row $notice, the line typed on $typed"
e2e_keys Space
e2e_wait_for "(continuing C:\MANY)"
e2e_wait_for "bytes free"

e2e_type "LOOP"
e2e_keys Enter
# Ctrl+C must come once the batch runs: typed at the prompt, it is only a key there.
e2e_wait_for "looping"
e2e_keys C-c
e2e_wait_for "Terminate batch job (Y/N)?"
e2e_type "y"
e2e_wait_for 'Terminate batch job (Y/N)? y'

e2e_type "exit"
e2e_keys Enter
e2e_wait_for "Calendar/Calculator"
e2e_click 29 26  # Quit
e2e_wait_gone "Calendar/Calculator"
e2e_check_sane
echo "PASS"
