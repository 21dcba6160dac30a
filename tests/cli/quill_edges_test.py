#!/usr/bin/env python3
"""quill at the edges a Unix filter meets, run as a user runs it: memory that runs out (under a
small address-space limit), the threaded reader against one stream under such limits, a start
under the smallest of them, the peak memory of a long line, its own output (or standard error)
as its input, lines from a pipe and from a terminal (quill show's too), and control bytes in
its messages: arguments, the environment, file names.

usage: quill_edges_test.py QUILL FOLDER [--unsanitized]

With --unsanitized (a build without AddressSanitizer, which cannot run under a small limit of
address space and takes memory of its own) the memory cases run too.
"""
import os
import pty
import select
import subprocess
import sys

# The messages checked are quill's English ones, whatever the locale of the run.
os.environ["LC_ALL"] = "C"

quill, work = sys.argv[1], sys.argv[2]
unsanitized = "--unsanitized" in sys.argv[3:]
os.makedirs(work, exist_ok=True)
failures = []


def check(name, condition, detail=""):
    print(("ok   " if condition else "FAIL ") + name + ("" if condition else ": " + detail))
    if not condition:
        failures.append(name)


def path(name):
    return os.path.join(work, name)


def write(name, data):
    with open(path(name), "wb") as f:
        f.write(data)
    return path(name)


def sh(command, timeout=120):
    return subprocess.run(["bash", "-c", command], capture_output=True, timeout=timeout)


MB = 1 << 20

# Memory that runs out: a message naming the file and the line, exit status 2, every line before
# it written. The input is one line of zero bytes that never ends (standard input), or of 2 GB
# (a sparse file), under a limit of 1 GB of address space.
if unsanitized:
    write("two_lines.txt", b"41\n42\n")
    sparse = path("zeros.txt")
    with open(sparse, "wb") as f:
        f.write(b"41\n")
        f.truncate(2 << 30)
    for name, command, want_err in [
        ("decode of an endless line on standard input",
         f"cat '{path('two_lines.txt')}' /dev/zero | '{quill}' decode", b"quill: -:3: Cannot allocate memory\n"),
        ("encode of an endless line on standard input",
         f"cat '{path('two_lines.txt')}' /dev/zero | '{quill}' encode", b"quill: -:3: Cannot allocate memory\n"),
        ("decode of a 2 GB line of a file", f"'{quill}' decode '{sparse}'",
         f"quill: {sparse}:2: Cannot allocate memory\n".encode()),
    ]:
        r = sh(f"ulimit -v 1000000; {command}")
        want_out = b"A\nB\n" if "standard input" in name else b"A\n"
        if "encode" in name:
            want_out = b"34 31\n34 32\n"
        check("out of memory: " + name, r.returncode == 2 and r.stdout == want_out and r.stderr == want_err,
              f"exit {r.returncode}, out {r.stdout[:80]!r}, err {r.stderr[:300]!r}")

# Under a limit of address space the threaded reader gives the bytes and the exit status of one
# stream (taskset: one processor, no threads), at every limit: a 9 MB file of short lines with a
# line of 750 KB in every 5,001, the limits from where one stream fails to where both have room.
if unsanitized:
    ranges = os.sched_getaffinity(0)
    if len(ranges) < 2:
        print("note: one processor here, so the reader runs no threads: the limits compare one stream twice")
    unit = b"82A0 41\n" * 5000 + b"82A0 " * 150000 + b"41\n"
    long_lines = write("long_lines.txt", unit * 12)
    first = sorted(ranges)[0]
    for limit in (5000, 6000, 8000, 12000, 16000, 20000, 24000, 28000, 32000, 40000):
        threaded = sh(f"ulimit -v {limit}; '{quill}' decode '{long_lines}'")
        single = sh(f"ulimit -v {limit}; taskset -c {first} '{quill}' decode '{long_lines}'")
        check(f"threads against one stream under a limit of {limit} KB",
              (threaded.returncode, threaded.stdout, threaded.stderr) ==
              (single.returncode, single.stdout, single.stderr),
              f"threads: exit {threaded.returncode}, {len(threaded.stdout)} bytes, err {threaded.stderr[:120]!r}; "
              f"one stream: exit {single.returncode}, {len(single.stdout)} bytes, err {single.stderr[:120]!r}")
    os.remove(long_lines)

