#!/usr/bin/env python3
"""What the desktop costs while nobody touches it, in an 80 x 50 pseudo-terminal.

Three programs left alone after their first frame, with Midnight Commander (fresh HOME, no
configuration) left alone the same way in the same run as the peer:
- the desktop with its clock ticking: wake-ups per second (voluntary context switches over
  all threads), bytes written per tick, CPU per minute and per tick;
- the desktop with its clock stopped (bench_desktop_noclock) and zeldocs: no timer at all,
  so no wake-up and no CPU time at all.
CPU time is the scheduler's own count in nanoseconds (/proc/PID/task/*/schedstat); the
coarser utime + stime of /proc/PID/stat is printed beside it.

Goals: about one wake-up a second with the clock (no short poll), about 10 bytes per tick,
under 1 ms of CPU a minute beyond the ticks (the desktop without its clock), and nothing at
all without a timer. A missed goal prints "GOAL MISSED: ..."; the exit status is 0 all the
same.

usage: desktop_idle.py BIN_DIR [SECONDS_WITH_CLOCK [SECONDS_WITHOUT]]
"""

import os
import shutil
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop_pty as pty  # noqa: E402
from desktop_startup import QUIET, desktop_complete, mc_complete  # noqa: E402

BURST_GAP = 0.1  # reads closer than this belong to one tick
TICK_BYTES_GOAL = 16  # "about 10": the changed time cells and one cursor move
EXTRA_WAKE_GOAL = 0.1  # wake-ups a second beyond the ticks
EXTRA_CPU_GOAL_MS = 1.0  # a minute, beyond the ticks


def zeldocs_complete(screen):
    return any("CONTENTS" in screen.text(r) for r in range(pty.ROWS))


def bursts(reads):
    count, last = 0, None
    for when, _ in reads:
        if last is None or when - last > BURST_GAP:
            count += 1
        last = when
    return count


