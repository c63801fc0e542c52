#!/usr/bin/env python3
"""Draws the program's built-in pictures (toolbar icons of the font-size commands, the font-size overlay's
buttons, the resize grip and the tab strip's close crosses) as RGBA PNG files. Every picture but the crosses is a
stack of filled shapes, each pixel sampled 8 x 8 times for smooth edges; the crosses are set pixel by pixel. Run it again after changing a shape, then turn the PNG files into source with the
builtinimages program (see README.md next to this script).

    draw.py <folder>
"""
import math
import os
import struct
import sys
import zlib

SAMPLES = 8


def segment_distance(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    length = dx * dx + dy * dy
    t = 0.0 if length == 0 else max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / length))
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy))


def stroke(ax, ay, bx, by, width):
    return lambda x, y: segment_distance(x, y, ax, ay, bx, by) <= width / 2


def disc(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ring(cx, cy, inner, outer):
    return lambda x, y: inner * inner <= (x - cx) ** 2 + (y - cy) ** 2 <= outer * outer


def rounded_rect(x0, y0, x1, y1, r):
    def inside(x, y):
        if not (x0 <= x <= x1 and y0 <= y <= y1):
            return False
        cx = min(max(x, x0 + r), x1 - r)
        cy = min(max(y, y0 + r), y1 - r)
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
    return inside


def union(*shapes):
    return lambda x, y: any(s(x, y) for s in shapes)


def letter_a(x0, y0, x1, y1, width):
    """A capital A whose strokes fit the box (x0, y0) to (x1, y1), y growing downwards."""
    h = width / 2
    mid = (x0 + x1) / 2
    left = stroke(mid, y0 + h, x0 + h, y1 - h, width)
    right = stroke(mid, y0 + h, x1 - h, y1 - h, width)
    bar_y = y0 + (y1 - y0) * 0.64
    t = (bar_y - y0) / (y1 - y0)
    bar = stroke(mid - (mid - x0) * t, bar_y, mid + (x1 - mid) * t, bar_y, width * 0.85)
    return union(left, right, bar)


def plus(cx, cy, arm, width):
    return union(stroke(cx - arm, cy, cx + arm, cy, width), stroke(cx, cy - arm, cx, cy + arm, width))


def minus(cx, cy, arm, width):
    return stroke(cx - arm, cy, cx + arm, cy, width)


def render(size, layers):
    """layers: (shape, (r, g, b, a)) from bottom to top, shapes in the unit square."""
    pixels = bytearray()
    for py in range(size):
        for px in range(size):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    x = (px + (sx + 0.5) / SAMPLES) / size
                    y = (py + (sy + 0.5) / SAMPLES) / size
                    r = g = b = a = 0.0
                    for shape, colour in layers:
                        if shape(x, y):
                            ca = colour[3] / 255.0
                            r = colour[0] * ca + r * (1 - ca)
                            g = colour[1] * ca + g * (1 - ca)
                            b = colour[2] * ca + b * (1 - ca)
                            a = ca + a * (1 - ca)
                    acc[0] += r
                    acc[1] += g
                    acc[2] += b
                    acc[3] += a
            n = SAMPLES * SAMPLES
            alpha = acc[3] / n
            if alpha <= 0:
                pixels += bytes(4)
                continue
            pixels += bytes([min(255, round(acc[0] / n / alpha)), min(255, round(acc[1] / n / alpha)),
                             min(255, round(acc[2] / n / alpha)), min(255, round(alpha * 255))])
    return pixels


def write_png(path, size, pixels):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    raw = b"".join(b"\x00" + bytes(pixels[y * size * 4:(y + 1) * size * 4]) for y in range(size))
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)))
        out.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        out.write(chunk(b"IEND", b""))


INK = (30, 45, 90, 255)
GREEN = (25, 150, 55, 255)
RED = (200, 45, 35, 255)
GREY = (95, 95, 105, 255)
BLUE = (35, 95, 200, 255)
WHITE = (255, 255, 255, 255)


