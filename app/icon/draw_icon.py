#!/usr/bin/env python3
"""Draws the icon of the setup program and writes it as a Windows .ico file.

    draw_icon.py OUTPUT.ico

The picture: the blue problem book of the product, its pages showing at the right and at the
bottom, a white label on its cover, and a green arrow pointing down into it, for "install".
It is described once, in a square of 48 units, and drawn at 16, 32 and 48 pixels, each size
from the shapes themselves (8 x 8 samples a pixel, so the edges are smooth), into 32-bit
images with an alpha channel and the 1-bit mask that older Windows versions read.
"""
import struct
import sys

UNITS = 48
SIZES = (16, 32, 48)
SAMPLES = 8

BOOK_OUTLINE = (0, 0, 96)
BOOK = (0, 0, 192)
SPINE = (0, 0, 128)
PAGES = (250, 248, 236)
PAGE_EDGE = (150, 150, 150)
LABEL = (255, 255, 255)
LABEL_LINE = (0, 0, 192)
ARROW_OUTLINE = (0, 80, 0)
ARROW = (40, 176, 40)


def rect(x0, y0, x1, y1):
    return lambda x, y: x0 <= x < x1 and y0 <= y < y1


def triangle(a, b, c):
    def side(p, q, x, y):
        return (q[0] - p[0]) * (y - p[1]) - (q[1] - p[1]) * (x - p[0])

    def inside(x, y):
        d1, d2, d3 = side(a, b, x, y), side(b, c, x, y), side(c, a, x, y)
        return (d1 >= 0 and d2 >= 0 and d3 >= 0) or (d1 <= 0 and d2 <= 0 and d3 <= 0)

    return inside


# Back to front: each sample takes the colour of the last shape that covers it.
SHAPES = [
    # the pages, behind the cover
    (rect(12, 7, 39, 45), PAGE_EDGE),
    (rect(13, 8, 38, 44), PAGES),
    # the cover with its spine
    (rect(8, 3, 36, 42), BOOK_OUTLINE),
    (rect(9, 4, 35, 41), BOOK),
    (rect(9, 4, 13, 41), SPINE),
    # the label
    (rect(17, 9, 31, 18), LABEL),
    (rect(19, 12, 29, 13.5), LABEL_LINE),
    (rect(19, 15, 26, 16.5), LABEL_LINE),
    # the arrow: outline first, then its body
    (rect(25.5, 18.5, 38.5, 31), ARROW_OUTLINE),
    (triangle((18.5, 29.5), (45.5, 29.5), (32, 47)), ARROW_OUTLINE),
    (rect(27, 20, 37, 31), ARROW),
    (triangle((21.5, 31), (42.5, 31), (32, 44.5)), ARROW),
]


def draw(size):
    """Rows top to bottom of (r, g, b, a) pixels."""
    rows = []
    step = UNITS / size / SAMPLES
    for py in range(size):
        row = []
        for px in range(size):
            total = [0, 0, 0]
            covered = 0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    x = (px * SAMPLES + sx + 0.5) * step
                    y = (py * SAMPLES + sy + 0.5) * step
                    colour = None
                    for inside, c in SHAPES:
                        if inside(x, y):
                            colour = c
                    if colour is not None:
                        covered += 1
                        for i in range(3):
                            total[i] += colour[i]
            if covered == 0:
                row.append((0, 0, 0, 0))
            else:
                row.append(tuple(round(t / covered) for t in total) +
                           (round(255 * covered / SAMPLES ** 2),))
        rows.append(row)
    return rows


def icon_image(rows):
    """One image of the .ico file: a BITMAPINFOHEADER, the colour rows and the mask rows,
    both bottom to top as bitmaps store them."""
    size = len(rows)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    colour = b"".join(bytes((b, g, r, a)) for row in reversed(rows) for (r, g, b, a) in row)
    mask_row_bytes = (size + 31) // 32 * 4
    mask = b""
    for row in reversed(rows):
        bits = bytearray(mask_row_bytes)
        for x, (_, _, _, a) in enumerate(row):
            if a == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bytes(bits)
    return header + colour + mask


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: draw_icon.py OUTPUT.ico")
    images = [icon_image(draw(size)) for size in SIZES]
    directory = struct.pack("<HHH", 0, 1, len(images))
    offset = len(directory) + 16 * len(images)
    entries = b""
    for size, image in zip(SIZES, images):
        entries += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
    with open(sys.argv[1], "wb") as out:
        out.write(directory + entries + b"".join(images))


if __name__ == "__main__":
    main()
