#!/usr/bin/env python3
"""Turns a text pixel map into a 16-colour .ico file.

    mkico.py MAP.txt OUT.ico

The map holds one or more images, each introduced by a line "icon N" and followed by N rows of N
characters, one character a pixel. Lines starting with "#" are comments. The characters name the
colours of the standard 16-colour palette below; "." is transparent.
"""
import struct
import sys

# character: (palette index, (red, green, blue))
PALETTE = {
    "K": (0, (0x00, 0x00, 0x00)),  # black
    "r": (1, (0x80, 0x00, 0x00)),  # maroon
    "g": (2, (0x00, 0x80, 0x00)),  # green
    "y": (3, (0x80, 0x80, 0x00)),  # olive
    "n": (4, (0x00, 0x00, 0x80)),  # navy
    "p": (5, (0x80, 0x00, 0x80)),  # purple
    "t": (6, (0x00, 0x80, 0x80)),  # teal
    "s": (7, (0xC0, 0xC0, 0xC0)),  # silver
    "d": (8, (0x80, 0x80, 0x80)),  # grey
    "R": (9, (0xFF, 0x00, 0x00)),  # red
    "G": (10, (0x00, 0xFF, 0x00)),  # lime
    "Y": (11, (0xFF, 0xFF, 0x00)),  # yellow
    "B": (12, (0x00, 0x00, 0xFF)),  # blue
    "M": (13, (0xFF, 0x00, 0xFF)),  # fuchsia
    "C": (14, (0x00, 0xFF, 0xFF)),  # aqua
    "W": (15, (0xFF, 0xFF, 0xFF)),  # white
}
TRANSPARENT = "."


def read_maps(path):
    images, current, size = [], None, 0
    with open(path, encoding="ascii") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\r\n")
            if not line or line.startswith("#"):
                continue
            if line.startswith("icon "):
                size = int(line.split()[1])
                current = []
                images.append((size, current))
                continue
            if current is None or len(current) == size:
                sys.exit(f"{path}:{number}: a pixel row outside an image")
            if len(line) != size:
                sys.exit(f"{path}:{number}: {len(line)} pixels, expected {size}")
            bad = set(line) - set(PALETTE) - {TRANSPARENT}
            if bad:
                sys.exit(f"{path}:{number}: unknown colour {''.join(sorted(bad))!r}")
            current.append(line)
    for size, rows in images:
        if len(rows) != size:
            sys.exit(f"{path}: an image of {size} has {len(rows)} rows")
    if not images:
        sys.exit(f"{path}: no image")
    return images


def row_bytes(bits_per_row):
    return (bits_per_row + 31) // 32 * 4


def image_data(size, rows):
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 4, 0, 0, 0, 0, 16, 0)
    palette = b"".join(bytes((b, g, r, 0)) for _, (r, g, b) in sorted(PALETTE.values()))
    xor_stride, and_stride = row_bytes(size * 4), row_bytes(size)
    xor, mask = bytearray(), bytearray()
    for row in reversed(rows):  # bottom-up
        line = bytearray(xor_stride)
        bits = bytearray(and_stride)
        for x, ch in enumerate(row):
            index = 0 if ch == TRANSPARENT else PALETTE[ch][0]
            line[x // 2] |= index << (4 if x % 2 == 0 else 0)
            if ch == TRANSPARENT:
                bits[x // 8] |= 0x80 >> (x % 8)
        xor += line
        mask += bits
    return header + palette + bytes(xor) + bytes(mask)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    images = read_maps(sys.argv[1])
    datas = [image_data(size, rows) for size, rows in images]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for (size, _), data in zip(images, datas):
        out += struct.pack("<BBBBHHII", size % 256, size % 256, 16, 0, 1, 4, len(data), offset)
        offset += len(data)
    out += b"".join(datas)
    with open(sys.argv[2], "wb") as f:
        f.write(out)


if __name__ == "__main__":
    main()
