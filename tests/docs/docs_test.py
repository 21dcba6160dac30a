#!/usr/bin/env python3
"""The documents against the tree: every path they name exists, every link leads to a file, and
every command of their `console` blocks runs and prints what they show.

usage: docs_test.py QUILL SOURCE_DIR

What is read (HACKING.md, "The documents and their check", says the same for the writer):
- Markdown: each backticked span outside fenced blocks, and each line of a `sh` block. A word
  with a slash is a path from the top of the tree (a glob must match something); a bare file
  name with a source extension must be the name of a file somewhere in the tree. Words under
  build/ and dist/, absolute and ~/ paths, addresses, options and Windows paths are skipped.
  Relative link targets must exist, from the document's own folder. A backticked span stays on
  one line.
- `console` blocks: a line starting with "$ " is a command; the lines after it, up to the next
  command, are its output (standard output and standard error together); an output of "..." is
  not compared. Every command must exit with 0. A block's commands run in order, in bash, in a
  fresh folder linking every top-level entry of the tree, with QUILL's folder first on PATH.
- Plain-text READMEs: a run of lines indented by two blanks whose first line starts with "$ "
  is a console block.
"""
import glob
import os
import re
import subprocess
import sys
import tempfile

DOCUMENTS = ["README.md", "HACKING.md", "convert/README.md", "codepage/README.md", "lines/README.md",
             "cli/README.md", "web/README.md", "vcl/README.md", "CHANGELOG.md", "bench/README.md",
             "package/README-linux.txt", "package/README-windows.txt"]
SOURCE_EXTENSIONS = ("md", "cpp", "h", "py", "sh", "txt", "json", "rc", "cmake", "png", "1")
BARE_NAME = re.compile(r"^[A-Za-z0-9_][\w.+-]*\.(?:%s)$" % "|".join(SOURCE_EXTENSIONS))
SPAN = re.compile(r"`([^`\n]+)`")
LINK = re.compile(r"\]\(([^)\s]+)\)")
FENCE = re.compile(r"^\s*```\s*([\w-]*)")
SKIPPED_DIRS = {".git", "build", "dist", "node_modules"}
COMMAND_SECONDS = 60


class Check:
    def __init__(self, root, quill):
        self.root, self.quill = root, quill
        self.failures = []
        self.counts = {"paths": 0, "links": 0, "commands": 0}
        self.names = set()
        for folder, dirs, files in os.walk(root):
            dirs[:] = [d for d in dirs if d not in SKIPPED_DIRS]
            self.names.update(files)

    def fail(self, where, message):
        self.failures.append(f"{where}: {message}")

    # Paths -------------------------------------------------------------------------------------

    def words(self, where, text):
        for word in text.split():
            self.word(where, word.strip("'\"(),;:").rstrip("."))

    def word(self, where, word):
        if not word or "://" in word or "\\" in word or word[0] in "/~-$<[=":
            return
        if "/" in word:
            if word.startswith(("build/", "dist/")) or "=" in word:
                return
            self.counts["paths"] += 1
            path = os.path.join(self.root, word.rstrip("/"))
            found = glob.glob(path) if any(c in word for c in "*?[") else os.path.exists(path)
            if not found:
                self.fail(where, f"`{word}` is not in the tree")
        elif BARE_NAME.match(word):
            self.counts["paths"] += 1
            if word not in self.names:
                self.fail(where, f"`{word}` is the name of no file in the tree")

    def link(self, where, document, target):
        if re.match(r"^[a-z]+:", target) or target.startswith("#"):
            return
        self.counts["links"] += 1
        path = os.path.join(os.path.dirname(os.path.join(self.root, document)), target.split("#")[0])
        if not os.path.exists(path):
            self.fail(where, f"the link {target} leads to no file")

    # Commands ----------------------------------------------------------------------------------

    def run_block(self, where, lines):
        """Runs one console block: `lines` are (line number, text) without the block's fences."""
        steps = []
        for number, text in lines:
            if text.startswith("$ "):
                steps.append((number, text[2:], []))
            elif steps:
                steps[-1][2].append(text)
            elif text.strip():
                self.fail(f"{where}:{number}", "console block output before any command")
        if not steps:
            return
        env = dict(os.environ, PATH=os.path.dirname(os.path.abspath(self.quill)) + os.pathsep + os.environ["PATH"],
                   MANPAGER="cat", PAGER="cat", MANWIDTH="80", LC_ALL="C.UTF-8", LANG="C.UTF-8")
        with tempfile.TemporaryDirectory(prefix="docs-") as folder:
            for entry in os.listdir(self.root):
                if entry != ".git":
                    os.symlink(os.path.join(self.root, entry), os.path.join(folder, entry))
            for number, command, expected in steps:
                self.counts["commands"] += 1
                try:
                    run = subprocess.run(["bash", "-c", command], cwd=folder, env=env, stdin=subprocess.DEVNULL,
                                         stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=COMMAND_SECONDS)
                except subprocess.TimeoutExpired:
                    self.fail(f"{where}:{number}", f"`{command}` ran over {COMMAND_SECONDS} s")
                    continue
                output = run.stdout.decode("utf-8", "replace")
                if run.returncode != 0:
                    self.fail(f"{where}:{number}", f"`{command}` exited with {run.returncode}:\n{output}")
                    continue
                if expected == ["..."]:
                    continue
                actual = output.split("\n")
                if actual[-1] == "":
                    actual.pop()
                if actual != expected:
                    shown = "\n".join(f"    {line}" for line in expected)
                    got = "\n".join(f"    {line}" for line in actual)
                    self.fail(f"{where}:{number}", f"`{command}` printed\n{got}\n  where the document shows\n{shown}")

    # Documents ---------------------------------------------------------------------------------

    def markdown(self, document, lines):
        block, kind, start = None, None, 0
        for number, line in enumerate(lines, 1):
            where = f"{document}:{number}"
            fence = FENCE.match(line)
            if block is not None:
                if fence and not fence.group(1) and line.strip() == "```":
                    if kind == "console":
                        self.run_block(document, block)
                    block = None
                    continue
                block.append((number, line))
                if kind == "sh":
                    self.words(where, line)
                continue
            if fence:
                block, kind, start = [], fence.group(1), number
                continue
            if line.count("`") % 2:
                self.fail(where, "a backticked span runs over the end of its line: keep each on one line")
            for span in SPAN.findall(line):
                self.words(where, span.replace("\\|", "|"))
            for target in LINK.findall(line):
                self.link(where, document, target)
        if block is not None:
            self.fail(f"{document}:{start}", "a fenced block that never ends")

    def plain(self, document, lines):
        block = None
        for number, line in enumerate(lines + [""], 1):
            if block is None and line.startswith("  $ "):
                block = []
            if block is not None:
                if line.startswith("  ") and line.strip():
                    block.append((number, line[2:]))
                else:
                    self.run_block(document, block)
                    block = None

    def document(self, document):
        with open(os.path.join(self.root, document), encoding="utf-8") as f:
            lines = f.read().split("\n")
        (self.markdown if document.endswith(".md") else self.plain)(document, lines)


def main():
    quill, root = sys.argv[1], os.path.abspath(sys.argv[2])
    check = Check(root, quill)
    for document in DOCUMENTS:
        check.document(document)
    for failure in check.failures:
        print(failure)
    counts = check.counts
    print(f"{counts['paths']} paths, {counts['links']} links and {counts['commands']} commands checked; "
          f"{len(check.failures)} failures")
    return 1 if check.failures else 0


if __name__ == "__main__":
    sys.exit(main())
