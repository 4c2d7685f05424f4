#!/usr/bin/env bash
# Helpers for end-to-end tests of the real programs in a real terminal: each test gets its
# own tmux server (so tests never meet), a pane of exactly 80 x 50, and cleans up on exit.
#
#   source "$(dirname "$0")/lib.sh"; e2e_init "$1"
#   e2e_start_shell; e2e_run "$E2E_BIN/zeldesk"; e2e_wait_for "Control Panel"
#   e2e_click 10 20; e2e_keys Tab Enter; e2e_screen; e2e_check_sane

E2E_TIMEOUT=${E2E_TIMEOUT:-15}
E2E_PROMPT='e2e$ '

e2e_fail() {
    echo "FAIL: $*" >&2
    if [[ -n ${E2E_SOCKET:-} ]] && e2e_tmux has-session -t "$E2E_SESSION" 2>/dev/null; then
        echo "--- screen ---" >&2
        e2e_screen >&2
        echo "--------------" >&2
    fi
    exit 1
}

e2e_cleanup() {
    [[ -n ${E2E_SOCKET:-} ]] && tmux -L "$E2E_SOCKET" kill-server 2>/dev/null
    [[ -n ${E2E_TMP:-} ]] && rm -rf -- "$E2E_TMP"
    return 0
}

# e2e_init BIN_DIR: where the programs are; sets E2E_BIN and a scratch directory E2E_TMP.
e2e_init() {
    command -v tmux >/dev/null || { echo "FAIL: tmux is not installed" >&2; exit 1; }
    E2E_BIN=$(cd "${1:?usage: script BIN_DIR}" && pwd) || exit 1
    E2E_SOCKET="zel-e2e-$$-${RANDOM}"
    E2E_SESSION=e2e
    E2E_TMP=$(mktemp -d)
    trap e2e_cleanup EXIT
}

e2e_tmux() { tmux -L "$E2E_SOCKET" -f /dev/null "$@"; }

# Environment handed to the pane: the test variables, the sanitizers' options, and any
# names given.
e2e_env_args() {
    local name
    for name in ZEL_SOURCE_DIR ZEL_BINARY_DIR ASAN_OPTIONS UBSAN_OPTIONS LSAN_OPTIONS "$@"; do
        [[ -n ${!name+set} ]] && printf '%s\0' -e "$name=${!name}"
    done
}

# e2e_start_shell [VAR...]: a plain bash in an 80 x 50 pane, in E2E_TMP, prompt "e2e$ ".
e2e_start_shell() {
    local -a env
    mapfile -d '' env < <(e2e_env_args "$@")
    e2e_tmux new-session -d -s "$E2E_SESSION" -x 80 -y 50 -c "$E2E_TMP" "${env[@]}" \
        "env PS1='$E2E_PROMPT' bash --norc --noprofile" || e2e_fail "tmux did not start"
    e2e_tmux set-option -t "$E2E_SESSION" status off >/dev/null
    e2e_tmux set-option -t "$E2E_SESSION" remain-on-exit on >/dev/null
    e2e_tmux resize-window -t "$E2E_SESSION" -x 80 -y 50 >/dev/null 2>&1
    e2e_wait_for "${E2E_PROMPT% }"
}

# e2e_start COMMAND...: the program itself as the pane's command (the pane stays after it ends).
e2e_start() {
    local -a env
    mapfile -d '' env < <(e2e_env_args)
    e2e_tmux new-session -d -s "$E2E_SESSION" -x 80 -y 50 -c "$E2E_TMP" "${env[@]}" "$@" ||
        e2e_fail "tmux did not start $*"
    e2e_tmux set-option -t "$E2E_SESSION" status off >/dev/null
    e2e_tmux set-option -t "$E2E_SESSION" remain-on-exit on >/dev/null
}

# e2e_start_desktop: zeldesk started from the pane's shell, in a fresh home and desktop
# directory of its own, silent, in a UTF-8 locale.
e2e_start_desktop() {
    export HOME="$E2E_TMP/user" ZEL_HOME="$E2E_TMP/user/zel" ZEL_SPEAKER=none LC_ALL=C.UTF-8
    mkdir -p "$HOME"
    e2e_start_shell HOME ZEL_HOME ZEL_SPEAKER LC_ALL
    e2e_run "$E2E_BIN/zeldesk"
}

# e2e_run COMMAND-LINE: types a command line into the shell and presses Enter.
e2e_run() {
    e2e_tmux send-keys -t "$E2E_SESSION" -l -- "$1"
    e2e_tmux send-keys -t "$E2E_SESSION" Enter
}

e2e_screen() { e2e_tmux capture-pane -t "$E2E_SESSION" -p; }
e2e_screen_colours() { e2e_tmux capture-pane -t "$E2E_SESSION" -p -e; }
# e2e_format NAME: a tmux format of the pane, e.g. alternate_on, mouse_sgr_flag.
e2e_format() { e2e_tmux display-message -t "$E2E_SESSION" -p "#{$1}"; }

# e2e_wait_for TEXT [SECONDS]: waits until the screen shows the text.
e2e_wait_for() {
    local text=$1 limit=$((${2:-$E2E_TIMEOUT} * 10)) i
    for ((i = 0; i < limit; i++)); do
        e2e_screen | grep -qF -- "$text" && return 0
        sleep 0.1
    done
    e2e_fail "timed out waiting for: $text"
}

