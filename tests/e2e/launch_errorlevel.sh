#!/usr/bin/env bash
# A DOS program double-clicked in the control panel that ends with a non-zero ERRORLEVEL
# leaves one line saying so and waits for a key before the desktop comes back, as a failing
# host program does. Without a terminal the same program ends the interpreter with one line
# and a non-zero status.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
e2e_init "$1"
source "$(dirname "$0")/launch_lib.sh"

command -v nasm >/dev/null || e2e_fail "nasm is not installed"
cat >"$E2E_TMP/fail.asm" <<'ASM'
org 100h
    mov ah, 09h
    mov dx, text
    int 21h
    mov ax, 4C03h
    int 21h
text db 'FAILING ON PURPOSE', 13, 10, '$'
ASM
nasm -f bin -o "$DRIVE_C/FAIL.COM" "$E2E_TMP/fail.asm" || e2e_fail "nasm failed"

e2e_start_shell HOME ZEL_HOME ZEL_SPEAKER LC_ALL
e2e_run "$E2E_BIN/zeldesk"
e2e_wait_for "Calendar/Calculator"
launch_pick_pattern "*.COM"
e2e_wait_for "FAIL.COM"
launch_double_click "FAIL.COM"
e2e_wait_for "FAIL.COM ended with ERRORLEVEL 3" 20
e2e_wait_for "Press any key to return to the desktop . . ."
sleep 0.3
e2e_screen | grep -qF "Calendar/Calculator" && e2e_fail "the desktop came back before a key"
e2e_keys Space
e2e_wait_for "Calendar/Calculator"
e2e_click 29 26  # Quit
e2e_wait_gone "Calendar/Calculator"
e2e_check_sane

# No controlling terminal, no input: one line, and the caller sees the failure.
said=$(cd "$E2E_TMP" && setsid "$E2E_BIN/zeldesk" --interpret C 'C:\' -- FAIL '' </dev/null 2>&1)
status=$?
[[ $status == 1 ]] || e2e_fail "without a terminal the interpreter ended with status $status: $said"
[[ $(grep -cF "This program needs a terminal, and none is open" <<<"$said") == 1 ]] ||
    e2e_fail "without a terminal the program did not say so once: $said"
grep -q "system_error\|terminate called" <<<"$said" && e2e_fail "it aborted: $said"
echo "PASS"
