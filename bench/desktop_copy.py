#!/usr/bin/env python3
"""COPY in the real file manager against cp -a and mcopy, in the same 80 x 50 pseudo-terminal
run: from the click on COPY to the last byte of the settled screen (the tags gone and the
destination's list showing the copies), against the peer's whole process.

Cases:
- host: N small files (1-8 KiB) from one host directory to another, TAG ALL then COPY,
  against `cp -a` of the same files; at 500 and 5,000 files, so that the growth shows;
- from-diskette: 300 files of 1-4 KiB from a 1.44 MB image to a host directory, against
  `mcopy -i IMAGE ::* DIR`;
- fill: 14 files of 100 KiB from a host directory onto an empty 1.44 MB image, against
  `mcopy -i IMAGE FILES ::`.
Every figure is the median of interleaved runs. Goals: host <= 2x cp -a, 10x the files
<= 11x the time; from-diskette <= 2x mcopy; fill <= 1.5x mcopy. A missed goal prints
"GOAL MISSED: ..."; the exit status is 0 all the same.

usage: desktop_copy.py BIN_DIR [RUNS] [CASE...]
"""

import os
import random
import shutil
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop_pty as pty  # noqa: E402

QUIET = 0.25
MTOOLS = dict(os.environ, MTOOLS_SKIP_CHECK="1", MTOOLS_NO_VFAT="1")


def click(row, col):
    return f"\x1b[<0;{col};{row}M\x1b[<0;{col};{row}m".encode()


# The file manager's controls on the 80 x 50 screen (1-based rows and columns).
FILE_BUTTON = click(33, 10)  # "ZEL File" on the control panel
TAG_ALL = click(10, 40)
COPY = click(16, 40)
DRIVE1 = click(8, 5)
DRIVE2 = click(8, 50)


def on_screen(text, first_col=0):
    return lambda s: any(text in s.text(r)[first_col:] for r in range(pty.ROWS))


def write_files(directory, count, low, high, seed=1):
    rng = random.Random(seed)
    os.makedirs(directory, exist_ok=True)
    names = []
    for i in range(count):
        name = f"f{i:05d}.txt"
        with open(os.path.join(directory, name), "wb") as f:
            f.write(rng.randbytes(rng.randint(low, high)))
        names.append(name)
    return names


def make_image(path, files=(), folder=""):
    if os.path.exists(path):
        os.remove(path)
    subprocess.run(["mkfs.fat", "-C", path, "1440"], stdout=subprocess.DEVNULL, check=True)
    if folder:
        subprocess.run(["mmd", "-i", path, "::" + folder], env=MTOOLS, check=True)
    if files:
        subprocess.run(["mcopy", "-i", path, *files, "::" + folder], env=MTOOLS, check=True)


def empty(directory):
    shutil.rmtree(directory, ignore_errors=True)
    os.makedirs(directory)


def timed(argv):
    start = time.monotonic()
    subprocess.run(argv, env=MTOOLS, check=True, stdout=subprocess.DEVNULL)
    return (time.monotonic() - start) * 1000


def desk_copy(bin_dir, home, source_drive, dest_drive, copied, into_first_folder=False):
    """Starts the desktop, opens the file manager, picks the drives, tags all and copies;
    returns the milliseconds from the click on COPY to the settled screen."""
    session = pty.Session([os.path.join(bin_dir, "zeldesk")], pty.bench_env(home), home)
    try:
        session.settle(on_screen("ZEL Desktop V1.10"), QUIET)

        def step(keys, done):
            os.write(session.fd, keys)
            session.start = time.monotonic()
            session.settle(done, QUIET, timeout=120)

        step(FILE_BUTTON, on_screen("TAG ALL"))
        if source_drive != "c":
            step(DRIVE1 + source_drive.encode(), on_screen(f"{source_drive}:  "))
            step(b"\r", on_screen(f"{source_drive.upper()}:\\", 0))
        if into_first_folder:  # the first directory under the root, in the directory list
            step(click(10, 4) * 2, on_screen("F00000.TXT", 0))
        step(DRIVE2 + dest_drive.encode(), on_screen(f"{dest_drive}:  ", 40))
        step(b"\r", on_screen(f"{dest_drive.upper()}:\\", 40))
        step(TAG_ALL, on_screen("F00000.TXT", 16))
        os.write(session.fd, COPY)
        session.start = time.monotonic()
        tagged = on_screen("/ ")
        return 1000 * session.settle(lambda s: not tagged(s) and copied(s), QUIET, timeout=300)
    finally:
        session.close()


def machine(home, drives):
    with open(os.path.join(home, "zel", "machine.ini"), "w") as f:
        f.write("[drives]\n" + "".join(f"{k} = {v}\n" for k, v in drives.items()))


def case_host(bin_dir, runs, count):
    home = pty.fresh_home()
    try:
        names = write_files(home, count, 1024, 8192)
        dst = os.path.join(home, "zel", "dst")
        peer_dst = os.path.join(home, "zel", "peer")
        machine(home, {"A": "none", "C": "dir ~", "D": f"dir {dst}"})
        ours, theirs = [], []
        for _ in range(runs):
            empty(peer_dst)
            theirs.append(timed(["cp", "-a", *[os.path.join(home, n) for n in names], peer_dst]))
            empty(dst)
            ours.append(desk_copy(bin_dir, home, "c", "d", on_screen("F00000.TXT", 45)))
            if len(os.listdir(dst)) != count:
                raise RuntimeError(f"{len(os.listdir(dst))} of {count} files copied")
        return statistics.median(ours), statistics.median(theirs)
    finally:
        shutil.rmtree(home, ignore_errors=True)


