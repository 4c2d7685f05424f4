#!/usr/bin/env python3
"""The CPU time of one idle tick of the desktop's clock, beside the host's floor for it.

The desktop is left alone in an 80 x 50 pseudo-terminal, as desktop_idle.py does, and so is
bench_tick_floor, a program that does nothing but wake once a second and write a four-byte
change: what no program with a ticking clock can undercut on this host. Medians of
interleaved runs; CPU time is the scheduler's own count over all threads.

Goal: a tick under 50 us of CPU. A missed goal prints "GOAL MISSED: ..." with the floor
beside it; the exit status is 0 all the same.

usage: desktop_tick.py BIN_DIR [RUNS [SECONDS]]
"""

import os
import statistics
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop_pty as pty  # noqa: E402
from desktop_idle import idle  # noqa: E402
from desktop_startup import desktop_complete  # noqa: E402

GOAL_US = 50.0


def floor_complete(screen):
    return "ready" in screen.text(0)


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    bin_dir = os.path.abspath(sys.argv[1])
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    seconds = float(sys.argv[3]) if len(sys.argv) > 3 else 15.0
    programs = {
        "desktop": ([os.path.join(bin_dir, "zeldesk")], desktop_complete, b""),
        "floor": ([os.path.join(bin_dir, "bench_tick_floor")], floor_complete, b"q"),
    }
    results = {name: [] for name in programs}
    for _ in range(runs):  # interleaved, so both see the same machine load
        for name, (argv, complete, quit_keys) in programs.items():
            results[name].append(idle(argv, complete, quit_keys, seconds, True))

    print(f"an idle tick in an {pty.COLS} x {pty.ROWS} pseudo-terminal, median of {runs} runs"
          f" of {seconds:.0f} s")
    print(f"{'':8} {'us/tick':>8} {'wake/s':>7} {'B/tick':>7}  runs (us/tick)")
    med = {}
    for name, rs in results.items():
        med[name] = statistics.median(r["cpu_us_tick"] for r in rs)
        print(f"{name:8} {med[name]:8.1f} {statistics.median(r['wakeups'] for r in rs):7.2f}"
              f" {statistics.median(r['per_tick'] for r in rs):7.1f}"
              f"  {' '.join(str(round(r['cpu_us_tick'])) for r in rs)}")
    print(f"desktop / floor: {pty.ratio(med['desktop'], med['floor'])}x;"
          f" the desktop's own share {med['desktop'] - med['floor']:.1f} us")
    if med["desktop"] >= GOAL_US:
        print(f"GOAL MISSED: {med['desktop']:.1f} us a tick (goal under {GOAL_US:.0f});"
              f" this host's floor is {med['floor']:.1f} us")


if __name__ == "__main__":
    main()
