#!/usr/bin/env python3
"""Start-up of the desktop against Midnight Commander in the same 80 x 50 pseudo-terminal.

For each program, the median of several interleaved runs: the time from exec until the screen
holds its complete first frame and the output has stopped changing, the bytes written up to
then, how many times the whole screen was painted (clears, and bytes against the size of one
frame), and the peak resident memory (VmHWM) read just after that frame. mc starts with a
fresh HOME, so it has no configuration. Prints the ratios desktop / mc.

Goals: at most half of mc's time and half of its memory; the desktop painted once, in at most
12 KB. A missed goal prints "GOAL MISSED: ..."; the exit status is 0 all the same.

usage: desktop_startup.py BIN_DIR [RUNS]
"""

import os
import shutil
import signal
import statistics
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop_pty as pty  # noqa: E402

QUIET = 0.3  # seconds without output that end a frame; the clock ticks only after a second
FRAME_BUDGET = 12 * 1024


def desktop_complete(screen):
    """The last window's caption and the complete bottom border of the control panel (double
    while it is the window on top)."""
    bottom = screen.text(pty.ROWS - 1)
    return (any("Calendar/Calculator" in screen.text(r) for r in range(pty.ROWS))
            and bottom.startswith(("└", "╚")) and ("┘" in bottom or "╝" in bottom))


def mc_complete(screen):
    """The key bar on the bottom row and both panels' bottom corners."""
    return ("Quit" in screen.text(pty.ROWS - 1)
            and any(screen.text(r).count("┘") >= 2 for r in range(pty.ROWS - 4, pty.ROWS)))


def glyph_bytes(screen):
    """Bytes of the screen's characters alone: no frame of it can be shorter."""
    return sum(len(ch.encode()) for r in range(pty.ROWS) for ch in screen.cells[r])


def full_repaint(session):
    """Bytes of one full paint of the screen as it stands: the desktop repaints everything
    when it is continued (SIGCONT), as after a stop."""
    before = len(session.output)
    os.kill(session.pid, signal.SIGCONT)
    session.drain(QUIET)
    data = b"".join(session.output[before:])
    start = data.rfind(b"\x1b[2J")
    return len(data) - data.rfind(b"\x1b[0m", 0, start) if start >= 0 else 0


def measure(argv, complete, quit_keys, repaints):
    home = pty.fresh_home()
    session = pty.Session(argv, pty.bench_env(home), home)
    try:
        seconds = session.settle(complete, QUIET)
        memory = session.status("VmHWM")
        data = b"".join(session.output)
        screen = session.screen
        result = {
            "ms": seconds * 1000,
            "first_ms": (session.first_output - session.start) * 1000,
            "kb": memory,
            "bytes": session.bytes,
            "clears": screen.clears,
            "homes": data.count(b"\x1b[H") + data.count(b"\x1b[1;1H"),
            "frame": glyph_bytes(screen),  # a lower bound, where no repaint can be had
            "screen": screen.dump(),
        }
        if repaints:
            result["frame"] = full_repaint(session) or result["frame"]
    finally:
        session.close(quit_keys)
        shutil.rmtree(home, ignore_errors=True)
    return result


def median(results, key):
    return statistics.median(r[key] for r in results)


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    bin_dir = os.path.abspath(sys.argv[1])
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 11
    programs = {"desktop": ([os.path.join(bin_dir, "zeldesk")], desktop_complete, b"", True)}
    mc = pty.find_peer("mc")
    if mc:
        programs["mc"] = ([mc], mc_complete, b"\x1b0", False)
    else:
        print("mc not installed: skipped peer")

    results = {name: [] for name in programs}
    for _ in range(runs):  # interleaved, so both see the same machine load
        for name, (argv, complete, quit_keys, repaints) in programs.items():
            results[name].append(measure(argv, complete, quit_keys, repaints))

    print(f"start-up in an {pty.COLS} x {pty.ROWS} pseudo-terminal, median of {runs} runs")
    print(f"{'':8} {'1st byte':>8} {'time ms':>9} {'VmHWM kB':>9} {'bytes':>7} {'clears':>6} {'homes':>5}"
          f" {'1 frame':>7} {'frames':>6}")
    for name, rs in results.items():
        frames = median(rs, "bytes") / median(rs, "frame")
        print(f"{name:8} {median(rs, 'first_ms'):8.2f} {median(rs, 'ms'):9.2f} {median(rs, 'kb'):9.0f}"
              f" {median(rs, 'bytes'):7.0f} {median(rs, 'clears'):6.0f}"
              f" {median(rs, 'homes'):5.0f} {median(rs, 'frame'):7.0f} {frames:6.2f}")
    print("(1 frame: the desktop's full repaint of its first screen; for mc, that screen's"
          " characters alone)")

    ours = results["desktop"]
    missed = []
    if "mc" in results:
        peer = results["mc"]
        time_ratio = median(ours, "ms") / median(peer, "ms")
        memory_ratio = median(ours, "kb") / median(peer, "kb")
        print(f"ratio desktop / mc: time {time_ratio:.2f}, memory {memory_ratio:.2f}"
              f" (goal: at most 0.50 each)")
        pty.figure("startup", "start-up to the first complete screen", median(ours, "ms"),
                   median(peer, "ms"), "mc")
        pty.figure("startup-memory", "peak memory at start-up", median(ours, "kb"),
                   median(peer, "kb"), "mc", "kB")
        if time_ratio > 0.5:
            missed.append(f"start-up takes {time_ratio:.2f} of mc's time (goal 0.50)")
        if memory_ratio > 0.5:
            missed.append(f"peak memory is {memory_ratio:.2f} of mc's (goal 0.50)")
    written = median(ours, "bytes")
    frames = written / median(ours, "frame")
    print(f"desktop: {written:.0f} bytes to the first frame, {frames:.2f} frames' worth"
          f" (goal: painted once, at most {FRAME_BUDGET} bytes)")
    if written > FRAME_BUDGET:
        missed.append(f"the first frame took {written:.0f} bytes (goal {FRAME_BUDGET})")
    if median(ours, "clears") > 1 or median(ours, "homes") > 1 or frames > 1.5:
        missed.append(f"the screen was painted more than once at start-up ({frames:.2f}"
                      f" frames' worth, {median(ours, 'homes'):.0f} home moves)")
    for line in missed:
        print("GOAL MISSED: " + line)
    if os.environ.get("ZEL_BENCH_SHOW"):
        for name, rs in results.items():
            print(f"--- {name} ---\n{rs[-1]['screen']}")


if __name__ == "__main__":
    main()
