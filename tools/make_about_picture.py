#!/usr/bin/env python3
"""Draws the About window's picture: a compact disc in front of a strip of film.

Writes a 47 x 47 PNG with 24 bits per pixel (8-bit RGB, no alpha) using only the
standard library, so the picture can be remade anywhere:

    python3 tools/make_about_picture.py src/resources/about-picture.png
"""

import math
import struct
import sys
import zlib

SIZE = 47
SAMPLES = 4  # per axis: each pixel is the mean of 4 x 4 sub-samples, for smooth edges

BACKGROUND = (28, 44, 92)
FILM = (24, 24, 24)
FILM_HOLE = (210, 200, 170)
FILM_FRAME = (120, 150, 200)


def film_colour(x, y):
    """A strip of film running diagonally from the lower left to the upper right."""
    # Coordinates along (u) and across (v) the strip.
    u = (x - y) / math.sqrt(2.0)
    v = (x + y - SIZE) / math.sqrt(2.0) + 9.0
    half = 9.0
    if abs(v) > half:
        return None
    # Sprocket holes near both edges, every 5 pixels along the strip.
    if abs(v) > half - 3.2 and abs(v) < half - 1.0 and (u % 5.0) < 2.4:
        return FILM_HOLE
    # Picture frames between the rows of holes, separated by thin dark bars.
    if abs(v) < half - 4.2 and (u % 10.0) > 1.2:
        return FILM_FRAME
    return FILM


def disc_colour(x, y):
    """A compact disc centred right of the middle, with a rainbow sheen."""
    cx, cy, outer, label, hole = 28.0, 20.0, 17.0, 6.0, 2.6
    dx, dy = x - cx, y - cy
    r = math.hypot(dx, dy)
    if r > outer:
        return None
    if r < hole:
        return None  # the hole shows what lies behind the disc
    if r < label:
        return (235, 235, 240) if r > hole + 1.0 else (170, 170, 180)
    angle = math.atan2(dy, dx)
    # Silver, tinted by a spectrum that turns twice around the disc.
    hue = (angle / (2 * math.pi) * 2.0) % 1.0
    tint = hsv(hue, 0.55, 1.0)
    shine = 0.55 + 0.45 * abs(math.cos(angle - 0.7))
    edge = 0.8 if r > outer - 1.0 else 1.0
    return tuple(min(255, int((0.5 * 200 + 0.5 * t) * shine * edge)) for t in tint)


def hsv(h, s, v):
    i = int(h * 6.0) % 6
    f = h * 6.0 - int(h * 6.0)
    p, q, t = v * (1 - s), v * (1 - s * f), v * (1 - s * (1 - f))
    r, g, b = [(v, t, p), (q, v, p), (p, v, t), (p, q, v), (t, p, v), (v, p, q)][i]
    return (r * 255, g * 255, b * 255)


def sample(x, y):
    colour = disc_colour(x, y)
    if colour is None:
        colour = film_colour(x, y)
    if colour is None:
        colour = BACKGROUND
    return colour


def render():
    rows = []
    for py in range(SIZE):
        row = bytearray()
        for px in range(SIZE):
            acc = [0.0, 0.0, 0.0]
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    c = sample(px + (sx + 0.5) / SAMPLES, py + (sy + 0.5) / SAMPLES)
                    for k in range(3):
                        acc[k] += c[k]
            row.extend(int(round(a / (SAMPLES * SAMPLES))) for a in acc)
        rows.append(bytes(row))
    return rows


def png(rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    # Bit depth 8, colour type 2 (RGB): 24 bits per pixel.
    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 2, 0, 0, 0)
    raw = b"".join(b"\x00" + row for row in rows)  # filter type 0 on every row
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    with open(sys.argv[1], "wb") as out:
        out.write(png(render()))


if __name__ == "__main__":
    main()
