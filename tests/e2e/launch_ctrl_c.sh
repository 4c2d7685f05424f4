#!/usr/bin/env bash
# Ctrl+C typed in the terminal while a DOS program's child waits for a key ends the child
# only: the parent goes on, writes what function 4Dh told it, and the desktop comes back.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
e2e_init "$1"
source "$(dirname "$0")/launch_lib.sh"

command -v nasm >/dev/null || e2e_fail "nasm is not installed"
programs="$(dirname "$0")/../cpu/programs"
mkdir -p "$DRIVE_C/DOSPROG"
nasm -f bin -i "$programs/" -o "$DRIVE_C/DOSPROG/BRKCHILD.COM" "$programs/brkchild.asm" ||
    e2e_fail "nasm failed"
# RUNCHILD.COM shows a line, runs BRKCHILD.COM, and writes 4Dh's AX into RESULT.BIN.
cat >"$E2E_TMP/runchild.asm" <<'ASM'
org 100h
    mov ah, 4Ah
    mov bx, 1000h
    int 21h
    mov ah, 09h
    mov dx, greeting
    int 21h
    mov [block + 4], cs
    mov [block + 8], cs
    mov [block + 12], cs
    mov ax, 4B00h
    mov dx, child
    mov bx, block
    int 21h
    push cs
    pop ds
    mov ah, 4Dh
    int 21h
    mov [code], ax
    mov ah, 3Ch
    xor cx, cx
    mov dx, name
    int 21h
    jc done
    mov bx, ax
    mov ah, 40h
    mov cx, 2
    mov dx, code
    int 21h
    mov ah, 3Eh
    int 21h
done:
    mov ax, 4C00h
    int 21h
greeting db 'CHILD WAITS - press Ctrl+C', 13, 10, '$'
child db 'BRKCHILD.COM', 0
name db 'RESULT.BIN', 0
block dw 0, tail, 0, 5Ch, 0, 6Ch, 0
tail db 0, 13
code dw 0
ASM
nasm -f bin -o "$DRIVE_C/DOSPROG/RUNCHILD.COM" "$E2E_TMP/runchild.asm" || e2e_fail "nasm failed"

e2e_start_shell HOME ZEL_HOME ZEL_SPEAKER LC_ALL
e2e_run "$E2E_BIN/zeldesk"
e2e_wait_for "Calendar/Calculator"
launch_pick_pattern "*.COM"
launch_double_click "DOSPROG"
e2e_wait_for "RUNCHILD.COM"
launch_double_click "RUNCHILD.COM"
e2e_wait_for "CHILD WAITS - press Ctrl+C" 20
e2e_keys C-c
e2e_wait_for "Calendar/Calculator" 30
# exit type 1 (Ctrl+C) in AH, code 0 in AL
[[ $(od -An -tx1 "$DRIVE_C/DOSPROG/RESULT.BIN" 2>/dev/null | tr -d ' ') == "0001" ]] ||
    e2e_fail "the parent did not go on with exit type 1 after the child's Ctrl+C"
e2e_wait_for " DOSPROG"

e2e_click 29 26
e2e_wait_gone "Calendar/Calculator"
e2e_check_sane
echo "PASS"
