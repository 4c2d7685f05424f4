#!/usr/bin/env python3
"""The telephone directory on 10,001 entries against `less tele.dat`, in the same 80 x 50
pseudo-terminal run: from the click on Telephone in the control panel to the last byte of
the screen that lists the first entries, against less from its start to its first screen
of the same file. Every figure is the median of interleaved runs. Goal: within 1.2x less.
A missed goal prints "GOAL MISSED: ..."; the exit status is 0 all the same.

usage: desktop_tele.py BIN_DIR [RUNS]
"""

import os
import shutil
import statistics
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop_pty as pty  # noqa: E402

QUIET = 0.15
ENTRIES = 10000
TELEPHONE = b"\x1b[<0;9;27M\x1b[<0;9;27m"  # the control panel's Telephone button


def write_directory(path):
    """The dialing prefix line, then 10,000 names in scrambled order and one that sorts last."""
    with open(path, "w", newline="") as f:
        f.write("1,2,555\r\n")
        for i in range(ENTRIES):
            f.write("%c%-18d1-555-010-%04d\r\n" % (chr(65 + (i * 7) % 25), (i * 7919) % ENTRIES,
                                                   i % 10000))
        f.write("Zimmer            1-555-010-9999\r\n")


def on_screen(text):
    return lambda s: any(text in s.text(r) for r in range(pty.ROWS))


def ours(bin_dir, home):
    session = pty.Session([os.path.join(bin_dir, "zeldesk")], pty.bench_env(home), home)
    try:
        session.settle(on_screen("ZEL Desktop V1.10"), QUIET)
        os.write(session.fd, TELEPHONE)
        session.start = time.monotonic()
        return 1000 * session.settle(on_screen("10001 Telephone Numbers Stored"), QUIET)
    finally:
        session.close()


def peer(less, home):
    tele = os.path.join(home, "zel", "tele.dat")
    session = pty.Session([less, tele], pty.bench_env(home), home)
    try:
        return 1000 * session.settle(on_screen("1-555-010-0000"), QUIET)
    finally:
        session.close(b"q")


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    bin_dir = os.path.abspath(sys.argv[1])
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 9
    less = pty.find_peer("less")
    if not less:
        sys.exit("less not installed")
    home = pty.fresh_home()
    try:
        write_directory(os.path.join(home, "zel", "tele.dat"))
        mine, theirs = [], []
        for _ in range(runs):
            theirs.append(peer(less, home))
            mine.append(ours(bin_dir, home))
    finally:
        shutil.rmtree(home, ignore_errors=True)
    m, t = statistics.median(mine), statistics.median(theirs)
    print(f"telephone directory of {ENTRIES + 1} entries, {pty.COLS} x {pty.ROWS},"
          f" median of {runs} interleaved runs")
    print(f"{'ours ms':>9} {'less ms':>9} {'ratio':>6}")
    print(f"{m:9.2f} {t:9.2f} {m / t:6.2f}")
    pty.figure("tele", "telephone directory of 10,001 entries, click to screen", m, t,
               "less tele.dat")
    print("(ours: from the click on Telephone to the listed entries; less: from its start to"
          " its first screen)")
    if m > 1.2 * t:
        print(f"GOAL MISSED: the directory is {m / t:.2f}x less (goal 1.2)")


if __name__ == "__main__":
    main()
