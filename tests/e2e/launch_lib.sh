#!/usr/bin/env bash
# Shared set-up of the launch tests: a fresh desktop directory C:\ZEL on a temporary drive C:,
# and finding a file of the control panel's list on the screen. Sourced, not run.
export LC_ALL=C.UTF-8
export HOME="$E2E_TMP/user" ZEL_HOME="$E2E_TMP/c/ZEL" ZEL_SPEAKER=none
DRIVE_C="$E2E_TMP/c"
mkdir -p "$HOME" "$ZEL_HOME"
cat >"$ZEL_HOME/machine.ini" <<INI
[drives]
A = none
B = none
C = dir $DRIVE_C
D = none
INI

# launch_cell NAME: "ROW COL" (0-based) of the name on the screen, in columns, not bytes.
launch_cell() {
    local name=$1 n=0 line prefix
    while IFS= read -r line; do
        if [[ $line == *"$name"* ]]; then
            prefix=${line%%"$name"*}
            echo "$n ${#prefix}"
            return 0
        fi
        ((n++))
    done < <(e2e_screen)
    e2e_fail "$name is not on the screen"
}

# launch_pick_pattern PATTERN: picks a pattern from the control panel's pattern list.
launch_pick_pattern() {
    e2e_click 1 30
    e2e_wait_for "*.COM"
    # The field shows the current pattern on row 1; the drop-down lists them below it.
    local row
    row=$(e2e_screen | grep -nF -- "$1" | tail -1 | cut -d: -f1)
    e2e_click $((row - 1)) 20
}

# launch_double_click NAME: double-clicks the name in the control panel's file list.
launch_double_click() {
    local cell row col
    cell=$(launch_cell "$1")
    read -r row col <<<"$cell"
    e2e_double_click "$row" $((col + 1))
}
