#!/usr/bin/env python3
"""Formatting a 1.44 MB diskette from the control panel against `mkfs.fat -C`, in the same
80 x 50 pseudo-terminal run: from the Enter on OK in "Are you sure you want to Format this
disk" to the last byte of the screen that shows the result (the box and the notice gone),
against mkfs.fat's whole process. The tune after the format is not waited for (it takes its
ticks after the result is shown). Every figure is the median of interleaved runs; each
image is checked with fsck.fat. Goal: within 1.5x mkfs.fat. A missed goal prints
"GOAL MISSED: ..."; the exit status is 0 all the same.

usage: desktop_format.py BIN_DIR [RUNS]
"""

import os
import shutil
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop_pty as pty  # noqa: E402

QUIET = 0.1
IMAGE_BYTES = 1474560


def click(row, col):
    return f"\x1b[<0;{col};{row}M\x1b[<0;{col};{row}m".encode()


FORMAT = click(45, 24)  # the Disk Format Tool's button; drive A: and 1.44 MB are the defaults


def on_screen(text):
    return lambda s: any(text in s.text(r) for r in range(pty.ROWS))


def ours(bin_dir, home):
    image = os.path.join(home, "zel", "floppy-a.img")
    with open(image, "wb") as f:
        f.truncate(IMAGE_BYTES)
    session = pty.Session([os.path.join(bin_dir, "zeldesk")], pty.bench_env(home), home)
    try:
        session.settle(on_screen("Disk Format Tool"), QUIET)
        os.write(session.fd, FORMAT)
        session.settle(on_screen("Are you sure you want to Format this disk"), QUIET)
        asking, notice = on_screen("Are you sure"), on_screen("Disk is being Formatted")
        os.write(session.fd, b"\r")
        session.start = time.monotonic()
        took = session.settle(lambda s: not asking(s) and not notice(s), QUIET)
        check(image)
        return took * 1000
    finally:
        session.close()


def peer(home):
    image = os.path.join(home, "peer.img")
    if os.path.exists(image):
        os.remove(image)
    start = time.monotonic()
    subprocess.run(["mkfs.fat", "-C", image, "1440"], stdout=subprocess.DEVNULL, check=True)
    took = (time.monotonic() - start) * 1000
    check(image)
    return took


def check(image):
    """fsck.fat finds nothing. A boot record without the extended signature (the desktop's,
    as the original's) always draws fsck.fat 4.2's remark on the label; that is no finding."""
    ran = subprocess.run(["fsck.fat", "-n", image], capture_output=True, text=True)
    remarks = [line for line in (ran.stdout + ran.stderr).splitlines()
               if line.strip() and "fsck.fat" not in line and "Label ''" not in line
               and "Auto-removing label" not in line and "Leaving filesystem" not in line
               and not line.startswith(image)]
    if ran.returncode not in (0, 1) or remarks:
        raise RuntimeError(f"fsck.fat finds {image} damaged:\n{ran.stdout}{ran.stderr}")


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    bin_dir = os.path.abspath(sys.argv[1])
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 9
    home = pty.fresh_home()
    try:
        times, peers = [], []
        for _ in range(runs):
            peers.append(peer(home))
            times.append(ours(bin_dir, home))
    finally:
        shutil.rmtree(home, ignore_errors=True)
    mine, theirs = statistics.median(times), statistics.median(peers)
    print(f"format 1.44 MB, {pty.COLS} x {pty.ROWS}, median of {runs} interleaved runs")
    print(f"{'ours ms':>9} {'mkfs.fat ms':>12} {'ratio':>6}")
    print(f"{mine:9.2f} {theirs:12.2f} {mine / theirs:6.2f}")
    pty.figure("format", "format 1.44 MB, Enter on OK to the result", mine, theirs,
               "mkfs.fat -C")
    print("(ours: from the Enter on OK to the result on the screen; mkfs.fat: its whole process)")
    if mine > 1.5 * theirs:
        print(f"GOAL MISSED: the format is {mine / theirs:.2f}x mkfs.fat (goal 1.5)")


if __name__ == "__main__":
    main()
