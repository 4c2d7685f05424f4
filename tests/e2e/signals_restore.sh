#!/usr/bin/env bash
# Both real programs, ended by every kind of signal that ends a process: the terminal comes
# back in its own modes, off the alternate screen, mouse reporting off, and the shell sees the
# signal in the exit status. SIGPIPE ends neither: a program that ignores it keeps running.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_init "$1"

export HOME="$E2E_TMP/user" ZEL_HOME="$E2E_TMP/user/zel" ZEL_SPEAKER=none LC_ALL=C.UTF-8
mkdir -p "$HOME"
e2e_start_shell HOME ZEL_HOME ZEL_SPEAKER LC_ALL
e2e_run "ulimit -c 0"

# start PROGRAM READY-TEXT: runs it in a subshell that reports its exit status.
start() {
    e2e_run "clear; ( $E2E_BIN/$1 & echo \$! > $E2E_TMP/pid; wait \$!; echo $1-exit=\$? )"
    e2e_wait_for "$2"
    [[ $(e2e_format alternate_on) == 1 ]] || e2e_fail "$1 not on the alternate screen"
    [[ $(e2e_format mouse_sgr_flag) == 1 ]] || e2e_fail "$1 asked for no mouse reports"
}

signals="USR1:138 USR2:140 ALRM:142 TERM:143 HUP:129 VTALRM:154 PROF:155 XCPU:152 SYS:159 RTMIN:162"
for program in "zeldesk:Calendar/Calculator" "zeldocs:CONTENTS"; do
    name=${program%%:*}
    ready=${program#*:}
    for sig in $signals; do
        start "$name" "$ready"
        kill "-${sig%%:*}" "$(cat "$E2E_TMP/pid")"
        e2e_wait_for "$name-exit=${sig##*:}"
        e2e_check_sane
    done
    # SIGPIPE is ignored: the program is still there and still answers.
    start "$name" "$ready"
    kill -PIPE "$(cat "$E2E_TMP/pid")"
    sleep 0.3
    kill -0 "$(cat "$E2E_TMP/pid")" || e2e_fail "$name ended on SIGPIPE"
    kill -TERM "$(cat "$E2E_TMP/pid")"
    e2e_wait_for "$name-exit=143"
    e2e_check_sane
done

echo "signals_restore: ok"
