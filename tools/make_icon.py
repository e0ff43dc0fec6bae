#!/usr/bin/env python3
"""Packs the program's icon pictures into the Windows icon file the executable carries.

src/resources/icon16.png to icon256.png (drawn by make_images.py, at the sizes of its
ICON_SIZES) become the images of src/resources/brelvo.ico, each stored as the PNG it is,
which Windows reads since Vista.
Only the standard library is used: python3 tools/make_icon.py
"""
import os
import struct
import sys

RESOURCES = os.path.join(os.path.dirname(__file__), "..", "src", "resources")
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from make_images import ICON_SIZES  # noqa: E402 - beside this script


def png_size(data):
    if data[:8] != b"\x89PNG\r\n\x1a\n" or data[12:16] != b"IHDR":
        raise ValueError("not a PNG file")
    return struct.unpack(">II", data[16:24])


def main():
    images = []
    for name in (f"icon{size}.png" for size in ICON_SIZES):
        with open(os.path.join(RESOURCES, name), "rb") as f:
            images.append(f.read())
    # ICONDIR, then one ICONDIRENTRY per image, then the images themselves.
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for data in images:
        width, height = png_size(data)
        out += struct.pack("<BBBBHHII", width % 256, height % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    out += b"".join(images)
    with open(os.path.join(RESOURCES, "brelvo.ico"), "wb") as f:
        f.write(out)


if __name__ == "__main__":
    main()
