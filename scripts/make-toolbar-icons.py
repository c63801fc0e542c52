#!/usr/bin/env python3
"""Draws the main screen's toolbar and menu icons into the sample bundle's icons (the direction arrow that the
toolbar also shows is drawn by make-arrow-images.py).

Each icon is 24 by 24 RGBA pixels, a stack of filled shapes drawn as the program's built-in pictures are
(tools/builtinimages/draw.py: every pixel sampled 8 x 8 times for smooth edges), on a clear background. The volume, surface and bounding-box icons are drawn on opaque white instead, which the program
makes transparent when it loads them.

    make-toolbar-icons.py [<folder>]
"""
import math
import sys
from pathlib import Path

# The shapes, the sampling renderer and the PNG writer of the program's built-in pictures.
sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "tools/builtinimages"))
import draw  # noqa: E402

SIZE = 24

ORANGE = (246, 173, 70, 255)
RED = (210, 50, 40, 255)
GREEN = (60, 160, 70, 255)
BLUE = (50, 110, 200, 255)
DARK = (40, 40, 48, 255)
GREY = (150, 150, 160, 255)
WHITE = (255, 255, 255, 255)
YELLOW = (250, 215, 60, 255)


# The icons are laid out in pixels; the renderer samples the unit square.
def line(ax, ay, bx, by, width):
    return draw.stroke(ax, ay, bx, by, width)


def polyline(points, width):
    return draw.union(*(line(*points[i], *points[i + 1], width) for i in range(len(points) - 1)))


def disc(cx, cy, r):
    return draw.disc(cx, cy, r)


def ring(cx, cy, inner, outer):
    return draw.ring(cx, cy, inner, outer)


def rect(x0, y0, x1, y1):
    return draw.rounded_rect(x0, y0, x1, y1, 0)


def polygon(points):
    def inside(x, y):
        result = False
        j = len(points) - 1
        for i, (xi, yi) in enumerate(points):
            xj, yj = points[j]
            if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                result = not result
            j = i
        return result

    return inside


def marker(cx, cy, r, colour):
    """A landmark as the views draw one: a filled disc with a dark rim."""
    return [(disc(cx, cy, r), DARK), (disc(cx, cy, r - 1.2), colour)]


def plus(cx, cy, arm, width, colour):
    return [(draw.plus(cx, cy, arm, width), colour)]


def minus(cx, cy, arm, width, colour):
    return [(draw.minus(cx, cy, arm, width), colour)]


def curve_points(count=24):
    return [(3 + 18 * t, 15 - 10 * math.sin(math.pi * t)) for t in (i / (count - 1) for i in range(count))]


