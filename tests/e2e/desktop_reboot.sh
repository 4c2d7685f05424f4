#!/usr/bin/env bash
# The rebooter and machine.ini in the real desktop: a [drives] section naming only C: gives a
# drive list of C: alone, and the clock goes on ticking while the REBOOT question waits.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
e2e_init "$1"

export HOME="$E2E_TMP/user" ZEL_HOME="$E2E_TMP/user/zel" ZEL_SPEAKER=none LC_ALL=C.UTF-8
mkdir -p "$ZEL_HOME"
printf '[drives]\nC = dir ~\n' >"$ZEL_HOME/machine.ini"
e2e_start_shell HOME ZEL_HOME ZEL_SPEAKER LC_ALL
e2e_run "$E2E_BIN/zeldesk"
e2e_wait_for "Rebooter"
e2e_wait_row 2 "║ c:"

# The control panel's drive list opens below its box at row 1; its one item is c:.
e2e_click 1 13
e2e_wait_row 3 "║ c: "
for letter in a b d; do
    e2e_screen | grep -qE "[│║] $letter:" && e2e_fail "the drive list shows $letter:"
done
e2e_keys Escape
e2e_wait_row 3 "║ C:\\"

clock() { e2e_screen | sed -n 3p | grep -oE '[0-9]+:[0-9]{2}:[0-9]{2} [AP]M'; }
e2e_click 2 46  # REBOOT
e2e_wait_for "Are you sure you want to REBOOT?"
before=$(clock)
[[ -n $before ]] || e2e_fail "no clock on the screen"
for ((i = 0; i < 50; i++)); do
    [[ $(clock) != "$before" ]] && break
    sleep 0.1
done
[[ $(clock) != "$before" ]] || e2e_fail "the clock stood still under the question ($before)"
e2e_screen | grep -qF "Are you sure you want to REBOOT?" || e2e_fail "the question went away"
e2e_keys n
e2e_wait_gone "Are you sure you want to REBOOT?"

e2e_click 29 26  # Quit
e2e_wait_gone "ZEL Desktop V1.10"
e2e_check_sane
echo "PASS"
