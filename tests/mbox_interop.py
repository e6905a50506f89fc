#!/usr/bin/env python3
"""The other side of interop_test: mailboxes written and read by Python's
`mailbox` module and by formail, and the messages both sides agree on.

    mbox_interop.py messages N FILE            the N messages, for Pelk to send
    mbox_interop.py check MAILBOX N [--deleted I,J...] [--read I,J...] [--trimmed yes]
                                              Python reads what Pelk wrote
                                              (--trimmed: every line's trailing blanks
                                              taken off, as the queue and Save msg do)
    mbox_interop.py write MAILBOX N [--ascii]  Python's mailbox module writes
                                              (--ascii: the messages of check)
    mbox_interop.py formail N MAILBOX          formail -ds writes
    mbox_interop.py formail N --ascii -- COMMAND...
                                              formail -ds pipes each of the
                                              messages of check into COMMAND
    mbox_interop.py shown N FILE               sender and subject as the
                                              mailer's list shows them

Messages are numbered from 1 and made from their number alone, so every
command agrees on them. `check` prints "written N, read back M" and exits
1 with the first difference when the mailbox is not the messages expected
(in order, same sender, subject and body, "Status: Read" on the ones
marked read).
"""

import email.generator
import email.header
import email.message
import io
import mailbox
import re
import subprocess
import sys

WORDS = "mail for every user of the server came back with a note on the printer".split()
NON_ASCII_NAMES = ["J\u00fcrgen M\u00fcller", "Ren\u00e9e Fa\u00e7on", "Se\u00f1or Pe\u00f1a"]


def words(n, count):
    return " ".join(WORDS[(n * 7 + k) % len(WORDS)] for k in range(count))


def body_lines(n):
    """A body with the lines that trouble mailbox readers, by number."""
    lines = [f"Body of message {n}.", words(n, 8)]
    if n % 5 == 0:
        lines.append("From the start of a line, as a sender wrote it")
    if n % 17 == 0:
        lines.append(">From a line quoted before")
    if n % 7 == 0:
        lines.append(("long " + words(n, 60)) * 2)  # some 700 characters
    if n % 11 == 0:
        lines.append("x" * 1500)
    if n % 13 == 0:
        lines += ["", "", "after two empty lines", "   "]
    if n % 23 == 0:
        lines.append("From")
    lines.append(f"End of message {n}.")
    return lines


def sender(n, ascii_only=True):
    if not ascii_only and n % 9 == 0:
        return NON_ASCII_NAMES[n % 3], f"user{n}@example.org"
    return f"User {n}", f"user{n}@example.org"


def subject(n, ascii_only=True):
    if not ascii_only and n % 9 == 4:
        return f"Message {n}: Gr\u00fc\u00dfe aus K\u00f6ln"
    if n % 10 == 3:
        return f"Message {n}: " + words(n, 20)  # folded by Python's writer
    return f"Message {n}: {words(n, 3)}"


def quoted(lines):
    """Body lines as an mbox holds them: "From " at a line start quoted."""
    return [">" + line if line.startswith("From ") else line for line in lines]


# --- Python reads what Pelk wrote ------------------------------------------

def normal_body(text):
    return text.replace("\r\n", "\n").rstrip("\n").split("\n")


def read_back(path):
    box = mailbox.mbox(path, create=False)
    try:
        return [box.get_message(key) for key in box.iterkeys()]
    finally:
        box.close()


def unfolded(value):
    return re.sub(r"\r?\n(?=[ \t])", "", value or "")


def difference(n, message, want_read, trimmed):
    got_from = unfolded(message["From"])
    want_from = '"{}" <{}>'.format(*sender(n))
    if got_from != want_from:
        return f"From: {got_from!r}, expected {want_from!r}"
    if unfolded(message["Subject"]) != subject(n):
        return f"Subject: {message['Subject']!r}, expected {subject(n)!r}"
    body = message.get_payload(decode=False)
    want = quoted(body_lines(n))
    if trimmed:  # the queue and the mailer's header filter take trailing blanks off
        want = [line.rstrip(" ") for line in want]
    if normal_body(body) != want:
        return f"body differs:\n{body!r}\nexpected\n{want!r}"
    is_read = "R" in message.get_flags()
    if is_read != want_read:
        return f"read mark {is_read}, expected {want_read}"
    return None


