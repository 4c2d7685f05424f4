#!/usr/bin/env bash
# The screen follows the terminal's size: centred on a larger one (mouse cells still right),
# a notice on a smaller one, and back as soon as there is room again.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_init "$1"

e2e_start_shell
e2e_run "clear; $E2E_BIN/term_probe; echo probe-exit=\$?"
e2e_wait_for "term_probe ready"

e2e_tmux resize-window -t "$E2E_SESSION" -x 100 -y 60
e2e_wait_for "resize 100x60"
# The screen's top-left cell is now terminal cell (5, 10).
[[ $(e2e_screen | sed -n 6p) == "          term_probe ready"* ]] || e2e_fail "screen not centred"
e2e_bytes '\033[<0;21;16M\033[<0;21;16m'
e2e_wait_for "mouse press button 1 row 10 col 10 clicks 1"

e2e_tmux resize-window -t "$E2E_SESSION" -x 70 -y 40
e2e_wait_for "at least 80 columns and 50 rows"
e2e_wait_for "this one has 70 columns and 40 rows"
e2e_type "z"

e2e_tmux resize-window -t "$E2E_SESSION" -x 80 -y 50
e2e_wait_for "resize 80x50"
e2e_wait_gone "Please enlarge"
if e2e_screen | grep -qF "ch 122"; then e2e_fail "a key typed while the screen was hidden arrived"; fi
[[ $(e2e_screen | sed -n 1p) == "term_probe ready"* ]] || e2e_fail "screen not back at the corner"

e2e_type "q"
e2e_wait_for "probe-exit=0"
e2e_check_sane
echo "term_resize: ok"
