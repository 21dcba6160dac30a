#!/usr/bin/env python3
"""The manual page against the program: it passes mandoc's and groff's checks without a word,
its SYNOPSIS names exactly the commands of `quill --help`'s usage lines, each of them has a
section or a paragraph of its own, and its OPTIONS section names exactly the options that
`quill --help` lists.

usage: quill_manual_test.py QUILL MANUAL_PAGE
"""
import re
import shutil
import subprocess
import sys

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