def numbers(text):
    return {int(x) for x in text.split(",") if x} if text else set()


def check(path, count, deleted, read, trimmed):
    expected = [n for n in range(1, count + 1) if n not in deleted]
    messages = read_back(path)
    print(f"written {count:,}, read back {len(messages):,}"
          + (f" ({len(deleted)} deleted)" if deleted else ""))
    for position, (n, message) in enumerate(zip(expected, messages), start=1):
        why = difference(n, message, n in read, trimmed)
        if why:
            print(f"message {position} (number {n}): {why}")
            return 1
    if len(messages) != len(expected):
        print(f"{len(messages)} messages, expected {len(expected)}")
        return 1
    return 0


# --- Python and formail write, the mailer reads ----------------------------

def python_message(n, ascii_only=False):
    message = email.message.Message()
    name, address = sender(n, ascii_only)
    if name.isascii():
        message["From"] = f'"{name}" <{address}>'
    else:
        message["From"] = email.header.Header(name, "utf-8").encode() + f" <{address}>"
    message["To"] = "Reader <reader@example.org>"
    text = subject(n, ascii_only)
    message["Subject"] = text if text.isascii() else email.header.Header(text, "utf-8").encode()
    message["Date"] = f"Sat, {1 + n % 28} Dec 2026 10:00:00 +0000"
    if not text.isascii() or not name.isascii():
        message["MIME-Version"] = "1.0"
        message["Content-Type"] = "text/plain; charset=utf-8"
    message.set_payload("\n".join(body_lines(n)) + "\n")
    return message


def write(path, count, ascii_only):
    box = mailbox.mbox(path)
    box.lock()
    try:
        for n in range(1, count + 1):
            box.add(mailbox.mboxMessage(python_message(n, ascii_only)))
        box.flush()
    finally:
        box.unlock()
        box.close()
    return 0


def formail(count, ascii_only, into=None, command=()):
    """The messages as one stream ("From " in bodies quoted, as any mail
    system hands them on), split by formail -ds: appended to the mailbox
    `into`, or each piped into `command`."""
    stream = io.StringIO()
    writer = email.generator.Generator(stream, mangle_from_=True)
    for n in range(1, count + 1):
        writer.flatten(python_message(n, ascii_only), unixfrom=True)
        stream.write("\n")
    data = stream.getvalue().encode()
    if command:
        subprocess.run(["formail", "-ds"] + list(command), input=data, check=True)
        return 0
    with open(into, "ab") as out:
        subprocess.run(["formail", "-ds"], input=data, stdout=out, check=True)
    return 0


def shown(count, path):
    """Per message, one line: the sender and the subject the list shows
    (decoded, in code page 437), separated by a tab."""
    with open(path, "wb") as out:
        for n in range(1, count + 1):
            name, address = sender(n, ascii_only=False)
            shown_from = (f'"{name}" <{address}>' if name.isascii() else f"{name} <{address}>")
            line = shown_from + "\t" + subject(n, ascii_only=False)
            out.write(line.encode("cp437") + b"\n")
    return 0


def messages(count, path):
    """The messages as lines of a compose file (From:, To:, Subject:, an
    empty line, the body), each followed by a line holding only NUL."""
    with open(path, "wb") as out:
        for n in range(1, count + 1):
            name, address = sender(n)
            lines = [f'From: "{name}" <{address}>', "To: jsmith", f"Subject: {subject(n)}", ""]
            out.write(("\n".join(lines + body_lines(n)) + "\n\0\n").encode())
    return 0


def main(argv):
    command, rest = argv[1], argv[2:]
    if command == "check":
        options = dict(zip(rest[2::2], rest[3::2]))
        return check(rest[0], int(rest[1]), numbers(options.get("--deleted")),
                     numbers(options.get("--read")), options.get("--trimmed") == "yes")
    if command == "write":
        return write(rest[0], int(rest[1]), "--ascii" in rest)
    if command == "formail":
        command_words = rest[rest.index("--") + 1:] if "--" in rest else []
        return formail(int(rest[0]), "--ascii" in rest, into=None if command_words else rest[1],
                       command=command_words)
    if command == "shown":
        return shown(int(rest[0]), rest[1])
    if command == "messages":
        return messages(int(rest[0]), rest[1])
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
