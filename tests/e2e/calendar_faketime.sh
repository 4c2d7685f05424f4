#!/usr/bin/env bash
# The calendar in the real desktop on a fixed date (faketime): today's note announced at
# start-up, the month drawn, the note shown and kept, then shown and deleted, all with the mouse
# and the keyboard as a user would.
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
printf '05-03-93.008\r\n05-19-93.024\r\n' >"$ZEL_HOME/dates.dat"
printf 'Lunch, "Joe'"'"'s" at 12\r\n' >"$ZEL_HOME/05-19-93.024"
printf 'Keep me\r\n' >"$ZEL_HOME/05-03-93.008"

e2e_start_shell HOME ZEL_HOME ZEL_SPEAKER LC_ALL FAKETIME_DONT_FAKE_MONOTONIC ASAN_OPTIONS
e2e_run "faketime '1993-05-19 10:00:00' $E2E_BIN/zeldesk"
e2e_wait_for "You have a message waiting for TODAY"
e2e_keys Enter
e2e_wait_for "Calendar/Calculator"
e2e_wait_for "MAY 93"

# The calendar's client area starts at row 28, column 44; May 1993 begins in cell 6, so 19 May
# is cell 24 (row 3, column 3), whose number sits at screen row 41, columns 58-59.
row=$(e2e_screen | sed -n 42p)
[[ ${row:58:2} == "19" ]] ||
    e2e_fail "19 is not in the fourth row's Wednesday cell"

e2e_double_click 41 58
e2e_wait_for "Lunch, \"Joe's\" at 12"
e2e_keys Enter
e2e_wait_for "Do you want to DELETE this message?"
e2e_keys n
e2e_wait_gone "Do you want to DELETE this message?"
[[ -f $ZEL_HOME/05-19-93.024 ]] || e2e_fail "No removed the note"

e2e_double_click 41 58
e2e_wait_for "Lunch, \"Joe's\" at 12"
e2e_keys Enter
e2e_wait_for "Do you want to DELETE this message?"
e2e_keys y
e2e_wait_gone "Do you want to DELETE this message?"
for ((i = 0; i < 50; i++)); do
    [[ ! -e $ZEL_HOME/05-19-93.024 ]] && break
    sleep 0.1
done
[[ ! -e $ZEL_HOME/05-19-93.024 ]] || e2e_fail "Yes kept the note file"
list=$(cat "$ZEL_HOME"/[Dd][Aa][Tt][Ee][Ss].[Dd][Aa][Tt])
[[ $list == $'05-03-93.008\r' ]] || e2e_fail "the other note's line was not kept: $list"

e2e_click 29 26  # Quit
e2e_wait_gone "ZEL Desktop V1.10"
e2e_check_sane
echo "PASS"
