#!/usr/bin/env bash
# The prompt, a batch file's echoes and DOS programs share one console: a program's output
# stays on the terminal when it ends and the prompt goes on under it, at the prompt and in a
# batch that pauses; what a program scrolls off the top is in the terminal's scrollback; ANSI
# colours in a program's output are colours, not characters, and a batch menu's ESC [2J homes
# the cursor as well; the prompt's text is code page 437 both ways, as the programs' is. (A program that waits for keys is drawn on the alternate screen
# meanwhile: launch_machine.sh.)
set -uo pipefail
source "$(dirname "$0")/lib.sh"
e2e_init "$1"
source "$(dirname "$0")/launch_lib.sh"

command -v nasm >/dev/null || e2e_fail "nasm is not installed"
assemble() {
    printf '%s\n' "org 100h" "mov ah, 09h" "mov dx, text" "int 21h" "mov ax, 4C00h" "int 21h" \
        "text db $2, '\$'" >"$E2E_TMP/$1.asm"
    nasm -f bin -o "$DRIVE_C/$1.COM" "$E2E_TMP/$1.asm" || e2e_fail "nasm failed on $1"
}
assemble TWO "'first line', 13, 10, 'second line', 13, 10"
assemble COLOURS "27, '[1;31mRED', 27, '[0m plain', 13, 10"
# MANY.COM prints 40 numbered lines, more than the console's 25 rows.
printf '%s\n' "org 100h" "mov bl, 0" "again: mov al, bl" "aam" "add ax, 3030h" "xchg al, ah" \
    "mov [num], ax" "mov ah, 09h" "mov dx, msg" "int 21h" "inc bl" "cmp bl, 40" "jb again" \
    "mov ax, 4C00h" "int 21h" "msg db 'numbered '" "num db '00', 13, 10, '\$'" >"$E2E_TMP/many.asm"
nasm -f bin -o "$DRIVE_C/MANY.COM" "$E2E_TMP/many.asm" || e2e_fail "nasm failed on MANY"
printf '@echo off\r\necho ready for typing\r\n' >"$DRIVE_C/GO.BAT"
printf '@echo off\r\necho before\r\nTWO\r\necho after\r\npause\r\n' >"$DRIVE_C/BOTH.BAT"
# A batch menu that clears the screen with ANSI.SYS's ESC [2J, which homes the cursor too.
printf '@echo off\r\necho \033[2J\r\necho menu line\r\nTWO\r\n' >"$DRIVE_C/MENU.BAT"

printf '\311\315\273 box\r\n' >"$DRIVE_C/BOX.TXT"

# row_of TEXT: the last screen row (1 is the top) that is exactly the text.
row_of() { e2e_screen | grep -nxF -- "$1" | tail -1 | cut -d: -f1; }

e2e_start_shell HOME ZEL_HOME ZEL_SPEAKER LC_ALL
e2e_run "$E2E_BIN/zeldesk"
e2e_wait_for "Calendar/Calculator"
launch_pick_pattern "*.BAT"
e2e_wait_for "GO.BAT"
launch_double_click "GO.BAT"
e2e_wait_for "Type EXIT to return to the desktop."

# A program that only writes and ends is never drawn on the alternate screen: its lines just
# appear under the prompt.
e2e_tmux pipe-pane -t "$E2E_SESSION" "cat >> '$E2E_TMP/pane.log'"
e2e_type "TWO"
e2e_keys Enter
e2e_wait_line "second line"
e2e_tmux pipe-pane -t "$E2E_SESSION"
grep -q $'\e\\[?1049h' "$E2E_TMP/pane.log" && e2e_fail "TWO went to the alternate screen"
e2e_type "DIR"
e2e_keys Enter
e2e_wait_for "bytes free"
first=$(row_of "first line") second=$(row_of "second line")
listing=$(e2e_screen | grep -nF ' Directory of C:\' | tail -1 | cut -d: -f1)
[[ -n $first && -n $listing && $first -lt $second && $second -lt $listing ]] ||
    e2e_fail "the program's two lines are not above DIR's listing ($first, $second, $listing)"

e2e_type "CLS"
e2e_keys Enter
e2e_wait_row 1 'C:\>'
e2e_type "BOTH"
e2e_keys Enter
e2e_wait_for "Press any key to continue . . ."
rows=$(e2e_screen | grep -nxE 'before|first line|second line|after' | cut -d: -f2 | tr '\n' ' ')
[[ $rows == "before first line second line after " ]] ||
    e2e_fail "the batch left '$rows' above its pause"
e2e_keys Space
e2e_wait_row "$(($(row_of "Press any key to continue . . .") + 2))" 'C:\>'

e2e_type "MENU"
e2e_keys Enter
e2e_wait_row 2 "menu line"
e2e_wait_row 3 "first line"

e2e_type "MANY"
e2e_keys Enter
e2e_wait_line "numbered 39"
e2e_wait_row "$(($(row_of "numbered 39") + 2))" 'C:\>'
history=$(e2e_tmux capture-pane -t "$E2E_SESSION" -p -S - | grep -cxE 'numbered [0-9]{2}')
[[ $history == 40 ]] || e2e_fail "the terminal holds $history of the 40 numbered lines"

e2e_type "COLOURS"
e2e_keys Enter
e2e_wait_line "RED plain"
e2e_screen_colours | grep -F 'RED' | grep -q $'\e\\[[0-9;]*91' ||
    e2e_fail "RED is not shown in bright red"

# TYPE shows a DOS file's box characters as the glyphs they are; a character typed in UTF-8
# is the code page's byte, echoed as itself and written so into a file.
e2e_type "TYPE BOX.TXT"
e2e_keys Enter
e2e_wait_line "╔═╗ box"
e2e_type "echo é > E.TXT"
e2e_keys Enter
e2e_wait_line 'C:\>echo é > E.TXT'
for ((i = 0; i < E2E_TIMEOUT * 10; i++)); do
    [[ -s $DRIVE_C/E.TXT ]] && break
    sleep 0.1
done
[[ $(od -An -tx1 "$DRIVE_C/E.TXT" | tr -d ' \n') == 820d0a ]] ||
    e2e_fail "ECHO wrote $(od -An -tx1 "$DRIVE_C/E.TXT") for é"

e2e_type "exit"
e2e_keys Enter
e2e_wait_for "Calendar/Calculator"
e2e_click 29 26  # Quit
e2e_wait_gone "Calendar/Calculator"
e2e_check_sane
echo "PASS"
