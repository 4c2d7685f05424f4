#!/usr/bin/env bash
# A DOS program double-clicked in the control panel runs on the desktop's own machine, drawn
# into this terminal where it can be read, reads keys from the keyboard, writes a file in its
# own directory, and the desktop comes back when it ends.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
e2e_init "$1"
source "$(dirname "$0")/launch_lib.sh"

command -v nasm >/dev/null || e2e_fail "nasm is not installed"
# HELLO.COM prints a line, reads three keys, and writes the BIOS words it got into KEYS.BIN.
mkdir -p "$DRIVE_C/DOSPROG"
cat >"$E2E_TMP/hello.asm" <<'ASM'
org 100h
    mov ah, 09h
    mov dx, greeting
    int 21h
    mov di, keys
    mov cx, 3
next:
    mov ah, 00h
    int 16h
    mov [di], ax
    add di, 2
    loop next
    mov ah, 3Ch
    xor cx, cx
    mov dx, name
    int 21h
    jc done
    mov bx, ax
    mov ah, 40h
    mov cx, 6
    mov dx, keys
    int 21h
    mov ah, 3Eh
    int 21h
done:
    mov ax, 4C00h
    int 21h
greeting db 'HELLO FROM THE MACHINE - press three keys', 13, 10, '$'
name db 'KEYS.BIN', 0
keys dw 0, 0, 0
ASM
nasm -f bin -o "$DRIVE_C/DOSPROG/HELLO.COM" "$E2E_TMP/hello.asm" || e2e_fail "nasm failed"

e2e_start_shell HOME ZEL_HOME ZEL_SPEAKER LC_ALL
e2e_run "$E2E_BIN/zeldesk"
e2e_wait_for "Calendar/Calculator"
launch_pick_pattern "*.COM"
launch_double_click "DOSPROG"
e2e_wait_for "HELLO.COM"
launch_double_click "HELLO.COM"
e2e_wait_for "HELLO FROM THE MACHINE - press three keys" 20
# Alt+1 (ESC 1), Ctrl+@ (a NUL byte) and k reach it as a PC's BIOS gives them: 7800h,
# 0300h and 256Bh, each word low byte first.
e2e_keys M-1
sleep 0.2
e2e_keys C-@
sleep 0.2
e2e_type "k"
e2e_wait_for "Calendar/Calculator" 30
words=$(od -An -tx1 "$DRIVE_C/DOSPROG/KEYS.BIN" 2>/dev/null | tr -d ' \n')
[[ $words == 007800036b25 ]] ||
    e2e_fail "the program got the key words '$words', not Alt+1, Ctrl+@ and k as a PC gives them"
e2e_wait_for " DOSPROG"

e2e_click 29 26
e2e_wait_gone "Calendar/Calculator"
e2e_check_sane
echo "PASS"
