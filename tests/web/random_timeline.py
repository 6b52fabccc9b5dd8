#!/usr/bin/env python3
"""Writes a random touch timeline: random_timeline.py SEED FRAMES > FILE.

It starts the level, then holds and releases the finger for random spells at random places,
sometimes dragging it, sometimes pressing a key, like a restless player; the same seed gives
the same file."""
import random
import sys


def timeline(seed, frames):
    rnd = random.Random(seed)
    lines = ["# random touches, seed %d, %d frames" % (seed, frames),
             "%d touch-down @/Base/Canvas/TapToPlay" % rnd.randint(1, 20)]
    frame = int(lines[-1].split()[0]) + rnd.randint(1, 30)
    lines.append("%d touch-up" % frame)
    while True:
        frame += rnd.randint(1, 60)
        if frame >= frames:
            break
        if rnd.random() < 0.05:
            key = rnd.choice(["space", "s", "escape", "up", "a"])
            lines.append("%d key-down %s" % (frame, key))
            frame += rnd.randint(1, 20)
            lines.append("%d key-up %s" % (frame, key))
            continue
        lines.append("%d touch-down %.1f %.1f" % (frame, rnd.uniform(0, 540), rnd.uniform(0, 960)))
        for _ in range(rnd.choice([0, 0, 1, 3])):
            frame += rnd.randint(1, 15)
            lines.append("%d touch-move %.2f %.2f" % (frame, rnd.uniform(0, 540), rnd.uniform(0, 960)))
        frame += rnd.randint(1, 90)
        lines.append("%d touch-up" % frame)
    return "\n".join(lines) + "\n"


if __name__ == "__main__":
    sys.stdout.write(timeline(int(sys.argv[1]), int(sys.argv[2])))
