#!/usr/bin/env python3
"""quill decode on the dumps that the real tools write, and quill encode's dumps read back.

    quill_dump_test.py QUILL FOLDER

Texts in code page 932 whose characters are split across the tools' lines are dumped by xxd,
xxd -g1, xxd -p, xxd -i, hexdump -C, od -An -tx1 and od -Ax -tx1, and written as Python's
b'...', C strings, C arrays, shell escapes and URLs (urllib.parse.quote); each is decoded with
--form dump and with the default (auto) to the text. Then JIS and FANUC runs and ISO-2022-JP
streams, swapped 16-bit words, every encode --form read back in every code system, the inputs
that a list would read with digits dropped, the window's list rules under --form list, and the
error lines with the token as typed. Messages are checked under LC_ALL=ja_JP.UTF-8.
"""
import os
import subprocess
import sys
import urllib.parse

quill, folder = os.path.abspath(sys.argv[1]), sys.argv[2]
os.makedirs(folder, exist_ok=True)
env = dict(os.environ, LC_ALL="ja_JP.UTF-8")
failures = []


def check(name, ok, detail=""):
    if not ok:
        failures.append(f"{name}: {detail}")


def run(args, data):
    return subprocess.run([quill] + args, input=data, capture_output=True, env=env)


def tool(command, data):
    return subprocess.run(command, input=data, capture_output=True, check=True).stdout


# Texts whose double-byte characters fall across every line width of the tools (16, 30, 12
# bytes): an ASCII character first shifts the pairs to odd offsets.
TEXTS = [
    "あいうえおかきくけこさしすせそたちつてと\n",
    "A漢字とカタカナ、ｶﾀｶﾅ（半角）、記号①②③と英数ABC123。\n改行の後も続く日本語のテキストです。\n",
    "x" + "日本語のテキスト" * 9 + "\n終わり",
]


def split_somewhere(data, width):
    """Whether a double-byte character of `data` starts in one line of `width` bytes and ends in
    the next."""
    i = 0
    while i < len(data):
        double = 0x81 <= data[i] <= 0x9F or 0xE0 <= data[i] <= 0xFC
        if double and (i + 1) % width == 0:
            return True
        i += 2 if double else 1
    return False


def c_string(data):
    """A C string: \\x escapes for every byte but plain letters, which stand as themselves. A
    letter that is a hexadecimal digit after an escape would extend it in C: escaped too."""
    out = []
    for b in data:
        if chr(b).isalpha() and b < 0x80 and chr(b) not in "abcdefABCDEF":
            out.append(chr(b))
        else:
            out.append(f"\\x{b:02x}")
    return '"' + "".join(out) + '"\n'


def dumps(data):
    yield "xxd", tool(["xxd"], data)
    yield "xxd -g1", tool(["xxd", "-g1"], data)
    yield "xxd -p", tool(["xxd", "-p"], data)
    # xxd -i names the array after its file.
    yield "xxd -i", tool(["sh", "-c", "cat > t.bin && xxd -i t.bin"], data)
    yield "hexdump -C", tool(["hexdump", "-C"], data)
    yield "od -An -tx1", tool(["od", "-An", "-tx1"], data)
    yield "od -Ax -tx1", tool(["od", "-Ax", "-tx1"], data)
    yield "python b''", (repr(data) + "\n").encode()
    yield "C string", c_string(data).encode()
    yield "C array", (", ".join(f"0x{b:02X}" for b in data) + "\n").encode()
    yield "shell escapes", ("".join(f"\\x{b:02x}" for b in data) + "\n").encode()
    yield "urllib.parse.quote", (urllib.parse.quote(data) + "\n").encode()


os.chdir(folder)
for width in (16, 30, 12):
    check(f"a text splits a character at {width}", any(split_somewhere(t.encode("cp932"), width) for t in TEXTS))
# od and hexdump write a line repeated as *: the offsets after it tell how often, od -An has none.
check("text 3 repeats lines", b"*" in tool(["hexdump", "-C"], TEXTS[2].encode("cp932")))
for number, text in enumerate(TEXTS, 1):
    data = text.encode("cp932")
    for name, dump in dumps(data):
        for form in (["--form", "dump"], []):
            r = run(["decode"] + form, dump)
            what = f"text {number}, {name}, {' '.join(form) or 'auto'}"
            if name == "od -An -tx1" and b"*" in dump:
                # Refused, at the * or at a character that the refused line would have ended;
                # what is written is the text before it.
                check(what, r.returncode == 1 and b"-:" in r.stderr and text.encode().startswith(r.stdout),
                      repr(r.stderr))
                continue
            check(what, r.returncode == 0 and r.stdout == text.encode(),
                  f"status {r.returncode}, {r.stdout[:80]!r}, {r.stderr[:200]!r}")
        # auto says on standard error that it read a dump.
        r = run(["decode"], dump)
        check(f"text {number}, {name}: auto tells", "ダンプとして読みます".encode() in r.stderr, repr(r.stderr))

