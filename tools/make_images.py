#!/usr/bin/env python3
"""Draws the program's icon and the menu pictures and writes them as PNG files.

The icon is a film reel on a disk in the 16 colours of the classic VGA palette, at 16, 32,
48, 128 and 256 pixels square. The menu pictures are 40 x 40. Only the standard library is used, so anyone
can regenerate them: python3 tools/make_images.py
"""
import math
import os
import struct
import zlib

OUT = os.path.join(os.path.dirname(__file__), "..", "src", "resources")

# The 16-colour VGA palette.
VGA = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
BLACK, MAROON, GREEN, OLIVE, NAVY, PURPLE, TEAL, SILVER = range(8)
GREY, RED, LIME, YELLOW, BLUE, FUCHSIA, AQUA, WHITE = range(8, 16)
CLEAR = None

# The icon's sizes: the window's and the menus' small ones, and those a desktop's menu
# and Explorer show large.
ICON_SIZES = (16, 32, 48, 128, 256)


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def write_palette_png(path, pixels):
    """pixels: rows of palette indices or CLEAR; written as a 4-bit palette PNG."""
    h, w = len(pixels), len(pixels[0])
    palette = b"".join(struct.pack("BBB", *c) for c in VGA) + b"\xff\xff\xff"  # 16: clear
    alpha = bytes([255] * 16 + [0])
    # The clear colour is a 17th palette entry, which needs an 8-bit image; the colours
    # drawn are still the 16 of the palette.
    uses_clear = any(p is CLEAR for row in pixels for p in row)
    depth = 8 if uses_clear else 4
    raw = bytearray()
    for row in pixels:
        raw.append(0)
        idx = [16 if p is CLEAR else p for p in row]
        if depth == 8:
            raw.extend(idx)
        else:
            for i in range(0, w, 2):
                hi = idx[i]
                lo = idx[i + 1] if i + 1 < w else 0
                raw.append((hi << 4) | lo)
    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, depth, 3, 0, 0, 0))
    png += chunk(b"PLTE", palette if uses_clear else palette[:48])
    if uses_clear:
        png += chunk(b"tRNS", alpha)
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def canvas(size):
    return [[CLEAR] * size for _ in range(size)]


