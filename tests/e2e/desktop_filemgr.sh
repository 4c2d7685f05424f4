#!/usr/bin/env bash
# The file manager in the real desktop: opened from the control panel, two files tagged by
# double clicks, the destination put on the diskette drive A:, COPY pressed; mtools and
# fsck.fat then read what landed on the image.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
e2e_init "$1"

export HOME="$E2E_TMP/user" ZEL_HOME="$E2E_TMP/user/zel" ZEL_SPEAKER=none LC_ALL=C.UTF-8
mkdir -p "$ZEL_HOME"
image="$ZEL_HOME/floppy-a.img"
mkfs.fat -C "$image" 1440 >/dev/null || e2e_fail "mkfs.fat could not make the diskette"
printf 'first file\r\n' >"$HOME/ONE.TXT"
head -c 30000 /dev/urandom >"$HOME/TWO.BIN"

e2e_start_shell HOME ZEL_HOME ZEL_SPEAKER LC_ALL
e2e_run "$E2E_BIN/zeldesk"
e2e_wait_for "ZEL Desktop V1.10"

# "ZEL File" on the control panel: client rows 30-32, columns 3-14.
e2e_click 32 9
e2e_wait_for "File Manager"
e2e_wait_for "TAG ALL"

# File1 starts at client row 20: ONE.TXT and TWO.BIN are the first two files of C:\.
e2e_double_click 21 5
e2e_wait_for " 12/ 1"
e2e_double_click 22 5
e2e_wait_for " 30012/ 2"

# Drive2 at client row 6, column 46: pick A: with its letter.
e2e_click 7 50
e2e_type "a"
e2e_bytes "\\r"
e2e_wait_for " 1457664"

# COPY, client rows 13-15, columns 34-45.
e2e_click 15 40
for ((i = 0; i < 100; i++)); do
    listing=$(MTOOLS_SKIP_CHECK=1 mdir -b -i "$image" :: 2>/dev/null)
    [[ $listing == *TWO.BIN* ]] && break
    sleep 0.1
done
[[ $listing == $'::/ONE.TXT\n::/TWO.BIN' ]] || e2e_fail "the diskette holds: $listing"
cmp <(MTOOLS_SKIP_CHECK=1 mtype -i "$image" ::TWO.BIN) "$HOME/TWO.BIN" ||
    e2e_fail "TWO.BIN differs on the diskette"
cmp <(MTOOLS_SKIP_CHECK=1 mtype -i "$image" ::ONE.TXT) "$HOME/ONE.TXT" ||
    e2e_fail "ONE.TXT differs on the diskette"
fsck.fat -n "$image" >/dev/null || e2e_fail "fsck.fat finds the diskette damaged"
e2e_wait_gone " 30012/ 2"

# QUIT (client rows 31-33), then the control panel's Quit.
e2e_click 33 40
e2e_wait_gone "File Manager"
e2e_click 29 26
e2e_wait_gone "ZEL Desktop V1.10"
e2e_check_sane
echo "PASS"
