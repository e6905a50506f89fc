"""Runs one program on a pseudo-terminal the way a user does: start it,
wait for a text on its screen, type keys, wait for the next text, and so
on until it ends. The time is the program's own, from just before it is
forked to the moment it is reaped, and the peak memory the kernel's
figure for it and everything it waited for; both are taken by the small
launcher (bench/launch.cc) that forks it, so neither this process's size
nor a harness's delay at the end counts.

Texts are looked for in what the program wrote with escape sequences
taken out, so a text counts once it has been written whole in one run of
characters; each wait looks only at what came after the keys before it.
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
    def __init__(self, master, pid, start):
        self.master, self.pid, self.start = master, pid, start
        self.raw = b""       # what came since the last keys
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

    def wait_for(self, text, deadline):
        while text not in screen_text(self.raw):
            if self.ended or time.monotonic() > deadline:
                return False
            self.read(min(0.05, max(deadline - time.monotonic(), 0)))
        return True

    def type(self, keys):
        self.raw = b""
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
    session = _Session(master, pid, start)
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
