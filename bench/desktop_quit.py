#!/usr/bin/env python3
"""Quitting the desktop against Midnight Commander in the same 80 x 50 pseudo-terminal.

Each program is started and left to settle; then its own Quit is clicked with the mouse (the
desktop's Quit button, mc's "Quit" on its key bar) and the time is taken from the write of the
release to the process's exit, seen through a pidfd. Also counted: the bytes written after
the click and whether the terminal got its normal screen back (the alternate screen left).
Medians of interleaved runs.

Goal: the desktop's quit within 1.5x mc's. A missed goal prints "GOAL MISSED: ..."; the exit
status is 0 all the same.

usage: desktop_quit.py BIN_DIR [RUNS]
"""

import os
import select
import shutil
import statistics
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop_pty as pty  # noqa: E402
from desktop_startup import QUIET, desktop_complete, mc_complete  # noqa: E402

GOAL = 1.5
QUIT_BUTTON = (29, 26)  # a cell of the control panel's Quit button, 0-based


def sgr_click(row, col):
    at = f"{col + 1};{row + 1}"
    return f"\x1b[<0;{at}M".encode(), f"\x1b[<0;{at}m".encode()


def mc_quit_cell(screen):
    bottom = screen.text(pty.ROWS - 1)
    return pty.ROWS - 1, bottom.index("Quit") + 1


def measure(argv, complete, quit_cell):
    home = pty.fresh_home()
    session = pty.Session(argv, pty.bench_env(home), home)
    try:
        session.settle(complete, QUIET)
        press, release = sgr_click(*quit_cell(session.screen))
        os.write(session.fd, press)
        session.drain(0.05)
        before = len(session.output)
        pidfd = os.pidfd_open(session.pid)
        try:
            start = time.monotonic()
            os.write(session.fd, release)
            gone = None
            while gone is None and time.monotonic() - start < 5:
                ready, _, _ = select.select([session.fd, pidfd], [], [], 5)
                if pidfd in ready:
                    gone = time.monotonic()
                if session.fd in ready:
                    session.pump(0)
        finally:
            os.close(pidfd)
        if gone is None:
            raise TimeoutError("the program did not end:\n" + session.screen.dump())
        session.drain(0.02)  # whatever was still in the pseudo-terminal
        after = b"".join(session.output[before:])
        return {"ms": (gone - start) * 1000, "bytes": len(after),
                "restored": b"\x1b[?1049l" in after or b"\x1b[?47l" in after}
    finally:
        session.close()
        shutil.rmtree(home, ignore_errors=True)


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    bin_dir = os.path.abspath(sys.argv[1])
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 11
    programs = {"desktop": ([os.path.join(bin_dir, "zeldesk")], desktop_complete,
                            lambda screen: QUIT_BUTTON)}
    mc = pty.find_peer("mc")
    if mc:
        programs["mc"] = ([mc], mc_complete, mc_quit_cell)
    else:
        print("mc not installed: skipped peer")
    results = {name: [] for name in programs}
    for _ in range(runs):  # interleaved, so both see the same machine load
        for name, (argv, complete, cell) in programs.items():
            results[name].append(measure(argv, complete, cell))

    print(f"quit by a click in an {pty.COLS} x {pty.ROWS} pseudo-terminal, median of {runs} runs")
    print(f"{'':8} {'ms':>7} {'min':>7} {'max':>7} {'bytes':>7} restored")
    med = {}
    for name, rs in results.items():
        times = [r["ms"] for r in rs]
        med[name] = statistics.median(times)
        print(f"{name:8} {med[name]:7.2f} {min(times):7.2f} {max(times):7.2f}"
              f" {statistics.median(r['bytes'] for r in rs):7.0f}"
              f" {sum(r['restored'] for r in rs)}/{len(rs)}")
    if "mc" in med:
        ratio = med["desktop"] / med["mc"]
        print(f"desktop / mc: {ratio:.2f}x (goal {GOAL}x)")
        pty.figure("quit", "quit by a click, to the process's exit", med["desktop"], med["mc"],
                   "mc")
        if ratio > GOAL:
            print(f"GOAL MISSED: quit takes {ratio:.2f}x mc's")
    if not all(r["restored"] for r in results["desktop"]):
        print("GOAL MISSED: the desktop left without restoring the normal screen")


if __name__ == "__main__":
    main()
