#!/usr/bin/env bash
# A DOS program that switches to VGA mode 13h runs on the desktop's own machine and is drawn
# in this terminal: tmux shows no images, so the picture comes as 24-bit Unicode blocks. It is
# drawn again when the window grows, a key reaches the program, mode 3 brings the text
# console back, and the desktop returns when it ends.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
e2e_init "$1"
source "$(dirname "$0")/launch_lib.sh"

command -v nasm >/dev/null || e2e_fail "nasm is not installed"
# DRAW.COM fills the screen with colour 4 (red), waits for a key, goes back to text mode and
# waits for another.
mkdir -p "$DRIVE_C/DOSPROG"
cat >"$E2E_TMP/draw.asm" <<'ASM'
org 100h
    mov ax, 0013h
    int 10h
    push 0A000h
    pop es
    xor di, di
    mov al, 4
    mov cx, 64000
    rep stosb
    xor ax, ax
    int 16h
    mov ax, 0003h
    int 10h
    mov ah, 09h
    mov dx, back
    int 21h
    xor ax, ax
    int 16h
    mov ax, 4C00h
    int 21h
back db 'BACK IN TEXT MODE - press a key', 13, 10, '$'
ASM
nasm -f bin -o "$DRIVE_C/DOSPROG/DRAW.COM" "$E2E_TMP/draw.asm" || e2e_fail "nasm failed"

e2e_start_shell HOME ZEL_HOME ZEL_SPEAKER LC_ALL
e2e_run "$E2E_BIN/zeldesk"
e2e_wait_for "Calendar/Calculator"
launch_pick_pattern "*.COM"
launch_double_click "DOSPROG"
e2e_wait_for "DRAW.COM"
launch_double_click "DRAW.COM"
# Red (2Ah, 0, 0 in the DAC's 6 bits) as the background of the picture's cells.
picture_shown() { e2e_screen_colours | grep -q '48;2;170;0;0'; }
for _ in $(seq 100); do picture_shown && break; sleep 0.2; done
picture_shown || e2e_fail "no red picture: $(e2e_screen_colours | cat -v | head -20)"
# A bigger window gets the picture again, placed for its size.
e2e_tmux resize-window -t "$E2E_SESSION" -x 100 -y 60
# 100 x 60 cells: 100 columns of a 4:3 picture on cells twice as high as wide take 38 rows
# (the cells' spaces kept, the rows the picture covers are the ones not empty).
for _ in $(seq 50); do
    red_rows=$(e2e_tmux capture-pane -t "$E2E_SESSION" -p -e -N | grep -c .)
    [[ $red_rows == 38 ]] && break
    sleep 0.1
done
[[ $red_rows == 38 ]] || e2e_fail "after the resize the picture has $red_rows rows, not 38"
e2e_tmux resize-window -t "$E2E_SESSION" -x 80 -y 50
sleep 0.5
e2e_type " "
e2e_wait_for "BACK IN TEXT MODE - press a key" 20
picture_shown && e2e_fail "the picture stayed over the text console"
e2e_type " "
e2e_wait_for "Calendar/Calculator" 30
e2e_wait_for " DOSPROG"
e2e_click 29 26
e2e_wait_gone "Calendar/Calculator"
e2e_check_sane
echo "PASS"
