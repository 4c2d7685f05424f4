"""A pseudo-terminal of 80 x 50 for the desktop benchmarks: it starts a program on it, keeps a
small screen model of what the program wrote, answers the queries a real terminal answers,
and reads the process's own counters (memory, CPU time, wake-ups) from /proc.

Used by desktop_startup.py and desktop_idle.py; not a benchmark by itself.
"""

import fcntl
import os
import re
import select
import shutil
import signal
import struct
import tempfile
import termios
import time

ROWS, COLS = 50, 80
# Reads closer together than this are one burst of output.
PAUSE = 0.002

# Queries a terminal answers, and its answers: cursor position, status, primary and secondary
# device attributes, text area size in characters.
QUERY = re.compile(rb"\x1b\[(\??6n|5n|0?c|>0?c|18t)")


def answer(query):
    if query.endswith(b"6n"):
        return f"\x1b[{ROWS};{COLS}R".encode()
    if query.endswith(b"5n"):
        return b"\x1b[0n"
    if query.startswith(b"\x1b[>"):
        return b"\x1b[>41;354;0c"
    if query.endswith(b"c"):
        return b"\x1b[?62;22c"
    return f"\x1b[8;{ROWS};{COLS}t".encode()


class Screen:
    """Enough of a terminal to tell what the screen shows: cursor moves, erasing, scrolling
    and text; colours and modes are read past."""

    CSI = re.compile(rb"\x1b\[([0-9;?>=!<]*)([ -/]*)([@-~])")

    def __init__(self):
        self.cells = [[" "] * COLS for _ in range(ROWS)]
        self.row = self.col = 0
        self.saved = (0, 0)
        self.top, self.bottom = 0, ROWS - 1
        self.pending = b""
        self.clears = 0

    def text(self, row):
        return "".join(self.cells[row])

    def dump(self):
        return "\n".join(self.text(r).rstrip() for r in range(ROWS))

    def _scroll(self):
        del self.cells[self.top]
        self.cells.insert(self.bottom, [" "] * COLS)

    def _newline(self):
        if self.row == self.bottom:
            self._scroll()
        elif self.row < ROWS - 1:
            self.row += 1

    def _put(self, ch):
        if self.col >= COLS:  # the cursor waited past the last column: wrap now
            self.col = 0
            self._newline()
        self.cells[self.row][self.col] = ch
        self.col += 1

    def _csi(self, params, final):
        private = params.startswith(b"?") or params.startswith(b">")
        nums = [int(p) if p.isdigit() else 0 for p in params.lstrip(b"?>=").split(b";")]
        n = max(nums[0], 1)
        if private:
            return
        if final in b"Hf":
            r = nums[0] if nums[0] else 1
            c = nums[1] if len(nums) > 1 and nums[1] else 1
            self.row, self.col = min(r, ROWS) - 1, min(c, COLS) - 1
        elif final == ord("A"):
            self.row = max(self.row - n, 0)
        elif final in b"Be":
            self.row = min(self.row + n, ROWS - 1)
        elif final in b"Ca":
            self.col = min(self.col + n, COLS - 1)
        elif final == ord("D"):
            self.col = max(min(self.col, COLS - 1) - n, 0)
        elif final in b"G`":
            self.col = min(n, COLS) - 1
        elif final == ord("d"):
            self.row = min(n, ROWS) - 1
        elif final == ord("J"):
            if nums[0] == 2 or nums[0] == 3:
                self.clears += 1
                self.cells = [[" "] * COLS for _ in range(ROWS)]
            elif nums[0] == 0:
                self.cells[self.row][min(self.col, COLS):] = [" "] * (COLS - min(self.col, COLS))
                for r in range(self.row + 1, ROWS):
                    self.cells[r] = [" "] * COLS
        elif final == ord("K"):
            line, c = self.cells[self.row], min(self.col, COLS)
            if nums[0] == 0:
                line[c:] = [" "] * (COLS - c)
            elif nums[0] == 1:
                line[: c + 1] = [" "] * (c + 1)
            else:
                self.cells[self.row] = [" "] * COLS
        elif final == ord("X"):
            c = min(self.col, COLS)
            for i in range(c, min(c + n, COLS)):
                self.cells[self.row][i] = " "
        elif final == ord("P"):
            line, c = self.cells[self.row], min(self.col, COLS)
            del line[c : c + n]
            line.extend([" "] * (COLS - len(line)))
        elif final == ord("@"):
            line, c = self.cells[self.row], min(self.col, COLS)
            line[c:c] = [" "] * n
            del line[COLS:]
        elif final in b"LM":
            if self.top <= self.row <= self.bottom:
                for _ in range(min(n, self.bottom - self.row + 1)):
                    if final == ord("L"):
                        del self.cells[self.bottom]
                        self.cells.insert(self.row, [" "] * COLS)
                    else:
                        del self.cells[self.row]
                        self.cells.insert(self.bottom, [" "] * COLS)
        elif final == ord("r"):
            self.top = max(nums[0], 1) - 1
            self.bottom = (nums[1] if len(nums) > 1 and nums[1] else ROWS) - 1
            self.row = self.col = 0
        elif final == ord("s"):
            self.saved = (self.row, self.col)
        elif final == ord("u"):
            self.row, self.col = self.saved

    def feed(self, data):
        data = self.pending + data
        self.pending = b""
        i, end = 0, len(data)
        while i < end:
            b = data[i]
            if b == 0x1B:
                if i + 1 >= end:
                    self.pending = data[i:]
                    return
                nxt = data[i + 1]
                if nxt == ord("["):
                    m = self.CSI.match(data, i)
                    if not m:
                        if re.fullmatch(rb"\x1b\[[0-?]*[ -/]*", data[i:]):
                            self.pending = data[i:]
                            return
                        i += 2
                        continue
                    self._csi(m.group(1), m.group(3)[0])
                    i = m.end()
                elif nxt == ord("]") or nxt == ord("P") or nxt == ord("_"):
                    stop = re.compile(rb"\x07|\x1b\\").search(data, i + 2)
                    if not stop:
                        self.pending = data[i:]
                        return
                    i = stop.end()
                elif nxt in b"()*+#":
                    i += 3
                elif nxt == ord("7"):
                    self.saved = (self.row, self.col)
                    i += 2
                elif nxt == ord("8"):
                    self.row, self.col = self.saved
                    i += 2
                elif nxt == ord("M"):
                    if self.row == self.top:
                        del self.cells[self.bottom]
                        self.cells.insert(self.top, [" "] * COLS)
                    else:
                        self.row = max(self.row - 1, 0)
                    i += 2
                elif nxt == ord("c"):
                    self.__init__()
                    i += 2
                else:
                    i += 2
            elif b == 0x0D:
                self.col = 0
                i += 1
            elif b == 0x0A:
                self._newline()
                i += 1
            elif b == 0x08:
                self.col = max(min(self.col, COLS - 1) - 1, 0)
                i += 1
            elif b == 0x09:
                self.col = min((self.col // 8 + 1) * 8, COLS - 1)
                i += 1
            elif b < 0x20 or b == 0x7F:
                i += 1
            else:
                length = 1 if b < 0x80 else 2 if b < 0xE0 else 3 if b < 0xF0 else 4
                if i + length > end:
                    self.pending = data[i:]
                    return
                self._put(data[i : i + length].decode("utf-8", "replace"))
                i += length


def fresh_home():
    """A temporary HOME with the desktop's directory inside it; the caller removes it."""
    home = tempfile.mkdtemp(prefix="zel-bench-")
    os.makedirs(os.path.join(home, "zel"))
    return home


def bench_env(home):
    env = {k: v for k, v in os.environ.items() if not k.startswith(("ZEL_", "MC_", "LESS"))}
    env.update(HOME=home, ZEL_HOME=os.path.join(home, "zel"), ZEL_SPEAKER="none",
               TERM="xterm-256color", LANG="C.UTF-8", LC_ALL="C.UTF-8",
               SHELL="/bin/sh",  # mc's subshell: a plain one, with no start-up files
               XDG_CONFIG_HOME=os.path.join(home, ".config"),
               XDG_DATA_HOME=os.path.join(home, ".local", "share"),
               XDG_CACHE_HOME=os.path.join(home, ".cache"))
    return env


class Session:
    """One program on a pseudo-terminal of its own, as the session leader's only child."""

    def __init__(self, argv, env, cwd):
        master, slave = os.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLS, 0, 0))
        self.start = time.monotonic()
        pid = os.fork()
        if pid == 0:
            try:
                os.close(master)
                os.setsid()
                fcntl.ioctl(slave, termios.TIOCSCTTY, 0)
                for fd in (0, 1, 2):
                    os.dup2(slave, fd)
                os.close(slave)
                os.chdir(cwd)
                os.execve(argv[0], argv, env)
            finally:
                os._exit(127)
        os.close(slave)
        self.pid, self.fd = pid, master
        self._screen = Screen()
        self.unparsed, self.output, self.tail = [], [], b""
        self.bytes = 0
        self.last_output = self.start
        self.first_output = None
        self.ended = False

    def pump(self, wait):
        """Reads what arrives within wait seconds; returns how many bytes came. The screen
        model is brought up to date only when asked for, so reading keeps up with the
        program (a slow reader would stretch its writes into the pseudo-terminal)."""
        ready, _, _ = select.select([self.fd], [], [], max(wait, 0))
        if not ready:
            return 0
        try:
            chunk = os.read(self.fd, 1 << 20)
        except OSError:
            chunk = b""
        if not chunk:
            self.ended = True
            return 0
        self.last_output = time.monotonic()
        if self.first_output is None:
            self.first_output = self.last_output
        self.bytes += len(chunk)
        self.unparsed.append(chunk)
        self.output.append(chunk)
        seen = self.tail + chunk
        for m in QUERY.finditer(seen):
            if m.end() > len(self.tail):
                os.write(self.fd, answer(m.group(0)))
        self.tail = seen[-8:]
        return len(chunk)

    @property
    def screen(self):
        if self.unparsed:
            self._screen.feed(b"".join(self.unparsed))
            self.unparsed.clear()
        return self._screen

    def settle(self, complete, quiet, timeout=15.0):
        """Reads until the screen is complete and nothing more came for quiet seconds;
        returns the seconds from the start to the last byte of that frame."""
        deadline = self.start + timeout
        while True:
            now = time.monotonic()
            if now > deadline:
                raise TimeoutError("no complete screen in time:\n" + self.screen.dump())
            if self.ended:
                raise RuntimeError("the program ended:\n" + self.screen.dump())
            # While bytes flow, only read; look at the screen once they pause.
            if self.pump(min(PAUSE, deadline - now)):
                continue
            if complete(self.screen):
                left = self.last_output + quiet - time.monotonic()
                if left <= 0:
                    return self.last_output - self.start
                self.pump(left)
            else:
                self.pump(deadline - time.monotonic())

    def drain(self, seconds):
        """Reads for seconds; returns the (time, bytes) of each read."""
        reads = []
        end = time.monotonic() + seconds
        while (left := end - time.monotonic()) > 0:
            n = self.pump(left)
            if n:
                reads.append((self.last_output, n))
            if self.ended:
                break
        return reads

    def status(self, field):
        """A field of /proc/PID/status in its unit (kB for memory, a count for switches)."""
        with open(f"/proc/{self.pid}/status") as f:
            for line in f:
                if line.startswith(field + ":"):
                    return int(line.split()[1])
        raise KeyError(field)

    def counters(self):
        """CPU nanoseconds and voluntary and involuntary context switches over all threads."""
        cpu = voluntary = involuntary = 0
        base = f"/proc/{self.pid}/task"
        for task in os.listdir(base):
            try:
                with open(f"{base}/{task}/schedstat") as f:
                    cpu += int(f.read().split()[0])
                with open(f"{base}/{task}/status") as f:
                    for line in f:
                        if line.startswith("voluntary_ctxt_switches:"):
                            voluntary += int(line.split()[1])
                        elif line.startswith("nonvoluntary_ctxt_switches:"):
                            involuntary += int(line.split()[1])
            except FileNotFoundError:
                pass  # a thread that ended meanwhile
        return cpu, voluntary, involuntary

    def clock_ticks(self):
        """utime + stime from /proc/PID/stat, in seconds."""
        with open(f"/proc/{self.pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")

    def close(self, keys=b""):
        """Asks the program to end with keys, then by signal; reaps it."""
        try:
            if keys and not self.ended:
                os.write(self.fd, keys)
                self.drain(0.3)
            for sig in (signal.SIGHUP, signal.SIGTERM, signal.SIGKILL):
                done, _ = os.waitpid(self.pid, os.WNOHANG)
                if done:
                    break
                try:
                    os.killpg(self.pid, sig)
                except ProcessLookupError:
                    pass
                end = time.monotonic() + 1.0
                while time.monotonic() < end:
                    done, _ = os.waitpid(self.pid, os.WNOHANG)
                    if done:
                        break
                    self.drain(0.02)
                if done:
                    break
        finally:
            os.close(self.fd)


def find_peer(name):
    return shutil.which(name)


def figure(key, what, ours, peer, peer_name, unit="ms"):
    """One line for bench/run-all's table: what was timed, our figure and the peer's."""
    print(f"FIGURE\t{key}\t{what}\t{ours:.2f}\t{peer:.2f}\t{peer_name}\t{unit}")


def ratio(ours, peer):
    if peer == 0:
        return "n/a" if ours == 0 else "inf"
    return f"{ours / peer:.2f}"