ICONS = {
    "SinglePointIcon.png": marker(12, 12, 7, ORANGE),
    "CurveIcon.png": [(polyline(curve_points(), 2.2), DARK)]
    + marker(3.5, 15, 3, RED) + marker(12, 5.2, 3, RED) + marker(20.5, 15, 3, RED),
    "PatchIcon.png": [(line(4 + 8 * i, 4, 4 + 8 * i, 20, 1.6), GREY) for i in range(3)]
    + [(line(4, 4 + 8 * i, 20, 4 + 8 * i, 1.6), GREY) for i in range(3)]
    + [layer for i in range(3) for j in range(3) for layer in marker(4 + 8 * i, 4 + 8 * j, 2.6, GREEN)],
    "LMEditIcon.png": marker(16, 16, 5, ORANGE)
    + [(polygon([(3, 2), (3, 16), (6.5, 12.5), (9.5, 19), (12, 18), (9, 11.5), (13.5, 11.5)]), DARK),
       (polygon([(4.3, 4.8), (4.3, 13.2), (6.8, 10.7), (9.9, 17.2), (10.5, 16.9), (7.5, 10.3), (10.8, 10.3)]), WHITE)],
    "LengthIcon.png": [(line(4, 18, 20, 6, 2), DARK)] + marker(4, 18, 3.2, RED) + marker(20, 6, 3.2, RED),
    "AngleIcon.png": [(line(4, 20, 21, 20, 2), DARK), (line(4, 20, 16, 5, 2), DARK), (ring(4, 20, 8, 9.6), BLUE)]
    + marker(4, 20, 3, RED),
    "PlaneIcon.png": [(polygon([(2, 17), (8, 5), (22, 5), (16, 17)]), DARK),
                      (polygon([(4.2, 15.8), (8.8, 6.3), (19.8, 6.3), (15.2, 15.8)]), BLUE)],
    "UseLightingIcon.png": [(disc(12, 10, 6.5), DARK), (disc(12, 10, 5.2), YELLOW), (rect(9, 16, 15, 21), DARK),
                            (rect(10.2, 16, 13.8, 19.8), GREY)],
    "ShowVolumeIcon.png": [(rect(0, 0, SIZE, SIZE), WHITE), (rect(4, 4, 20, 20), DARK),
                           (rect(5.2, 5.2, 18.8, 18.8), GREY), (disc(12, 12, 4.5), DARK)],
    "ShowSurfaceIcon.png": [(rect(0, 0, SIZE, SIZE), WHITE), (disc(12, 12, 9), DARK),
                            (disc(12, 12, 7.8), (200, 190, 170, 255)), (disc(9.5, 9, 3), (235, 230, 220, 255))],
    "ShowLandmarksIcon.png": marker(6, 7, 3.5, ORANGE) + marker(17, 6, 3.5, ORANGE) + marker(10, 17, 3.5, ORANGE),
    "ShowSemiLandmarksIcon.png": [(polyline(curve_points(), 1.2), GREY)]
    + [(disc(x, y, 1.8), GREEN) for x, y in curve_points(6)],
    "ShowBoundsIcon.png": [(rect(0, 0, SIZE, SIZE), WHITE)]
    + [(line(*a, *b, 1.6), DARK) for a, b in [((3, 8), (16, 8)), ((16, 8), (16, 21)), ((16, 21), (3, 21)),
                                              ((3, 21), (3, 8)), ((3, 8), (8, 3)), ((16, 8), (21, 3)),
                                              ((16, 21), (21, 16)), ((8, 3), (21, 3)), ((21, 3), (21, 16))]],
    "BlackWhiteBackgroundIcon.png": [(rect(3, 3, 21, 21), DARK),
                                     (polygon([(4.2, 4.2), (19.8, 4.2), (4.2, 19.8)]), (250, 250, 250, 255)),
                                     (polygon([(19.8, 4.2), (19.8, 19.8), (4.2, 19.8)]), (0, 0, 0, 255))],
    "JoinLMIcon.png": marker(12, 12, 4.5, RED) + [(line(2, 4, 7, 8.5, 2), DARK), (line(22, 4, 17, 8.5, 2), DARK),
                                                   (disc(2.5, 4, 2), RED), (disc(21.5, 4, 2), WHITE)],
    "SplitLMIcon.png": marker(12, 17, 4, RED) + [(line(12, 12.5, 5, 5, 2), DARK), (line(12, 12.5, 19, 5, 2), DARK)]
    + marker(5, 5, 2.8, RED) + marker(19, 5, 2.8, WHITE),
    "LandmarkSmaller.png": marker(9, 12, 4, ORANGE) + minus(18, 12, 4, 2.4, DARK),
    "LandmarkBigger.png": marker(8.5, 12, 6.5, ORANGE) + plus(19.5, 12, 3.5, 2.4, DARK),
    "UnpinIcon.png": [(disc(12, 8, 5), DARK), (disc(12, 8, 3.8), RED), (line(12, 12, 12, 21, 2), DARK),
                      (line(3, 21, 21, 3, 2.4), DARK)],
    "ShowSemiLandmarksFlagIcon.png": [(disc(x, y, 1.8), GREEN) for x, y in curve_points(5)]
    + [(line(15, 22, 15, 11, 1.6), DARK), (polygon([(15, 11), (22, 13.5), (15, 16)]), BLUE)],
}


def in_pixels(shape):
    return lambda x, y: shape(x * SIZE, y * SIZE)


def main():
    default = Path(__file__).resolve().parent.parent / "data/sample-bundle/Resources/Icons"
    folder = Path(sys.argv[1]) if len(sys.argv) > 1 else default
    folder.mkdir(parents=True, exist_ok=True)
    for name, layers in ICONS.items():
        pixels = draw.render(SIZE, [(in_pixels(shape), colour) for shape, colour in layers])
        draw.write_png(str(folder / name), SIZE, pixels)


if __name__ == "__main__":
    main()
