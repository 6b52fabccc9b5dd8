#!/usr/bin/env python3
"""Draws the interface icons (white on transparent, 64x64 PNG) into scenes/sprites/.

Run from anywhere; commit the PNGs it writes. Shapes are sampled 4x4 per pixel for smooth edges.
`app_icon(size)` draws the installable app's icon (scripts/web_page.py writes it at build time).
"""
import math
import os
import struct
import zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
SIZE = 64


def speaker(x, y):
    if 10 <= x <= 22 and 24 <= y <= 40:
        return True
    if 22 <= x <= 36:
        half = 8 + (x - 22) * (12.0 / 14.0)  # the cone widens from 8 to 20 half-height
        return abs(y - 32) <= half
    return False


def waves(x, y):
    d, a = math.hypot(x - 36, y - 32), math.degrees(math.atan2(y - 32, x - 36))
    return abs(a) <= 50 and (abs(d - 12) <= 2.5 or abs(d - 21) <= 2.5)


def cross(x, y):
    cx, cy = 50, 32
    if abs(x - cx) > 9 or abs(y - cy) > 9:
        return False
    return abs((x - cx) - (y - cy)) <= 2.8 or abs((x - cx) + (y - cy)) <= 2.8


def encode(size, rows, colour):
    """A PNG of `size` square from rows of RGB(A) bytes (4 channels if `colour` is 6, else 3)."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)

    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, colour, 0, 0, 0))
    return data + chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) + chunk(b"IEND", b"")


def png(path, inside):
    rows = []
    for py in range(SIZE):
        row = bytearray([0])
        for px in range(SIZE):
            hits = sum(inside(px + (i + 0.5) / 4, py + (j + 0.5) / 4) for i in range(4) for j in range(4))
            row += bytes([255, 255, 255, round(255 * hits / 16)])
        rows.append(bytes(row))
    with open(os.path.join(ROOT, path), "wb") as f:
        f.write(encode(SIZE, rows, 6))


def app_icon(size):
    """The app's icon as PNG bytes: an orange ring with the drone's light in it, on the evening
    sky of the first level, drawn in unit coordinates and sampled 2x2 per pixel. Everything
    that matters lies within the middle 80 %, the part a launcher's mask always keeps."""
    sky_top, sky_bottom = (44, 86, 160), (250, 170, 120)
    ring, light = (255, 140, 30), (255, 255, 255)

    def colour(x, y):
        d = math.hypot(x - 0.5, y - 0.5)
        if 0.24 <= d <= 0.32:
            return ring
        if d <= 0.07:
            return light
        t = y
        return tuple(sky_top[i] + (sky_bottom[i] - sky_top[i]) * t for i in range(3))

    rows = []
    for py in range(size):
        row = bytearray([0])
        for px in range(size):
            samples = [colour((px + (i + 0.5) / 2) / size, (py + (j + 0.5) / 2) / size) for i in range(2) for j in range(2)]
            row += bytes(round(sum(s[c] for s in samples) / 4) for c in range(3))
        rows.append(bytes(row))
    return encode(size, rows, 2)


def main():
    png("scenes/sprites/sound_on.png", lambda x, y: speaker(x, y) or waves(x, y))
    png("scenes/sprites/sound_off.png", lambda x, y: speaker(x, y) or cross(x, y))


if __name__ == "__main__":
    main()
