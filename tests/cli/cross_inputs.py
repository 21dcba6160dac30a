#!/usr/bin/env python3
"""Writes the input files on which the Linux and the Windows build of quill must agree.

    cross_inputs.py FOLDER

Code lists of every Shift-JIS code, every JIS X 0208 row and cell (FANUC codes too), texts of
every code page 932 code and of every character of the Basic Multilingual Plane, one per line
where a failure must not hide the rest, with CRLF and empty lines and failing lines among them;
files that start with a byte order mark, and the JIS forms of seven characters.
"""
import os
import sys

folder = sys.argv[1]
os.makedirs(folder, exist_ok=True)


def write(name, lines, crlf_every=7):
    with open(os.path.join(folder, name), "wb") as f:
        for i, line in enumerate(lines):
            f.write(line + (b"\r\n" if i % crlf_every == 3 else b"\n"))


LEADS = list(range(0x81, 0xA0)) + list(range(0xE0, 0xFD))
TRAILS = [t for t in range(0x40, 0xFD) if t != 0x7F]
SINGLES = list(range(0x01, 0x100))

# Decoding: one Shift-JIS code per line, then a few whole lists and broken ones.
sjis = [b"%02X" % b for b in SINGLES]
sjis += [b"%02X%02X" % (lead, trail) for lead in LEADS for trail in TRAILS]
sjis += [b"", b"82A0 41 82 A0", b"  82a0\t", b"41  42", b"41 G1 42", b"82 G1", b"4",
         b"82A0FF 414 0041 4100 00", b"41 80 G1"]
write("sjis.txt", sjis)

# JIS and FANUC: each JIS row as one list, the pairs outside the grid, broken lists.
grid = range(0x21, 0x7F)
jis = [b" ".join(b"%02X%02X" % (first, second) for second in grid) for first in grid]
jis += [b"0000 FFFF 2080 1F21 21E0", b"2422 2424 41", b"254a", b"2422 zz", b"GG22", b"24G2",
        b"2422  2424", b"2422\t2424", b"", b"\t 2422 \t"]
write("jis.txt", jis)
fanuc = [b" ".join(b"%02X%02X" % (first + 0x40, second) for second in grid) for first in grid]
fanuc += [b"6422 6424", b"41 6422", b"2422", b"6422 ", b"41 ", b"6422  ", b"6 ", b"41 6 "]
write("fanuc.txt", fanuc)

# Encoding: every code page 932 code, one per line (unassigned codes fail), and some texts.
cp932 = [bytes([b]) for b in SINGLES if b not in (0x0A, 0x0D)]
cp932 += [bytes([lead, trail]) for lead in LEADS for trail in TRAILS]
cp932 += ["あいうA ｱｲｳ漢字".encode("cp932"), b"", "①Ⅰⅰ纊".encode("cp932")]
write("cp932.txt", cp932)

# Every character of the Basic Multilingual Plane in UTF-8, one per line, and some texts.
bmp = [chr(c).encode("utf-8") for c in range(1, 0x10000)
       if not 0xD800 <= c <= 0xDFFF and c not in (0x0A, 0x0D)]
bmp += ["あいうA ｱｲｳ漢字".encode(), "😀".encode(), b"\xff\xfe", b"", "¥‾～＼".encode()]
write("utf8.txt", bmp)

# Stopping at the first failing line.
write("stop.txt", [b"82A0", b"41", b"41 G1", b"42"])

# A byte order mark at the start (skipped in UTF-8, a broken code in code page 932), a later
# error whose column counts from after it, a mark inside a line; the JIS forms of seven
# characters and their Windows twins; U+00A5 and U+203E, which stay errors.
BOM = b"\xef\xbb\xbf"
write("bom-text.txt", [BOM + "あ😀".encode(), "〜‖−—¢£¬".encode(), "～∥－―￠￡￢".encode(),
                       "a\ufeffb".encode(), "¥".encode(), "‾".encode(), "漢字".encode()])
write("bom-list.txt", [BOM + b"82A0 G1", b"8160 8161 817C 815C 8191 8192 81CA", b"41", "\ufeff41".encode()])
write("bom-only.txt", [])
with open(os.path.join(folder, "bom-only.txt"), "wb") as f:
    f.write(BOM)

# quill show: the characters and codes of its table of cases, as arguments and as standard input.
SHOW_TEXT = "あ漢ｱA～〜①纊髙\ue000∵¬😀¥"
with open(os.path.join(folder, "show-args-utf8.txt"), "w", encoding="utf-8") as f:
    f.write(SHOW_TEXT.replace("😀", "") + "\n")
with open(os.path.join(folder, "show-args-cp932.txt"), "wb") as f:
    f.write("あ漢ｱA～①纊髙\ue000∵".encode("cp932") + b"\n")
write("show-codes.txt", [b"82A0 8ABF B1 41 8160 8740 ED40 FA5C EEE0 FBFC F040 8540 G1 824 82 00",
                         b"\t2422 2D21 7921 2F21 2080"])
