#!/usr/bin/env python3
"""Writes the two hoop-flight benchmark levels and their input timelines.

small: 200 route points, point i at (|i mod 20 - 10| - 5, 3 + 3 sin(0.13 i), -3.85 i), follower
speed 10, hoop spacing fixed at 6 (bigDanceScene on), 20 static 2 x 3 x 2 box obstacles beside
the route, the floating-text and burst pools at their default sizes; big: the same with 2,000
route points and 200 obstacles. The timeline starts the level, then holds the finger for 20
frames and releases it for 20 frames, over and over, for 6,000 frames.

Run from the repository: bench/make_levels.py; commit what it writes.
"""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "scripts"))
import hoops_route as hr  # noqa: E402

FRAMES = 6000


def point(i):
    return (abs(i % 20 - 10) - 5.0, round(3 + 3 * math.sin(0.13 * i), 4), round(-3.85 * i, 4))


def level(name, count, obstacles):
    points = [point(i) for i in range(count)]
    hr.SPEED = 10.0
    every = count // obstacles
    boxes = []
    for n in range(obstacles):
        x, y, z = points[n * every + every // 2]
        side = 1 if n % 2 == 0 else -1
        # Beside the route, clear of the drone: static colliders on the fail layer.
        boxes.append(hr.box("Obstacle%03d" % n, (x + side * 4.0, y, z), 0, (2, 3, 2),
                            "scenes/materials/obstacle_red.json"))
    data = hr.scene(name, "Benchmark level (written by bench/make_levels.py).", points, [], True,
                    [{"name": "Obstacles", "children": boxes}])
    # Route points are named by index; four digits keep the big level's names in order.
    route = next(o for o in data["objects"] if o["name"] == "Route")
    for k, child in enumerate(route["children"]):
        child["name"] = "P%04d" % k
    route["components"][0]["fields"]["waypoints"] = ["/Route/P%04d" % k for k in range(count)]
    carrier = next(o for o in data["objects"] if o["name"] == "Carrier")
    carrier["components"][0]["fields"]["waypoints"] = ["/Route/P0000"]
    hr.write("bench/%s.json" % name, data)


def timeline():
    lines = ["# Benchmark input: start the level, then hold 20 frames and release 20, over and over.",
             "2 touch-down @/Base/Canvas/TapToPlay", "4 touch-up"]
    f = 10
    while f + 20 < FRAMES:
        lines += ["%d touch-down 270 480" % f, "%d touch-up" % (f + 20)]
        f += 40
    with open(os.path.join(hr.ROOT, "bench/hoops_input.txt"), "w") as out:
        out.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    level("hoops_small", 200, 20)
    level("hoops_big", 2000, 200)
    timeline()