def idle(argv, complete, quit_keys, seconds, ticking):
    """Leaves the program alone for seconds after its first frame; returns its figures."""
    home = pty.fresh_home()
    session = pty.Session(argv, pty.bench_env(home), home)
    try:
        session.settle(complete, QUIET)
        if ticking:
            # Begin half-way between two ticks, so the window holds exactly one per second.
            while not session.drain(1.5):
                pass
            session.drain(0.5)
        else:
            session.drain(0.5)
        cpu0, vol0, invol0 = session.counters()
        stat0 = session.clock_ticks()
        reads = session.drain(seconds)
        cpu1, vol1, invol1 = session.counters()
        stat1 = session.clock_ticks()
    finally:
        session.close(quit_keys)
        shutil.rmtree(home, ignore_errors=True)
    written = sum(n for _, n in reads)
    ticks = bursts(reads)
    return {
        "seconds": seconds,
        "wakeups": (vol1 - vol0) / seconds,
        "involuntary": (invol1 - invol0) / seconds,
        "ticks": ticks,
        "bytes": written,
        "per_tick": written / ticks if ticks else 0.0,
        "cpu_ms_min": (cpu1 - cpu0) / 1e6 / seconds * 60,
        "cpu_us_tick": (cpu1 - cpu0) / 1e3 / ticks if ticks else 0.0,
        "stat_ms_min": (stat1 - stat0) * 1000 / seconds * 60,
    }


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    bin_dir = os.path.abspath(sys.argv[1])
    with_clock = float(sys.argv[2]) if len(sys.argv) > 2 else 20.0
    without = float(sys.argv[3]) if len(sys.argv) > 3 else 10.0
    cases = [
        ("desktop", [os.path.join(bin_dir, "zeldesk")], desktop_complete, b"", with_clock, True),
        ("no clock", [os.path.join(bin_dir, "bench_desktop_noclock")], desktop_complete, b"",
         without, False),
        ("zeldocs", [os.path.join(bin_dir, "zeldocs")], zeldocs_complete, b"\x1b", without,
         False),
    ]
    mc = pty.find_peer("mc")
    if mc:
        cases.append(("mc", [mc], mc_complete, b"\x1b0", without, False))
    else:
        print("mc not installed: skipped peer")
    results = {}
    for name, argv, complete, quit_keys, seconds, ticking in cases:
        if not os.access(argv[0], os.X_OK):
            print(f"{argv[0]} not built: skipped {name}")
            continue
        results[name] = idle(argv, complete, quit_keys, seconds, ticking)

    print(f"idle in an {pty.COLS} x {pty.ROWS} pseudo-terminal, no input")
    print(f"{'':9} {'s':>3} {'wake/s':>7} {'invol/s':>7} {'writes':>6} {'bytes':>6}"
          f" {'B/write':>7} {'CPU ms/min':>10} {'us/write':>8} {'stat ms/min':>11}")
    for name, r in results.items():
        print(f"{name:9} {r['seconds']:3.0f} {r['wakeups']:7.2f} {r['involuntary']:7.2f}"
              f" {r['ticks']:6d} {r['bytes']:6d} {r['per_tick']:7.1f} {r['cpu_ms_min']:10.3f}"
              f" {r['cpu_us_tick']:8.1f} {r['stat_ms_min']:11.1f}")

    missed = []
    ticking = results.get("desktop")
    if ticking:
        expected = ticking["seconds"]  # the clock's timer runs once a second
        extra = ticking["wakeups"] - ticking["ticks"] / ticking["seconds"]
        print(f"desktop with clock: {ticking['wakeups']:.2f} wake-ups a second for"
              f" {ticking['ticks']} ticks in {expected:.0f} s, {ticking['per_tick']:.1f} bytes"
              f" a tick (goal: about 1 and about 10)")
        if ticking["ticks"] < expected - 1 or ticking["ticks"] > expected + 1:
            missed.append(f"the clock wrote {ticking['ticks']} times in {expected:.0f} s")
        if extra > EXTRA_WAKE_GOAL:
            missed.append(f"{extra:.2f} wake-ups a second beyond the ticks (a poll?)")
        if ticking["per_tick"] > TICK_BYTES_GOAL:
            missed.append(f"{ticking['per_tick']:.1f} bytes a tick (goal about 10)")
    for name in ("no clock", "zeldocs"):
        r = results.get(name)
        if not r:
            continue
        if name == "no clock" and r["cpu_ms_min"] > EXTRA_CPU_GOAL_MS:
            missed.append(f"{r['cpu_ms_min']:.3f} ms CPU a minute beyond the ticks"
                          f" (goal under {EXTRA_CPU_GOAL_MS})")
        if r["wakeups"] > 0 or r["cpu_ms_min"] > 0 or r["bytes"] > 0:
            missed.append(f"{name} with no timer woke {r['wakeups'] * r['seconds']:.0f} times,"
                          f" used {r['cpu_ms_min'] * r['seconds'] / 60:.3f} ms CPU and wrote"
                          f" {r['bytes']} bytes in {r['seconds']:.0f} s (goal: none)")
    peer = results.get("mc")
    if peer:
        for name in ("no clock", "zeldocs"):
            if name in results:
                r = results[name]
                print(f"ratio {name} / mc idle: wake-ups"
                      f" {pty.ratio(r['wakeups'], peer['wakeups'])}, CPU"
                      f" {pty.ratio(r['cpu_ms_min'], peer['cpu_ms_min'])}")
        if ticking:
            print(f"ratio desktop with clock / mc idle: wake-ups"
                  f" {pty.ratio(ticking['wakeups'], peer['wakeups'])}, CPU"
                  f" {pty.ratio(ticking['cpu_ms_min'], peer['cpu_ms_min'])}")
    for line in missed:
        print("GOAL MISSED: " + line)


if __name__ == "__main__":
    main()
