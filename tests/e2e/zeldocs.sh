#!/usr/bin/env bash
# The manual reader in a real terminal: start, page down, scroll with the wheel, search, quit,
# and the terminal is given back in its normal modes, also when the reader is terminated.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_init "$1"

top_line() { e2e_screen | sed -n 1p; }
first_text_line() { e2e_screen | sed -n 2p; }

e2e_start_shell
e2e_run "clear; $E2E_BIN/zeldocs; echo zeldocs-exit=\$?"
e2e_wait_for "CONTENTS"
[[ $(top_line) == "ZEL Desktop Version 1.10"* ]] || e2e_fail "header not on the top row"
e2e_wait_for "Lines 2-49 of"

e2e_keys NPage
e2e_wait_for "Lines 50-97 of"
[[ $(top_line) == "ZEL Desktop Version 1.10"* ]] || e2e_fail "header lost after paging"

e2e_bytes "\\033[<65;10;10M"
e2e_wait_for "Lines 53-100 of"

e2e_keys F
e2e_wait_for "Find: _"
e2e_type "REBOOT button"
e2e_keys Enter
e2e_wait_for '"REBOOT button" found on line'
[[ $(first_text_line) == *"The REBOOT button restarts"* ]] || e2e_fail "found line not on top"

e2e_keys F
e2e_type "no such words here"
e2e_keys Enter
e2e_wait_for '"no such words here" not found'
[[ $(first_text_line) == *"The REBOOT button restarts"* ]] || e2e_fail "a failed search moved"

e2e_keys Escape
e2e_wait_for "zeldocs-exit=0"
e2e_check_sane

# Ctrl+C ends the reader as Esc does.
e2e_run "clear; $E2E_BIN/zeldocs 18; echo zeldocs-exit=\$?"
e2e_wait_for "CONTENTS"
e2e_keys C-c
e2e_wait_for "zeldocs-exit=0"
e2e_check_sane

# Terminated from outside while showing colour scheme 5.
e2e_run "clear; $E2E_BIN/zeldocs 5; echo zeldocs-exit=\$?"
e2e_wait_for "CONTENTS"
shell_pid=$(e2e_format pane_pid)
reader_pid=$(ps -o pid= --ppid "$shell_pid" | tr -d ' ' | head -n 1)
[[ -n $reader_pid ]] || e2e_fail "no reader process under the shell"
kill -TERM "$reader_pid"
e2e_wait_for "zeldocs-exit=143"
e2e_check_sane
echo "zeldocs end-to-end: ok"
