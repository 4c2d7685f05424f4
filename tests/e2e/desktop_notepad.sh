#!/usr/bin/env bash
# The message pad in the real desktop: a note typed with the mouse and keyboard, the screen
# blanked with it scrolling in cyan on black (through a change of the terminal's size), a key,
# and the desktop back with the note.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
e2e_init "$1"

e2e_start_desktop
e2e_wait_for "Just a Note"

# The note box is at screen rows 9-11, columns 42-75; "Screen Blank" at rows 13-17, 60-75.
e2e_click 10 50
e2e_type "Gone to lunch"
e2e_wait_for "│Gone to lunch"
e2e_click 15 67
e2e_wait_gone "Just a Note"

# The first pass is on row 14 of the blanker's 25, terminal row 27.
e2e_wait_for "Gone to lunch"
row=$(e2e_screen | grep -n "Gone to lunch" | cut -d: -f1)
[[ $row == 27 ]] || e2e_fail "the note scrolls on row $row, not 27"
e2e_screen_colours | sed -n 27p | grep -q $'\e\\[36m[^\e]*lunch' || e2e_fail "the note is not cyan"
if e2e_screen_colours | grep -qE $'\e\\[(4[1-7]|10[0-7])m'; then
    e2e_fail "something on the blank screen is not on black"
fi
[[ $(e2e_screen | grep -c '[^ ]') == 1 ]] || e2e_fail "more than the note on the blank screen"

# A larger terminal shows the blank screen centred, and the desktop after it.
e2e_tmux resize-window -t "$E2E_SESSION" -x 90 -y 56
for ((i = 0; i < 50; i++)); do
    row=$(e2e_screen | grep -n "[a-z]" | cut -d: -f1)
    [[ $row == 30 ]] && break
    sleep 0.1
done
[[ $row == 30 ]] || e2e_fail "the blank screen is not centred (row $row)"
e2e_keys F5
e2e_wait_for "Just a Note"
e2e_wait_for "     │                                   │░░░║ │Gone to lunch"
e2e_tmux resize-window -t "$E2E_SESSION" -x 80 -y 50
# The centred screen shows the note's row too: only the corner tells the move back.
e2e_wait_row 1 "┌──────── ZEL Desktop V1.10"
e2e_wait_for "│                                   │░░░║ │Gone to lunch"

e2e_click 29 26  # Quit
e2e_wait_gone "ZEL Desktop V1.10"
e2e_check_sane
echo "PASS"
