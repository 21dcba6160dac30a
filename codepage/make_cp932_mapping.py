#!/usr/bin/env python3
"""Writes code page 932 as this machine's iconv (glibc's CP932) reads and writes it: the mapping
file from which quill's tables are built (codepage/cp932.txt).

    make_cp932_mapping.py [OUTPUT]       write the mapping (standard output without OUTPUT)
    make_cp932_mapping.py --check FILE   exit 1, naming the first difference, unless FILE is it

Every code page 932 code that iconv reads (each single byte but the lead bytes, each lead byte
with each trail byte) is a line; where several codes read as one character, the one Windows
writes is marked `both` and the others `decode`: the JIS X 0208 code first, then the NEC row 13
(lead byte 87), then the IBM extension (FA-FC), last the NEC-selected IBM extension (ED-EE).
Then the characters that iconv writes as another character's double-byte code (`encode`: the
JIS forms of seven characters). The single-byte stand-ins iconv writes for U+00A5 and U+203E
(5C and 7E, which read back as the backslash and the tilde) are left out.
"""
import ctypes
import ctypes.util
import sys
import unicodedata

libc = ctypes.CDLL(ctypes.util.find_library("c"), use_errno=True)
libc.iconv_open.restype = ctypes.c_void_p
libc.iconv_open.argtypes = [ctypes.c_char_p, ctypes.c_char_p]
libc.iconv.restype = ctypes.c_size_t
libc.iconv.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_char_p), ctypes.POINTER(ctypes.c_size_t),
                       ctypes.POINTER(ctypes.c_char_p), ctypes.POINTER(ctypes.c_size_t)]


class Iconv:
    def __init__(self, to, frm):
        self.cd = libc.iconv_open(to.encode(), frm.encode())
        if self.cd in (None, ctypes.c_void_p(-1).value):
            sys.exit(f"make_cp932_mapping: iconv cannot convert {frm} to {to}")

    def convert(self, data):
        """The converted bytes, or None when iconv refuses any of them."""
        libc.iconv(self.cd, None, None, None, None)
        src = ctypes.create_string_buffer(data, len(data))
        dst = ctypes.create_string_buffer(64)
        src_p, dst_p = ctypes.c_char_p(ctypes.addressof(src)), ctypes.c_char_p(ctypes.addressof(dst))
        src_left, dst_left = ctypes.c_size_t(len(data)), ctypes.c_size_t(64)
        if libc.iconv(self.cd, ctypes.byref(src_p), ctypes.byref(src_left), ctypes.byref(dst_p),
                      ctypes.byref(dst_left)) == ctypes.c_size_t(-1).value or src_left.value:
            return None
        return dst.raw[:64 - dst_left.value]


def is_lead(b):
    return 0x81 <= b <= 0x9F or 0xE0 <= b <= 0xFC


def rank(code):
    """Windows' order among the codes of one character, lowest first."""
    lead = code >> 8
    if lead == 0x87:
        return 1
    if lead >= 0xFA:
        return 2
    if lead in (0xED, 0xEE):
        return 3
    return 0


def shown(cp):
    """The character itself, where it can be read on a line of its own."""
    c = chr(cp)
    return "" if unicodedata.category(c) in ("Cc", "Zs", "Zl", "Zp", "Cf", "Co", "Cs") else "\t" + c


def mapping():
    reads = Iconv("UTF-32LE", "CP932")
    writes = Iconv("CP932", "UTF-32LE")
    codes = [b for b in range(0x100) if not is_lead(b)]
    codes += [lead << 8 | trail for lead in range(0x100) if is_lead(lead)
              for trail in range(0x40, 0xFD) if trail != 0x7F]
    read = {}
    for code in codes:
        out = reads.convert(bytes([code]) if code <= 0xFF else bytes([code >> 8, code & 0xFF]))
        if out is not None and len(out) == 4:
            read[code] = int.from_bytes(out, "little")
    written = {}
    for code, cp in read.items():
        if cp not in written or (rank(code), code) < (rank(written[cp]), written[cp]):
            written[cp] = code
    lines = [f"{code:02X}\tU+{cp:04X}\t{'both' if written[cp] == code else 'decode'}{shown(cp)}"
             for code, cp in read.items()]
    for cp in range(0x10000):
        if 0xD800 <= cp <= 0xDFFF or cp in written:
            continue
        out = writes.convert(cp.to_bytes(4, "little"))
        if out is not None and len(out) == 2:
            lines.append(f"{int.from_bytes(out, 'big'):04X}\tU+{cp:04X}\tencode{shown(cp)}")
    header = [
        "# Code page 932 as glibc's iconv (CP932) reads and writes it, one code a line: the code",
        "# (hexadecimal, a lead byte first), the character it stands for, which way the line goes, and",
        "# the character itself where it shows.",
        "#   both    the code reads as the character, and the character is written as the code",
        "#   decode  the code reads as the character, which is written as another code: of the codes",
        "#           of one character Windows writes the JIS X 0208 one, else the NEC row 13 (87xx),",
        "#           else the IBM extension (FAxx-FCxx), last the NEC-selected one (EDxx-EExx)",
        "#   encode  the character is written as the code, which reads as another character (the JIS",
        "#           forms of seven characters, written as their Windows twins)",
        "# Written by codepage/make_cp932_mapping.py; quill's tables are built from this file.",
    ]
    return "\n".join(header + lines) + "\n"


def main(args):
    text = mapping()
    if len(args) == 2 and args[0] == "--check":
        with open(args[1], encoding="utf-8") as f:
            committed = f.read()
        if committed != text:
            for k, (a, b) in enumerate(zip(committed.splitlines(), text.splitlines())):
                if a != b:
                    print(f"{args[1]}:{k + 1}: '{a}', iconv gives '{b}'")
                    break
            else:
                print(f"{args[1]}: {len(committed.splitlines())} lines, iconv gives {len(text.splitlines())}")
            return 1
        return 0
    if len(args) > 1:
        sys.exit(__doc__)
    if args:
        with open(args[0], "w", encoding="utf-8") as f:
            f.write(text)
    else:
        sys.stdout.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
