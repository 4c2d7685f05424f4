#!/usr/bin/env python3
"""DOS programs on the desktop's machine against DOSBox's two cores at cycles=max, whole
processes in the same run: a compute loop, the sieve, Dhrystone 2.1, an assembler (SASM)
assembling its own source and a chess engine's reply (bench/dos/README.md says where each
comes from). Ours is the command as typed at the DOS prompt (zeldesk's interpreter in a
pseudo-terminal, from its start until the prompt is back); DOSBox runs it headless, from its
start to its exit. Each program runs at two lengths, and the figure is the extra time of the
longer one, so that start-up and exit drop out: the same work on both. Medians of
interleaved runs. Goal: ours within a third of DOSBox's dynamic core. A missed goal prints
"GOAL MISSED: ..."; the exit status is 0 all the same.

usage: dos_programs.py BIN_DIR [RUNS]
"""

import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop_pty as pty  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
SOURCES = os.path.join(HERE, "dos")
GOAL = 1 / 3

# key, what the longer run does, the shorter command, the longer one
PROGRAMS = [
    ("loop", "the bcc compute loop, 20,000 rounds", "ROUNDS 100", "ROUNDS 20000"),
    ("sieve", "the sieve of Eratosthenes, 200 times", "SIEVE 2", "SIEVE 200"),
    ("dhrystone", "Dhrystone 2.1, 300,000 runs", "DHRY 1000", "DHRY 300000"),
    ("assembler", "SASM assembling its own source", "SASM TINY.ASM TINY.COM",
     "SASM SASM.ASM SASM2.COM"),
    ("chess", "a chess engine's reply to 1. e4, 5 plies", "CHESS 3", "CHESS 5"),
]


def build(c):
    """The programs into the directory that is drive C: on both machines."""
    def sh(*argv, cwd=c):
        subprocess.run(argv, cwd=cwd, check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
    sh("bcc", "-Md", "-o", "ROUNDS.COM", os.path.join(ROOT, "tests/cpu/programs/rounds.c"))
    sh("bcc", "-Md", "-o", "SIEVE.COM", os.path.join(SOURCES, "sieve.c"))
    sh("bcc", "-Md", "-o", "CHESS.COM", os.path.join(SOURCES, "chess.c"))
    d = os.path.join(SOURCES, "dhrystone")
    sh("bcc", "-Md", "-DTIME", "-DNOFLOAT", "-I" + d, "-o", "DHRY.COM",
       os.path.join(d, "dhry_1.c"), os.path.join(d, "dhry_2.c"))
    shutil.copy(os.path.join(SOURCES, "sasm", "sasm.asm"), os.path.join(c, "SASM.ASM"))
    sh("nasm", "-w-zeroing", "-f", "bin", "-o", "SASM.COM", "SASM.ASM")
    with open(os.path.join(c, "TINY.ASM"), "wb") as f:
        f.write(b"        org 0x100\r\n        mov ax, 0x4c00\r\n        int 0x21\r\n")
    for core in ("normal", "dynamic"):
        with open(os.path.join(c, f"{core.upper()[:3]}.CNF"), "w") as f:
            f.write(f"[cpu]\ncore={core}\ncycles=max\n")


def output(c):
    """What the program printed, less what Dhrystone calls implementation-dependent (the
    addresses its records got)."""
    with open(os.path.join(c, "OUT.TXT"), "rb") as f:
        return b"".join(line for line in f if b"Ptr_Comp:" not in line)


def ours(bin_dir, home, command):
    """Seconds from the interpreter's start until its prompt is back after the command."""
    argv = [os.path.join(bin_dir, "zeldesk"), "--interpret", "C", "C:\\", "--",
            command + " > OUT.TXT", ""]
    s = pty.Session(argv, pty.bench_env(home), home)
    try:
        deadline = s.start + 120
        while b"".join(s.output).count(b"C:\\>") < 2:
            if s.ended or time.monotonic() > deadline:
                raise RuntimeError(f"{command}: no prompt came back\n" + s.screen.dump())
            s.pump(0.05)
        return s.last_output - s.start
    finally:
        s.close()


def dosbox(c, home, command, core):
    env = dict(pty.bench_env(home), SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")
    argv = ["dosbox", "-conf", os.path.join(c, f"{core.upper()[:3]}.CNF"), "-noconsole",
            "-noautoexec", "-c", f'mount c "{c}"', "-c", "c:", "-c", command + " > OUT.TXT",
            "-c", "exit"]
    start = time.monotonic()
    subprocess.run(argv, env=env, cwd=c, check=True, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, timeout=300)
    return time.monotonic() - start


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    bin_dir = os.path.abspath(sys.argv[1])
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    for tool in ("bcc", "nasm", "dosbox"):
        if not shutil.which(tool):
            sys.exit(f"dos_programs.py: {tool} is not installed")
    home = pty.fresh_home()
    c = os.path.join(home, "c")
    os.makedirs(c)
    with open(os.path.join(home, "zel", "machine.ini"), "w") as f:
        f.write(f"[drives]\nC = dir {c}\n")
    try:
        build(c)
        print(f"load average {os.getloadavg()[0]:.1f} at the start; medians of {runs}"
              " interleaved runs; the extra seconds of the longer run")
        for key, what, short, long in PROGRAMS:
            extra = {"ours": [], "normal": [], "dynamic": []}
            results = {}
            for _ in range(runs):
                for who in extra:
                    seconds = []
                    for command in (short, long):
                        if who == "ours":
                            seconds.append(ours(bin_dir, home, command))
                        else:
                            seconds.append(dosbox(c, home, command, who))
                        results.setdefault((who, command), output(c))
                    extra[who].append(seconds[1] - seconds[0])
            for command in (short, long):
                if len({results[(who, command)] for who in extra}) != 1:
                    sys.exit(f"dos_programs.py: {command} printed different things")
            m = {who: statistics.median(v) for who, v in extra.items()}
            print(f"{what}: ours {m['ours']:.3f} s, DOSBox normal {m['normal']:.3f} s,"
                  f" dynamic {m['dynamic']:.3f} s ({m['dynamic'] / m['ours']:.2f}x faster"
                  f" than dynamic, {m['normal'] / m['ours']:.2f}x than normal)")
            print(f"  {long}: {results[('ours', long)].decode('latin-1').strip()[-80:]}")
            pty.figure(f"dos-{key}", f"{what} (DOSBox core=dynamic)", m["ours"] * 1000,
                       m["dynamic"] * 1000, "dosbox", "ms")
            if m["ours"] > GOAL * m["dynamic"]:
                print(f"GOAL MISSED: {what}: {pty.ratio(m['ours'], m['dynamic'])} of DOSBox's"
                      f" dynamic core, goal {GOAL:.2f}")
    finally:
        shutil.rmtree(home, ignore_errors=True)


if __name__ == "__main__":
    main()