# JIS and FANUC: one run of pairs (a PMC message's payload), and ISO-2022-JP streams.
PMC = "・ぁあぃいぅうぇえぉおかがきぎく"
jis_run = PMC.encode("iso2022_jp")[3:-3].hex()
check("the PMC run is 16 pairs", len(jis_run) == 64, jis_run)
for system, shift in (("jis", 0), ("fanuc", 0x40)):
    pairs = bytes.fromhex(jis_run)
    run_bytes = bytes(b + shift if i % 2 == 0 else b for i, b in enumerate(pairs))
    for form in (["--form", "dump"], []):
        r = run(["decode", "-f", system] + form, run_bytes.hex().encode() + b"\n")
        check(f"{system} run {form}", r.returncode == 0 and r.stdout.decode() == PMC, f"{r.stdout!r} {r.stderr!r}")
    # A stream that starts with pairs: before an escape, pairs are due.
    stream_text = "日本語のJIS X 0208とASCII\nの混在"
    iso = stream_text.encode("iso2022_jp")
    out, pairs_mode, i = bytearray(), False, 0
    while i < len(iso):
        if iso[i] == 0x1B:
            pairs_mode = iso[i + 1] == 0x24
            out += iso[i:i + 3]
            i += 3
        elif pairs_mode:
            out += bytes([iso[i] + shift, iso[i + 1]])
            i += 2
        else:
            out.append(iso[i])
            i += 1
    for dump_name, dump in (("xxd -p", tool(["xxd", "-p"], bytes(out))), ("hexdump -C", tool(["hexdump", "-C"], bytes(out)))):
        r = run(["decode", "-f", system], dump)
        check(f"{system} ISO-2022-JP stream, {dump_name}", r.returncode == 0 and r.stdout.decode() == stream_text,
              f"{r.stdout!r} {r.stderr!r}")
    # An odd byte where a pair is due: an error at that byte's place.
    r = run(["decode", "-f", system, "--form", "dump"], (run_bytes.hex()[:-2] + "\n").encode())
    check(f"{system} odd byte", r.returncode == 1 and r.stderr.startswith(b"-:1:61: "), repr(r.stderr))

# Swapped words: PLC registers hold 'AB' as the word 4241.
text = "あいうABC"
data = text.encode("cp932") + b"\0"
words = bytes(b for i in range(0, len(data), 2) for b in (data[i + 1], data[i]))
for dump in (words.hex().encode() + b"\n",
             (", ".join(f"0x{words[i]:02X}{words[i + 1]:02X}" for i in range(0, len(words), 2)) + "\n").encode()):
    r = run(["decode", "--swap"], dump)
    check(f"swapped {dump[:20]!r}", r.returncode == 0 and r.stdout.decode() == text, f"{r.stdout!r} {r.stderr!r}")
r = run(["decode", "--swap", "--form", "dump"], b"4241\n43\n")
check("swap, odd byte", r.returncode == 1 and r.stderr.startswith(b"-:2:1: 43: ") and r.stdout == b"AB",
      f"{r.stdout!r} {r.stderr!r}")

# Every form that encode writes reads back, in every code system, swapped or not.
texts = {"sjis": "あいうえお漢字ｶﾅ ABC\n二行目。\n", "jis": "あいうえお漢字 ABC\n二行目。\n"}
texts["fanuc"] = texts["jis"]
for system, text in texts.items():
    for form in ("list", "hex", "c", "escape", "url"):
        for swap in ([], ["--swap"]):
            e = run(["encode", "-t", system, "--form", form] + swap, text.encode())
            check(f"encode {system} {form} {swap}", e.returncode == 0, repr(e.stderr))
            for read in ([] if form == "list" else ["--form", "dump"]), []:
                d = run(["decode", "-f", system] + read + swap, e.stdout)
                check(f"encode {system} {form} {swap}, decode {read}", d.returncode == 0 and d.stdout == text.encode(),
                      f"{e.stdout[:60]!r} -> {d.stdout!r} {d.stderr!r}")
