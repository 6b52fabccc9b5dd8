#!/usr/bin/env python3
"""Writes the two hoop-flight benchmark levels and their input timeline: the peer engine's
workload (shared/peers/godot3, "The workload, exactly") in our scenes.

small: 200 route points, point i at (|i mod 20 - 10| - 5, 3 + 3 sin(0.13 i), -3.85 i), follower
speed 10; 30 rings at route points 6, 12, ... 180, each where our drone is when the carrier passes
that point (bench/drone_path.txt); 20 static 2 x 3 x 2 boxes 8 units beside the route at points
5, 15, 25, ...; the floating-text and burst pools at their default sizes; as in the peer's scene, a
camera fixed on the carrier (no follow) and no shadow under the drone. big: the same with
2,000 route points, 300 rings and 200 boxes. hoops_small_game and hoops_big_game are the same
levels with the game's own view: the drone camera following the drone, and its shadow. The finger is held for frames 0-19, released for
20-39, and so on; the first hold is on the start area and starts the level.

The ring heights come from a calibration run of our own drone, as the peer calibrated its own:
  build/release/bench/quillfen_level --calibrate bench/hoops_big.json > bench/drone_path.txt
then run this again. Run from the repository: bench/make_levels.py; commit what it writes.
"""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "scripts"))
import hoops_route as hr  # noqa: E402
from scene_files import ROOT  # noqa: E402

FRAMES = 6000


def point(i):
    return (abs(i % 20 - 10) - 5.0, round(3 + 3 * math.sin(0.13 * i), 4), round(-3.85 * i, 4))


def drone_path():
    """Route point -> where the calibration run's drone was as the carrier passed it."""
    path = {}
    try:
        with open(os.path.join(ROOT, "bench/drone_path.txt")) as f:
            for line in f:
                if line.strip() and not line.startswith("#"):
                    k, x, y, z = line.split()
                    path[int(k)] = (float(x), float(y), float(z))
    except FileNotFoundError:
        pass
    return path


def level(name, count, obstacles, hoops, peer_view=True):
    points = [point(i) for i in range(count)]
    hr.SPEED = 10.0
    every = count // obstacles
    boxes = []
    for n in range(obstacles):
        x, y, z = points[n * every + every // 2]
        side = 1 if n % 2 == 0 else -1
        # Beside the route, clear of the drone: static colliders on the fail layer.
        boxes.append(hr.box("Obstacle%03d" % n, (x + side * 8.0, y, z), 0, (2, 3, 2),
                            "scenes/materials/obstacle_red.json"))
    # Rings where the drone will be; past the calibrated stretch (never reached), on the route.
    path = drone_path()
    rings = []
    for j in range(hoops):
        k = 6 * (j + 1)
        a, b = points[k], points[min(k + 1, count - 1)]
        yaw = math.degrees(math.atan2(b[0] - a[0], b[2] - a[2]))
        pos = path.get(k, a)
        rings.append({"name": "H%04d" % k, "template": "scenes/templates/hoop.json",
                      "position": [round(v, 4) for v in pos], "euler": [0, round(yaw, 2), 0]})
    data = hr.scene(name, "Benchmark level (written by bench/make_levels.py).", points, [], False,
                    [{"name": "Hoops", "children": rings}, {"name": "Obstacles", "children": boxes}])
    # The game's levels bring their routes with them; this one has its own, in the scene. Its
    # points are plain markers named by index; four digits keep the big level's names in order.
    route = {"name": "Route", "components": [{"type": "Waypoints", "fields": {
        "waypoints": ["/Route/P%04d" % k for k in range(count)]}}],
        "children": [{"name": "P%04d" % k, "position": list(p)} for k, p in enumerate(points)]}
    after_levels = next(i for i, o in enumerate(data["objects"]) if o["name"] == "Levels") + 1
    data["objects"].insert(after_levels, route)
    carrier = next(o for o in data["objects"] if o["name"] == "Carrier")
    fields = carrier["components"][0]["fields"]
    follow = {"waypoints": ["/Route/P0000"], "wp": "/Route:Waypoints"}
    carrier["components"][0]["fields"] = {k: v for k, v in fields.items() if k not in ("waypoints", "levelRoute", "percentageManager")}
    carrier["components"][0]["fields"].update(follow)
    carrier["components"][0]["fields"]["percentageManager"] = fields["percentageManager"]
    drone = next(ch for ch in carrier["children"] if ch["name"] == "Drone")
    for c in drone["components"]:
        if c["type"] == "ColorIndicator":
            c["fields"].pop("levelRoute")
            c["fields"]["route"] = "/Route:Waypoints"
        if c["type"] == "DroneControl":
            c["fields"].pop("crashCamera", None)
    if peer_view:
        # A camera fixed on the carrier, and no shadow under the drone.
        camera = next(ch for ch in carrier["children"] if ch["name"] == "Camera")
        camera["components"] = [c for c in camera["components"] if c["type"] != "DroneCamera"]
        data["objects"] = [o for o in data["objects"] if o["name"] != "DroneShadow"]
    hr.write("bench/%s.json" % name, data)


def timeline():
    lines = ["# Benchmark input: hold 20 frames (the first hold starts the level) and release 20, over and over."]
    for f in range(0, FRAMES, 40):
        lines += ["%d touch-down %s" % (f, "@/Base/Canvas/TapToPlay" if f == 0 else "270 480"), "%d touch-up" % (f + 20)]
    with open(os.path.join(ROOT, "bench/hoops_input.txt"), "w") as out:
        out.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    level("hoops_small", 200, 20, 30)
    level("hoops_big", 2000, 200, 300)
    level("hoops_small_game", 200, 20, 30, peer_view=False)
    level("hoops_big_game", 2000, 200, 300, peer_view=False)
    timeline()