# e2e_wait_row ROW PREFIX [SECONDS]: waits until screen row ROW (1 is the top) begins with
# PREFIX: for a state whose text an earlier state shows elsewhere on the screen too.
e2e_wait_row() {
    local row=$1 prefix=$2 limit=$((${3:-$E2E_TIMEOUT} * 10)) i
    for ((i = 0; i < limit; i++)); do
        [[ $(e2e_screen | sed -n "${row}p") == "$prefix"* ]] && return 0
        sleep 0.1
    done
    e2e_fail "timed out waiting for row $row to begin with: $prefix"
}

# e2e_wait_line LINE [SECONDS]: waits until a row of the screen is exactly the line.
e2e_wait_line() {
    local line=$1 limit=$((${2:-$E2E_TIMEOUT} * 10)) i
    for ((i = 0; i < limit; i++)); do
        e2e_screen | grep -qxF -- "$line" && return 0
        sleep 0.1
    done
    e2e_fail "timed out waiting for the line: $line"
}

# e2e_wait_gone TEXT [SECONDS]: waits until the screen no longer shows the text.
e2e_wait_gone() {
    local text=$1 limit=$((${2:-$E2E_TIMEOUT} * 10)) i
    for ((i = 0; i < limit; i++)); do
        e2e_screen | grep -qF -- "$text" || return 0
        sleep 0.1
    done
    e2e_fail "timed out waiting for the screen to lose: $text"
}

# e2e_keys KEY...: tmux key names (Enter, Tab, Escape, Up, F1, C-x, M-x, a ...).
e2e_keys() { e2e_tmux send-keys -t "$E2E_SESSION" "$@"; }
# e2e_type TEXT: the text as typed.
e2e_type() { e2e_tmux send-keys -t "$E2E_SESSION" -l -- "$1"; }

# e2e_bytes STRING: raw bytes to the program (printf escapes allowed), sent as hex so tmux
# does not read them as keys.
e2e_bytes() {
    local -a hex
    read -r -a hex < <(printf "$1" | od -An -v -tx1 | tr '\n' ' ')
    e2e_tmux send-keys -t "$E2E_SESSION" -H "${hex[@]}"
}

# e2e_click ROW COL [BUTTON]: an SGR mouse press and release at a 0-based screen cell
# (the pane is exactly the screen, so no offset); BUTTON 0 left, 1 middle, 2 right.
e2e_click() { e2e_bytes "$(e2e_click_report "$@")"; }

# Both clicks go in one write, so a loaded machine cannot stretch them past the double-click time.
e2e_double_click() {
    local click
    click=$(e2e_click_report "$1" "$2")
    e2e_bytes "$click$click"
}

# e2e_click_report ROW COL [BUTTON]: the press and release a click sends, as printf escapes.
e2e_click_report() {
    local row=$(($1 + 1)) col=$(($2 + 1)) button=${3:-0}
    echo "\\033[<${button};${col};${row}M\\033[<${button};${col};${row}m"
}

# e2e_move ROW COL: mouse motion without a button.
e2e_move() { e2e_bytes "\\033[<35;$(($2 + 1));$(($1 + 1))M"; }

# e2e_check_sane: after the program has ended, the pane's terminal must be back in its normal
# modes: normal screen, cursor shown, no mouse reports, keys without modifyOtherKeys, and a
# line discipline that echoes and edits (checked with stty in the pane's shell), with nothing
# left on the command line.
e2e_check_sane() {
    [[ $(e2e_format alternate_on) == 0 ]] || e2e_fail "still on the alternate screen"
    [[ $(e2e_format cursor_flag) == 1 ]] || e2e_fail "cursor still hidden"
    local flag
    for flag in mouse_any_flag mouse_button_flag mouse_standard_flag mouse_sgr_flag; do
        [[ $(e2e_format "$flag") == 0 ]] || e2e_fail "$flag still on"
    done
    # The prompt comes back a moment after the program's last output.
    local last i
    for ((i = 0; i < E2E_TIMEOUT * 10; i++)); do
        last=$(e2e_screen | grep -v '^$' | tail -n 1)
        [[ $last == "${E2E_PROMPT% }" ]] && break
        sleep 0.1
    done
    [[ $last == "${E2E_PROMPT% }" ]] || e2e_fail "stray input on the command line: '$last'"
    e2e_tmux clear-history -t "$E2E_SESSION"
    e2e_run "clear; stty -a | tr ' ;' '\\n\\n' | grep -xE -- '-?(icanon|echo|isig|icrnl|opost|iexten)' | sort | tr '\\n' ' '; echo :modes"
    # The typed command line (wrapped over two rows) holds ":modes" too, so wait for a row
    # that is nothing but mode words and the marker.
    local modes
    for ((i = 0; i < E2E_TIMEOUT * 10; i++)); do
        modes=$(e2e_screen | grep -xE -- '(-?[a-z]+ )*:modes')
        [[ -n $modes ]] && break
        sleep 0.1
    done
    [[ $modes == "echo icanon icrnl iexten isig opost :modes" ]] ||
        e2e_fail "terminal modes not restored: $modes"
    # The keys are the terminal's own again: Ctrl+Enter is no modifyOtherKeys sequence. The
    # keys go once the shell runs the line, so the terminal reads them a line at a time.
    e2e_run "clear; echo :ready; cat -v; echo :keys"
    e2e_wait_line ":ready"
    e2e_keys C-Enter
    e2e_type "z"
    e2e_keys Enter C-d
    e2e_wait_line ":keys"
    e2e_screen | grep -qF "13;5" && e2e_fail "the terminal still sends modifyOtherKeys sequences"
    e2e_run "clear"
    e2e_wait_gone ":keys"
}
