#!/usr/bin/env bash
# A DOS program double-clicked in the control panel runs on the desktop's own machine, drawn
# into this terminal where it can be read, reads a key from the keyboard, writes a file in its
# own directory, and the desktop comes back when it ends.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
e2e_init "$1"
source "$(dirname "$0")/launch_lib.sh"

command -v nasm >/dev/null || e2e_fail "nasm is not installed"
# HELLO.COM prints a line, waits for a key, and writes the key it got into KEY.TXT.
mkdir -p "$DRIVE_C/DOSPROG"
cat >"$E2E_TMP/hello.asm" <<'ASM'
org 100h
    mov ah, 09h
    mov dx, greeting
    int 21h
    mov ah, 00h
    int 16h
    mov [key], al
    mov ah, 3Ch
    xor cx, cx
    mov dx, name
    int 21h
    jc done
    mov bx, ax
    mov ah, 40h
    mov cx, 1
    mov dx, key
    int 21h
    mov ah, 3Eh
    int 21h
done:
    mov ax, 4C00h
    int 21h
greeting db 'HELLO FROM THE MACHINE - press a key', 13, 10, '$'
name db 'KEY.TXT', 0
key db 0
ASM
nasm -f bin -o "$DRIVE_C/DOSPROG/HELLO.COM" "$E2E_TMP/hello.asm" || e2e_fail "nasm failed"

e2e_start_shell HOME ZEL_HOME ZEL_SPEAKER LC_ALL
e2e_run "$E2E_BIN/zeldesk"
e2e_wait_for "Calendar/Calculator"
launch_pick_pattern "*.COM"
launch_double_click "DOSPROG"
e2e_wait_for "HELLO.COM"
launch_double_click "HELLO.COM"
e2e_wait_for "HELLO FROM THE MACHINE - press a key" 20
e2e_type "k"
e2e_wait_for "Calendar/Calculator" 30
[[ $(cat "$DRIVE_C/DOSPROG/KEY.TXT" 2>/dev/null) == "k" ]] ||
    e2e_fail "the program did not get the key it was typed, or did not write KEY.TXT"
e2e_wait_for " DOSPROG"

e2e_click 29 26
e2e_wait_gone "Calendar/Calculator"
e2e_check_sane
echo "PASS"
