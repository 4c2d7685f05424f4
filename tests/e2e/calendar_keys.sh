#!/usr/bin/env bash
# The calendar by keyboard alone on a fixed date (faketime, 15 June 1993): F6 brings it up,
# Tab reaches the grid on today, the arrows go on to the 19th, whose focus shows, and Enter
# takes a note for it, kept in its file and the list and marked in red.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
e2e_init "$1"
command -v faketime >/dev/null || e2e_fail "faketime is not installed"

export HOME="$E2E_TMP/user" ZEL_HOME="$E2E_TMP/user/zel" ZEL_SPEAKER=none LC_ALL=C.UTF-8
# Only the date is fixed; the engine's own clock keeps running.
export FAKETIME_DONT_FAKE_MONOTONIC=1
# A sanitised build must accept the faketime library loaded before its runtime.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"
mkdir -p "$ZEL_HOME"
: >"$ZEL_HOME/dates.dat"

e2e_start_shell HOME ZEL_HOME ZEL_SPEAKER LC_ALL FAKETIME_DONT_FAKE_MONOTONIC ASAN_OPTIONS
e2e_run "faketime '1993-06-15 10:00:00' $E2E_BIN/zeldesk"
e2e_wait_for "JUNE 93"

# The calendar is the bottom window: one F6. Past its four step buttons the grid's one tab
# stop is today; four days on is the 19th.
e2e_keys F6
e2e_wait_for "═ Calendar ═"
e2e_keys Tab Tab Tab Tab Right Right Right Right
# June 1993 starts in cell 2, so the 19th is cell 20: screen rows 37-39 (lines 38-40 of the
# capture), columns 69-72.
# The focused cell's border is drawn in the highlight colours (black on white).
focused=
for ((i = 0; i < 50; i++)); do
    focused=$(e2e_screen_colours | sed -n 39p)
    [[ $focused == *$'\e[30m\e[47m│\e[93m\e[44m19\e[30m\e[47m│'* ]] && break
    sleep 0.1
done
[[ $focused == *$'\e[30m\e[47m│\e[93m\e[44m19\e[30m\e[47m│'* ]] ||
    e2e_fail "the 19th does not show the focus: $(cat -v <<<"$focused")"

e2e_keys Enter
e2e_wait_for "Please enter notes for this date."
e2e_type "Dentist at nine"
e2e_keys Enter
e2e_wait_gone "Please enter notes for this date."
for ((i = 0; i < 50; i++)); do
    [[ -f $ZEL_HOME/06-19-93.020 ]] && break
    sleep 0.1
done
[[ $(cat "$ZEL_HOME/06-19-93.020" 2>/dev/null) == $'Dentist at nine\r' ]] ||
    e2e_fail "no note for the 19th: $(ls "$ZEL_HOME")"
list=$(cat "$ZEL_HOME"/[Dd][Aa][Tt][Ee][Ss].[Dd][Aa][Tt])
[[ $list == $'06-19-93.020\r' ]] || e2e_fail "the list does not name the note: $list"
e2e_wait_for "19"
e2e_screen_colours | sed -n 39p | grep -qF $'\e[91m\e[44m19' ||
    e2e_screen_colours | sed -n 39p | grep -qF $'\e[91m19' ||
    e2e_fail "the 19th is not marked in red: $(e2e_screen_colours | sed -n 39p | cat -v)"

e2e_click 29 26  # Quit
e2e_wait_gone "ZEL Desktop V1.10"
e2e_check_sane
echo "PASS"
