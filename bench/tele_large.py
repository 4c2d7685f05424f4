#!/usr/bin/env python3
"""Peak memory of the desktop when the telephone directory opens on a large tele.dat.

The desktop starts in a pseudo-terminal, its Telephone button is clicked, and once the window
shows its count the peak resident memory (VmHWM) is read. Each file is measured against the
same desktop with a directory of one entry (the peer: what opening the window costs anyway).
Files: 32 MB and 64 MB of entries (64 MB is the largest the window reads), 100 MB of entries
and one 100 MB line (both refused, with a box naming the size).

Goals: a file the window reads adds no more than twice its size plus 8 MB; the 100 MB files
leave the whole process under 208 MB. A missed goal prints "GOAL MISSED: ..."; the exit status
is 0 all the same.

usage: tele_large.py BIN_DIR [RUNS]
"""

import os
import shutil
import statistics
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop_pty as pty  # noqa: E402
from desktop_startup import desktop_complete, QUIET  # noqa: E402

MB = 1024 * 1024


def write_entries(path, size):
    block = b"".join(b"%c%-18d1-555-010-%04d\r\n" % (65 + (i * 7) % 26, (i * 7919) % 100000,
                                                     i % 10000) for i in range(4096))
    with open(path, "wb") as out:
        out.write(b"1,2,555\r\n")
        written = 9
        while written + len(block) <= size:
            out.write(block)
            written += len(block)


def write_one_line(path, size):
    with open(path, "wb") as out:
        out.write(b"1,2,555\r\n")
        out.write(b"A" * (size - 9))


def directory_shown(screen):
    return any("Telephone Numbers Stored" in screen.text(r) or "System Message" in screen.text(r)
               for r in range(pty.ROWS))


def click(session, row, col):
    at = f"{col + 1};{row + 1}"
    os.write(session.fd, f"\x1b[<0;{at}M".encode())
    os.write(session.fd, f"\x1b[<0;{at}m".encode())


def measure(bin_dir, tele):
    home = pty.fresh_home()
    os.link(tele, os.path.join(home, "zel", "tele.dat"))
    session = pty.Session([os.path.join(bin_dir, "zeldesk")], pty.bench_env(home), home)
    try:
        session.settle(desktop_complete, QUIET, timeout=60.0)
        screen = session.screen
        row = next(r for r in range(pty.ROWS) if "Telephone" in screen.text(r))
        click(session, row, screen.text(row).index("Telephone") + 2)
        session.start = session.last_output
        session.settle(directory_shown, QUIET, timeout=120.0)
        return session.status("VmHWM")
    finally:
        session.close(b"")
        shutil.rmtree(home, ignore_errors=True)


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    bin_dir = os.path.abspath(sys.argv[1])
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    scratch = pty.fresh_home()
    files = {"one entry": (write_entries, 4096), "32 MB": (write_entries, 32 * MB),
             "64 MB": (write_entries, 64 * MB), "100 MB": (write_entries, 100 * MB),
             "one 100 MB line": (write_one_line, 100 * MB)}
    paths = {}
    try:
        for name, (write, size) in files.items():
            paths[name] = os.path.join(scratch, name.replace(" ", "_"))
            write(paths[name], size)
        peaks = {name: statistics.median(measure(bin_dir, p) for _ in range(runs))
                 for name, p in paths.items()}
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    base = peaks["one entry"]
    print(f"the telephone directory opened on tele.dat, median of {runs} runs")
    print(f"{'tele.dat':16} {'size MB':>8} {'VmHWM MB':>9} {'added MB':>9}")
    for name, kb in peaks.items():
        print(f"{name:16} {files[name][1] / MB:8.1f} {kb / 1024:9.1f} {(kb - base) / 1024:9.1f}")
    for name in ("32 MB", "64 MB"):
        added, allowed = (peaks[name] - base) / 1024, 2 * files[name][1] / MB + 8
        if added > allowed:
            print(f"GOAL MISSED: {name} adds {added:.1f} MB, more than {allowed:.0f} MB")
    for name in ("100 MB", "one 100 MB line"):
        if peaks[name] / 1024 >= 208:
            print(f"GOAL MISSED: {name} peaks at {peaks[name] / 1024:.1f} MB")


if __name__ == "__main__":
    main()
