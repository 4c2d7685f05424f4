#!/usr/bin/env python3
"""The pkunzip program against bsdtar, whole processes in the same run: both extract the same
Info-ZIP archive of 48 MiB of files (mostly deflated text, some barely compressible binaries,
a subdirectory) into an empty directory. pkunzip reaches the files through the desktop's
machine (drive C: over the work directory, from ZEL_HOME/machine.ini), as the file manager's
UNZIP runs it. Every figure is the median of interleaved runs; each extraction is compared
with the sources. Goal: pkunzip within 1.0x bsdtar. A missed goal prints "GOAL MISSED: ...";
the exit status is 0 all the same.

usage: pkunzip_vs_bsdtar.py BIN_DIR [RUNS]
"""

import filecmp
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop_pty as pty  # noqa: E402

WORDS = ("the desktop files copy disk format note clock calendar number dial modem list "
         "window button drive directory archive member text line page search").split()


def make_sources(src):
    rng = random.Random(32)
    os.makedirs(os.path.join(src, "bin"))
    for i in range(40):
        words = [rng.choice(WORDS) for _ in range(180000)]
        with open(os.path.join(src, f"text{i:02d}.txt"), "w") as f:
            f.write(" ".join(words))
    for i in range(4):
        with open(os.path.join(src, "bin", f"data{i}.bin"), "wb") as f:
            f.write(rng.randbytes(2 << 20))


def timed(argv, env, cwd):
    start = time.monotonic()
    subprocess.run(argv, env=env, cwd=cwd, check=True, stdout=subprocess.DEVNULL,
                   stdin=subprocess.DEVNULL)
    return (time.monotonic() - start) * 1000


def same_tree(a, b):
    cmp = filecmp.dircmp(a, b)
    if cmp.left_only or cmp.right_only or cmp.diff_files or cmp.funny_files:
        return False
    return all(same_tree(os.path.join(a, d), os.path.join(b, d)) for d in cmp.common_dirs)


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    bin_dir = os.path.abspath(sys.argv[1])
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    bsdtar = pty.find_peer("bsdtar")
    if not bsdtar or not shutil.which("zip"):
        sys.exit("bsdtar (libarchive-tools) and zip are needed")
    work = tempfile.mkdtemp(prefix="zel-bench-")
    try:
        src = os.path.join(work, "src")
        make_sources(src)
        subprocess.run(["zip", "-q", "-r", os.path.join(work, "a.zip"), "."], cwd=src, check=True)
        home = os.path.join(work, "zel")
        os.makedirs(home)
        with open(os.path.join(home, "machine.ini"), "w") as f:
            f.write(f"[drives]\nA = none\nC = dir {work}\n")
        env = dict(pty.bench_env(work), ZEL_HOME=home)
        ours, theirs = [], []
        for _ in range(runs):
            for out in ("ours", "peer"):
                shutil.rmtree(os.path.join(work, out), ignore_errors=True)
                os.makedirs(os.path.join(work, out))
            theirs.append(timed([bsdtar, "-xf", "a.zip", "-C", "peer"], env, work))
            ours.append(timed([os.path.join(bin_dir, "pkunzip"), "C:\\A.ZIP", "C:\\OURS\\"], env,
                              work))
            for out in ("ours", "peer"):
                if not same_tree(src, os.path.join(work, out)):
                    raise RuntimeError(f"{out} extracted something else")
        size = os.path.getsize(os.path.join(work, "a.zip")) / (1 << 20)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    m, t = statistics.median(ours), statistics.median(theirs)
    print(f"extracting a {size:.0f} MiB archive of 48 MiB, median of {runs} interleaved runs")
    print(f"{'pkunzip ms':>11} {'bsdtar ms':>10} {'ratio':>6}")
    print(f"{m:11.1f} {t:10.1f} {m / t:6.2f}")
    pty.figure("pkunzip", f"pkunzip of a {size:.0f} MiB zip of 48 MiB", m, t, "bsdtar -xf")
    if m > t:
        print(f"GOAL MISSED: pkunzip takes {m / t:.2f}x bsdtar (goal 1.0)")


if __name__ == "__main__":
    main()
