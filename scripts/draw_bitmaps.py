#!/usr/bin/env python3
"""Draws the few bitmaps of the sales screen that the icon theme lacks:
the mark-all pictures (black and red tick box) and the screen logo.
Writes plain RGBA PNG files with zlib only, so it needs nothing installed."""
import struct
import sys
import zlib
from pathlib import Path


def png(path, pixels):
    height = len(pixels)
    width = len(pixels[0])
    raw = b"".join(b"\x00" + b"".join(bytes(p) for p in row) for row in pixels)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    head = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    Path(path).write_bytes(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", head)
                           + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def canvas(size):
    return [[(0, 0, 0, 0) for _ in range(size)] for _ in range(size)]


def tick_box(colour):
    size = 24
    img = canvas(size)
    for i in range(3, 21):
        for j in (3, 4, 19, 20):
            img[i][j] = colour
            img[j][i] = colour
    for y in range(5, 19):
        for x in range(5, 19):
            img[y][x] = (255, 255, 255, 255)
    # the tick: a short stroke down-right, then a long one up-right
    stroke = [(7, 12), (8, 13), (9, 14), (10, 15), (11, 14), (12, 13), (13, 12), (14, 11), (15, 10), (16, 9), (17, 8)]
    for x, y in stroke:
        for dy in (-1, 0, 1):
            img[y + dy][x] = colour
    return img


def logo():
    size = 64
    img = canvas(size)
    green = (0, 140, 70, 255)
    for y in range(size):
        for x in range(size):
            in_bar = (22 <= x < 42 and 6 <= y < 58) or (6 <= y and y < 58 and 22 <= y < 42 and 6 <= x < 58)
            if in_bar:
                img[y][x] = green
    for y in range(27, 37):
        for x in range(27, 37):
            img[y][x] = (255, 255, 255, 255)
    return img


def main():
    out = Path(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent / "resources" / "bitmaps")
    png(out / "b_marcablack.png", tick_box((0, 0, 0, 255)))
    png(out / "b_marcared.png", tick_box((220, 0, 0, 255)))
    png(out / "logo.png", logo())


if __name__ == "__main__":
    main()
