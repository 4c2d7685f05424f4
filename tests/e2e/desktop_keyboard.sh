#!/usr/bin/env bash
# The desktop by keyboard alone: letters typed into the control panel's lists never end it,
# F6 walks the windows to the switch panel, Tab and Enter press its "Calculator", the
# calculator takes a sum from the keys, Shift+F6 walks back, and Alt+Q quits from a window
# that is not the control panel.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
e2e_init "$1"

e2e_start_desktop
e2e_wait_for "Calendar/Calculator"

# The focus starts on the drive list; Tab twice reaches the file list. Plain letters there,
# a q among them, pick items instead of pressing "&Quit".
e2e_type "q"
e2e_keys Tab Tab
e2e_type "qzq"
sleep 0.5
e2e_screen | grep -qF "ZEL Desktop V1.10" || e2e_fail "a letter typed into a list ended the desktop"

# The start-up windows bottom to top: calendar, message pad, clock, rebooter, switch panel,
# control panel. Five F6 bring the switch panel up with its first button focused.
for ((i = 0; i < 5; i++)); do e2e_keys F6; done
e2e_keys Tab Enter
e2e_wait_for "═ Calculator ═"  # on top: the double frame of the active window
readout() { e2e_screen | sed -n 31p; }
e2e_type "2+3="
for ((i = 0; i < 50; i++)); do
    [[ $(readout) == *" 5│"* ]] && break
    sleep 0.1
done
[[ $(readout) == *" 5│"* ]] || e2e_fail "the calculator did not add by keyboard: $(readout)"

# Shift+F6 sends the calculator to the bottom; Alt+Q still quits from whatever is on top.
e2e_keys S-F6
e2e_keys M-q
e2e_wait_gone "ZEL Desktop V1.10"
e2e_check_sane
echo "PASS"
