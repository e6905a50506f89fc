"""Runs one program on a pseudo-terminal the way a user does: start it,
wait for a text on its screen, type keys, wait for the next text, and so
on until it ends. The time is the program's own, from just before it is
forked to the moment it is reaped, and the peak memory the kernel's
figure for it and everything it waited for; both are taken by the small
launcher (bench/launch.cc) that forks it, so neither this process's size
nor a harness's delay at the end counts.

Texts are looked for on a model of the terminal's screen (the cursor
moves, erases and line insertions a full-screen program uses), since a
program that redraws only the cells that changed never writes a text
whole; each wait looks only for a text that was not on the screen when
the keys before it were typed, or that came whole since.
"""

import fcntl
import os
import re
import select
import signal
import struct
import termios
import time
from dataclasses import dataclass, field

# A program may ask the terminal what it is (device attributes) and wait
# for the answer; the driver answers as an xterm does, at once.
_ATTRIBUTES_QUESTION = re.compile(rb"\x1b\[0?c")
_ATTRIBUTES_ANSWER = b"\x1b[?64;1;2;6;9;15;18;21;22c"

# CSI and SS3 sequences, OSC strings, charset selections, lone escapes.
_ESCAPES = re.compile(rb"\x1b(\[[0-?]*[ -/]*[@-~]|O.|\][^\x07\x1b]*(\x07|\x1b\\)|[()*+].|.)",
                      re.DOTALL)


@dataclass
class Step:
    """Wait until `wait_for` has been shown (None: do not wait), then type
    `keys`. With `within`, a text that has not come after that many seconds
    fails the run early (a prompt the program does not have)."""
    wait_for: str | None
    keys: bytes = b""
    within: float | None = None


@dataclass
class Run:
    seconds: float = 0.0         # start to end
    first_screen: float = 0.0    # start to the first text waited for
    peak_kib: int = 0            # peak resident memory
    exit_code: int = 0
    failure: str = ""            # why the run was given up, if it was
    shown: str = field(default="", repr=False)  # the last texts shown


def screen_text(raw):
    """What a reader of the terminal sees of `raw`, escapes taken out."""
    return _ESCAPES.sub(b"\x00", raw).decode("latin-1")


class Screen:
    """The cells of a terminal as the program's output leaves them."""

    def __init__(self, rows, cols):
        self.rows, self.cols = rows, cols
        self.cells = [[" "] * cols for _ in range(rows)]
        self.y = self.x = 0
        self.saved = (0, 0)
        self.pending = b""

    def text(self):
        return "\n".join("".join(row) for row in self.cells)

    def feed(self, data):
        data = self.pending + data
        self.pending = b""
        i, n = 0, len(data)
        while i < n:
            used = self._token(data, i, n)
            if used == 0:               # cut short: the rest comes later
                self.pending = data[i:]
                return
            i += used

    def _token(self, data, i, n):
        byte = data[i]
        if byte == 0x1B:
            return self._escape(data, i, n)
        if byte < 0x20 or byte == 0x7F:
            self._control(byte)
            return 1
        length = 1 if byte < 0xC0 else 2 if byte < 0xE0 else 3 if byte < 0xF0 else 4
        if i + length > n:
            return 0
        self._put(data[i:i + length].decode("utf-8", "replace"))
        return length

    def _escape(self, data, i, n):
        if i + 1 >= n:
            return 0
        kind = data[i + 1]
        if kind == ord("["):
            j = i + 2
            while j < n and not 0x40 <= data[j] <= 0x7E:
                j += 1
            if j >= n:
                return 0
            self._csi(data[i + 2:j].decode("latin-1"), chr(data[j]))
            return j + 1 - i
        if kind == ord("]"):
            for j in range(i + 2, n):
                if data[j] == 0x07:
                    return j + 1 - i
                if data[j] == 0x1B and j + 1 < n and data[j + 1] == ord("\\"):
                    return j + 2 - i
            return 0
        if kind in b"()*+O":
            return 3 if i + 2 < n else 0
        if kind == ord("7"):
            self.saved = (self.y, self.x)
        elif kind == ord("8"):
            self.y, self.x = self.saved
        return 2

    def _control(self, byte):
        if byte == 0x0D:
            self.x = 0
        elif byte == 0x0A:
            self._line_feed()
        elif byte == 0x08:
            self.x = max(self.x - 1, 0)

    def _line_feed(self):
        if self.y + 1 < self.rows:
            self.y += 1
        else:
            self.cells = self.cells[1:] + [[" "] * self.cols]

    def _put(self, char):
        if self.x >= self.cols:         # the wrap a full line left pending
            self.x = 0
            self._line_feed()
        self.cells[self.y][self.x] = char
        self.x += 1

    def _csi(self, params, final):
        words = [int(w) if w.isdigit() else 0 for w in params.lstrip("?>=").split(";")]
        first = words[0] if words else 0
        count = max(first, 1)
        if final in "Hf":
            self.y = (words[0] if words and words[0] else 1) - 1
            self.x = (words[1] if len(words) > 1 and words[1] else 1) - 1
        elif final == "A":
            self.y -= count
        elif final == "B":
            self.y += count
        elif final == "C":
            self.x += count
        elif final == "D":
            self.x -= count
        elif final == "G":
            self.x = count - 1
        elif final == "d":
            self.y = count - 1
        elif final == "K":
            self._erase_line(first)
        elif final == "J":
            self._erase_screen(first)
        elif final == "X":
            row = self.cells[min(self.y, self.rows - 1)]
            row[self.x:self.x + count] = [" "] * len(row[self.x:self.x + count])
        elif final in "LM":
            self._insert_lines(count if final == "L" else -count)
        self.y = min(max(self.y, 0), self.rows - 1)
        self.x = min(max(self.x, 0), self.cols)

    def _erase_line(self, how):
        row = self.cells[self.y]
        start, end = {0: (self.x, self.cols), 1: (0, self.x + 1)}.get(how, (0, self.cols))
        row[start:end] = [" "] * len(row[start:end])

    def _erase_screen(self, how):
        rows = {0: range(self.y + 1, self.rows), 1: range(0, self.y)}.get(how, range(self.rows))
        for r in rows:
            self.cells[r] = [" "] * self.cols
        self._erase_line(how)

    def _insert_lines(self, count):
        blank = [[" "] * self.cols for _ in range(abs(count))]
        if count > 0:
            self.cells = (self.cells[:self.y] + blank + self.cells[self.y:])[:self.rows]
        else:
            self.cells = self.cells[:self.y] + self.cells[self.y - count:] + blank


