#!/usr/bin/env python3
"""The manual page against the program: it passes mandoc's and groff's checks without a word,
its SYNOPSIS names exactly the commands of `quill --help`'s usage lines, each of them has a
section or a paragraph of its own, its OPTIONS section names exactly the options that
`quill --help` lists (`-h` among them, which prints the same), and each way to exit status 2 is
named in the page's EXIT STATUS and in `quill --help`, its message (made by quill where a small
case can make it) in the page's DIAGNOSTICS.

usage: quill_manual_test.py QUILL MANUAL_PAGE
"""
import errno
import os
import re
import shutil
import subprocess
import sys
import tempfile

# The messages checked are quill's English ones, whatever the locale of the run.
os.environ["LC_ALL"] = "C"

OPTION = re.compile(r"(?<![\w-])(--?[a-z][a-z0-9-]*)")
# A usage line of quill --help, "usage: quill decode ..." or "       quill show ...", and its
# command; "quill --help | --version" has none.
USAGE_COMMAND = re.compile(r"^(?:usage:)?\s*quill ([a-z]+)", re.M)
# A command in the manual page's SYNOPSIS: ".B quill decode".
SYNOPSIS_COMMAND = re.compile(r"^\.B quill ([a-z]+)", re.M)


def help_text(quill):
    return subprocess.run([quill, "--help"], check=True, capture_output=True).stdout.decode()


def section(source, page, name):
    found = re.search(rf"^\.SH {name}\n(.*?)^\.SH ", source, re.S | re.M)
    if not found:
        sys.exit(f"{page}: no {name} section")
    # Roff's own escapes out of the way: \- is a minus, \fB and the like change the font.
    return re.sub(r"\\f[BIRP]", "", found.group(1).replace("\\-", "-"))


def manual_parts(page):
    """The options of the OPTIONS section, the commands of SYNOPSIS, and the whole source."""
    with open(page, encoding="utf-8") as f:
        source = f.read()
    options = set(OPTION.findall(section(source, page, "OPTIONS")))
    commands = set(SYNOPSIS_COMMAND.findall(section(source, page, "SYNOPSIS")))
    return options, commands, source


def described(source, command):
    """True when the page gives the command a section (.SH SHOW) or names it in bold outside the
    SYNOPSIS, where its paragraph starts (.B show, .RB ( decode ))."""
    body = re.sub(r"^\.SH SYNOPSIS\n.*?(?=^\.SH )", "", source, flags=re.S | re.M)
    return bool(re.search(rf"^\.SH {command.upper()}$|^\.R?B[IR]? .*\b{command}\b", body, re.M))


# The ways to exit status 2: how the page's EXIT STATUS and quill --help name each, and a small
# case that makes its message (a shell command run in an empty folder with QUILL set), or the
# message itself where no small case makes it (memory runs out only under a limit, which the
# sanitizer builds cannot run under).
EXIT_2 = [
    ("a usage error", "quill decode -f euc", None),
    ("a file that cannot be read", "quill decode missing.txt", None),
    ("an input that is the output", "printf '41\\n' > a.txt && quill decode a.txt >> a.txt", None),
    ("an output that cannot be written", "echo 41 | quill decode > /dev/full", None),
    ("memory that runs out", None, f"quill: -:1: {os.strerror(errno.ENOMEM)}\n"),
]


def flat(text):
    """Text with its line breaks and runs of blanks as single blanks."""
    return " ".join(text.split())


def fixed_part(message):
    """What of a message the page can quote: without "quill: " and the names before the last ': '
    where they are a file's and a line's, as the page writes them (file: reason)."""
    message = message.strip()
    message = message[len("quill: "):] if message.startswith("quill: ") else message
    if message.endswith("(quill --help shows the usage)"):
        return "(quill --help shows the usage)"
    return message.rsplit(": ", 1)[-1] if ": " in message else message


def exit_2_failures(quill, source, usage):
    failures = []
    quill = os.path.abspath(quill)
    statuses = flat(section(source, "page", "EXIT STATUS")).lower()
    diagnostics = flat(section(source, "page", "DIAGNOSTICS").replace('"', ""))
    for cause, command, message in EXIT_2:
        if cause not in statuses:
            failures.append(f"exit status 2 for {cause}: not in the page's EXIT STATUS")
        if cause not in flat(usage).lower():
            failures.append(f"exit status 2 for {cause}: not in quill --help")
        if command:
            with tempfile.TemporaryDirectory() as folder:
                run = subprocess.run(["bash", "-c", command.replace("quill", f"'{quill}'")], cwd=folder,
                                     capture_output=True)
            if run.returncode != 2 or not run.stderr:
                failures.append(f"{command}: exit status {run.returncode}, message {run.stderr!r}, not 2 and one")
                continue
            message = run.stderr.decode()
        if fixed_part(message) not in diagnostics:
            failures.append(f"{message.strip()!r}: its words {fixed_part(message)!r} not in the page's DIAGNOSTICS")
    return failures


def checker_output(command):
    run = subprocess.run(command, capture_output=True, text=True)
    return (run.stdout + run.stderr).strip(), run.returncode


def main():
    quill, page = sys.argv[1], sys.argv[2]
    failures = []

    usage = help_text(quill)
    listed = set(OPTION.findall(usage))
    documented, synopsis, source = manual_parts(page)
    commands = set(USAGE_COMMAND.findall(usage))
    if not listed:
        failures.append("quill --help lists no option")
    if not commands:
        failures.append("quill --help lists no command")
    for command in sorted(commands - synopsis):
        failures.append(f"{command}: a command of quill --help, missing from the SYNOPSIS")
    for command in sorted(synopsis - commands):
        failures.append(f"{command}: in the SYNOPSIS, not a command of quill --help")
    for command in sorted(commands & synopsis):
        if not described(source, command):
            failures.append(f"{command}: in the SYNOPSIS, described nowhere else in the page")
    for option in sorted(listed - documented):
        failures.append(f"{option}: listed by quill --help, missing from the manual page")
    for option in sorted(documented - listed):
        failures.append(f"{option}: in the manual page, not listed by quill --help")

    short = subprocess.run([quill, "-h"], capture_output=True)
    if short.returncode != 0 or short.stdout.decode() != usage:
        failures.append(f"quill -h: exit status {short.returncode}, not the usage of quill --help")
    failures += exit_2_failures(quill, source, usage)

    checkers = [["groff", "-t", "-ww", "-z", "-man", "-Tutf8", page]]
    if shutil.which("mandoc"):
        checkers.append(["mandoc", "-T", "lint", "-W", "warning", page])
    for command in checkers:
        output, status = checker_output(command)
        if output or status != 0:
            failures.append(f"{' '.join(command[:-1])} (exit {status}):\n{output}")

    for failure in failures:
        print(failure)
    if not failures:
        print(f"{len(commands)} commands and {len(listed)} options in both; the checkers report nothing")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
