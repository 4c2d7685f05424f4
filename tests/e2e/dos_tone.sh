#!/usr/bin/env bash
# A tone a DOS program plays as PC programs do, on timer channel 2 (880 Hz: divisor 1356)
# with port 61h's gate and data bits set for five ticks, reaches the speaker: typed at the DOS
# prompt with ZEL_SPEAKER_WAV set, it is in the WAV file at its pitch (counted from the
# wave's zero crossings) and for its length.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
e2e_init "$1"

command -v nasm >/dev/null || e2e_fail "nasm is not installed"
export HOME="$E2E_TMP/user" ZEL_HOME="$E2E_TMP/user/zel" LC_ALL=C.UTF-8
export ZEL_SPEAKER_WAV="$E2E_TMP/tone.wav"
mkdir -p "$ZEL_HOME" "$E2E_TMP/c"
printf '[drives]\nC = dir %s\n' "$E2E_TMP/c" >"$ZEL_HOME/machine.ini"
cat >"$E2E_TMP/tone.asm" <<'ASM'
org 100h
    mov al, 0B6h            ; counter 2, both bytes, mode 3
    out 43h, al
    mov ax, 1356
    out 42h, al
    mov al, ah
    out 42h, al
    in al, 61h
    or al, 3
    out 61h, al
    xor ax, ax
    mov es, ax
    mov bx, [es:46Ch]       ; five ticks of the BIOS clock
    add bx, 5
ticking:
    hlt
    cmp [es:46Ch], bx
    jb ticking
    in al, 61h
    and al, 0FCh
    out 61h, al
    mov ax, 4C00h
    int 21h
ASM
nasm -f bin -o "$E2E_TMP/c/TONE.COM" "$E2E_TMP/tone.asm" || e2e_fail "nasm failed"

e2e_start_shell HOME ZEL_HOME ZEL_SPEAKER_WAV LC_ALL
e2e_run "$E2E_BIN/zeldesk --interpret C 'C:\\' -- TONE ''"
# The program draws on the screen it is given, which is gone when it ends.
e2e_wait_for "Type EXIT to return to the desktop." 20
read -r seconds hz < <(python3 - "$ZEL_SPEAKER_WAV" <<'PY'
import struct, sys, wave
w = wave.open(sys.argv[1])
n, width, rate = w.getnframes(), w.getsampwidth(), w.getframerate()
s = struct.unpack(f"<{n * w.getnchannels()}{'bhxi'[width - 1]}", w.readframes(n))[::w.getnchannels()]
crossings = sum(1 for a, b in zip(s, s[1:]) if a and b and (a < 0) != (b < 0))
print(f"{n / rate:.3f} {crossings / 2 / (n / rate):.0f}")
PY
) || e2e_fail "the WAV file cannot be read"
awk -v s="$seconds" 'BEGIN { exit !(s > 0.2 && s < 0.5) }' ||
    e2e_fail "the WAV file holds $seconds s, not the tone's five ticks (0.27 s)"
awk -v f="$hz" 'BEGIN { exit !(f > 860 && f < 900) }' ||
    e2e_fail "the tone in the WAV file is at $hz Hz, not 880 Hz"
echo "PASS"
