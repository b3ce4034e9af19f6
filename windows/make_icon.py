#!/usr/bin/env python3
"""Packs PNG pictures into one Windows .ico (entries stored as PNG, as Windows
Vista and later read them): make_icon.py OUT.ico A.png [B.png ...]."""
import struct
import sys


def png_size(data):
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        sys.exit(f"make_icon: not a PNG picture")
    return struct.unpack(">II", data[16:24])


def main():
    if len(sys.argv) < 3:
        sys.exit("make_icon: usage: make_icon.py OUT.ico A.png [B.png ...]")
    pictures = []
    for name in sys.argv[2:]:
        with open(name, "rb") as f:
            pictures.append(f.read())
    out = bytearray(struct.pack("<HHH", 0, 1, len(pictures)))
    offset = 6 + 16 * len(pictures)
    for data in pictures:
        w, h = png_size(data)
        # 256 is written as 0 in the one-byte fields.
        out += struct.pack("<BBBBHHII", w % 256, h % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    for data in pictures:
        out += data
    with open(sys.argv[1], "wb") as f:
        f.write(out)


main()
