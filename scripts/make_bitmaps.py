#!/usr/bin/env python3
"""Makes the main window's bitmaps in resources/bitmaps.

The button and menu pictures are taken from Debian's adwaita-icon-theme (GNOME Project, CC-BY-SA-3.0 or
LGPL-3). The background "frascosgris" is drawn here: grey flasks on a grey ground.
"""
import os
import shutil
import struct
import sys
import zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources", "bitmaps")
ADWAITA = "/usr/share/icons/Adwaita"

# name in the resource library -> (size, folder, Adwaita icon)
TAKEN = {
    "recicle": ("48x48", "emblems", "emblem-synchronizing"),
    "proveedor": ("48x48", "legacy", "emblem-package"),
    "people": ("48x48", "legacy", "system-users"),
    "task": ("48x48", "legacy", "task-due"),
    "afuera": ("48x48", "legacy", "accessories-calculator"),
    "search": ("48x48", "legacy", "appointment-soon"),
    "b_find": ("48x48", "legacy", "edit-find"),
    "sistema": ("48x48", "legacy", "preferences-system"),
    "help": ("48x48", "legacy", "help-browser"),
    "exit": ("48x48", "legacy", "application-exit"),
    "b_xkey": ("24x24", "legacy", "dialog-password"),
    "b_xcamion": ("24x24", "legacy", "emblem-package"),
    "b_xpeople": ("24x24", "legacy", "system-users"),
    "b_xdelete": ("24x24", "legacy", "edit-delete"),
    "b_xtransfer": ("24x24", "legacy", "network-transmit-receive"),
    "b_search": ("24x24", "legacy", "appointment-soon"),
    "b_xlupa": ("24x24", "legacy", "zoom-in"),
    "b_xbrowse": ("24x24", "mimetypes", "x-office-spreadsheet"),
    "b_xmonitor": ("24x24", "legacy", "preferences-desktop-display"),
}


def png(width, height, rows):
    """PNG bytes of 8-bit RGB rows."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    raw = b"".join(b"\x00" + bytes(row) for row in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def inside_flask(x, y):
    """Flask outline in a 64 x 64 cell: a neck over a round body."""
    cx = 32
    if 8 <= y < 26 and abs(x - cx) <= 5:
        return True
    if 6 <= y < 9 and abs(x - cx) <= 8:
        return True
    dy, dx = y - 40, x - cx
    return dx * dx + dy * dy <= 17 * 17 and y < 56


def frascos(width=128, height=128):
    ground, flask, edge = (196, 198, 200), (214, 216, 218), (180, 182, 185)
    rows = []
    for y in range(height):
        row = []
        for x in range(width):
            cell_x = (x + (32 if (y // 64) % 2 else 0)) % 64
            cell_y = y % 64
            if inside_flask(cell_x, cell_y):
                near_edge = not all(inside_flask(cell_x + a, cell_y + b) for a, b in ((1, 0), (-1, 0), (0, 1), (0, -1)))
                row += edge if near_edge else flask
            else:
                row += ground
        rows.append(row)
    return png(width, height, rows)


def main():
    os.makedirs(ROOT, exist_ok=True)
    for name, (size, folder, icon) in TAKEN.items():
        source = os.path.join(ADWAITA, size, folder, icon + ".png")
        if not os.path.exists(source):
            sys.exit("missing " + source + " (install adwaita-icon-theme)")
        shutil.copyfile(source, os.path.join(ROOT, name + ".png"))
    with open(os.path.join(ROOT, "frascosgris.png"), "wb") as f:
        f.write(frascos())


if __name__ == "__main__":
    main()
