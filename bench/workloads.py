"""The files bench/run measures on, made once and kept in a cache folder.

A mailbox of varied messages (short notes, long unbroken lines, bodies with
">From " lines, base64 attachments, Status lines) with LF
ends, as a Linux mail system writes it; and a text file of short and some
very long lines (over the editor's 512 characters) with LF ends, holding
a word to replace in many lines and a word to find only near its end.

Both are made from a fixed seed, so every run measures the same bytes.
A file is made under a temporary name and renamed into place when
complete, so a stopped run never leaves half a workload in the cache.
"""

import base64
import os
import random

# The full workloads; --quick takes a tenth of each.
MAILBOX_MESSAGES = 100_000
MAILBOX_BYTES = 200_000_000
TEXT_LINES = 2_000_000
TEXT_BYTES = 100_000_000

# What the editor rows search for and replace.
FIND_WORD = "needle-near-the-end"
REPLACE_WORD = "quartz"
REPLACE_WITH = "garnet"
# The first line of the text file: what the editor's first screen shows.
TEXT_FIRST_LINE = "Pelk benchmark text: first line"

_WORDS = ("the mail was sent to every user on the server before noon and "
          "nobody read it until the next morning when the list came back "
          "with a note about the printer on the third floor").split()


def _sentence(rng, length):
    """About `length` characters of words."""
    out, size = [], 0
    while size < length:
        word = rng.choice(_WORDS)
        out.append(word)
        size += len(word) + 1
    return " ".join(out)[:max(length, 0)]


class _MessageMaker:
    """Messages of a few shapes, each about `mean` bytes on average."""

    def __init__(self, rng, mean):
        self.rng = rng
        self.mean = mean
        self.blob = base64.encodebytes(rng.randbytes(48_000)).decode()

    def envelope(self, n):
        day = 1 + n % 28
        return (f"From user{n % 211}@example.org "
                f"Sat Dec {day:2d} {n % 24:02d}:{n % 60:02d}:{(n * 7) % 60:02d} 2026\n")

    def header(self, n, extra=""):
        status = "Status: RO\n" if n % 3 == 0 else ""
        return (self.envelope(n)
                + f"Received: from relay{n % 7}.example.org by mail.example.org\n"
                + f"From: User {n} <user{n}@example.org>\n"
                + f"To: Reader <reader@example.org>\n"
                + f"Subject: Message {n} about {self.rng.choice(_WORDS)}\n"
                + f"Date: Sat, {1 + n % 28} Dec 2026 10:00:00 +0000\n"
                + extra + status + "\n")

    def body_lines(self, size):
        lines, total = [], 0
        while total < size:
            line = _sentence(self.rng, self.rng.randint(20, 76))
            lines.append(line)
            total += len(line) + 1
        return lines

    def plain(self, n, size):
        lines = self.body_lines(size)
        if n % 5 == 0:  # a "From " quoted as mail systems do
            lines.insert(len(lines) // 2, ">From the archive: " + _sentence(self.rng, 40))
        if n % 50 == 0:
            lines.insert(1, "Status: a body line that only looks like a header")
        return self.header(n) + "\n".join(lines) + "\n\n"

    def long_lines(self, n, size):
        line = _sentence(self.rng, max(size - 200, 600))
        return self.header(n) + "Before the long line.\n" + line + "\nAfter it.\n\n"

    def attachment(self, n, size):
        cut = self.rng.randrange(0, len(self.blob) // 2)
        data = self.blob[cut:cut + max(size - 600, 200)]
        data = data[:data.rfind("\n") + 1] or "AAAA\n"
        extra = ("MIME-Version: 1.0\n"
                 f"Content-Type: multipart/mixed; boundary=\"b{n}\"\n")
        return (self.header(n, extra)
                + f"--b{n}\nContent-Type: text/plain\n\nSee the file.\n\n"
                + f"--b{n}\nContent-Type: application/octet-stream; name=\"f{n}.bin\"\n"
                + "Content-Transfer-Encoding: base64\n\n"
                + data + f"--b{n}--\n\n")

    def message(self, n):
        kind = n % 20
        if kind == 7:
            return self.attachment(n, self.rng.randint(self.mean * 4, self.mean * 10))
        if kind == 13:
            return self.long_lines(n, self.rng.randint(self.mean, self.mean * 3))
        return self.plain(n, self.rng.randint(self.mean // 4, self.mean))


def write_mailbox(path, messages, size):
    """A mailbox of `messages` messages of about `size` bytes in all."""
    rng = random.Random(2026)
    maker = _MessageMaker(rng, mean=size // messages * 9 // 10)
    with open(path, "w", newline="\n") as out:
        chunk = []
        for n in range(messages):
            chunk.append(maker.message(n))
            if len(chunk) == 1000:
                out.write("".join(chunk))
                chunk = []
        out.write("".join(chunk))


def write_text(path, lines, size):
    """A text of `lines` LF lines of about `size` bytes in all: one line in
    2,000 is 600 to 3,000 characters long."""
    rng = random.Random(512)
    mean = size // lines - 1
    pool = [_sentence(rng, rng.randint(0, mean * 2)) for _ in range(997)]
    pool = [line.replace("printer", REPLACE_WORD) if i % 4 == 0 else line
            for i, line in enumerate(pool)]
    with open(path, "w", newline="\n") as out:
        out.write(TEXT_FIRST_LINE + "\n")
        chunk = []
        for n in range(1, lines - 1):
            if n % 2000 == 1000:
                chunk.append(_sentence(rng, rng.randint(600, 3000)))
            else:
                chunk.append(pool[(n * 31) % len(pool)])
            if len(chunk) == 10_000:
                out.write("\n".join(chunk) + "\n")
                chunk = []
        if chunk:
            out.write("\n".join(chunk) + "\n")
        out.write(f"the last line holds the {FIND_WORD}\n")


def ensure(cache, quick):
    """The workload paths in `cache`, made when missing."""
    scale = 10 if quick else 1
    suffix = "-quick" if quick else ""
    os.makedirs(cache, exist_ok=True)
    made = {
        "mailbox": (os.path.join(cache, f"mailbox{suffix}.mbox"),
                    lambda p: write_mailbox(p, MAILBOX_MESSAGES // scale, MAILBOX_BYTES // scale)),
        "text": (os.path.join(cache, f"text{suffix}.txt"),
                 lambda p: write_text(p, TEXT_LINES // scale, TEXT_BYTES // scale)),
    }
    paths = {}
    for name, (path, make) in made.items():
        if not os.path.exists(path):
            partial = path + ".part"
            make(partial)
            os.replace(partial, path)
        paths[name] = path
    return paths
