#!/usr/bin/env bash
# The window the keyboard works in is always visible: F6 walks round the six start-up
# windows and each in turn, on top, has the double frame while the others keep single ones,
# in the same colours (capture-pane -e); Ctrl+Tab and Ctrl+Shift+Tab, which the terminal
# sends in their modifyOtherKeys form, walk the same way.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
e2e_init "$1"

e2e_start_desktop
e2e_wait_for "Calendar/Calculator"

# The start-up windows bottom to top; F6 brings the bottom one up.
windows=("Calendar" "Just a Note" "Clock" "Rebooter" "Calendar/Calculator" "ZEL Desktop V1.10")
only_on_top() {
    local top=$1 other screen
    e2e_wait_for "═ $top ═"
    screen=$(e2e_screen)
    for other in "${windows[@]}"; do
        [[ $other == "$top" ]] && continue
        grep -qF -- "─ $other ─" <<<"$screen" || e2e_fail "$other is not single-framed under $top"
    done
}
# The top row of the screen with every double line drawn single.
top_row() {
    e2e_screen_colours | sed -n 1p | sed 's/═/─/g; s/╔/┌/g; s/╗/┐/g; s/║/│/g'
}

only_on_top "ZEL Desktop V1.10"
before=$(top_row)
for top in "${windows[@]}"; do
    e2e_keys F6
    only_on_top "$top"
    [[ $top == Clock ]] && [[ $(top_row) != "$before" ]] &&
        e2e_fail "the frames changed colour: $(top_row | cat -v)"
done

e2e_keys C-Tab
only_on_top "Calendar"
e2e_keys C-S-Tab
only_on_top "ZEL Desktop V1.10"

e2e_keys M-q
e2e_wait_gone "ZEL Desktop V1.10"
e2e_check_sane
echo "PASS"
