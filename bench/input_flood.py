#!/usr/bin/env python3
"""What a flood of input that never makes a key costs, in an 80 x 50 pseudo-terminal: one
megabyte of an escape sequence that never ends (ESC [ and parameters), as a broken terminal
or a stray paste could send, written as fast as the terminal takes it.

For the desktop, zeldocs and less (the peer, on a text file, in the same run): the CPU time
the program spends from the first byte of the flood until it is idle again (the scheduler's
own count over all threads, /proc/PID/task/*/schedstat), and whether its quit key still ends
it afterwards. Goal: under 200 ms for the megabyte in each of our programs (the decoder drops
the sequence after 4 KiB and reads the rest away in one pass). A missed goal prints
"GOAL MISSED: ..."; the exit status is 0 all the same.

usage: input_flood.py BIN_DIR [MEGABYTES]
"""

import os
import shutil
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop_pty as pty  # noqa: E402
from desktop_startup import QUIET, desktop_complete  # noqa: E402

GOAL_MS = 200.0
IDLE = 0.5  # seconds with under 1 ms of CPU that count as idle
PATIENCE = 30.0  # seconds a program may take to read the flood


def zeldocs_complete(screen):
    return any("CONTENTS" in screen.text(r) for r in range(pty.ROWS))


def idle_cpu(session, start_cpu):
    """Reads the program's output until its CPU time stops growing; returns the CPU
    nanoseconds spent since start_cpu."""
    last = session.counters()[0]
    while True:
        session.drain(IDLE)
        now = session.counters()[0]
        if now - last < 1_000_000 or session.ended:
            return now - start_cpu
        last = now


def flood(argv, complete, quit_keys, megabytes, cwd):
    home = pty.fresh_home()
    session = pty.Session(argv, pty.bench_env(home), cwd)
    try:
        session.settle(complete, QUIET)
        session.drain(0.3)
        start = session.counters()[0]
        data = b"\x1b[" + b"1;" * (megabytes * 512 * 1024)
        began = time.monotonic()
        os.set_blocking(session.fd, False)
        taken = 0
        while taken < len(data) and time.monotonic() - began < PATIENCE:
            try:
                taken += os.write(session.fd, data[taken : taken + 4096])
            except BlockingIOError:
                session.pump(0.001)
        os.set_blocking(session.fd, True)
        cpu = idle_cpu(session, start)
        wall = time.monotonic() - began
        # The sequence's final byte ends it; the key after it is read as usual.
        os.write(session.fd, b"m")
        session.drain(0.2)
        os.write(session.fd, quit_keys)
        deadline = time.monotonic() + 5
        while time.monotonic() < deadline and not session.ended:
            session.drain(0.1)
        return cpu / 1e6, wall, session.ended, taken
    finally:
        session.close()
        shutil.rmtree(home, ignore_errors=True)


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    bin_dir = os.path.abspath(sys.argv[1])
    megabytes = int(sys.argv[2]) if len(sys.argv) > 2 else 1
    text_dir = pty.fresh_home()
    text = os.path.join(text_dir, "text.txt")
    with open(text, "w") as f:
        f.write("".join(f"line {i}\n" for i in range(1, 2001)))
    try:
        rows = [
            ("zeldesk", [os.path.join(bin_dir, "zeldesk")], desktop_complete, b"\x1bq"),
            ("zeldocs", [os.path.join(bin_dir, "zeldocs")], zeldocs_complete, b"\x1b"),
        ]
        less = shutil.which("less")
        if less:
            rows.append(("less", [less, text], lambda s: "line 1" in s.dump(), b"q"))
        results = {}
        for name, argv, complete, quit_keys in rows:
            cpu, wall, answered, taken = flood(argv, complete, quit_keys, megabytes, text_dir)
            results[name] = cpu
            what = f"{megabytes} MB" if taken == megabytes * 1024 * 1024 + 2 else (
                f"the {taken // 1024} KB it read of {megabytes} MB in {PATIENCE:.0f} s")
            print(f"{name}: {cpu:.1f} ms CPU for {what} of an unending sequence "
                  f"({wall:.2f} s until idle); its quit key ends it afterwards: "
                  f"{'yes' if answered else 'NO'}")
            if name != "less" and cpu > GOAL_MS * megabytes:
                print(f"GOAL MISSED: {name} spent {cpu:.1f} ms (goal {GOAL_MS * megabytes:.0f})")
            if name != "less" and not answered:
                print(f"GOAL MISSED: {name} did not end on its quit key after the flood")
        if "less" in results:
            for name in ("zeldesk", "zeldocs"):
                print(f"{name} / less: {results[name] / max(results['less'], 1e-9):.4f}")
    finally:
        shutil.rmtree(text_dir, ignore_errors=True)


if __name__ == "__main__":
    main()