def _child(argv, env, cwd, slave):
    try:
        os.login_tty(slave)
        if cwd:
            os.chdir(cwd)
        os.execvpe(argv[0], argv, env)
    finally:
        os._exit(127)


def _report(fd):
    """The launcher's line: start and end (ns), peak KiB, wait status."""
    with os.fdopen(fd, "r") as f:
        words = f.read().split()
    return [int(w) for w in words] if len(words) == 4 else None


class _Session:
    def __init__(self, master, pid, start, rows, cols):
        self.master, self.pid, self.start = master, pid, start
        self.raw = b""       # what came since the last keys
        self.screen = Screen(rows, cols)
        self.before = ""     # the screen when the last keys were typed
        self.unanswered = b""  # the end of the output, where a question may have begun
        self.ended = False

    def read(self, timeout):
        ready, _, _ = select.select([self.master], [], [], timeout)
        if not ready:
            return
        try:
            data = os.read(self.master, 1 << 16)
        except OSError:     # EIO: every holder of the terminal is gone
            data = b""
        if not data:
            self.ended = True
        # Only the tail can hold a text still being waited for.
        self.raw = (self.raw + data)[-(1 << 20):]
        self.screen.feed(data)
        self.answer(data)

    def answer(self, data):
        text = self.unanswered + data
        questions = len(_ATTRIBUTES_QUESTION.findall(text))
        self.unanswered = b"" if questions else text[-3:]
        if questions:
            os.write(self.master, _ATTRIBUTES_ANSWER * questions)

    def shows(self, text):
        if text in screen_text(self.raw):
            return True
        return text in self.screen.text() and text not in self.before

    def wait_for(self, text, deadline):
        while not self.shows(text):
            if self.ended or time.monotonic() > deadline:
                return False
            self.read(min(0.05, max(deadline - time.monotonic(), 0)))
        return True

    def type(self, keys):
        self.raw = b""
        self.before = self.screen.text()
        os.write(self.master, keys)


def drive(launcher, argv, steps=(), env=None, cwd=None, rows=25, cols=80, timeout=900.0):
    """Runs `argv` through `steps` by way of `launcher` (pelk-bench-launch);
    returns a Run."""
    master, slave = os.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", rows, cols, 0, 0))
    report_read, report_write = os.pipe()
    os.set_inheritable(report_write, True)
    env = dict(os.environ if env is None else env)
    start = time.monotonic()
    pid = os.fork()
    if pid == 0:
        os.close(master)
        os.close(report_read)
        _child([launcher, str(report_write)] + list(argv), env, cwd, slave)
    os.close(slave)
    os.close(report_write)
    session = _Session(master, pid, start, rows, cols)
    result = Run()
    deadline = start + timeout
    first_screen = None
    for n, step in enumerate(steps):
        until = deadline if step.within is None else min(deadline, time.monotonic() + step.within)
        if step.wait_for is not None and not session.wait_for(step.wait_for, until):
            result.failure = f"never showed {step.wait_for!r}"
            break
        if n == 0:
            first_screen = time.monotonic_ns()
        session.type(step.keys)
    if result.failure:
        os.killpg(pid, signal.SIGKILL)
    while not session.ended and time.monotonic() < deadline:
        session.read(0.5)
    if not session.ended:
        result.failure = result.failure or "did not end"
        os.killpg(pid, signal.SIGKILL)
    os.waitpid(pid, 0)
    os.close(master)
    report = _report(report_read)
    result.shown = screen_text(session.raw)[-400:]
    if report is None:
        result.failure = result.failure or "the launcher gave no figures"
        return result
    began, ended, result.peak_kib, status = report
    result.seconds = (ended - began) / 1e9
    result.first_screen = (first_screen - began) / 1e9 if first_screen else 0.0
    result.exit_code = os.waitstatus_to_exitcode(status)
    if result.exit_code != 0 and not result.failure:
        result.failure = f"exit code {result.exit_code}"
    return result
