#!/usr/bin/env bash
# A real terminal with sixel graphics: xterm as a VT340 under Xvfb runs a DOS program that
# draws in mode 13h, and the screenshot shows its picture pixel for pixel (xterm_sixel.py
# works the picture out from the program's colours and bands).
set -uo pipefail
source "$(dirname "$0")/lib.sh"
e2e_init "$1"
for tool in Xvfb xterm xwd nasm python3; do
    command -v "$tool" >/dev/null || e2e_fail "$tool is not installed"
done

mkdir -p "$E2E_TMP/c/ZEL"
cat >"$E2E_TMP/bands.asm" <<'ASM'
org 100h
    mov ax, 0013h
    int 10h
    mov dx, 3C8h                ; DAC entries 1-16: (2i, 63-2i, 63 for odd i)
    mov al, 1
    out dx, al
    inc dx
    mov bl, 1
dac: mov al, bl
    shl al, 1
    out dx, al
    mov al, 63
    sub al, bl
    sub al, bl
    out dx, al
    mov al, bl
    and al, 1
    neg al
    and al, 63
    out dx, al
    inc bl
    cmp bl, 17
    jb dac
    push 0A000h
    pop es
    xor di, di
    xor dx, dx
row: xor bx, bx
col: mov ax, bx
    mov cl, 20
    div cl
    cmp dx, 100
    jb top
    neg al
    add al, 15
top: inc al
    stosb
    inc bx
    cmp bx, 320
    jb col
    inc dx
    cmp dx, 200
    jb row
    xor ax, ax
    int 16h
    mov ax, 4C00h
    int 21h
ASM
nasm -f bin -o "$E2E_TMP/c/BANDS.COM" "$E2E_TMP/bands.asm" || e2e_fail "nasm failed"

Xvfb -displayfd 3 -screen 0 1024x768x24 3>"$E2E_TMP/display" 2>"$E2E_TMP/xvfb.log" &
xvfb=$!
# xterm goes before its X server, which it would otherwise complain of losing.
stop_x() {
    [[ -n ${xterm:-} ]] && kill "$xterm" 2>/dev/null && wait "$xterm" 2>/dev/null
    kill "$xvfb" 2>/dev/null
    e2e_cleanup
}
trap stop_x EXIT
for _ in $(seq 50); do [[ -s $E2E_TMP/display ]] && break; sleep 0.1; done
[[ -s $E2E_TMP/display ]] || e2e_fail "Xvfb did not start: $(cat "$E2E_TMP/xvfb.log")"
export DISPLAY=":$(cat "$E2E_TMP/display")"

HOME="$E2E_TMP/c" ZEL_HOME="$E2E_TMP/c/ZEL" ZEL_SPEAKER=none LC_ALL=C.UTF-8 \
    xterm -ti vt340 -geometry 80x50+0+0 \
    -e "$E2E_BIN/zeldesk" --interpret C '\' -- BANDS.COM &
xterm=$!
verdict="no screenshot"
for _ in $(seq 40); do
    sleep 0.5
    xwd -root -silent >"$E2E_TMP/shot.xwd" 2>/dev/null || continue
    if verdict=$(python3 "$(dirname "$0")/xterm_sixel.py" "$E2E_TMP/shot.xwd" 2>&1); then
        echo "$verdict"
        echo "PASS"
        exit 0
    fi
done
e2e_fail "xterm does not show the picture: $verdict"