# A start under a limit of address space too small for a conversion: --version starts and
# writes the version, a conversion ends with the system's words for it (never a signal).
if unsanitized:
    version = subprocess.run([quill, "--version"], capture_output=True).stdout
    r = sh(f"ulimit -v 2500; exec '{quill}' --version")
    check("--version under a limit of 2500 KB", r.returncode == 0 and r.stdout == version,
          f"exit {r.returncode}, out {r.stdout!r}, err {r.stderr!r}")
    r = sh(f"echo 41 | (ulimit -v 2500; exec '{quill}' decode)")
    check("decode under a limit of 2500 KB", r.returncode in (0, 2) and
          (r.stdout == b"A\n" if r.returncode == 0 else r.stderr == b"quill: Cannot allocate memory\n"),
          f"exit {r.returncode}, out {r.stdout!r}, err {r.stderr!r}")

# The peak memory of one long line, succeeding and failing: at most the line and its converted
# text (what of it is made before the failure), with room to spare: each case's factor and 10 MB.
# A line failing at its end costs what it would cost converting: its text is checked for what
# cannot be written, not converted a second time beside the line's code page 932 text.
if unsanitized:
    tokens = (b"82A0 8341 41 889F " * (30 * MB // 18)).rstrip()
    long_text = subprocess.run([quill, "decode"], input=tokens + b"\n", capture_output=True, check=True).stdout
    jis_tokens = (b"2422 2424 41 3021 " * (30 * MB // 18)).rstrip()
    jis_text = subprocess.run([quill, "decode", "-f", "jis"], input=jis_tokens + b"\n", capture_output=True,
                              check=True).stdout
    cases = [
        ("decode of a 30 MB line", ["decode"], tokens + b"\n", len(long_text), 1.5),
        ("decode of a 30 MB line failing at its end", ["decode"], tokens + b" 4G\n", len(long_text), 1.1),
        ("encode of a line of 30 MB of code lists' text", ["encode"], long_text, len(tokens), 1.5),
        # A character that code page 932 lacks (U+20AC) at the end.
        ("encode of a line of 30 MB of code lists' text failing at its end", ["encode"],
         long_text.rstrip(b"\n") + "\u20ac\n".encode(), len(tokens), 1.1),
        # JIS and FANUC lists are rewritten and decoded a stretch at a time: a line failing in its
        # first tokens costs little more than itself, one failing at its end no whole rewritten
        # list beside its text.
        ("decode -f jis of a 30 MB line failing at its first token", ["decode", "-f", "jis"],
         b"GG22 " + tokens + b"\n", 0, 1.2),
        ("decode -f jis of a 30 MB line failing at its first two-byte token", ["decode", "-f", "jis"],
         b"G1 " + jis_tokens + b"\n", 0, 1.2),
        ("decode -f jis of a 30 MB line failing at its end", ["decode", "-f", "jis"],
         jis_tokens + b" G1\n", len(jis_text), 1.1),
    ]
    for name, args, data, converted, factor in cases:
        file = write("long_line.txt", data)
        # Through time(1), a small process: a child of this one would count this one's memory
        # too, which exec keeps in the peak.
        r = subprocess.run(["/usr/bin/time", "-f", "%M", quill, *args, file], stdout=subprocess.DEVNULL,
                           stderr=subprocess.PIPE)
        peak = int(r.stderr.split()[-1]) * 1024
        bound = factor * (len(data) + converted) + 10 * MB
        check(f"peak memory: {name}: {peak / MB:.0f} MB for {len(data) / MB:.0f} MB in, "
              f"{converted / MB:.0f} MB converted", peak <= bound, f"more than {bound / MB:.0f} MB")

# Its own output as its input: refused as cat refuses it, nothing converted, exit status 2;
# through >>, through > and through a second name of the file (a hard link, a symbolic link).
original = b"41\n42\n"
for name, command, shown in [
    (">>", "'{q}' decode '{f}' >> '{f}'", "{f}"),
    (">", "'{q}' decode '{f}' > '{f}'", "{f}"),
    ("a hard link", "ln -f '{f}' '{f}.link' && '{q}' decode '{f}.link' >> '{f}'", "{f}.link"),
    ("a symbolic link", "ln -sf '{f}' '{f}.sym' && '{q}' decode '{f}.sym' >> '{f}'", "{f}.sym"),
    ("standard input", "'{q}' decode < '{f}' >> '{f}'", "-"),
    ("after another file", "'{q}' decode '{o}' '{f}' >> '{f}'", "{f}"),
]:
    file = write("self.txt", original)
    other = write("other.txt", b"43\n")
    r = sh(command.format(q=quill, f=file, o=other))
    with open(file, "rb") as f:
        now = f.read()
    want_now = b"" if name == ">" else original + (b"C\n" if name == "after another file" else b"")
    want_err = f"quill: {shown.format(f=file)}: input file is output file\n".encode()
    check("input is output through " + name, r.returncode == 2 and r.stderr == want_err and now == want_now,
          f"exit {r.returncode}, err {r.stderr!r}, file {now[:60]!r}")
# Standard error aimed at the input: each message would be read back as a line that fails
# again. Refused as the output is, the file holding only the refusal after its lines.
file = write("self.txt", b"4G\n")
r = sh(f"timeout 10 '{quill}' decode -k '{file}' 2>> '{file}' > /dev/null")
with open(file, "rb") as f:
    now = f.read()
check("input is standard error", r.returncode == 2 and now == f"4G\nquill: {file}: input file is output file\n".encode(),
      f"exit {r.returncode}, {len(now)} bytes in the file: {now[:120]!r}")
r = sh(f"'{quill}' decode '{write('self.txt', original)}' >> '{path('other.txt')}'")
check("another file as output", r.returncode == 0, f"exit {r.returncode}, err {r.stderr!r}")


# Lines from a pipe and from a terminal: each line out before the next one is written.
def read_line(fd, timeout=20):
    data = b""
    while not data.endswith(b"\n"):
        ready, _, _ = select.select([fd], [], [], timeout)
        if not ready:
            return data + b" (nothing more within the time)"
        chunk = os.read(fd, 4096)
        if not chunk:
            return data + b" (end)"
        data += chunk
    return data


for source in ("pipe", "terminal"):
    for args, lines in [
        (["decode", "-f", "jis"], [(b"2422 2424 41\n", "あいA\n"), (b"2422\n", "あ\n")]),
        (["encode"], [("あA\n".encode(), "82A0 41\n"), (b"B\n", "42\n")]),
    ]:
        if source == "pipe":
            child = subprocess.Popen([quill, *args], stdin=subprocess.PIPE, stdout=subprocess.PIPE)
            writer = child.stdin.fileno()
        else:
            writer, terminal = pty.openpty()
            child = subprocess.Popen([quill, *args], stdin=terminal, stdout=subprocess.PIPE)
            os.close(terminal)
        got = []
        for line, _ in lines:
            os.write(writer, line)
            got.append(read_line(child.stdout.fileno()).decode(errors="replace"))
        if source == "pipe":
            child.stdin.close()
        else:
            os.write(writer, b"\x04")  # the end of the input, typed
        status = child.wait(timeout=20)
        if source == "terminal":
            os.close(writer)
        want = [text for _, text in lines]
        check(f"lines from a {source}: quill {' '.join(args)}", got == want and status == 0,
              f"got {got}, exit {status}")

# quill show from a pipe and from a terminal: the header at once, then each line's characters
# before the next line is written; one end of input (one Ctrl-D at a terminal) ends it.
def read_lines(fd, count, timeout=20):
    data = b""
    while data.count(b"\n") < count:
        ready, _, _ = select.select([fd], [], [], timeout)
        chunk = os.read(fd, 4096) if ready else b""
        if not chunk:
            return data + b" (nothing more within the time)"
        data += chunk
    return data


for source in ("pipe", "terminal"):
    if source == "pipe":
        child = subprocess.Popen([quill, "show", "--tsv"], stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        writer = child.stdin.fileno()
    else:
        writer, terminal = pty.openpty()
        child = subprocess.Popen([quill, "show", "--tsv"], stdin=terminal, stdout=subprocess.PIPE)
        os.close(terminal)
    got = [read_lines(child.stdout.fileno(), 1)]
    for line in ("あ\n", "いA\n"):
        os.write(writer, line.encode())
        got.append(read_lines(child.stdout.fileno(), len(line) - 1))
    if source == "pipe":
        child.stdin.close()
    else:
        os.write(writer, b"\x04")
    try:
        status = child.wait(timeout=20)
    except subprocess.TimeoutExpired:
        child.kill()
        status = "none within the time"
    if source == "terminal":
        os.close(writer)
    rows = [b.split(b"\t")[:2] for b in b"".join(got).splitlines()]
    check(f"quill show from a {source}, a line at a time",
          rows == [[b"char", b"Unicode"], ["あ".encode(), b"U+3042"], ["い".encode(), b"U+3044"], [b"A", b"U+0041"]]
          and status == 0, f"got {got}, exit {status}")

# Control bytes in messages and in the tokens before them: escapes, never the bytes (the line feed
# that ends the message aside).
for data, shown in [(b"41\r42\n", "41\\r42: '0x\\r4'"), (b"41\x1b[31m 42\n", "41\\x1B[31m: '0x\\x1B['"),
                    (b"4\x00 41\n", "4\\x00: '0x4\\x00'")]:
    r = subprocess.run([quill, "decode"], input=data, capture_output=True)
    body = r.stderr[:-1]
    check(f"message of {data!r}", r.returncode == 1 and r.stderr.startswith(f"-:1:1: {shown} ".encode()) and
          r.stderr.endswith(b"\n") and not any(b < 0x20 or b == 0x7F for b in body), f"err {r.stderr!r}")


def raw_controls(message):
    """The bytes of a message that a terminal would act on: control bytes (the line feeds that end
    its lines aside), C1 controls and bytes that are no UTF-8."""
    text = message.decode("utf-8", errors="surrogateescape")
    return [c for c in text if (ord(c) < 0x20 and c != "\n") or 0x7F <= ord(c) <= 0x9F or 0xDC80 <= ord(c) <= 0xDCFF]


# Arguments and the environment in usage errors, and file names with each kind of control byte
# (missing, and present with a failing line): each shown with escapes, the rest as it is.
for args, env, want_status, want_err in [
    ([b"decode", b"-\x1b]0;x\x07"], {}, 2, b"quill: unknown option '-\\x1B]0;x\\x07' "),
    ([b"\x1b[2J\rquill: fake"], {}, 2, b"quill: unknown command '\\x1B[2J\\rquill: fake' "),
    ([b"decode", b"-f", b"\x1b[31mjis"], {}, 2, b"quill: unknown code system '\\x1B[31mjis' "),
    ([b"decode", b"--from=\x1b[31m"], {}, 2, b"quill: unknown code system '\\x1B[31m' "),
    ([b"show", b"-\xc2\x9b\xff"], {}, 2, b"quill: unknown option '-\\xC2\\x9B\\xFF' "),
    ([b"decode"], {"QUILLAMOR_KERNEL": "\x1b[2J"}, 2, b"quill: QUILLAMOR_KERNEL=\\x1B[2J: no such kernel"),
    ([b"decode"], {"QUILLAMOR_KERNEL": ""}, 0, b""),
]:
    r = subprocess.run([os.fsencode(quill), *args], input=b"", capture_output=True, env={**os.environ, **env})
    check(f"message of {args!r} {env!r}", r.returncode == want_status and r.stderr.startswith(want_err) and
          not raw_controls(r.stderr), f"exit {r.returncode}, err {r.stderr!r}")

for raw, shown in [
    (b"a\x01b", b"a\\x01b"), (b"a\x1b[2Jb", b"a\\x1B[2Jb"), (b"a\x7fb", b"a\\x7Fb"), (b"a\tb\nc\rd", b"a\\tb\\nc\\rd"),
    (b"a\xc2\x9b2Jb", b"a\\xC2\\x9B2Jb"), (b"a\xc2\x85b", b"a\\xC2\\x85b"), (b"a\xffb", b"a\\xFFb"),
    (b"a\x80b", b"a\\x80b"), (b"a\xe3\x81", b"a\\xE3\\x81"), (b"a\xc0\xafb", b"a\\xC0\\xAFb"),
    ("aあ\u00a0b".encode(), "aあ\u00a0b".encode()),
]:
    folder = os.fsencode(work)
    name = os.path.join(folder, b"named-" + raw)
    r = subprocess.run([os.fsencode(quill), b"decode", name], capture_output=True)
    want = b"quill: " + folder + b"/named-" + shown + b": No such file or directory\n"
    check(f"missing file {raw!r}", r.returncode == 2 and r.stderr == want and not raw_controls(r.stderr),
          f"exit {r.returncode}, err {r.stderr!r}")
    with open(name, "wb") as f:
        f.write(b"41\n4G\n")
    r = subprocess.run([os.fsencode(quill), b"decode", name], capture_output=True)
    os.remove(name)
    check(f"failing line of file {raw!r}", r.returncode == 1 and r.stdout == b"A\n" and
          r.stderr.startswith(folder + b"/named-" + shown + b":2:1: ") and not raw_controls(r.stderr),
          f"exit {r.returncode}, err {r.stderr!r}")

if failures:
    sys.exit(f"{len(failures)} failed")
