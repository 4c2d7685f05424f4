#!/usr/bin/env bash
# With [dos] programs = dosbox, a DOS program double-clicked in the control panel runs through
# DOSBox in its own directory and the desktop comes back. Skipped where DOSBox is not
# installed or cannot run here.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
e2e_init "$1"
source "$(dirname "$0")/launch_lib.sh"
printf '[dos]\nprograms = dosbox\n' >>"$ZEL_HOME/machine.ini"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy

command -v nasm >/dev/null || e2e_fail "nasm is not installed"
if ! command -v dosbox >/dev/null; then
    echo "SKIP: DOSBox is not installed"
    exit 0
fi
if ! timeout 30 dosbox -noautoexec -c exit >/dev/null 2>&1; then
    echo "SKIP: DOSBox cannot run here"
    exit 0
fi

# WRITE.COM creates MADE.TXT in the current directory with one line in it.
mkdir -p "$DRIVE_C/DOSPROG"
cat >"$E2E_TMP/write.asm" <<'ASM'
org 100h
    mov ah, 3Ch
    xor cx, cx
    mov dx, name
    int 21h
    jc done
    mov bx, ax
    mov ah, 40h
    mov cx, textlen
    mov dx, text
    int 21h
    mov ah, 3Eh
    int 21h
done:
    mov ax, 4C00h
    int 21h
name db 'MADE.TXT', 0
text db 'made by dos', 13, 10
textlen equ $ - text
ASM
nasm -f bin -o "$DRIVE_C/DOSPROG/WRITE.COM" "$E2E_TMP/write.asm" || e2e_fail "nasm failed"

e2e_start_shell HOME ZEL_HOME ZEL_SPEAKER LC_ALL SDL_VIDEODRIVER SDL_AUDIODRIVER
e2e_run "$E2E_BIN/zeldesk"
e2e_wait_for "Calendar/Calculator"
launch_pick_pattern "*.COM"
launch_double_click "DOSPROG"
e2e_wait_for "WRITE.COM"
launch_double_click "WRITE.COM"
for ((i = 0; i < 300; i++)); do
    [[ -f $DRIVE_C/DOSPROG/MADE.TXT ]] && break
    sleep 0.1
done
[[ $(cat "$DRIVE_C/DOSPROG/MADE.TXT" 2>/dev/null) == $'made by dos\r' ]] ||
    e2e_fail "the DOS program did not write MADE.TXT in C:\\DOSPROG"
# The desktop comes back in its start-up state, its lists at the root of C:.
e2e_wait_for "Calendar/Calculator" 30
e2e_wait_for " DOSPROG"

e2e_click 29 26
e2e_wait_gone "Calendar/Calculator"
e2e_check_sane
echo "PASS"