def case_from_diskette(bin_dir, runs):
    home = pty.fresh_home()
    try:
        staging = os.path.join(home, "zel", "staging")
        names = write_files(staging, 300, 1024, 4096)
        image = os.path.join(home, "zel", "floppy-a.img")
        # A diskette's root holds 224 entries: the files are in a directory of their own.
        make_image(image, [os.path.join(staging, n) for n in names], "SUB")
        dst = os.path.join(home, "zel", "dst")
        peer_dst = os.path.join(home, "zel", "peer")
        machine(home, {"A": "floppy type=1.44M image=floppy-a.img", "C": "dir ~",
                       "D": f"dir {dst}"})
        ours, theirs = [], []
        for _ in range(runs):
            empty(peer_dst)
            theirs.append(timed(["mcopy", "-n", "-i", image, "::SUB/*", peer_dst]))
            empty(dst)
            ours.append(desk_copy(bin_dir, home, "a", "d", on_screen("F00000.TXT", 45), True))
            if len(os.listdir(dst)) != 300:
                raise RuntimeError(f"{len(os.listdir(dst))} of 300 files copied")
        return statistics.median(ours), statistics.median(theirs)
    finally:
        shutil.rmtree(home, ignore_errors=True)


def case_fill(bin_dir, runs):
    home = pty.fresh_home()
    try:
        names = write_files(home, 14, 100 * 1024, 100 * 1024)
        image = os.path.join(home, "zel", "floppy-a.img")
        peer_image = os.path.join(home, "zel", "peer.img")
        machine(home, {"A": "floppy type=1.44M image=floppy-a.img", "C": "dir ~"})
        ours, theirs = [], []
        for _ in range(runs):
            make_image(peer_image)
            theirs.append(timed(["mcopy", "-i", peer_image,
                                 *[os.path.join(home, n) for n in names], "::"]))
            make_image(image)
            ours.append(desk_copy(bin_dir, home, "c", "a", on_screen("F00000.TXT", 45)))
            listing = subprocess.run(["mdir", "-b", "-i", image, "::"], env=MTOOLS,
                                     capture_output=True, text=True).stdout.split()
            if len(listing) != 14:
                raise RuntimeError(f"the image holds {listing}")
        return statistics.median(ours), statistics.median(theirs)
    finally:
        shutil.rmtree(home, ignore_errors=True)


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    bin_dir = os.path.abspath(sys.argv[1])
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    cases = sys.argv[3:] or ["host", "from-diskette", "fill"]
    missed = []
    print(f"COPY in the file manager, {pty.COLS} x {pty.ROWS}, median of {runs} interleaved runs")
    print(f"{'case':<22} {'ours ms':>9} {'peer ms':>9} {'ratio':>6}")
    if "host" in cases:
        small = case_host(bin_dir, runs, 500)
        large = case_host(bin_dir, runs, 5000)
        for count, (ours, peer) in ((500, small), (5000, large)):
            print(f"{f'host {count} files':<22} {ours:9.1f} {peer:9.1f} {ours / peer:6.2f}  cp -a")
        growth = large[0] / small[0]
        print(f"{'host 5000 / 500':<22} {growth:9.2f}")
        pty.figure("copy-host", "COPY of 5,000 small files, host to host", *large, "cp -a")
        pty.figure("copy-host-growth", "COPY of 5,000 small files against 500 (10x the files)",
                   large[0], small[0], "ZEL, 500 files")
        if large[0] > 2 * large[1]:
            missed.append(f"host 5,000 files is {large[0] / large[1]:.2f}x cp -a (goal 2)")
        if growth > 11:
            missed.append(f"10x the files costs {growth:.2f}x the time (goal 11)")
    if "from-diskette" in cases:
        ours, peer = case_from_diskette(bin_dir, runs)
        print(f"{'from-diskette 300':<22} {ours:9.1f} {peer:9.1f} {ours / peer:6.2f}  mcopy")
        pty.figure("copy-from-diskette", "COPY of 300 small files from a diskette image", ours,
                   peer, "mcopy")
        if ours > 2 * peer:
            missed.append(f"300 files from a diskette is {ours / peer:.2f}x mcopy (goal 2)")
    if "fill" in cases:
        ours, peer = case_fill(bin_dir, runs)
        print(f"{'fill 14 x 100 KiB':<22} {ours:9.1f} {peer:9.1f} {ours / peer:6.2f}  mcopy")
        pty.figure("copy-fill", "COPY of 14 x 100 KiB onto a 1.44 MB image", ours, peer,
                   "mcopy")
        if ours > 1.5 * peer:
            missed.append(f"filling a diskette is {ours / peer:.2f}x mcopy (goal 1.5)")
    print("(ours: from the click on COPY to the settled screen; peers: the whole process)")
    for line in missed:
        print("GOAL MISSED: " + line)


if __name__ == "__main__":
    main()
