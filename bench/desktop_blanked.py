#!/usr/bin/env python3
"""What the desktop costs while its screen is blanked, beside the same desktop left idle.

One desktop in an 80 x 50 pseudo-terminal: first left alone with its clock ticking, then with
a note typed into the message pad and "Screen Blank" pressed, left alone again while the note
scrolls. For both: bytes written, writes (a burst of reads closer than 50 ms is one), bytes per
write, wake-ups a second (voluntary context switches over all threads) and the share of one
core, from the scheduler's own count (/proc/PID/task/*/schedstat).

Goals while blanked: under 40 bytes a step (one step every three timer ticks, about 6 a
second), no more wake-ups than a few per step (the process sleeps between steps), and under
0.5% of one core. A missed goal prints "GOAL MISSED: ..."; the exit status is 0 all the same.

usage: desktop_blanked.py BIN_DIR [SECONDS_BLANKED [SECONDS_IDLE]]
"""

import os
import shutil
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop_pty as pty  # noqa: E402
from desktop_startup import QUIET, desktop_complete  # noqa: E402

BURST_GAP = 0.05
STEP_BYTES_GOAL = 40
CPU_SHARE_GOAL = 0.5  # percent of one core
WAKE_PER_STEP_GOAL = 6  # three tick sleeps, the look at the keyboard, the frame's write
NOTE = b"Gone to lunch, back at two"


def sgr_click(row, col):
    report = f"\x1b[<0;{col + 1};{row + 1}"
    return (report + "M" + report + "m").encode()


def writes(reads):
    count, last = 0, None
    for when, _ in reads:
        if last is None or when - last > BURST_GAP:
            count += 1
        last = when
    return count


def measure(session, seconds):
    cpu0, vol0, _ = session.counters()
    reads = session.drain(seconds)
    cpu1, vol1, _ = session.counters()
    n = writes(reads)
    written = sum(b for _, b in reads)
    return {
        "seconds": seconds,
        "writes": n,
        "bytes": written,
        "per_write": written / n if n else 0.0,
        "wakeups": (vol1 - vol0) / seconds,
        "cpu_share": (cpu1 - cpu0) / 1e9 / seconds * 100,
    }


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    bin_dir = os.path.abspath(sys.argv[1])
    blanked_s = float(sys.argv[2]) if len(sys.argv) > 2 else 60.0
    idle_s = float(sys.argv[3]) if len(sys.argv) > 3 else 20.0
    home = pty.fresh_home()
    session = pty.Session([os.path.join(bin_dir, "zeldesk")], pty.bench_env(home), home)
    try:
        session.settle(desktop_complete, QUIET)
        idle = measure(session, idle_s)
        # The note box is at screen rows 9-11, columns 42-75; "Screen Blank" at 13-17, 60-75.
        os.write(session.fd, sgr_click(10, 50))
        session.drain(0.3)
        os.write(session.fd, NOTE)
        session.drain(0.3)
        os.write(session.fd, sgr_click(15, 67))
        session.drain(1.0)
        if any("Just a Note" in session.screen.text(r) for r in range(pty.ROWS)):
            sys.exit("the screen did not blank:\n" + session.screen.dump())
        blanked = measure(session, blanked_s)
        os.write(session.fd, b" ")
        session.drain(0.5)
    finally:
        session.close(b"\x1bq")  # Alt+Q quits
        shutil.rmtree(home, ignore_errors=True)

    print(f"the desktop in an {pty.COLS} x {pty.ROWS} pseudo-terminal, no input")
    print(f"{'':8} {'s':>4} {'writes':>6} {'bytes':>7} {'B/write':>7} {'wake/s':>7}"
          f" {'% core':>7}")
    for name, r in (("idle", idle), ("blanked", blanked)):
        print(f"{name:8} {r['seconds']:4.0f} {r['writes']:6d} {r['bytes']:7d}"
              f" {r['per_write']:7.1f} {r['wakeups']:7.2f} {r['cpu_share']:7.3f}")
    print(f"ratio blanked / idle: CPU {pty.ratio(blanked['cpu_share'], idle['cpu_share'])},"
          f" wake-ups {pty.ratio(blanked['wakeups'], idle['wakeups'])}")

    missed = []
    steps_per_s = blanked["writes"] / blanked["seconds"]
    if blanked["per_write"] >= STEP_BYTES_GOAL:
        missed.append(f"{blanked['per_write']:.1f} bytes a step (goal under {STEP_BYTES_GOAL})")
    if blanked["cpu_share"] >= CPU_SHARE_GOAL:
        missed.append(f"{blanked['cpu_share']:.3f}% of one core blanked"
                      f" (goal under {CPU_SHARE_GOAL})")
    if steps_per_s and blanked["wakeups"] / steps_per_s > WAKE_PER_STEP_GOAL:
        missed.append(f"{blanked['wakeups'] / steps_per_s:.1f} wake-ups a step (spinning?)")
    if not 5 <= steps_per_s <= 8:
        missed.append(f"{steps_per_s:.2f} steps a second (three ticks a step is about 6)")
    for line in missed:
        print("GOAL MISSED: " + line)


if __name__ == "__main__":
    main()
