#!/usr/bin/env bash
# A terminal that goes away under a program that ignores SIGHUP (nohup): both programs notice
# that their terminal takes no more input or output and end by themselves instead of running
# on unseen.
set -uo pipefail
bin_dir=$(cd "${1:?usage: term_gone.sh BIN_DIR}" && pwd) || exit 1
home=$(mktemp -d)
trap 'rm -rf -- "$home"' EXIT
mkdir -p "$home/zel"

HOME=$home ZEL_HOME=$home/zel ZEL_SPEAKER=none python3 - "$bin_dir" <<'PY' || exit 1
import os, pty, select, signal, sys, time

bin_dir = sys.argv[1]
for program, ready in (("zeldesk", b"Calendar/Calculator"), ("zeldocs", b"CONTENTS")):
    pid, master = pty.fork()
    if pid == 0:
        signal.signal(signal.SIGHUP, signal.SIG_IGN)
        os.environ.update(TERM="xterm-256color", LC_ALL="C.UTF-8")
        os.execv(os.path.join(bin_dir, program), [program])
    os.set_blocking(master, False)
    seen, deadline = b"", time.time() + 20
    while ready not in seen and time.time() < deadline:
        select.select([master], [], [], 0.2)
        try:
            seen += os.read(master, 65536)
        except BlockingIOError:
            pass
    if ready not in seen:
        sys.exit(f"FAIL: {program} did not start")
    os.close(master)
    deadline = time.time() + 10
    while time.time() < deadline:
        done, status = os.waitpid(pid, os.WNOHANG)
        if done:
            break
        time.sleep(0.1)
    else:
        os.kill(pid, signal.SIGKILL)
        sys.exit(f"FAIL: {program} ran on after its terminal went away")
    print(f"{program}: ended {status:#x} once its terminal was gone")
PY
echo "term_gone: ok"
