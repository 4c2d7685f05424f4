#!/usr/bin/env python3
"""Start-up of the desktop with a 100 MB notes' list against start-up with an empty one.

The calendar reads the list at every load; it streams it, keeping only the shown month's lines
and today's, and a list this large is searched in parts by several threads at once. For each list, the median of several runs: the time from exec until the desktop's
first frame is complete and quiet, and the peak resident memory (VmHWM) then.

Goals: the large list adds under 16 MB to the peak memory, and start-up takes under twice as
long as with the empty list; a list of the same size whose every note falls in the shown
month also adds under 16 MB. A missed goal prints "GOAL MISSED: ..."; the exit status is 0.

usage: dates_large.py BIN_DIR [RUNS] [MEGABYTES]
"""

import datetime
import os
import shutil
import statistics
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop_pty as pty  # noqa: E402
from desktop_startup import desktop_complete, QUIET  # noqa: E402


def write_list(path, megabytes, shown=False):
    """Notes of a long-gone year, none in the shown month: only the reading costs. Or, shown,
    every note in the month the desktop shows at start (none today, which would announce)."""
    if shown:
        today = datetime.date.today()
        first = today.replace(day=1)
        days = [d for d in range(1, 29) if d != today.day]
        block = b"".join(b"%02d-%02d-%02d.%03d\r\n" % (
            today.month, d, today.year % 100, (first.isoweekday() % 7) + d - 1)
            for d in (days[i % len(days)] for i in range(4096)))
    else:
        block = b"".join(b"%02d-%02d-71.%03d\r\n" % (1 + i % 12, 1 + i % 28, i % 42)
                         for i in range(4096))
    with open(path, "wb") as out:
        for _ in range(megabytes * 1024 * 1024 // len(block) + 1):
            out.write(block)


def measure(bin_dir, list_file):
    home = pty.fresh_home()
    if list_file:
        os.link(list_file, os.path.join(home, "zel", "dates.dat"))
    else:
        open(os.path.join(home, "zel", "dates.dat"), "wb").close()
    session = pty.Session([os.path.join(bin_dir, "zeldesk")], pty.bench_env(home), home)
    try:
        seconds = session.settle(desktop_complete, QUIET, timeout=120.0)
        return seconds * 1000, session.status("VmHWM")
    finally:
        session.close(b"")
        shutil.rmtree(home, ignore_errors=True)


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    bin_dir = os.path.abspath(sys.argv[1])
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    megabytes = int(sys.argv[3]) if len(sys.argv) > 3 else 100
    scratch = pty.fresh_home()
    big = os.path.join(scratch, "dates.dat")
    write_list(big, megabytes)
    shown = os.path.join(scratch, "shown.dat")
    write_list(shown, megabytes, shown=True)
    try:
        results = {"empty": [], "large": [], "shown": []}
        for _ in range(runs):
            results["empty"].append(measure(bin_dir, None))
            results["large"].append(measure(bin_dir, big))
            results["shown"].append(measure(bin_dir, shown))
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    med = {k: (statistics.median(r[0] for r in v), statistics.median(r[1] for r in v))
           for k, v in results.items()}
    print(f"start-up with the notes' list, median of {runs} runs")
    print(f"{'list':8} {'time ms':>9} {'VmHWM kB':>9}")
    for name, (ms, kb) in med.items():
        print(f"{name:8} {ms:9.1f} {kb:9.0f}")
    extra_mb = (med["large"][1] - med["empty"][1]) / 1024
    ratio = med["large"][0] / med["empty"][0]
    print(f"a {megabytes} MB list adds {extra_mb:.1f} MB of peak memory (goal under 16) and"
          f" takes {ratio:.2f} times the start-up (goal under 2)")
    if extra_mb >= 16:
        print(f"GOAL MISSED: the large list adds {extra_mb:.1f} MB of peak memory")
    if ratio >= 2:
        print(f"GOAL MISSED: start-up with the large list takes {ratio:.2f} times as long")
    shown_mb = (med["shown"][1] - med["empty"][1]) / 1024
    print(f"a {megabytes} MB list of notes all in the shown month adds {shown_mb:.1f} MB of peak"
          f" memory (goal under 16)")
    if shown_mb >= 16:
        print(f"GOAL MISSED: the list of the shown month adds {shown_mb:.1f} MB of peak memory")


if __name__ == "__main__":
    main()
