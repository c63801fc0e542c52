#!/usr/bin/env python3
"""Draws the four direction-arrow pictures of curves and patches into the sample bundle's images.

Each picture is 32 pixels across and 128 along the direction of travel (rows grow with it): a shaft and a head
pointing towards the last row, in the arrow's colour with a darker rim, on a clear background.
"""
import struct
import sys
import zlib
from pathlib import Path

WIDTH, HEIGHT = 32, 128
ARROWS = {
    "CurveArrow.png": (220, 70, 20),
    "CurveArrowSelected.png": (255, 230, 0),
    "PatchArrow.png": (40, 110, 200),
    "PatchArrowSelected.png": (255, 230, 0),
}


def inside(x, y):
    cx = (WIDTH - 1) / 2.0
    head = HEIGHT * 0.6
    if y < head:
        return abs(x - cx) <= WIDTH * 0.18 and y >= 4
    half = (HEIGHT - 3 - y) / (HEIGHT - 3 - head) * (WIDTH / 2.0 - 1)
    return abs(x - cx) <= half


def pixel(x, y, colour):
    if not inside(x, y):
        return (0, 0, 0, 0)
    rim = any(not inside(x + dx, y + dy) for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)))
    if rim:
        return tuple(c // 2 for c in colour) + (255,)
    return colour + (230,)


def png(colour):
    rows = b"".join(b"\0" + b"".join(bytes(pixel(x, y, colour)) for x in range(WIDTH)) for y in range(HEIGHT))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", WIDTH, HEIGHT, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")


def main():
    default = Path(__file__).resolve().parent.parent / "data/sample-bundle/Resources/Images"
    folder = Path(sys.argv[1]) if len(sys.argv) > 1 else default
    for name, colour in ARROWS.items():
        (folder / name).write_bytes(png(colour))


if __name__ == "__main__":
    main()
