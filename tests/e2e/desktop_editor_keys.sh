#!/usr/bin/env bash
# The text editor by keyboard alone: opened from the control panel, Escape and then q typed
# quickly as two keys (a q in the text, no quit), a file opened by the name typed into the
# file name box, a tab and a word stored, saved over the file with both questions answered,
# and the editor left with Alt+Q while the desktop stays.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
e2e_init "$1"

e2e_start_desktop
e2e_wait_for "Calendar/Calculator"
printf 'first line\r\nsecond\r\n' >"$ZEL_HOME/NOTES.TXT"

# The focus starts on the control panel's drive list; Shift+Tab twice is "Text ED ".
e2e_keys S-Tab S-Tab Enter
e2e_wait_for "Text Editor 1.0"

# Escape, 20 ms, q: two keys, so a q in the text, not Alt+Q.
e2e_keys Escape
sleep 0.02
e2e_type "q"
e2e_wait_for "║│q "
e2e_screen | grep -qF "Text Editor 1.0" || e2e_fail "Escape and q left the editor"
e2e_keys BSpace

# Alt+F is the file name: the old one selected and typed over; Tab is back in the text.
e2e_keys M-f End S-Home
e2e_type "NOTES.TXT"
e2e_keys Tab M-o
e2e_wait_for "║│first line "

# Tab in the text, the window's only tab stop, is stored and shown as blanks to the next
# tab stop, eight cells on.
e2e_keys C-Home Tab
e2e_type "edited "
e2e_wait_for "║│        edited first line "

e2e_keys F2
e2e_wait_for "Are You Sure?"
e2e_type "y"
e2e_wait_for "Overwrite File?"
e2e_type "y"
e2e_wait_gone "Overwrite File?"
for ((i = 0; i < 50; i++)); do
    [[ $(head -c 18 "$ZEL_HOME/NOTES.TXT") == $'\tedited first line' ]] && break
    sleep 0.1
done
[[ $(head -c 18 "$ZEL_HOME/NOTES.TXT") == $'\tedited first line' ]] ||
    e2e_fail "the saved file begins: $(head -c 18 "$ZEL_HOME/NOTES.TXT" | od -An -c)"

# Alt+Q on top of the editor is the editor's QUIT: the desktop stays.
e2e_keys M-q
e2e_wait_gone "Text Editor 1.0"
e2e_wait_for "ZEL Desktop V1.10"
e2e_keys M-q
e2e_wait_gone "ZEL Desktop V1.10"
e2e_check_sane
echo "PASS"
