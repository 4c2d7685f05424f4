#!/usr/bin/env bash
# The calculator in the real desktop: opened from the switch panel with the mouse, a sum and a
# division typed on the keyboard, the results read off the screen.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
e2e_init "$1"

e2e_start_desktop
e2e_wait_for "Calendar/Calculator"

# "Calculator" on the switch panel: client rows 22-24, columns 59-70.
e2e_click 23 64
e2e_wait_for "═ Calculator ═"  # on top: the double frame of the active window

readout() { e2e_screen | sed -n 31p; }
expect_readout() {
    local want=$1 i
    for ((i = 0; i < 50; i++)); do
        [[ $(readout) == *"$want│"* ]] && return 0
        sleep 0.1
    done
    e2e_fail "the display does not end in '$want': $(readout)"
}

e2e_type "2+3="
expect_readout " 5"
e2e_type "*4="
expect_readout " 20"
e2e_type "1/3="
expect_readout " .333333333333333"

e2e_click 29 26  # Quit
e2e_wait_gone "ZEL Desktop V1.10"
e2e_check_sane
echo "PASS"
