#!/usr/bin/env python3
"""Draws the launcher's window picture (Launcher.png) and its icon (Launcher.ico).

Standard library only (zlib), so the build machine needs nothing but python3.
Usage: make_images.py OUTPUT_FOLDER
"""
import struct
import sys
import zlib
from pathlib import Path

# The picture is large on purpose: the window scales it down to its own size at every density.
WIDTH, HEIGHT = 3543, 2362

# 5 x 7 block letters, one string per row, '#' is ink.
GLYPHS = {
    "A": [".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"],
    "E": ["#####", "#....", "#....", "####.", "#....", "#....", "#####"],
    "F": ["#####", "#....", "#....", "####.", "#....", "#....", "#...."],
    "K": ["#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"],
    "L": ["#....", "#....", "#....", "#....", "#....", "#....", "#####"],
    "N": ["#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#", "#...#"],
    "O": [".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."],
    "R": ["####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"],
    "S": [".####", "#....", "#....", ".###.", "....#", "....#", "####."],
    "T": ["#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."],
    "V": ["#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."],
    "W": ["#...#", "#...#", "#...#", "#.#.#", "#.#.#", "##.##", "#...#"],
    " ": [".....", ".....", ".....", ".....", ".....", ".....", "....."],
}


def text_spans(text, cell):
    """Ink spans per glyph row: (row, x0, x1) in cells, and the text's width in cells."""
    spans = []
    for index, ch in enumerate(text):
        left = index * 6
        for row, bits in enumerate(GLYPHS[ch]):
            col = 0
            while col < 5:
                if bits[col] == "#":
                    start = col
                    while col < 5 and bits[col] == "#":
                        col += 1
                    spans.append((row, left + start, left + col))
                else:
                    col += 1
    return spans, len(text) * 6 - 1


def lerp(a, b, t):
    return int(round(a + (b - a) * t))


def make_rows(width, height, lines):
    """RGBA rows: a blue vertical gradient whose lower edge fades out, with lines of block text."""
    top, bottom = (18, 52, 96), (70, 140, 200)
    fade_from = int(height * 0.82)  # the bottom band lets the window colour through
    # Text placement: each line centred, with its top at a fraction of the height.
    placed = []
    for text, cell, top_fraction, colour in lines:
        spans, cells_wide = text_spans(text, cell)
        x_origin = (width - cells_wide * cell) // 2
        y_origin = int(height * top_fraction)
        placed.append((spans, cell, x_origin, y_origin, colour))
    rows = []
    for y in range(height):
        t = y / (height - 1)
        alpha = 255 if y < fade_from else lerp(255, 0, (y - fade_from) / (height - 1 - fade_from))
        pixel = bytes((lerp(top[0], bottom[0], t), lerp(top[1], bottom[1], t), lerp(top[2], bottom[2], t), alpha))
        row = bytearray(pixel * width)
        for spans, cell, x0, y0, colour in placed:
            for shadow, ink in ((cell // 6, (8, 24, 48, alpha)), (0, colour + (alpha,))):
                glyph_row, inside = divmod(y - y0 - shadow, cell)
                if y - y0 - shadow < 0 or glyph_row >= 7:
                    continue
                for row_index, c0, c1 in spans:
                    if row_index == glyph_row:
                        a = x0 + shadow + c0 * cell
                        b = x0 + shadow + c1 * cell
                        row[a * 4:b * 4] = bytes(ink) * (b - a)
        rows.append(bytes(row))
    return rows


def png(width, height, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    # Filter type 0 on every row: rows are runs of one pixel value, which zlib packs well as they are.
    raw = b"".join(b"\x00" + row for row in rows)
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def icon_image(size):
    """One 32-bit icon entry (BITMAPINFOHEADER + bottom-up BGRA + AND mask): a blue tile with a K."""
    glyph = GLYPHS["K"]
    cell = max(1, size // 9)
    x0 = (size - 5 * cell) // 2
    y0 = (size - 7 * cell) // 2
    margin = max(1, size // 16)
    pixels = bytearray()
    for y in reversed(range(size)):
        for x in range(size):
            inside = margin <= x < size - margin and margin <= y < size - margin
            gx, gy = (x - x0) // cell, (y - y0) // cell
            ink = 0 <= gx < 5 and 0 <= gy < 7 and x >= x0 and y >= y0 and glyph[gy][gx] == "#"
            if ink:
                pixels += bytes((255, 255, 255, 255))
            elif inside:
                t = y / size
                pixels += bytes((lerp(96, 200, t), lerp(52, 140, t), lerp(18, 70, t), 255))
            else:
                pixels += bytes(4)
    mask_stride = ((size + 31) // 32) * 4
    mask = bytes(mask_stride * size)  # alpha decides; the mask is all "opaque"
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(pixels) + len(mask), 0, 0, 0, 0)
    return header + bytes(pixels) + mask


def ico(sizes):
    images = [icon_image(s) for s in sizes]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, image in zip(sizes, images):
        out += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
    return out + b"".join(images)


def main():
    out = Path(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).parent)
    out.mkdir(parents=True, exist_ok=True)
    lines = [
        ("KORVEL OSTRANE", 40, 0.22, (255, 255, 255)),
        ("SOFTWARE", 28, 0.45, (200, 226, 255)),
    ]
    rows = make_rows(WIDTH, HEIGHT, lines)
    (out / "Launcher.png").write_bytes(png(WIDTH, HEIGHT, rows))
    (out / "Launcher.ico").write_bytes(ico([16, 24, 32, 48]))


if __name__ == "__main__":
    main()
