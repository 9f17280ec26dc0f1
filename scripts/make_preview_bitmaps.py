#!/usr/bin/env python3
"""Copies the preview library's bitmaps into resources/preview/bitmaps.

The pictures are icons of Debian's adwaita-icon-theme (GNOME Project, CC-BY-SA-3.0 or LGPL-3). The
bar's names end in 2 (24 pixels); the menu's plain names take the 16-pixel icon when there is one.
"""
import os
import shutil

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources", "preview", "bitmaps")
ADWAITA = "/usr/share/icons/Adwaita"

# name in the preview library -> (folder, Adwaita icon)
TAKEN = {
    "Top": ("legacy", "go-first"),
    "Previous": ("legacy", "go-previous"),
    "Next": ("legacy", "go-next"),
    "Bottom": ("legacy", "go-last"),
    "Zoom": ("legacy", "zoom-in"),
    "Unzoom": ("legacy", "zoom-out"),
    "Two_Pages": ("mimetypes", "text-x-preview"),
    "One_Page": ("mimetypes", "text-x-generic"),
    "Printer": ("legacy", "document-print"),
    "Exit": ("legacy", "application-exit"),
}
SINGLE = {
    "emailattach": ("24x24", "legacy", "mail-attachment"),
    "attach": ("16x16", "legacy", "mail-attachment"),
    "word": ("24x24", "mimetypes", "x-office-document"),
    "acrobat": ("24x24", "legacy", "document-print-preview"),
    "search": ("24x24", "legacy", "edit-find"),
    "Print": ("48x48", "legacy", "document-print"),
}


def icon(size, folder, name):
    for path in (os.path.join(ADWAITA, size, folder, name + ".png"),
                 os.path.join(ADWAITA, "24x24", folder, name + ".png")):
        if os.path.exists(path):
            return path
    raise SystemExit("missing icon " + name)


def main():
    os.makedirs(ROOT, exist_ok=True)
    for name, (folder, source) in TAKEN.items():
        shutil.copyfile(icon("24x24", folder, source), os.path.join(ROOT, name + "2.png"))
        shutil.copyfile(icon("16x16", folder, source), os.path.join(ROOT, name + ".png"))
    for name, (size, folder, source) in SINGLE.items():
        shutil.copyfile(icon(size, folder, source), os.path.join(ROOT, name + ".png"))


if __name__ == "__main__":
    main()