e = run(["encode", "--form", "hex"], "あいA".encode())
check("encode --form hex is xxd -p", e.stdout == tool(["xxd", "-p"], "あいA\n".encode("cp932")), repr(e.stdout))

# What a list reads with digits dropped, and the rest of the brief's table: the right text or an
# error, never exit status 0 with a digit dropped.
NEVER_SILENT = [
    (["decode"], b"82a082a241\n", "あいA"),
    (["decode"], b"82A0,82A2,41\n", "あいA"),
    (["decode"], b"82A0\t82A2\n", "あい"),
    (["decode", "-f", "jis"], b"24222424\n", "あい"),
    (["decode"], b"00000000  82 a0 82 a2 41  |....A|\n00000005\n", "あいA"),
    (["decode"], b"0x82, 0xA0\n", "あ"),
    (["decode"], b"\\x82\\xa0\n", "あ"),
    (["decode"], b"%82%A0%83z\n", "あホ"),
    (["decode"], b"41\n82A082A2\n", "A\nあい"),
    (["decode"], b"41\n82A\n", None),
    (["decode"], b"41\n82A0412\n", None),
    (["decode", "-f", "jis"], b"41\n2422 242224\n", None),
    (["decode", "-f", "jis"], b"41\n2422 24222424\n", "A\nああい"),
    (["decode", "-f", "fanuc"], b"41\n6422 642264\n", None),
]
for args, data, want in NEVER_SILENT:
    r = run(args, data)
    what = f"{' '.join(args)} {data!r}"
    if want is None:
        check(what, r.returncode == 1, f"status {r.returncode} {r.stdout!r}")
    else:
        check(what, r.returncode == 0 and r.stdout.decode().rstrip("\n") == want,
              f"status {r.returncode} {r.stdout!r} {r.stderr!r}")
r = run(["decode"], b"41\n82A0412\n")
check("a cut token named", r.stderr.startswith(b"-:2:1: 82A0412: "), repr(r.stderr))

# --form list reads as the window reads: a token's digits from the fifth on are ignored, three
# digits are a byte and a half, and the input's own line feeds end lines.
WINDOW = [
    (["decode", "--form", "list"], b"82a082a241\n", "あ\n"),
    (["decode", "--form", "list", "-f", "jis"], b"24222424\n", "あ\n"),
    (["decode", "--form", "list", "-f", "jis"], b"2126242124222423\n", "・\n"),
    (["decode", "--form", "list"], b"82A0 41\n\n41\n", "あA\n\nA\n"),
]
for args, data, want in WINDOW:
    r = run(args, data)
    check(f"{' '.join(args)} {data!r}", r.returncode == 0 and r.stdout.decode() == want, f"{r.stdout!r}")
r = run(["decode", "--form", "list"], b"00000000  82 a0 82 a2 41  |....A|\n")
check("--form list on hexdump -C", r.returncode == 1 and b"'0x'" in r.stderr, repr(r.stderr))

# Error lines: the token as typed beside the window's message; file, line and column first.
r = run(["decode"], b"41\n42\n43\n44\n652O 41\n")
check("decode error line", r.stderr == "-:5:1: 652O: '0x2O' は整数ではありません.\n".encode(), repr(r.stderr))
r = run(["encode", "-t", "jis"], "a轴b\n".encode())
check("encode error line", r.returncode == 1 and r.stderr.startswith("-:1:2: 轴: ".encode()), repr(r.stderr))
r = run(["decode", "--form", "dump"], b"82a0\n0x82, 0xZ1\n")
check("dump error line", r.returncode == 1 and r.stderr.startswith(b"-:2:7: 0xZ1: ") and r.stdout == "あ".encode(),
      f"{r.stdout!r} {r.stderr!r}")
r = run(["decode", "--form", "dump"], b"82a08080\n")
check("dump bytes that are no text", r.returncode == 1 and r.stderr.startswith(b"-:1:5: 80: 0x80 "), repr(r.stderr))
r = run(["decode", "--form", "dump"], b"82a\n")
check("odd digits", r.returncode == 1 and r.stderr.startswith(b"-:1:1: 82a: '82a' has an odd"), repr(r.stderr))
r = run(["decode", "--verbose", "--form", "list"], b"41\n")
check("--verbose", r.stderr == "quill: -: コードリストとして読みます (--form list)\n".encode(), repr(r.stderr))

for failure in failures:
    print("FAIL", failure)
print(f"{len(failures)} failures")
sys.exit(1 if failures else 0)
