#!/usr/bin/env python3
"""The control panel on big directories against `ls -f` and Midnight Commander, in the same
80 x 50 pseudo-terminal: what the user waits for, to the last byte on the terminal.

For each size (100, 1,000, 10,000, 100,000 files unless given), HOME holds that many files at
its root (the panel's first directory) and a subdirectory BIG with as many again:
- start-up: from exec until the panel shows the root's files and the output has stopped;
- open BIG: from the double click on it in the directory list (mc: "cd big" typed on its
  command line) until its files are on the screen and the output has stopped;
- ls -f: the root listed to /dev/null.
Every figure is the median of interleaved runs; the verdicts are computed from the medians.

Goals: start-up with 10,000 files within 3x `ls -f` of them; start-up ahead of mc at every
size; opening BIG of 100,000 files ahead of mc. A missed goal prints "GOAL MISSED: ..."; the
exit status is 0 all the same.

usage: panel_listing.py BIN_DIR [RUNS] [SIZE...]
"""

import os
import shutil
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop_pty as pty  # noqa: E402

QUIET = 0.25  # seconds without output that end a frame
SIZES = [100, 1000, 10000, 100000]
DIR_ROW, DIR_COL = 4, 4  # BIG, the first subdirectory under C:\ in the directory list (1-based)


def make_home(count):
    home = pty.fresh_home()
    os.makedirs(os.path.join(home, "big"))
    for i in range(count):
        open(os.path.join(home, f"f{i:06d}.exe"), "w").close()
        open(os.path.join(home, "big", f"g{i:06d}.exe"), "w").close()
    return home


def on_screen(text):
    return lambda screen: any(text in screen.text(r) for r in range(pty.ROWS))


def click_twice(row, col):
    press = f"\x1b[<0;{col};{row}M".encode()
    release = f"\x1b[<0;{col};{row}m".encode()
    return press + release + press + release


def run(argv, home, first, opened, keys):
    session = pty.Session(argv, pty.bench_env(home), home)
    try:
        startup = session.settle(first, QUIET)
        sent = time.monotonic()
        os.write(session.fd, keys)
        session.start = sent
        opening = session.settle(opened, QUIET)
        return startup * 1000, opening * 1000
    finally:
        session.close(b"\x1b0" if "mc" in argv[0] else b"")


def ls_ms(home):
    start = time.monotonic()
    subprocess.run(["ls", "-f", home], stdout=subprocess.DEVNULL, check=True)
    return (time.monotonic() - start) * 1000


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    bin_dir = os.path.abspath(sys.argv[1])
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    sizes = [int(s) for s in sys.argv[3:]] or SIZES
    mc = pty.find_peer("mc")
    if not mc:
        print("mc not installed: skipped peer")
    desk = [os.path.join(bin_dir, "zeldesk")]
    missed = []
    print(f"panel on big directories, {pty.COLS} x {pty.ROWS}, median of {runs} interleaved runs")
    print(f"{'files':>7} {'ls -f ms':>9} {'start ms':>9} {'mc start':>9} {'open ms':>8}"
          f" {'mc open':>8} {'start/ls':>8} {'start/mc':>8} {'open/mc':>8}")
    for count in sizes:
        home = make_home(count)
        # As a user finds a directory, not one written a moment ago: a listing read within
        # seconds of the directory's last change is never kept for the next reader.
        time.sleep(3.5)
        try:
            ours, theirs, ls = [], [], []
            for _ in range(runs):
                ls.append(ls_ms(home))
                ours.append(run(desk, home, on_screen("F000000.EXE"), on_screen("G000000.EXE"),
                                click_twice(DIR_ROW, DIR_COL)))
                if mc:
                    theirs.append(run([mc], home, on_screen("f000000.exe"),
                                      on_screen("g000000.exe"), b"cd big\r"))
        finally:
            shutil.rmtree(home, ignore_errors=True)
        ls_med = statistics.median(ls)
        start = statistics.median(r[0] for r in ours)
        opening = statistics.median(r[1] for r in ours)
        mc_start = statistics.median(r[0] for r in theirs) if theirs else float("nan")
        mc_open = statistics.median(r[1] for r in theirs) if theirs else float("nan")
        print(f"{count:7d} {ls_med:9.2f} {start:9.2f} {mc_start:9.2f} {opening:8.2f}"
              f" {mc_open:8.2f} {start / ls_med:8.2f} {start / mc_start:8.2f}"
              f" {opening / mc_open:8.2f}")
        if theirs:
            pty.figure(f"panel-start-{count}", f"start-up on {count:,} files", start, mc_start,
                       "mc")
            pty.figure(f"panel-open-{count}", f"opening a directory of {count:,} files", opening,
                       mc_open, "mc")
        if count == 10000 and start > 3 * ls_med:
            missed.append(f"start-up with 10,000 files is {start / ls_med:.2f}x ls -f (goal 3)")
        if theirs and start >= mc_start:
            missed.append(f"start-up with {count} files is behind mc ({start / mc_start:.2f}x)")
        if theirs and count == 100000 and opening >= mc_open:
            missed.append(f"opening 100,000 files is behind mc ({opening / mc_open:.2f}x)")
    print("(ls -f includes starting ls; the panel's times run to the last byte of the frame)")
    for line in missed:
        print("GOAL MISSED: " + line)


if __name__ == "__main__":
    main()
