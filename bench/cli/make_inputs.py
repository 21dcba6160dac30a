#!/usr/bin/env python3
"""Writes the inputs of the command-line benchmark.

    make_inputs.py FOLDER TOKENS

FOLDER/list.txt: Shift-JIS code lists of TOKENS tokens in all, 20 to a line, three of four
double-byte characters; every code is a character of code page 932, so the iconv pipeline can
decode the file too. FOLDER/text.txt is its text in UTF-8 (made by iconv). FOLDER/jis-text.txt is
a text of the same shape whose characters all have JIS and FANUC codes (the double-byte ones from
the rows of JIS X 0208), and FOLDER/jis.txt and FOLDER/fanuc.txt are its JIS and FANUC lists. The
codes come from seeded generators: the same files every run.
"""
import os
import random
import subprocess
import sys

folder, tokens = sys.argv[1], int(sys.argv[2])
os.makedirs(folder, exist_ok=True)

# The characters to choose from: the double-byte codes that iconv reads from CP932.
doubles = []
# Codes are tried 64 at a time, one to a line; a group that fails is tried code by code.
for lead in list(range(0x81, 0xA0)) + list(range(0xE0, 0xF0)):
    for trail in range(0x40, 0xFD):
        if trail == 0x7F:
            continue
        doubles.append(bytes([lead, trail]))
ok = []
chunk = 64
for i in range(0, len(doubles), chunk):
    part = doubles[i:i + chunk]
    data = b"\n".join(part) + b"\n"
    out = subprocess.run(["iconv", "-f", "CP932", "-t", "UTF-8"], input=data, capture_output=True)
    if out.returncode == 0:
        ok.extend(part)
    else:
        for code in part:
            if subprocess.run(["iconv", "-f", "CP932", "-t", "UTF-8"], input=code,
                              capture_output=True).returncode == 0:
                ok.append(code)
singles = [bytes([b]) for b in list(range(0x21, 0x7F)) + list(range(0xA1, 0xE0))]

rng = random.Random(932)
with open(os.path.join(folder, "list.txt"), "wb") as f:
    line = []
    for _ in range(tokens):
        code = rng.choice(singles) if rng.random() < 0.25 else rng.choice(ok)
        line.append(code.hex().upper().encode())
        if len(line) == 20:
            f.write(b" ".join(line) + b"\n")
            line = []
    if line:
        f.write(b" ".join(line) + b"\n")

# The text: the list decoded by iconv, one line per list.
with open(os.path.join(folder, "list.txt"), "rb") as f, open(os.path.join(folder, "text.cp932"), "wb") as g:
    for line in f:
        g.write(bytes.fromhex(line.decode().replace(" ", "").strip()) + b"\n")
with open(os.path.join(folder, "text.cp932"), "rb") as g, open(os.path.join(folder, "text.txt"), "wb") as h:
    subprocess.run(["iconv", "-f", "CP932", "-t", "UTF-8"], stdin=g, stdout=h, check=True)
os.remove(os.path.join(folder, "text.cp932"))


# The same shape in JIS and FANUC codes: the double-byte codes of the rows of JIS X 0208 only.
def jis_pair(code):
    lead, trail = code[0], code[1]
    pair_of_rows = lead - 0xC1 if lead >= 0xE0 else lead - 0x81
    if trail >= 0x9F:
        return 0x22 + 2 * pair_of_rows, trail - 0x7E
    return 0x21 + 2 * pair_of_rows, trail - (0x20 if trail >= 0x80 else 0x1F)


def in_jis_rows(code):
    first, second = jis_pair(code)
    row = first - 0x20
    return 0x21 <= second <= 0x7E and (1 <= row <= 8 or 16 <= row <= 84)


jis_doubles = [code for code in ok if in_jis_rows(code)]
rng = random.Random(208)
with open(os.path.join(folder, "jis.txt"), "wb") as jis, open(os.path.join(folder, "fanuc.txt"), "wb") as fanuc, \
        open(os.path.join(folder, "jis-text.cp932"), "wb") as text:
    line = []
    for k in range(tokens):
        line.append(rng.choice(singles) if rng.random() < 0.25 else rng.choice(jis_doubles))
        if len(line) == 20 or k == tokens - 1:
            text.write(b"".join(line) + b"\n")
            for f, add in ((jis, 0), (fanuc, 0x40)):
                f.write(b" ".join(c.hex().upper().encode() if len(c) == 1 else
                                  bytes([jis_pair(c)[0] + add, jis_pair(c)[1]]).hex().upper().encode()
                                  for c in line) + b"\n")
            line = []
with open(os.path.join(folder, "jis-text.cp932"), "rb") as g, open(os.path.join(folder, "jis-text.txt"), "wb") as h:
    subprocess.run(["iconv", "-f", "CP932", "-t", "UTF-8"], stdin=g, stdout=h, check=True)
os.remove(os.path.join(folder, "jis-text.cp932"))
