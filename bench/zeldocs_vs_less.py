#!/usr/bin/env python3
"""Times zeldocs against less on the same manual text in a pseudo-terminal of 80 x 50.

Two measurements, each the median of several runs, for both programs in the same run:
start-up until the first screen shows, and a search from the first screen for a text that
only the last line of the manual holds, from the Enter that starts it (the query typed
before) to the last byte of the redraw that shows that line. Prints the ratios
zeldocs / less (below 1.0 means zeldocs is faster). Goal: under 1.0 each; a missed goal
prints "GOAL MISSED: ..."; the exit status is 0 all the same.

usage: zeldocs_vs_less.py BIN_DIR [RUNS]
"""

import fcntl
import os
import pty
import select
import signal
import statistics
import struct
import sys
import tempfile
import termios
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop_pty  # noqa: E402

ROWS, COLS = 50, 80
FIRST_SCREEN = b"CONTENTS"
LAST_LINE = b"major upgrade"
TIMEOUT = 10.0
QUIET = 0.15  # seconds without output that end a redraw


def spawn(argv, env):
    pid, fd = pty.fork()
    if pid == 0:
        try:
            os.execvpe(argv[0], argv, env)
        finally:
            os._exit(127)
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLS, 0, 0))
    return pid, fd


def read_until(fd, marker, seen=b""):
    """Reads until the marker shows; answers the terminal queries a real terminal would."""
    deadline = time.monotonic() + TIMEOUT
    data = seen
    while marker not in data:
        left = deadline - time.monotonic()
        if left <= 0:
            raise TimeoutError(f"no {marker!r} after {TIMEOUT} s")
        ready, _, _ = select.select([fd], [], [], left)
        if not ready:
            continue
        try:
            chunk = os.read(fd, 65536)
        except OSError:
            raise RuntimeError("program ended before showing its screen")
        if b"\x1b[6n" in chunk:
            os.write(fd, f"\x1b[{ROWS};{COLS}R".encode())
        data += chunk
    return data


def drain_quiet(fd, quiet=QUIET):
    """Reads until nothing has come for quiet seconds; returns the time of the last byte."""
    last = time.monotonic()
    while select.select([fd], [], [], max(0.0, last + quiet - time.monotonic()))[0]:
        try:
            if not os.read(fd, 65536):
                break
        except OSError:
            break
        last = time.monotonic()
    return last


def finish(pid, fd, quit_keys):
    try:
        os.write(fd, quit_keys)
        deadline = time.monotonic() + TIMEOUT
        while time.monotonic() < deadline:
            done, _ = os.waitpid(pid, os.WNOHANG)
            if done:
                break
            ready, _, _ = select.select([fd], [], [], 0.05)
            if ready:
                try:
                    os.read(fd, 65536)
                except OSError:
                    pass
        else:
            os.kill(pid, signal.SIGKILL)
            os.waitpid(pid, 0)
    finally:
        os.close(fd)


def measure(argv, env, search_keys, quit_keys):
    start = time.monotonic()
    pid, fd = spawn(argv, env)
    try:
        read_until(fd, FIRST_SCREEN)
        started = time.monotonic() - start
        drain_quiet(fd)  # the first screen is finished before the search begins
        # The query is typed before the clock starts, so its echo cannot stop the clock;
        # the clock runs from Enter to the last byte of the redraw that shows the line.
        os.write(fd, search_keys[:-1])
        drain_quiet(fd)
        begin = time.monotonic()
        os.write(fd, search_keys[-1:])
        read_until(fd, LAST_LINE)
        searched = drain_quiet(fd) - begin
    finally:
        finish(pid, fd, quit_keys)
    return started, searched


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    zeldocs = os.path.join(sys.argv[1], "zeldocs")
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 15
    env = dict(os.environ, TERM="xterm-256color", LANG="C.UTF-8", LC_ALL="C.UTF-8",
               LESSCHARSET="utf-8", LESS="", LESSHISTFILE="-")
    env.pop("ZEL_PRINTER_FILE", None)

    # less reads the same text from a file, as it would show any manual.
    out = tempfile.NamedTemporaryFile("wb", suffix=".txt", delete=False)
    with out:
        source = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "manual",
                              "zeldocs.txt")
        out.write(open(source, "rb").read())
    try:
        programs = {
            "zeldocs": ([zeldocs], b"F" + LAST_LINE + b"\r", b"\x1b"),
            "less": (["less", out.name], b"/" + LAST_LINE + b"\r", b"q"),
        }
        results = {name: ([], []) for name in programs}
        for _ in range(runs):  # interleaved, so both see the same machine load
            for name, (argv, search, quit_keys) in programs.items():
                started, searched = measure(argv, env, search, quit_keys)
                results[name][0].append(started)
                results[name][1].append(searched)
    finally:
        os.unlink(out.name)

    keys = ["zeldocs-startup", "zeldocs-search"]
    for i, what in enumerate(["start-up to first screen", "search over the whole manual"]):
        ours = statistics.median(results["zeldocs"][i])
        peer = statistics.median(results["less"][i])
        ratio = ours / peer
        print(f"{what:30} zeldocs {ours * 1000:7.2f} ms   less {peer * 1000:7.2f} ms"
              f"   ratio {ratio:.2f}")
        desktop_pty.figure(keys[i], f"zeldocs: {what}", ours * 1000, peer * 1000, "less")
        if ratio >= 1.0:
            print(f"GOAL MISSED: zeldocs' {what} takes {ratio:.2f}x less's (goal under 1.0)")


if __name__ == "__main__":
    main()
