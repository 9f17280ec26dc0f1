#!/usr/bin/python3
"""Draws the bitmaps of the reference-table and settings screens into resources/bitmaps:
b_xcarput (add a row), b_xcancel (leave) and keys (the key dialog)."""
import math
import os
import struct
import sys
import zlib


def write_png(path, size, pixel):
    rows = bytearray()
    for y in range(size):
        rows.append(0)
        for x in range(size):
            rows.extend(pixel(x + 0.5, y + 0.5))
    def chunk(kind, data):
        body = kind + data
        return struct.pack('>I', len(data)) + body + struct.pack('>I', zlib.crc32(body) & 0xffffffff)
    png = b'\x89PNG\r\n\x1a\n'
    png += chunk(b'IHDR', struct.pack('>IIBBBBB', size, size, 8, 6, 0, 0, 0))
    png += chunk(b'IDAT', zlib.compress(bytes(rows), 9))
    png += chunk(b'IEND', b'')
    with open(path, 'wb') as f:
        f.write(png)


CLEAR = (0, 0, 0, 0)


def plus(x, y):
    # A green plus on a white page with a grey border.
    if 6 <= x <= 18 and 10.5 <= y <= 13.5 or 10.5 <= x <= 13.5 and 6 <= y <= 18:
        return (30, 150, 60, 255)
    if 2 <= x <= 22 and 2 <= y <= 22:
        edge = x < 3 or x > 21 or y < 3 or y > 21
        return (120, 120, 120, 255) if edge else (255, 255, 255, 255)
    return CLEAR


def cancel(x, y):
    # A white cross on a red disc.
    d = math.hypot(x - 12, y - 12)
    if d > 10.5:
        return CLEAR
    if abs((x - 12) - (y - 12)) < 2 and d < 7 or abs((x - 12) + (y - 12)) < 2 and d < 7:
        return (255, 255, 255, 255)
    return (200, 30, 30, 255)


def key(x, y):
    # A golden key: a ring, a shaft and two teeth.
    gold = (212, 160, 23, 255)
    d = math.hypot(x - 14, y - 24)
    if 4 <= d <= 10:
        return gold
    if 23 <= x <= 44 and 21.5 <= y <= 26.5:
        return gold
    if (34 <= x <= 37 or 40 <= x <= 43) and 26 <= y <= 33:
        return gold
    return CLEAR


def main(argv):
    folder = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(__file__), '..', '..', 'resources', 'bitmaps')
    os.makedirs(folder, exist_ok=True)
    write_png(os.path.join(folder, 'b_xcarput.png'), 24, plus)
    write_png(os.path.join(folder, 'b_xcancel.png'), 24, cancel)
    write_png(os.path.join(folder, 'keys.png'), 48, key)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
