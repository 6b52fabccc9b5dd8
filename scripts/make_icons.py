#!/usr/bin/env python3
"""Draws the interface icons (white on transparent, 64x64 PNG) into scenes/sprites/.

Run from anywhere; commit the PNGs it writes. Shapes are sampled 4x4 per pixel for smooth edges.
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


def png(path, inside):
    rows = []
    for py in range(SIZE):
        row = bytearray([0])
        for px in range(SIZE):
            hits = sum(inside(px + (i + 0.5) / 4, py + (j + 0.5) / 4) for i in range(4) for j in range(4))
            row += bytes([255, 255, 255, round(255 * hits / 16)])
        rows.append(bytes(row))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)

    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) + chunk(b"IEND", b"")
    with open(os.path.join(ROOT, path), "wb") as f:
        f.write(data)


def main():
    png("scenes/sprites/sound_on.png", lambda x, y: speaker(x, y) or waves(x, y))
    png("scenes/sprites/sound_off.png", lambda x, y: speaker(x, y) or cross(x, y))


if __name__ == "__main__":
    main()
