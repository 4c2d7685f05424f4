#!/usr/bin/env bash
# The telephone directory in the real desktop with a pseudo-terminal as the modem on COM2:
# opened from the control panel, an entry found with its letter button, dialled, hung up,
# and the directory closed again; the modem side records what reached it.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
e2e_init "$1"

export HOME="$E2E_TMP/user" ZEL_HOME="$E2E_TMP/user/zel" ZEL_SPEAKER=none LC_ALL=C.UTF-8
mkdir -p "$ZEL_HOME"

# The modem: the master side of a pseudo-terminal, recording every byte for a while.
python3 - "$E2E_TMP/modem.name" "$E2E_TMP/modem.got" <<'PY' &
import os, pty, select, sys, time
master, slave = pty.openpty()
open(sys.argv[1] + ".tmp", "w").write(os.ttyname(slave))
os.rename(sys.argv[1] + ".tmp", sys.argv[1])
end = time.time() + 60
with open(sys.argv[2], "wb", buffering=0) as out:
    while time.time() < end:
        if select.select([master], [], [], 0.1)[0]:
            out.write(os.read(master, 256))
PY
modem=$!
trap 'kill $modem 2>/dev/null; e2e_cleanup' EXIT
for ((i = 0; i < 50; i++)); do [[ -s $E2E_TMP/modem.name ]] && break; sleep 0.1; done
[[ -s $E2E_TMP/modem.name ]] || e2e_fail "no pseudo-terminal for the modem"
printf '[devices]\nCOM2 = %s\n' "$(cat "$E2E_TMP/modem.name")" >"$ZEL_HOME/machine.ini"

e2e_start_shell HOME ZEL_HOME ZEL_SPEAKER LC_ALL
e2e_run "$E2E_BIN/zeldesk"
e2e_wait_for "Calendar/Calculator"

e2e_click 26 9  # Telephone
e2e_wait_for "Telephone Directory"
e2e_wait_for "Telephone Numbers Stored"
e2e_wait_gone "Calendar/Calculator"

e2e_click 29 49  # P
e2e_wait_for "│Pizza Shop         1-555-010-0147│"
e2e_click 32 47  # DIAL
got() { printf 'ATDT 010-0147\r\n' | cmp -s - "$E2E_TMP/modem.got"; }
for ((i = 0; i < 50; i++)); do got && break; sleep 0.1; done
got || e2e_fail "the modem got '$(od -c "$E2E_TMP/modem.got")'"
e2e_click 32 53  # DROP
e2e_click 32 69  # CLOSE
e2e_wait_gone "Telephone Directory"
e2e_wait_for "Calendar/Calculator"

e2e_click 29 26  # Quit
e2e_wait_gone "ZEL Desktop V1.10"
e2e_check_sane
echo "PASS"
