#!/usr/bin/env bash
# The real desktop in an 80 x 50 terminal: start-up screen, a pattern picked with the mouse,
# the telephone directory opened and closed, a declined and an accepted reboot, quit with
# the mouse, and the terminal given back in its normal state.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
e2e_init "$1"

export HOME="$E2E_TMP/user" ZEL_HOME="$E2E_TMP/user/zel" ZEL_SPEAKER=none
mkdir -p "$HOME"
echo x >"$HOME/GAME.EXE"
echo x >"$HOME/NOTES.TXT"

e2e_start_shell HOME ZEL_HOME ZEL_SPEAKER
e2e_run "$E2E_BIN/zeldesk"
e2e_wait_for "ZEL Desktop V1.10"
e2e_wait_for "Calendar/Calculator"

screen=$(e2e_screen)
grep -qE '[0-9]{1,2}:[0-9]{2}:[0-9]{2} [AP]M' <<<"$screen" || e2e_fail "the clock shows no time"
grep -qF 'GAME.EXE' <<<"$screen" || e2e_fail "the *.EXE file of C:\\ is not listed"
grep -qF 'NOTES.TXT' <<<"$screen" && e2e_fail "*.EXE lists a .TXT file"
# Row 5 lies between the top windows and the message pad: desktop from the panel to the edge.
sed -n 6p <<<"$screen" | grep -qF "░░░░░░░░░░░░░░░░░░░░" || e2e_fail "no desktop fill"
[[ -f $ZEL_HOME/tele.dat && -f $ZEL_HOME/dates.dat ]] || e2e_fail "ZEL_HOME not seeded"
# The desktop is white on red: SGR 37 on 41 somewhere on a row of fill.
sed -n 11p <(e2e_screen_colours) | grep -qE '\[[0-9;]*41[;m]' || e2e_fail "the desktop is not red"

# The combo box's arrow is its last cell (client row 0, columns 18-29, plus the border).
e2e_click 1 30
e2e_wait_for "*.COM"
# The drop-down lists the four patterns below the field; "*.*" is the fourth.
row=$(e2e_screen | grep -nF '*.COM' | head -1 | cut -d: -f1)
e2e_click "$row" 20
e2e_wait_for "NOTES.TXT"

# "Telephone" (client rows 24-26, columns 3-14) opens the directory in place of the small
# windows; its CLOSE (client rows 27-29, columns 25-35) brings them all back.
e2e_click 26 8
e2e_wait_for "Telephone Directory"
e2e_wait_gone "Calendar/Calculator"
e2e_click 32 69
e2e_wait_gone "Telephone Directory"
# REBOOT (client rows 1-3, columns 43-54): No changes nothing, Yes boots a fresh desktop.
e2e_click 2 48
e2e_wait_for "Are you sure you want to REBOOT?"
e2e_type "n"
e2e_wait_gone "Are you sure you want to REBOOT?"
e2e_screen | grep -qF "NOTES.TXT" || e2e_fail "No to the reboot question changed the lists"
e2e_screen | grep -qF "Calendar/Calculator" || e2e_fail "Telephone hid the other windows"
e2e_click 2 48
e2e_wait_for "Are you sure you want to REBOOT?"
e2e_type "y"
e2e_wait_gone "NOTES.TXT"
e2e_wait_for "GAME.EXE"
e2e_wait_for "Calendar/Calculator"

# "&Quit": client rows 25-31, columns 20-31.
e2e_click 29 26
e2e_wait_gone "ZEL Desktop V1.10"
e2e_check_sane
echo "PASS"
