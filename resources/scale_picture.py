#!/usr/bin/python3
"""Scales the window picture (Launcher.png) at build time to the picture control's size at each
common density, so the launcher draws it without decoding or scaling anything.

Usage: scale_picture.py PICTURE OUTPUT_FOLDER WIDTH HEIGHT DPI...
WIDTH x HEIGHT is the control's size at 96 dpi; at DPI each edge is scaled as the window scales
them (x * dpi / 96, halves rounded up). Writes Launcher-<dpi>.bmp for each DPI and
PrescaledPictures.rc, the resource lines that embed them.

Each BMP is 32-bit, top-down, with premultiplied alpha: the form AlphaBlend draws. The scaler is
the launcher's own (launcher/AreaScaling.cpp), step for step in IEEE doubles: area
averaging of premultiplied pixels, rows first, taps in ascending order, halves rounded up. So a
picture scaled here is the one the launcher would scale from the asset at run time, to the bit.
Needs Debian's python3-pil and python3-numpy.
"""
import math
import struct
import sys
from pathlib import Path

import numpy
from PIL import Image

PRESCALED_ID_BASE = 1000  # IDR_WINDOW_PICTURE_AT_DPI + dpi, as in ResourceIds.h


def scale_length(length, dpi):
    return (length * dpi + 48) // 96


def taps(source, target):
    """For each target index: the first source index and the weights of the source indices it covers."""
    scale = source / target
    out = []
    for i in range(target):
        low, high = i * scale, (i + 1) * scale
        first, last = int(math.floor(low)), min(source, int(math.ceil(high)))
        out.append((first, [(min(high, j + 1) - max(low, j)) / scale for j in range(first, last)]))
    return out


def scale(bgra, width, height):
    """Premultiplied BGRA bytes of `bgra` (straight alpha, uint8 H x W x 4) scaled to width x height."""
    source_height, source_width = bgra.shape[:2]
    row_taps = taps(source_height, height)
    column_taps = taps(source_width, width)
    count = max(len(w) for _, w in column_taps)
    # Column taps as arrays; missing taps weigh 0 and add nothing (x + 0.0 == x).
    index = numpy.zeros((width, count), dtype=numpy.int64)
    weight = numpy.zeros((width, count), dtype=numpy.float64)
    for x, (first, weights) in enumerate(column_taps):
        for k, w in enumerate(weights):
            index[x, k] = first + k
            weight[x, k] = w
    out = numpy.empty((height, width, 4), dtype=numpy.uint8)
    for y, (first, weights) in enumerate(row_taps):
        accumulated = numpy.zeros((source_width, 4), dtype=numpy.float64)
        for k, w in enumerate(weights):
            row = bgra[first + k].astype(numpy.float64)
            premultiplied = numpy.empty_like(row)
            premultiplied[:, :3] = row[:, :3] * row[:, 3:4] / 255.0
            premultiplied[:, 3] = row[:, 3]
            accumulated += w * premultiplied
        total = numpy.zeros((width, 4), dtype=numpy.float64)
        for k in range(count):
            total += weight[:, k:k + 1] * accumulated[index[:, k]]
        out[y] = numpy.clip(numpy.floor(total + 0.5), 0, 255).astype(numpy.uint8)
    return out


def bmp(pixels):
    height, width = pixels.shape[:2]
    data = pixels.tobytes()
    info = struct.pack("<IiiHHIIiiII", 40, width, -height, 1, 32, 0, len(data), 3780, 3780, 0, 0)
    header = struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(data), 0, 0, 14 + len(info))
    return header + info + data


def main():
    if len(sys.argv) < 6:
        sys.exit(__doc__)
    picture, out = Path(sys.argv[1]), Path(sys.argv[2])
    width, height = int(sys.argv[3]), int(sys.argv[4])
    dpis = [int(d) for d in sys.argv[5:]]
    out.mkdir(parents=True, exist_ok=True)
    rgba = numpy.asarray(Image.open(picture).convert("RGBA"))
    bgra = numpy.ascontiguousarray(rgba[:, :, [2, 1, 0, 3]])
    lines = ["// Made by scale_picture.py: the window picture at the common densities.\n"]
    for dpi in dpis:
        name = out / ("Launcher-%d.bmp" % dpi)
        name.write_bytes(bmp(scale(bgra, scale_length(width, dpi), scale_length(height, dpi))))
        lines.append('%d RCDATA "%s"\n' % (PRESCALED_ID_BASE + dpi, name.resolve().as_posix()))
    (out / "PrescaledPictures.rc").write_text("".join(lines))


if __name__ == "__main__":
    main()