def toolbar_icon(kind, size):
    pen = max(1.6, size / 9.0) / size
    if kind == "Increase":
        return [(letter_a(0.04, 0.22, 0.70, 0.96, pen * 1.15), INK), (plus(0.78, 0.22, 0.17, pen), GREEN)]
    if kind == "Decrease":
        return [(letter_a(0.10, 0.44, 0.56, 0.96, pen), INK), (minus(0.76, 0.24, 0.17, pen), RED)]
    if kind == "Default":
        return [(letter_a(0.06, 0.30, 0.62, 0.96, pen), INK),
                (minus(0.80, 0.16, 0.15, pen * 0.9), GREY), (minus(0.80, 0.38, 0.15, pen * 0.9), GREY)]
    # About: a white letter i on a blue disc.
    return [(disc(0.5, 0.5, 0.47), BLUE), (disc(0.5, 0.27, 0.085), WHITE),
            (stroke(0.5, 0.45, 0.5, 0.76, 0.15), WHITE)]


def overlay_button(larger):
    face = rounded_rect(0.03, 0.03, 0.97, 0.97, 0.17)
    inner = rounded_rect(0.07, 0.07, 0.93, 0.93, 0.13)
    layers = [(face, (215, 220, 230, 230)), (inner, (55, 60, 75, 215))]
    if larger:
        layers += [(letter_a(0.13, 0.24, 0.69, 0.86, 0.095), WHITE), (plus(0.76, 0.27, 0.12, 0.075), WHITE)]
    else:
        layers += [(letter_a(0.20, 0.44, 0.58, 0.84, 0.075), WHITE), (minus(0.74, 0.30, 0.12, 0.075), WHITE)]
    return layers


def resize_grip():
    # A rounded patch in the lower-right corner: mid-grey outer arc, white and grey arcs, white centre.
    c = 1.0
    return [(ring(c, c, 0.78, 0.97), (128, 128, 128, 255)), (ring(c, c, 0.58, 0.78), WHITE),
            (ring(c, c, 0.38, 0.58), (160, 160, 160, 255)), (disc(c, c, 0.38), WHITE)]


def close_cross(colour):
    """An 8 x 8 diagonal cross inside a clear one-pixel border: alpha 255 on both diagonals, 207 just right of them
    and 159 just left of them."""
    size = 8
    pixels = bytearray()
    for y in range(size):
        for x in range(size):
            alpha = 0
            if 0 < x < size - 1 and 0 < y < size - 1:
                for offset in (x - y, (size - 1 - x) - y):
                    alpha = max(alpha, {0: 255, 1: 207, -1: 159}.get(offset, 0))
            pixels += bytes(colour + (alpha,)) if alpha else bytes(4)
    return pixels


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "."
    os.makedirs(folder, exist_ok=True)
    pictures = []
    for kind in ("Increase", "Decrease", "Default", "About"):
        for size in (16, 24):
            name = ("AboutPivraIcon" if kind == "About" else kind + "FontIcon") + str(size)
            pictures.append((name, size, toolbar_icon(kind, size)))
    pictures.append(("DecreaseFontOverlayImage", 60, overlay_button(False)))
    pictures.append(("IncreaseFontOverlayImage", 60, overlay_button(True)))
    pictures.append(("ResizeGripIcon", 12, resize_grip()))
    pictures.append(("TabCloseIcon", 8, close_cross((255, 0, 0))))
    pictures.append(("TabCloseIconDisabled", 8, close_cross((140, 140, 140))))
    # A picture is its layers, or its size x size x 4 RGBA bytes where every pixel is set by hand.
    for name, size, picture in pictures:
        pixels = picture if isinstance(picture, (bytes, bytearray)) else render(size, picture)
        write_png(os.path.join(folder, name + ".png"), size, pixels)


if __name__ == "__main__":
    main()
