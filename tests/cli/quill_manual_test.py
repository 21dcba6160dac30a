#!/usr/bin/env python3
"""The manual page against the program: it passes mandoc's and groff's checks without a word,
and its OPTIONS section names exactly the options that `quill --help` lists.

usage: quill_manual_test.py QUILL MANUAL_PAGE
"""
import re
import shutil
import subprocess
import sys

OPTION = re.compile(r"(?<![\w-])(--?[a-z][a-z0-9-]*)")


def help_options(quill):
    text = subprocess.run([quill, "--help"], check=True, capture_output=True).stdout.decode()
    return set(OPTION.findall(text))


def manual_options(page):
    with open(page, encoding="utf-8") as f:
        source = f.read()
    section = re.search(r"^\.SH OPTIONS\n(.*?)^\.SH ", source, re.S | re.M)
    if not section:
        sys.exit(f"{page}: no OPTIONS section")
    # Roff's own escapes out of the way: \- is a minus, \fB and the like change the font.
    text = re.sub(r"\\f[BIRP]", "", section.group(1).replace("\\-", "-"))
    return set(OPTION.findall(text))


def checker_output(command):
    run = subprocess.run(command, capture_output=True, text=True)
    return (run.stdout + run.stderr).strip(), run.returncode


def main():
    quill, page = sys.argv[1], sys.argv[2]
    failures = []

    listed, documented = help_options(quill), manual_options(page)
    if not listed:
        failures.append("quill --help lists no option")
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
        print(f"{len(listed)} options in both; the checkers report nothing")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
