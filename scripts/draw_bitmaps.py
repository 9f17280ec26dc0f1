#!/usr/bin/env python3
"""Draws the few bitmaps of the sales screen that the icon theme lacks:
the mark-all pictures (black and red tick box), the go-to-first and go-to-last arrows and the screen logo.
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


def arrow_to_bar(up):
    """A solid blue arrow pointing at a bar: to the first row (up) or to the last (down)."""
    size = 24
    img = canvas(size)
    blue, edge = (20, 90, 200, 255), (10, 40, 110, 255)
    for y in range(size):
        for x in range(size):
            row = y if up else size - 1 - y
            bar = 2 <= row <= 4 and 3 <= x <= 20
            head = 6 <= row <= 13 and abs(x - 11.5) <= row - 5.5
            shaft = 13 < row <= 21 and 8 <= x <= 15
            if bar or head or shaft:
                img[y][x] = blue
    for y in range(size):
        for x in range(size):
            if img[y][x] == blue and any(not (0 <= y + b < size and 0 <= x + a < size) or img[y + b][x + a][3] == 0
                                         for a, b in ((1, 0), (-1, 0), (0, 1), (0, -1))):
                img[y][x] = edge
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
    png(out / "b_xtop.png", arrow_to_bar(True))
    png(out / "b_xbottom.png", arrow_to_bar(False))
    png(out / "logo.png", logo())


if __name__ == "__main__":
    main()
