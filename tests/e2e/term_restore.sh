#!/usr/bin/env bash
# The terminal front end in tmux: mouse cells decode right, and the terminal is given back
# in its normal modes whether the program quits, is terminated, hung up on or crashes.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_init "$1"

e2e_start_shell
e2e_run "ulimit -c 0"

# Starts the probe from the shell and prints its pid. In a subshell, so that an end by SIGINT
# does not cut the command list short; "direct" runs it as the shell's own job.
start_probe() {
    if [[ ${1:-} == direct ]]; then
        e2e_run "clear; $E2E_BIN/term_probe"
    else
        e2e_run "clear; ( $E2E_BIN/term_probe; echo probe-exit=\$? )"
    fi
    e2e_wait_for "term_probe ready"
    [[ $(e2e_format alternate_on) == 1 ]] || e2e_fail "not on the alternate screen"
    [[ $(e2e_format mouse_sgr_flag) == 1 ]] || e2e_fail "SGR mouse reports not asked for"
    [[ $(e2e_format mouse_any_flag) == 1 ]] || e2e_fail "motion reports not asked for"
    e2e_screen | sed -n 's/.*term_probe ready pid \([0-9]*\).*/\1/p' | head -n 1
}

# Quit with 'q' after mouse and key input.
start_probe >/dev/null
e2e_click 10 20
e2e_wait_for "mouse press button 1 row 10 col 20 clicks 1"
e2e_wait_for "mouse release button 1 row 10 col 20"
e2e_double_click 30 70
e2e_wait_for "mouse press button 1 row 30 col 70 clicks 2"
e2e_click 49 79 2
e2e_wait_for "mouse press button 3 row 49 col 79 clicks 1"
e2e_move 5 6
e2e_wait_for "mouse move button 0 row 5 col 6"
# Keys as tmux encodes them for its terminal type (tmux key name, then what the probe shows).
while read -r name expected; do
    e2e_keys "$name"
    e2e_wait_for "$expected"
done <<'KEYS'
Up key Up ch 0 mods 0
S-Up key Up ch 0 mods 1
C-Right key Right ch 0 mods 2
Home key Home ch 0 mods 0
End key End ch 0 mods 0
PPage key PageUp ch 0 mods 0
DC key Delete ch 0 mods 0
IC key Insert ch 0 mods 0
F1 key F1 ch 0 mods 0
F5 key F5 ch 0 mods 0
F12 key F12 ch 0 mods 0
BTab key Tab ch 0 mods 1
Escape key Escape ch 0 mods 0
M-x key Char ch 120 mods 4
C-b key Char ch 2 mods 2
BSpace key Backspace ch 0 mods 0
Enter key Enter ch 0 mods 0
KEYS
e2e_type "é"
e2e_wait_for "key Char ch 130 mods 0"
e2e_type "x"
e2e_wait_for "key Char ch 120 mods 0"
# Motion keeps arriving until the program turns reporting off; none may reach the shell.
e2e_move 7 7
e2e_type "q"
e2e_wait_for "probe-exit=0"
e2e_check_sane

# Idle means asleep: no CPU time while nothing happens.
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
pid=$(start_probe)
before=$(cpu_ticks "$pid")
sleep 1
after=$(cpu_ticks "$pid")
((after - before <= 1)) || e2e_fail "the idle probe used $((after - before)) ticks of CPU in a second"
e2e_type "q"
e2e_wait_for "probe-exit=0"
e2e_check_sane

# Ended by signals: the shell reports 128 + the signal number.
for sig in TERM:143 HUP:129 INT:130 SEGV:139 ABRT:134; do
    pid=$(start_probe)
    [[ -n $pid ]] || e2e_fail "no pid shown"
    kill "-${sig%%:*}" "$pid"
    e2e_wait_for "probe-exit=${sig##*:}"
    e2e_check_sane
done

# Stopped and continued: the shell gets a sane terminal meanwhile, the probe repaints.
pid=$(start_probe direct)
kill -TSTP "$pid"
e2e_wait_for "Stopped"
[[ $(e2e_format alternate_on) == 0 ]] || e2e_fail "still on the alternate screen while stopped"
e2e_run "fg"
e2e_wait_for "term_probe ready"
[[ $(e2e_format alternate_on) == 1 ]] || e2e_fail "alternate screen not taken back"
e2e_click 3 4
e2e_wait_for "mouse press button 1 row 3 col 4 clicks 1"
e2e_type "q"
e2e_wait_gone "term_probe ready"
e2e_wait_for "${E2E_PROMPT% }"
e2e_check_sane

echo "term_restore: ok"
