#!/usr/bin/env bash
# The text editor in the real desktop: opened from the control panel, a line typed, saved
# under the name it starts with, closed, opened again and loaded: the line is back, and the
# file on the host holds it followed by CR LF.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
e2e_init "$1"

e2e_start_desktop
e2e_wait_for "ZEL Desktop V1.10"

open_editor() {
    e2e_click 29 9  # "Text ED " on the control panel
    e2e_wait_for "Text Editor 1.0"
}
# The editor's buttons, by their screen rows and columns.
click_save() { e2e_click 45 43; }
click_open() { e2e_click 42 43; }
click_quit() { e2e_click 38 71; }

open_editor
e2e_click 5 10
e2e_type "Typed in the real terminal"
e2e_wait_for "Typed in the real terminal"

click_save
e2e_wait_for "Are You Sure?"
e2e_type "y"
e2e_wait_gone "Are You Sure?"
# DOS names are case-blind; the host file may carry either case.
saved=
for ((i = 0; i < 50; i++)); do
    saved=$(find "$ZEL_HOME" -maxdepth 1 -iname untitled.txt | head -1)
    [[ -n $saved ]] && break
    sleep 0.1
done
[[ -n $saved ]] || e2e_fail "no untitled.txt in $ZEL_HOME after SAVE"
[[ $(od -An -c "$saved" | tr -s ' ') == *"l \r \n"* ]] ||
    e2e_fail "the saved file does not end in CR LF: $(od -An -c "$saved" 2>&1)"

click_quit
e2e_wait_gone "Text Editor 1.0"
open_editor
e2e_screen | grep -qF "Typed in the real terminal" && e2e_fail "the text outlived QUIT"
click_open
e2e_wait_for "Typed in the real terminal"

click_quit
e2e_wait_gone "Text Editor 1.0"
e2e_click 29 26  # Quit
e2e_wait_gone "ZEL Desktop V1.10"
e2e_check_sane
echo "PASS"
