"""What bench/run measures: each operation as Pelk runs it and as its
peers do, the keys a user types for it, and the goals Pelk is held to.

An operation's programs all start from the same bytes: a fresh copy of
the workload is put in place (untimed, and on disk) before each run of a
program that changes the file.
"""

from dataclasses import dataclass, field

from pty_driver import Step
import workloads as wl

# Keys as an xterm sends them.
F3 = b"\x1bOR"
END = b"\x1b[F"
DEL = b"\x1b[3~"
CTRL_K = b"\x0b"
CTRL_Q = b"\x11"

# The mailer's first screen is its list; with more than 200 messages the
# newest entry stands for the rest of the file.
MAILER_LIST = "Max num of msgs"
MUTT_INDEX = "Msgs:"
# A prompt that does not come within this is a command this build lacks.
PROMPT_WITHIN = 5.0

MUTT_SETTINGS = "set quit=yes delete=yes move=no mark_old=no sort=mailbox-order"
VIM = ["vim", "-u", "NONE", "-i", "NONE", "-n", "-es"]


@dataclass
class Program:
    label: str
    argv: list                   # {mailbox} and {text} stand for the files
    steps: list = field(default_factory=list)
    pelk: bool = False           # one of ours (from the build folder)
    env: dict = field(default_factory=dict)


@dataclass
class Operation:
    name: str
    workload: str                # "mailbox" or "text"
    changes_file: bool
    programs: list


def _mail_steps(keys):
    return [Step(MAILER_LIST, keys)]


def _dr_save_steps():
    # Lines over 512 characters were split on loading, so the first save
    # asks before writing the pieces as lines.
    return [Step("save anyway", b"y"), Step(None, F3)]


def operations():
    text_first = wl.TEXT_FIRST_LINE
    mutt = ["mutt", "-n", "-F", "/dev/null", "-e", MUTT_SETTINGS, "-f", "{mailbox}"]
    return [
        Operation("open mailbox", "mailbox", False, [
            Program("Pelk mail", ["mail"], _mail_steps(F3), pelk=True),
            Program("mutt", mutt, [Step(MUTT_INDEX, b"q")]),
            Program("wc -l", ["wc", "-l", "{mailbox}"]),
        ]),
        Operation("delete one, write back", "mailbox", True, [
            Program("Pelk mail", ["mail"], _mail_steps(END + DEL + F3), pelk=True),
            Program("mutt", mutt, [Step(MUTT_INDEX, b"=d"), Step(None, b"q")]),
            Program("cp + sync", ["sh", "-c", 'cp "$1" "$1.copy" && sync "$1.copy"', "sh", "{mailbox}"]),
        ]),
        Operation("editor load", "text", False, [
            Program("Pelk dr", ["dr", "{text}"], [Step(text_first, F3)], pelk=True),
            Program("vim -es", VIM + ["-c", "q!", "{text}"]),
            Program("wc -l", ["wc", "-l", "{text}"]),
        ]),
        Operation("editor load + save", "text", True, [
            Program("Pelk dr", ["dr", "{text}"], [Step(text_first, CTRL_K + b"s")] + _dr_save_steps(),
                    pelk=True),
            Program("vim -es", VIM + ["-c", "w", "-c", "q", "{text}"]),
            Program("cp + sync", ["sh", "-c", 'cp "$1" "$1.copy" && sync "$1.copy"', "sh", "{text}"]),
        ]),
        Operation("editor search", "text", False, [
            Program("Pelk dr", ["dr", "{text}"], [
                Step(text_first, CTRL_Q + b"f"),
                Step("Search for:", wl.FIND_WORD.encode() + b"\r", PROMPT_WITHIN),
                Step("Options", b"\r"),
                Step("the last line holds the", F3)], pelk=True),
            Program("vim -es", VIM + ["-c", f"/{wl.FIND_WORD}/", "-c", "q!", "{text}"]),
            Program("grep -c", ["grep", "-c", wl.FIND_WORD, "{text}"]),
        ]),
        Operation("editor replace-all + save", "text", True, [
            Program("Pelk dr", ["dr", "{text}"], [
                Step(text_first, CTRL_Q + b"a"),
                Step("Search for:", wl.REPLACE_WORD.encode() + b"\r", PROMPT_WITHIN),
                Step("Replace with:", wl.REPLACE_WITH.encode() + b"\r"),
                Step("Options", b"gn\r"),
                Step("changes made", CTRL_K + b"s")] + _dr_save_steps(), pelk=True),
            Program("vim -es", VIM + ["-c", f"%s/{wl.REPLACE_WORD}/{wl.REPLACE_WITH}/g",
                                      "-c", "w", "-c", "q", "{text}"]),
            Program("sed -i", ["sed", "-i", f"s/{wl.REPLACE_WORD}/{wl.REPLACE_WITH}/g", "{text}"]),
        ]),
    ]


@dataclass
class Goal:
    text: str
    operation: str
    against: str                  # the program Pelk's figure is divided by
    limit: float
    memory: bool = False          # peak memory instead of time


GOALS = [
    Goal("open the mailbox within 3x wc -l", "open mailbox", "wc -l", 3.0),
    Goal("delete one and write back within 1.5x cp + sync", "delete one, write back", "cp + sync", 1.5),
    Goal("editor load within vim's time", "editor load", "vim -es", 1.0),
    Goal("editor load + save at most half of vim's", "editor load + save", "vim -es", 0.5),
    Goal("editor load + save with no more memory than vim", "editor load + save", "vim -es", 1.0,
         memory=True),
]