def disc(img, cx, cy, r, colour):
    n = len(img)
    for y in range(n):
        for x in range(n):
            if (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 <= r * r:
                img[y][x] = colour


def rect(img, x0, y0, x1, y1, colour):
    for y in range(max(0, y0), min(len(img), y1)):
        for x in range(max(0, x0), min(len(img), x1)):
            img[y][x] = colour


def arrow_head(img, x, top, bottom, steps, colour):
    """A head pointing right: columns from x on, each a pixel shorter at both ends."""
    for i in range(steps):
        rect(img, x + i, top + i, x + 1 + i, bottom - i, colour)


def arrow_head_left(img, x, top, bottom, steps, colour):
    """A head pointing left: columns from x back, each a pixel shorter at both ends."""
    for i in range(steps):
        rect(img, x - i, top + i, x + 1 - i, bottom - i, colour)


def icon(size):
    """A disk with a film reel's holes: the catalog of films on disks."""
    img = canvas(size)
    c = size / 2
    disc(img, c, c, size * 0.48, NAVY)
    disc(img, c, c, size * 0.44, SILVER)
    disc(img, c, c, size * 0.40, AQUA)
    for k in range(6):
        a = k * math.pi / 3
        disc(img, c + math.cos(a) * size * 0.24, c + math.sin(a) * size * 0.24,
             size * 0.09, NAVY)
    disc(img, c, c, size * 0.10, YELLOW)
    disc(img, c, c, size * 0.04, BLACK)
    return img


def export_picture():
    """A page with lines of text and a green arrow leaving it."""
    img = canvas(40)
    rect(img, 6, 3, 28, 37, GREY)
    rect(img, 7, 4, 27, 36, WHITE)
    for y in range(9, 33, 4):
        rect(img, 10, y, 24, y + 2, NAVY)
    rect(img, 20, 18, 32, 24, GREEN)
    arrow_head(img, 32, 14, 28, 8, GREEN)
    return img


def table(img, x0, y0):
    """A spreadsheet of four rows and three columns, its header row filled."""
    rect(img, x0, y0, x0 + 25, y0 + 29, GREY)
    rect(img, x0 + 1, y0 + 1, x0 + 24, y0 + 7, SILVER)
    for y in range(y0 + 8, y0 + 28, 7):
        for x in (x0 + 1, x0 + 9, x0 + 17):
            rect(img, x, y, x + 7, y + 6, WHITE)
    for y in range(y0 + 10, y0 + 28, 7):
        rect(img, x0 + 2, y, x0 + 7, y + 2, NAVY)


def table_export_picture():
    """A spreadsheet and a green arrow leaving it: the catalog written out as a table."""
    img = canvas(40)
    table(img, 3, 5)
    rect(img, 22, 17, 31, 23, GREEN)
    arrow_head(img, 31, 13, 27, 7, GREEN)
    return img


def table_import_picture():
    """A green arrow coming in from a spreadsheet: its rows read into the catalog."""
    img = canvas(40)
    table(img, 12, 5)
    rect(img, 9, 17, 18, 23, GREEN)
    arrow_head_left(img, 8, 13, 27, 7, GREEN)
    return img


def exit_picture():
    """An open door."""
    img = canvas(40)
    rect(img, 8, 3, 32, 37, MAROON)
    rect(img, 11, 6, 29, 37, BLACK)
    for x in range(11, 22):
        top = 6 + (x - 11) // 3
        rect(img, x, top, x + 1, 37 - (x - 11) // 3, OLIVE)
    rect(img, 18, 20, 20, 23, YELLOW)
    return img


def about_picture():
    """A blue circle with the letter i."""
    img = canvas(40)
    disc(img, 20, 20, 18, NAVY)
    disc(img, 20, 20, 16, BLUE)
    disc(img, 20, 11, 3, WHITE)
    rect(img, 17, 17, 23, 31, WHITE)
    rect(img, 15, 29, 25, 32, WHITE)
    return img


def help_picture():
    """A blue book with a yellow question mark on its cover, its pages' edge to the right."""
    img = canvas(40)
    rect(img, 7, 3, 34, 37, NAVY)
    rect(img, 11, 4, 30, 36, BLUE)
    rect(img, 30, 5, 33, 36, WHITE)  # the pages
    for y in range(7, 35, 3):
        rect(img, 30, y, 33, y + 1, SILVER)
    # The question mark: the upper part of a ring, its right side going down to the stem,
    # then the stem and the dot.
    cx, cy = 20.5, 13.5
    for y in range(40):
        for x in range(40):
            r = math.hypot(x + 0.5 - cx, y + 0.5 - cy)
            if 3 <= r <= 6.5 and (y + 0.5 <= cy or x + 0.5 >= cx):
                img[y][x] = YELLOW
    rect(img, 19, 19, 23, 25, YELLOW)
    rect(img, 19, 28, 23, 32, YELLOW)
    return img


def magnifier(img, cx, cy):
    """A magnifying glass with its lens centred at (cx, cy) and its handle down to the right."""
    disc(img, cx, cy, 11, NAVY)
    disc(img, cx, cy, 8.5, AQUA)
    disc(img, cx - 3, cy - 3, 2.5, WHITE)
    for i in range(11):
        x = int(cx + 7 + i)
        y = int(cy + 7 + i)
        rect(img, x - 1, y - 1, x + 3, y + 3, MAROON)


def find_picture():
    """A magnifying glass."""
    img = canvas(40)
    magnifier(img, 15, 15)
    return img


def find_next_picture():
    """The magnifying glass with a green arrow pointing on, to the next find."""
    img = canvas(40)
    magnifier(img, 13, 13)
    rect(img, 22, 29, 31, 34, GREEN)
    arrow_head(img, 31, 25, 38, 7, GREEN)
    return img


def lent_picture():
    """A disk going away to the right, after a red arrow: the disks given to someone."""
    img = canvas(40)
    disc(img, 15, 20, 14, NAVY)
    disc(img, 15, 20, 12.5, SILVER)
    disc(img, 15, 20, 11, AQUA)
    disc(img, 15, 20, 4, YELLOW)
    disc(img, 15, 20, 1.6, BLACK)
    rect(img, 24, 17, 32, 23, RED)
    arrow_head(img, 32, 13, 27, 7, RED)
    return img


def undo_picture():
    """A blue arrow that bends back over to the left and down: a step taken back."""
    img = canvas(40)
    cx, cy = 21, 22
    for y in range(40):
        for x in range(40):
            r = math.hypot(x + 0.5 - cx, y + 0.5 - cy)
            if 6.5 <= r <= 12.5 and y + 0.5 <= cy:
                img[y][x] = NAVY
    rect(img, cx + 7, cy, cx + 13, cy + 11, NAVY)  # the tail, down on the right
    # The head, pointing down at the arc's left end.
    for i in range(9):
        rect(img, cx - 17 + i, cy + i, cx - 2 - i, cy + i + 1, NAVY)
    return img


def redo_picture():
    """The undo arrow the other way round: a step made again."""
    return [row[::-1] for row in undo_picture()]


def main():
    os.makedirs(OUT, exist_ok=True)
    # The icon at every size the desktops and Windows ask for, from the one drawing.
    for size in ICON_SIZES:
        write_palette_png(os.path.join(OUT, f"icon{size}.png"), icon(size))
    write_palette_png(os.path.join(OUT, "export.png"), export_picture())
    write_palette_png(os.path.join(OUT, "tableexport.png"), table_export_picture())
    write_palette_png(os.path.join(OUT, "tableimport.png"), table_import_picture())
    write_palette_png(os.path.join(OUT, "exit.png"), exit_picture())
    write_palette_png(os.path.join(OUT, "about.png"), about_picture())
    write_palette_png(os.path.join(OUT, "help.png"), help_picture())
    write_palette_png(os.path.join(OUT, "find.png"), find_picture())
    write_palette_png(os.path.join(OUT, "findnext.png"), find_next_picture())
    write_palette_png(os.path.join(OUT, "lent.png"), lent_picture())
    write_palette_png(os.path.join(OUT, "undo.png"), undo_picture())
    write_palette_png(os.path.join(OUT, "redo.png"), redo_picture())


if __name__ == "__main__":
    main()
