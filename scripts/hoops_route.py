#!/usr/bin/env python3
"""Writes the hoop-flight scenes and their level content from one description of the route.

The route, the obstacles and the finish area are computed, so they stay consistent when the
route is re-tuned: run `scripts/hoops_route.py` from the repository and commit the JSON it writes.
"""
import math
import random

from scene_files import hat, look_part, write

COUNT = 188           # route points; every second one is a path point
STEP = 1.5            # distance between route points along Z: rings every 6 to 28.5 units
SPEED = 9.0           # units per second: about 30 s from start to the finish
ARRIVAL_RADIUS = 1.0  # the follower stores its square; below half a path segment
BASE_HEIGHT = 7.0
LOW, HIGH = 4.5, 11.5  # the route's heights stay between these


def points_for(units):
    """Route points that cover `units` along the route."""
    return int(round(units / STEP))


START_POINTS = points_for(15)   # a straight, level start in front of the first ring
END_POINTS = points_for(75)     # a straight, level run-in to the finish over the pits


def ease(a, b, f):
    """From a to b with zero slope at both ends."""
    return a + (b - a) * (1 - math.cos(math.pi * f)) / 2


def profile(keys, k):
    """The value at route index k of a list of (index, value) keys, eased between them."""
    for (k0, v0), (k1, v1) in zip(keys, keys[1:]):
        if k <= k1:
            return ease(v0, v1, 0 if k1 == k0 else (k - k0) / (k1 - k0))
    return keys[-1][1]


def level_plan(level):
    """The shape of a level: when the route climbs, dives and turns, growing steeper and
    wider with the level. Level 1 is gentle; from level 2 on the first move is a climb high
    enough that a flight that keeps its height meets a wall at the top of it."""
    rng = random.Random(7919 * level)
    d = min(level - 1, 7) / 7.0
    last = COUNT - 6 - END_POINTS
    # Heights: holds between climbs and dives; the slope (per unit along Z) grows from 0.16 to 0.3.
    slope = 0.16 + 0.14 * d
    heights, k, y, up = [(0, BASE_HEIGHT), (START_POINTS, BASE_HEIGHT)], START_POINTS, BASE_HEIGHT, True
    while True:
        # Climbs end above the start height and dives below it, further apart as levels go on.
        if level == 1:
            target = BASE_HEIGHT + (1.5 if up else -1.5) + rng.uniform(-0.4, 0.4)
        elif up:
            target = rng.uniform(min(HIGH, BASE_HEIGHT + 1.5 + 2 * d), HIGH)
        else:
            target = rng.uniform(LOW, BASE_HEIGHT - 1 - 1.5 * d)
        if level > 1 and k == START_POINTS:
            target = HIGH - rng.uniform(0, 0.5)
        ramp = max(points_for(abs(target - y) / slope * math.pi / 2), 8)
        hold = points_for(rng.uniform(6, 16 - 6 * d))
        if k + ramp + hold + ramp > last:
            break
        heights += [(k + ramp, target), (k + ramp + hold, target)]
        k, y, up = k + ramp + hold, target, not up
    heights += [(last, BASE_HEIGHT), (COUNT, BASE_HEIGHT)]
    # Turns: sideways moves of up to 4 to 16 units, back to the middle for the run-in.
    sideways, k, x = [(0, 0.0), (START_POINTS, 0.0)], START_POINTS, 0.0
    while True:
        reach = 6 + 10 * d
        target = rng.uniform(-reach, reach)
        if abs(target - x) < reach / 2:
            target = -target if abs(-target - x) > abs(target - x) else target
        ramp = max(points_for(abs(target - x) / (0.3 + 0.25 * d) * math.pi / 2), 10)
        if k + ramp > last - 10:
            break
        sideways.append((k + ramp, target))
        k, x = k + ramp + points_for(rng.uniform(0, 10)), target
        sideways.append((k, x))
    sideways += [(last, 0.0), (COUNT, 0.0)]
    return heights, sideways


def level_route(level, flat=False):
    """The route points of a level (route point k lies STEP * k along Z, after a short start)."""
    heights, sideways = level_plan(level)
    points = []
    for k in range(COUNT):
        if k < 2:
            points.append((0.0, BASE_HEIGHT, float(k)))
            continue
        y = BASE_HEIGHT if flat else profile(heights, k)
        points.append((round(profile(sideways, k), 3), round(y, 3), round(2.0 + STEP * (k - 2), 3)))
    return points, heights


def line_at(points, m):
    """Where the carrier passes route index m: on the straight line between even points."""
    e = min((m // 2) * 2, len(points) - 3)
    a, b = points[e], points[e + 2]
    f = (m - e) / 2.0
    pos = tuple(a[i] + (b[i] - a[i]) * f for i in range(3))
    yaw = math.degrees(math.atan2(b[0] - a[0], b[2] - a[2]))
    return pos, yaw


def box(name, pos, yaw, size, material, layer="Fail", collider=True):
    o = {"name": name, "layer": layer, "position": [round(v, 3) for v in pos], "euler": [0, round(yaw, 2), 0],
         "scale": [round(v, 3) for v in size],
         "components": [{"type": "MeshRenderer", "fields": {"mesh": "box", "materials": [material]}}]}
    if collider:
        o["components"].append({"type": "BoxCollider"})
    return o


def wall_below(points, m, top, material, n):
    """A wall from the ground up to `top` above the flight line (below it when negative)."""
    (x, y, z), yaw = line_at(points, m)
    height = y + top
    return box("Low%d" % n, (x, height / 2.0, z), yaw, (9, height, 0.8), material)


def beam_above(points, m, bottom, material, n):
    """A bar from `bottom` above the flight line; the camera, higher still, looks over it."""
    (x, y, z), yaw = line_at(points, m)
    return box("High%d" % n, (x, y + bottom + 0.4, z), yaw, (9, 0.8, 0.8), material)


CEILING = 6.0  # fail height above the flight line: holding all the way is no way through
# On the first level the roof starts higher over the first stretch, so that a player who keeps
# holding after "HOLD TO START" sees the drone climb towards it, and has time to let go.
FIRST_CEILING, FIRST_STRETCH = 9.0, 40


def ceiling(points, level=None):
    """Fail slabs over the route, so a drone that only climbs crashes instead of sailing over
    every block; by then it is at the top of the view. They are drawn as a tinted glass roof with
    a dark edge on each slab: whatever can end a level is in sight."""
    slabs = []
    for m in range(0, len(points) - 2, 2):
        (x, y, z), yaw = line_at(points, m + 1)
        a, b = points[m], points[m + 2]
        length = math.dist(a, b) + 1.0
        high = FIRST_CEILING if level == 1 and m < FIRST_STRETCH else CEILING
        slabs.append({"name": "Ceiling%d" % (m // 2), "layer": "Fail",
                      "position": [round(x, 3), round(y + high + 0.5, 3), round(z, 3)], "euler": [0, round(yaw, 2), 0],
                      "scale": [24, 1, round(length, 3)],
                      "components": [{"type": "MeshRenderer", "fields": {"mesh": "box", "materials": ["scenes/materials/ceiling.json"]}},
                                     {"type": "BoxCollider"}]})
    return {"name": "Ceiling", "children": slabs}


def obstacles(name, points, layout, gap, material, level=None):
    children = [ceiling(points, level)]
    for n, (m, kind, centre) in enumerate(layout):
        if kind in ("low", "gate"):
            children.append(wall_below(points, m, centre - gap, material, n))
        if kind in ("high", "gate"):
            children.append(beam_above(points, m, centre + gap, material, n))
    return {"name": name, "children": children}


def gap_of(level):
    """Half the opening a block leaves: 2.6 on level 1, 2.0 from level 8 on."""
    return round(2.6 - 0.6 * min(level - 1, 7) / 7.0, 2)


def layout_of(level):
    """Where the blocks stand, what they are and where their opening lies against the flight
    line: (route index, low/high/gate, centre of the opening). The drone rides the route's
    climbs and dives with its carrier, so what it must do is set by the openings. Level 1 keeps
    them round the line; from level 2 on they lie above and below it by turns, so a thumb
    that holds one height meets the first or the second, and the first is above. They stand
    closer together, with more gates among them, as the levels go on."""
    rng = random.Random(104729 * level)
    d = min(level - 1, 7) / 7.0
    shift = 0 if level == 1 else round(1.95 + 0.35 * d, 2)
    first, last = START_POINTS + 8, COUNT - 6 - END_POINTS - 4
    if level == 1:
        layout, m, up = [], first, True
        while m < last:
            layout.append((m, "low" if up else "high", shift if up else -shift))
            m += points_for(39) + rng.randint(-2, 2)
            up = not up
        return layout
    # Two more boxes a level (a gate is two), from more places closer together and more of them gates.
    boxes = 5 + 2 * (min(level, LEVEL_COUNT) - 1)
    places = min(boxes, round(5 + (min(level, LEVEL_COUNT) - 1) * 5 / 7.0))
    # Gates spread evenly among the places: two in a row, opening on opposite sides, leave no
    # time to cross.
    g = boxes - places
    gates = {places // 2} if g == 1 else {1 + int(round(i * (places - 2) / float(g - 1))) for i in range(g)}
    every = (last - first) / float(places)
    layout = []
    for n in range(places):
        up = n % 2 == 0
        m = int(round(first + every * n)) + (rng.randint(-1, 1) if n else 0)
        layout.append((m, "gate" if n in gates else "low" if up else "high", shift if up else -shift))
    return layout


def ground(name, points, material, tree_material):
    """A wide ground on the Ground layer (the drone crashes on it) with posts along the route."""
    mid = points[len(points) // 2][2]
    children = []
    for k in range(4, len(points), 3):
        x, _, z = points[k]
        side = 1 if (k // 3) % 2 == 0 else -1
        px = x + side * (6.5 + (k * 37 % 5))
        h = 1.5 + (k * 53 % 7) * 0.4
        children.append({"name": "Post%d" % k, "position": [round(px, 2), round(h / 2, 2), round(z, 2)], "scale": [0.6, h, 0.6],
                         "components": [{"type": "MeshRenderer", "fields": {"mesh": "cylinder", "meshParams": [0.5, 1, 0, 0],
                                                                             "materials": [tree_material]}}]})
    return {"comment": "The ground under the hoop route (written by scripts/hoops_route.py).", "name": name, "children": [
        {"name": "Floor", "layer": "Ground", "position": [0, -0.5, round(mid, 2)], "scale": [240, 1, 480],
         "components": [{"type": "MeshRenderer", "fields": {"mesh": "box", "materials": [material]}},
                        {"type": "BoxCollider"}]},
        {"name": "Posts", "children": children}, level_end(points)]}


# The level's end. The finish stands a few route points before the follower's own win point;
# after it the drone glides over the multiplier runway at GLIDE_HEIGHT and drops on a release.
FINISH_POINT = COUNT - 6        # route index of the finish line: after every ring, before the win point
GLIDE_HEIGHT = 3.5              # the runway diamonds hang at this height, in the glide's path
GLIDE_SPEED = 10                # forward speed over the runway
GLIDE_TIME = 6.5                # a glide held this long carries the drone past the closing block
RUNWAY_LENGTH = 50              # side blocks are laid up to this far past the runway origin
RUNWAY_GAP = (7, 11)            # distance between consecutive blocks
RUNWAY_SETBACK = 14           # the runway's origin lies this far before the finish
RUNWAY_Y = 0.3                # blocks float clear of the floor, which would push them
RUNWAY_LADDER = [2, 3, 5, 6, 8, 9]  # the side blocks' multipliers along the runway, before the closing x10
COIN_EVERY = points_for(13.5)   # route points between coins


def mat(m):
    return "scenes/materials/%s.json" % m


def coins(points):
    """Coins hang on the flight line between the rings, where a good flight passes anyway."""
    out = []
    for k in range(2 + COIN_EVERY, FINISH_POINT - 1, COIN_EVERY):
        (x, y, z), yaw = line_at(points, k)
        out.append({"name": "Coin%d" % k, "template": "scenes/templates/coin.json", "position": [round(x, 3), round(y, 3), round(z, 3)],
                    "euler": [0, round(yaw, 2), 0]})
    return {"name": "Coins", "children": out}


def finish(points):
    (x, y, z), yaw = line_at(points, FINISH_POINT)
    sparks = lambda name, dx, colour: {"name": name, "position": [dx, 9, 0], "components": [{"type": "ParticleEmitter", "fields": {
        "count": 120, "lifetimeMin": 0.8, "lifetimeMax": 1.6, "speedMin": 4, "speedMax": 9, "sizeMin": 0.15, "sizeMax": 0.35,
        "startColour": colour, "endColour": [1, 1, 1, 0], "gravity": 6, "shape": "Sphere", "radius": 0.5, "duration": 0.2}}]}
    pole = lambda name, dx: {"name": name, "position": [dx, 5, 0], "scale": [0.5, 10, 0.5],
                             "components": [{"type": "MeshRenderer", "fields": {"mesh": "cylinder", "materials": [mat("finish_white")]}}]}
    banner = [{"name": "Check%d" % i, "position": [-5.25 + 1.5 * i, 10.2 - 0.7 * (j % 2), 0], "scale": [1.5, 0.7, 0.2],
               "components": [{"type": "MeshRenderer", "fields": {"materials": [mat("finish_dark" if (i + j) % 2 else "finish_white")]}}]}
              for i in range(8) for j in range(2)]
    return {"name": "Finish", "tag": "Meta", "position": [round(x, 3), 0, round(z, 3)], "children": [
        {"name": "Line", "layer": "Ignore Raycast", "position": [0, 10, 0], "scale": [40, 20, 1], "components": [
            {"type": "BoxCollider", "fields": {"isTrigger": True}},
            {"type": "ContactActions", "fields": {"layers": ["Player"],
                                                  "whenTriggerEntered": [{"target": "LevelEnd/Finish:Meta", "call": "WinAnimation"}]}}]},
        pole("PoleL", -6.5), pole("PoleR", 6.5), sparks("SparksL", -6.5, [1, 0.85, 0.2, 1]), sparks("SparksR", 6.5, [0.4, 0.9, 1, 1]),
        {"name": "Banner", "children": banner}],
        "components": [{"type": "Meta", "fields": {
            "particles": ["LevelEnd/Finish/SparksL:ParticleEmitter", "LevelEnd/Finish/SparksR:ParticleEmitter"],
            "runway": "LevelEnd/Runway:LevelEnding", "glideSpeed": GLIDE_SPEED, "glideHeight": GLIDE_HEIGHT, "climbRate": 4,
            "glideTime": GLIDE_TIME, "dropAfter": 1.0, "fallGravity": 18, "landHeight": RUNWAY_Y + 0.3, "steerRate": 15}}]}


def runway(points):
    (x, y, z), yaw = line_at(points, FINISH_POINT)
    colours = [[0.95, 0.3, 0.35, 1], [0.3, 0.75, 1, 1], [1, 0.75, 0.2, 1], [0.55, 0.9, 0.4, 1], [0.8, 0.45, 1, 1],
               [1, 0.55, 0.2, 1], [0.35, 0.95, 0.8, 1], [1, 0.45, 0.7, 1], [1, 0.9, 0.3, 1], [1, 0.82, 0.1, 1]]
    # Blocks start 20 units and a gap from the runway's origin: set back, the first comes soon after the line.
    return {"name": "Runway", "position": [round(x, 3), RUNWAY_Y, round(z - RUNWAY_SETBACK, 3)], "components": [{"type": "LevelEnding", "fields": {
        "colors": colours, "levelEndingMultipl": {"template": "scenes/templates/runway_block.json"},
        "diamond": {"template": "scenes/templates/runway_diamond.json"}, "maxX": 6,
        "minDz": RUNWAY_GAP[0], "maxDz": RUNWAY_GAP[1], "maxZ": RUNWAY_LENGTH, "ladder": RUNWAY_LADDER}}]}


# The drone throbs from the moment it flies over the first pit until the level ends, so the
# danger below is noticed; switched on by the pulse zones, it settles back at the level's end.
DRONE_PULSE = {"type": "BtnPulse", "enabled": False, "fields": {
    "forOneLevel": True, "otherScale": True, "approachSpeed": 0.015, "growthBound": 1.3, "shrinkBound": 1.0}}


def fail_zones(points):
    """Glowing pits under the last stretch before the finish: a drone that sinks there is lost.
    The air over each pit is a pulse zone that sets the drone throbbing in warning."""
    zones = []
    for n, m in enumerate((FINISH_POINT - points_for(45), FINISH_POINT - points_for(18))):
        (x, y, z), yaw = line_at(points, m)
        zones.append({"name": "Pit%d" % n, "position": [round(x, 3), 1.5, round(z, 3)], "euler": [0, round(yaw, 2), 0],
                      "scale": [12, 3, 12], "components": [
                          {"type": "MeshRenderer", "fields": {"mesh": "box", "materials": [mat("pit_glow")], "castShadows": False}},
                          {"type": "BoxCollider", "fields": {"isTrigger": True}},
                          {"type": "LevelFailTrigger", "fields": {"fail": True, "collisionLayer": ["Player"]}}]})
        zones.append({"name": "Warning%d" % n, "position": [round(x, 3), 3 + CEILING, round(z, 3)], "euler": [0, round(yaw, 2), 0],
                      "scale": [12, 2 * CEILING, 12], "components": [
                          {"type": "BoxCollider", "fields": {"isTrigger": True}},
                          {"type": "LevelFailTrigger", "fields": {"fail": False, "collisionLayer": ["Player"]}}]})
    return {"name": "Zones", "children": zones}


def level_end_assets():
    """The materials and templates of the level end."""
    material = lambda colour, emission=(0, 0, 0, 0): {"type": "Material", "fields": {"baseColor": colour, "emission": list(emission)}}
    write("scenes/materials/finish_white.json", material([0.96, 0.96, 0.96, 1], (0.2, 0.2, 0.2, 0)))
    write("scenes/materials/finish_dark.json", material([0.12, 0.12, 0.16, 1]))
    write("scenes/materials/pit_glow.json", material([1, 0.25, 0.1, 1], (0.8, 0.15, 0.05, 0)))
    write("scenes/materials/coin_gold.json", material([1, 0.8, 0.15, 1], (0.45, 0.3, 0, 0)))
    write("scenes/materials/diamond_cyan.json", material([0.4, 0.95, 1, 1], (0.2, 0.5, 0.6, 0)))
    write("scenes/materials/runway_block.json", material([1, 1, 1, 1]))
    write("scenes/templates/coin.json", {
        "comment": "A coin on the route (written by scripts/hoops_route.py): a spinning-looking disc on the Coin layer, picked up by the drone's CoinsCollect.",
        "name": "Coin", "layer": "Coin", "components": [
            {"type": "MeshRenderer", "fields": {"mesh": "cylinder", "meshParams": [0.55, 0.12, 0, 0], "materials": [mat("coin_gold")]}},
            {"type": "SphereCollider", "fields": {"radius": 0.8, "isTrigger": True}}, {"type": "Coin"}],
        "euler": [90, 0, 0]})
    write("scenes/templates/runway_diamond.json", {
        "comment": "A runway diamond (written by scripts/hoops_route.py): it hangs at the glide height, so a drone gliding over the gap picks it up.",
        "name": "Diamond", "children": [{"name": "Gem", "layer": "Coin", "position": [0, GLIDE_HEIGHT - RUNWAY_Y, 0], "euler": [45, 0, 45],
                                          "scale": [0.55, 0.55, 0.55], "components": [
            {"type": "MeshRenderer", "fields": {"mesh": "box", "materials": [mat("diamond_cyan")]}},
            {"type": "SphereCollider", "fields": {"radius": 1.2, "isTrigger": True}}]}]})
    confetti = {"type": "ParticleEmitter", "fields": {
        "count": 90, "lifetimeMin": 0.8, "lifetimeMax": 1.5, "speedMin": 3, "speedMax": 7, "sizeMin": 0.12, "sizeMax": 0.25,
        "startColour": [1, 0.9, 0.3, 1], "endColour": [1, 0.3, 0.6, 0], "gravity": 5, "shape": "Cone", "coneAngle": 40,
        "duration": 0.2, "playOnStart": True}}
    write("scenes/templates/runway_block.json", {
        "comment": "A multiplier block of the runway (written by scripts/hoops_route.py). Its body floats without gravity until the drone lands, then freezes; on the Runway layer it touches neither the floor nor the blocks it overlaps. Its label stands above it.",
        "name": "Block", "active": False, "layer": "Runway", "components": [
            {"type": "MeshRenderer", "fields": {"mesh": "box", "materials": [mat("runway_block")]}},
            {"type": "BoxCollider"},
            {"type": "RigidBody", "fields": {"mass": 50, "useGravity": False, "freezeRotationX": True, "freezeRotationY": True,
                                              "freezeRotationZ": True}},
            {"type": "LevelEndingMultipl", "fields": {"text": "Label:WorldText", "playerLayer": ["Player"], "rb": ".:RigidBody",
                                                      "lvlEndConfetti": "Confetti"}}],
        # The block is scaled about (6, 0.1, 6); its children undo most of that.
        "children": [
            {"name": "Label", "position": [0, 14, 0], "scale": [0.17, 10, 0.17], "components": [
                {"type": "WorldText", "fields": {"text": "x1", "fontSize": 1.6, "bold": True, "colour": [1, 1, 1, 1]}}]},
            {"name": "Confetti", "active": False, "euler": [-90, 0, 0], "scale": [0.17, 10, 0.17], "components": [confetti]}]})


def level_end(points):
    return {"name": "LevelEnd", "children": [coins(points), fail_zones(points), finish(points), runway(points)]}


LEVEL_COUNT = 8  # two groups of four; then they repeat
# The looks go round: name of the sky, fog colour, fog start and end, ground, posts, blocks.
LOOKS = [
    ("sky_morning", [0.78, 0.9, 1.0, 1], 40, 170, "grass", "obstacle_teal", "obstacle_red"),
    ("sky_sunset", [1.0, 0.78, 0.6, 1], 35, 150, "dune", "obstacle_red", "obstacle_purple"),
    ("sky_dusk", [0.62, 0.5, 0.75, 1], 30, 130, "snow", "obstacle_purple", "obstacle_teal"),
]


def ring_spacing(level):
    """Route points between rings, a range drawn at each start: 10 on level 1 (17 rings), one
    less a level down to 4 (45 rings), so each level brings more rings than the one before."""
    s = max(4, 11 - level)
    return s, s + 1


def hoop_route(points, level=None):
    """The route as a level brings it: its rings, in flight order."""
    fields = {"waypoints": ["Route/P%03d" % k for k in range(len(points))]}
    if level is not None:
        fields["minSpacing"], fields["maxSpacing"] = ring_spacing(level)
    return {"name": "Route", "components": [{"type": "Waypoints", "fields": fields}],
            "children": [{"name": "P%03d" % k, "template": "scenes/templates/hoop.json", "position": list(p)} for k, p in enumerate(points)]}


def level_content(comment, points, blocks, level=None):
    return {"comment": comment + " (written by scripts/hoops_route.py)", "name": "Level", "children": [hoop_route(points, level), blocks]}


def drone(with_switch):
    mat = lambda m: "scenes/materials/%s.json" % m
    rotors = []
    for n, (x, z) in enumerate([(-0.55, 0.45), (0.55, 0.45), (-0.55, -0.45), (0.55, -0.45)]):
        rotors.append({"name": "Arm%d" % n, "position": [x * 0.5, 0, z * 0.5], "euler": [0, 45 if x * z > 0 else -45, 0],
                       "scale": [0.12, 0.08, 1.0],
                       "components": [{"type": "MeshRenderer", "fields": {"materials": [mat("drone_dark")]}}]})
        rotors.append({"name": "Rotor%d" % n, "position": [x, 0.1, z],
                       "components": [{"type": "MeshRenderer", "fields": {"mesh": "cylinder", "meshParams": [0.3, 0.05, 0, 0],
                                                                           "materials": [mat("rotor")]}},
                                      look_part("Drone", "Accent")]})
    model = {"name": "Model", "components": [look_part("Drone", "Hat", "/Carrier/Drone/Model/Hat")], "children": [
        {"name": "Body", "scale": [0.7, 0.28, 0.9],
         "components": [{"type": "MeshRenderer", "fields": {"mesh": "sphere", "materials": [mat("drone_body")]}},
                        look_part("Drone", "Body")]},
        hat([0, 0.32, 0], [0.22, 0.2, 0.22]),
        {"name": "Eye", "position": [0, 0.02, 0.4], "scale": [0.3, 0.14, 0.1],
         "components": [{"type": "MeshRenderer", "fields": {"materials": [mat("drone_dark")]}}]}] + rotors}
    comps = [
        {"type": "RigidBody", "fields": {"mass": 1, "drag": 2.0, "isKinematic": True, "useGravity": False,
                                          "freezePositionX": True, "freezePositionZ": True,
                                          "freezeRotationX": True, "freezeRotationY": True, "freezeRotationZ": True}},
        {"type": "SphereCollider", "fields": {"radius": 0.45}},
        {"type": "DroneControl", "fields": {"likeParticle": "/Carrier/Drone/Like:ParticleEmitter",
                                             "checkpointLayer": ["Checkpoint"], "failLayer": ["Fail", "Ground"],
                                             "rb": "/Carrier/Drone:RigidBody", "upSpeed": 16,
                                             "crashParticle": "/Carrier/Drone/Crash:ParticleEmitter",
                                             "crashCamera": "/Carrier/Camera:DroneCamera", "crashPause": 0.6}},
        {"type": "ColorIndicator", "fields": {"goodColor": [0.3, 1, 0.45, 1], "badColor": [1, 0.25, 0.2, 1],
                                               "textHint": "/Base/Canvas/Hint", "sprite": "/Carrier/Drone/Model/Light:SpriteRenderer",
                                               "changeSpeed": 0.2, "levelRoute": True}},
    ]
    # Points for the level's score, 10 a ring and 5 a coin, scored before the drone hides the ring it passes.
    comps[:0] = [
        {"type": "ContactActions", "fields": {"layers": ["Checkpoint"],
                                               "whenTriggerEntered": [{"target": "/Score:ScoreCounter", "call": "AddScore", "arg": 10}]}},
        {"type": "ContactActions", "fields": {"layers": ["Coin"],
                                               "whenTriggerEntered": [{"target": "/Score:ScoreCounter", "call": "AddScore", "arg": 5}]}}]
    comps += [
        {"type": "CoinsCollect", "fields": {"coinsLayer": ["Coin"], "collectPs": "/CoinBurst:ParticleEmitter"}},
        {"type": "UpdateProgressBar", "fields": {"progressFillbar": "/Base/Canvas/ProgressCanvas/LevelBar/Fill:Image"}},
        DRONE_PULSE,
    ]
    comps[comps.index({"type": "SphereCollider", "fields": {"radius": 0.45}})]["fields"]["fixedSize"] = True  # the throb is only seen
    # A wobble for every ring flown through (the sound manager spaces them out).
    comps.append({"type": "ContactActions", "fields": {"layers": ["Checkpoint"], "whenTriggerEntered": [
        {"target": "/Base/Sounds:SoundManager", "call": "PlayWobbleSound"}]}})
    if with_switch:
        comps.append({"type": "Animator", "fields": {"controller": "scenes/animators/drone_switch.json"}})
    # The drift light is big enough to read on a phone: about a thirtieth of the screen's width.
    model["children"].append({"name": "Light", "position": [0, 0.45, -0.1],
                              "components": [{"type": "SpriteRenderer", "fields": {"sprite": "circle", "size": [0.55, 0.55],
                                                                                   "facesCamera": True, "color": [0.3, 1, 0.45, 1]}}]})
    like = {"name": "Like", "components": [{"type": "ParticleEmitter", "fields": {
        "count": 16, "lifetimeMin": 0.3, "lifetimeMax": 0.5, "speedMin": 1.5, "speedMax": 3, "sizeMin": 0.08, "sizeMax": 0.16,
        "startColour": [0.5, 1, 0.9, 1], "endColour": [0.3, 0.7, 1, 0], "shape": "Sphere", "radius": 0.3, "duration": 0.1,
        "additive": True}}]}
    crash = {"name": "Crash", "components": [{"type": "ParticleEmitter", "fields": {
        "count": 48, "lifetimeMin": 0.5, "lifetimeMax": 1.0, "speedMin": 3, "speedMax": 8, "sizeMin": 0.15, "sizeMax": 0.4,
        "startColour": [1, 0.55, 0.15, 1], "endColour": [0.25, 0.2, 0.2, 0], "shape": "Sphere", "radius": 0.4, "duration": 0.1,
        "additive": False}}]}
    return {"name": "Drone", "layer": "Player", "tag": "Player", "components": comps, "children": [model, like, crash]}


def drone_shadow():
    """A soft spot on the ground under the drone, to judge its height by."""
    return {"name": "DroneShadow", "euler": [90, 0, 0], "components": [
        {"type": "SpriteRenderer", "fields": {"sprite": "dot", "size": [1.8, 1.8], "color": [0, 0, 0, 0.5]}},
        {"type": "BlobShadow", "fields": {"target": "/Carrier/Drone", "groundLayer": ["Ground"], "direction": [0, -1, 0.75],
                                        "maxHeight": 30, "size": 1}}]}


def carrier(points, big_dance):
    return {"name": "Carrier", "position": list(points[0]), "components": [
        {"type": "Interpolation", "fields": {"bigDanceScene": big_dance, "speed": SPEED, "nextPointDistance": ARRIVAL_RADIUS ** 2,
                                              "waypoints": [], "levelRoute": True,
                                              "percentageManager": "/Result:PercentageManager"}}],
        "children": [drone(big_dance),
                     {"name": "Camera", "tag": "MainCamera", "position": [0, 4.2, -10.5], "euler": [15, 0, 0],
                      "components": [{"type": "Camera", "fields": {"fieldOfView": FIELD_OF_VIEW, "nearClip": 0.2, "farClip": 260}},
                                     # A drone climbing to the roof stays in view, 6 degrees under the top.
                                     {"type": "DroneCamera", "fields": {"target": "/Carrier/Drone", "topMargin": 6}},
                                     # A win shakes the view; at this distance the default amount would not show.
                                     {"type": "CameraShake", "fields": {"shakeAmount": 0.12}}],
                      # The win page's pictures of this group of levels and the next, shown with the page at
                      # either end of its row of level segments.
                      "children": [picture("CurrentPicture", -1, [1, 0.85, 0.35, 1]), picture("NextPicture", 1, [0.55, 0.8, 1, 1])]}]}


FIELD_OF_VIEW = 62
PICTURE_DEPTH = 4


def picture(name, side, colour):
    """A picture in front of the camera, placed and sized in the interface's units: the canvas keeps the
    screen's height (1920 units) as the camera keeps its view's, so it stays beside the segments in any
    window shape. The segments' row is 620 units above the centre, its glows reach 365 to either side."""
    unit = 2 * PICTURE_DEPTH * math.tan(math.radians(FIELD_OF_VIEW / 2)) / 1920
    return {"name": name, "active": False, "position": [round(side * 440 * unit, 4), round(620 * unit, 4), PICTURE_DEPTH],
            "components": [{"type": "SpriteRenderer", "fields": {"sprite": "rounded", "size": [round(96 * unit, 4)] * 2,
                                                                  "color": colour}}]}


def interface_parts():
    text = lambda s, size, colour: {"type": "Text", "fields": {"text": s, "fontSize": size, "bold": True, "colour": colour}}
    rect = lambda pos, size: {"type": "RectArea", "fields": {"anchoredPosition": pos, "sizeDelta": size}}
    return [
        {"name": "Scores", "parent": "/Base/Canvas", "layer": "UI", "components": [
            {"type": "RectArea", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
            {"type": "RisingScoresPool", "fields": {"risingScore": {"template": "scenes/templates/rising_score.json"},
                                                    "wordsScore": {"template": "scenes/templates/rising_word.json"}}}]},
        # Below the settings panel's column; white on a red plate reads on every sky.
        {"name": "Hint", "parent": "/Base/Canvas", "active": False, "layer": "UI", "components": [
            {"type": "RectArea", "fields": {"anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "pivot": [0.5, 1],
                                            "anchoredPosition": [0, -580], "sizeDelta": [900, 110]}},
            {"type": "Image", "fields": {"colour": [0.72, 0.1, 0.12, 0.88], "receivesPointer": False}}], "children": [
            {"name": "Label", "layer": "UI", "components": [
                {"type": "RectArea", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
                text("FLY THROUGH THE RINGS!", 60, [1, 1, 1, 1])]}]},
        {"name": "Percentage", "parent": "/Base/Canvas/WinPage", "layer": "UI", "components": [
            rect([0, 150], [800, 200]), text("", 150, [1, 1, 1, 1])], "children": [
            {"name": "Caption", "layer": "UI", "components": [rect([0, -110], [800, 80]), text("RINGS PASSED", 54, [0.75, 0.9, 1, 1])]}]},
        {"name": "Percentage", "parent": "/Base/Canvas/GameOverPage", "layer": "UI", "components": [
            rect([0, 150], [800, 200]), text("", 150, [1, 1, 1, 1]),
            {"type": "MirrorText", "fields": {"source": "/Base/Canvas/WinPage/Percentage:Text",
                                               "target": "/Base/Canvas/GameOverPage/Percentage:Text"}}], "children": [
            {"name": "Caption", "layer": "UI", "components": [rect([0, -110], [800, 80]), text("RINGS PASSED", 54, [1, 0.8, 0.8, 1])]}]},
        # In the top row between the best score and the coins: a "+1" rising from the drone
        # fades out below it at any window shape. Every level's sky is light behind the count.
        {"name": "Score", "parent": "/Base/Canvas/ProgressCanvas", "layer": "UI", "components": [
            {"type": "RectArea", "fields": {"anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "pivot": [0.5, 1],
                                            "anchoredPosition": [0, -50], "sizeDelta": [340, 110]}},
            text("", 90, [0.12, 0.1, 0.3, 1])], "children": [
            {"name": "Extra", "active": False, "layer": "UI", "components": [rect([0, -90], [400, 80]), text("", 60, [0.6, 0.25, 0, 1])]}]},
        win_progress(),
        reward(),
    ]


def win_progress():
    """Four segments for the group of four levels, a glow on the next one, and the caption."""
    rect = lambda pos, size: {"type": "RectArea", "fields": {"anchoredPosition": pos, "sizeDelta": size}}
    segments = []
    for i in range(4):
        x = -270 + 180 * i
        segments.append({"name": "Segment%d" % i, "layer": "UI", "components": [
            rect([x, 0], [150, 46]), {"type": "Image", "fields": {"colour": [1, 1, 1, 0.25], "receivesPointer": False}}], "children": [
            {"name": "Fill", "layer": "UI", "components": [
                {"type": "RectArea", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
                {"type": "Image", "fields": {"colour": [0.3, 0.85, 0.4, 1], "fillMethod": "Horizontal", "fillAmount": 0,
                                             "receivesPointer": False}}]}]})
        segments.append({"name": "Glow%d" % i, "active": False, "layer": "UI", "components": [
            rect([x, 0], [190, 86]), {"type": "Image", "fields": {"sprite": "rounded", "colour": [1, 0.9, 0.3, 0.55],
                                                                  "receivesPointer": False}}]})
    fields = {"levelText": "/Base/Canvas/WinPage/Progress/Level:Text", "levelImages": ["rounded", "circle", "square", "dot"],
              "currentLevelImage": "/Carrier/Camera/CurrentPicture:SpriteRenderer",
              "nextLevelImage": "/Carrier/Camera/NextPicture:SpriteRenderer",
              "fillImages": ["/Base/Canvas/WinPage/Progress/Segment%d/Fill:Image" % i for i in range(4)],
              "particles": ["/Base/Canvas/WinPage/Progress/Glow%d" % i for i in range(4)], "player": "/Base/Game:Player"}
    return {"name": "Progress", "parent": "/Base/Canvas/WinPage", "layer": "UI", "components": [
        rect([0, 620], [800, 200]), {"type": "LevelWinPage", "fields": fields}], "children": segments + [
        {"name": "Level", "layer": "UI", "components": [rect([0, 90], [800, 100]),
                                                          {"type": "Text", "fields": {"text": "", "fontSize": 72, "bold": True}}]}]}


REWARD_DIAMONDS = 8


def reward():
    """Diamonds that burst out on the win page and fly into the coin counter, one coin each."""
    gems = [{"name": "Diamond%d" % i, "layer": "UI", "euler": [0, 0, 45], "components": [
        {"type": "RectArea", "fields": {"sizeDelta": [1, 1]}},
        {"type": "Image", "fields": {"colour": [0.45, 0.95, 1, 1], "receivesPointer": False}},
        {"type": "AnimateToCorner", "fields": {"meter": "/Base/Canvas/MenuUI/CoinCounter/CoinIcon"}}]} for i in range(REWARD_DIAMONDS)]
    return {"name": "Reward", "parent": "/Base/Canvas/WinPage", "layer": "UI", "components": [
        {"type": "RectArea", "fields": {"anchoredPosition": [0, 0], "sizeDelta": [10, 10]}}], "children": gems}


def scene(name, comment, points, levels, big_dance, extra):
    objects = [
        {"name": "Base", "template": "scenes/templates/base_ui.json"},
        {"name": "Sun", "euler": [50, -35, 0], "components": [{"type": "DirectionalLight", "fields": {"intensity": 1.05}}]},
        {"name": "Levels", "components": [{"type": "LevelPrefabs", "fields": {
            "levelPrefabs": ["scenes/levels/%s.json" % l for l in levels], "videoPrefabs": [], "tutorialPrefabs": [],
            "player": "/Base/Game:Player"}}]},
        {"name": "Result", "components": [{"type": "PercentageManager", "fields": {
            "percentageText": "/Base/Canvas/WinPage/Percentage:Text"}}]},
        carrier(points, big_dance),
        drone_shadow(),
        {"name": "Bursts", "components": [{"type": "ParticlePool", "fields": {"hit": {"template": "scenes/templates/hoop_burst.json"}}}]},
        {"name": "CoinBurst", "active": False, "components": [{"type": "ParticleEmitter", "fields": {
            "count": 24, "lifetimeMin": 0.25, "lifetimeMax": 0.5, "speedMin": 2, "speedMax": 5, "sizeMin": 0.1, "sizeMax": 0.2,
            "startColour": [1, 0.9, 0.3, 1], "endColour": [1, 0.6, 0.1, 0], "shape": "Sphere", "radius": 0.4, "duration": 0.1,
            "additive": True}}]},
        {"name": "Score", "components": [{"type": "ScoreCounter", "fields": {
            "scoreText": "/Base/Canvas/ProgressCanvas/Score:Text", "extraScore": ["/Base/Canvas/ProgressCanvas/Score/Extra"]}}]},
    ] + interface_parts() + extra
    return {"comment": comment, "name": name, "objects": objects}


def dancer(name, pos, yaw):
    return {"name": name, "template": "scenes/templates/dancer.json", "position": [round(v, 2) for v in pos], "euler": [0, yaw, 0]}


def main():
    level_end_assets()
    levels = []
    for level in range(1, LEVEL_COUNT + 1):
        name = "hoops_%d" % level
        sky, fog, fog_start, fog_end, floor, posts, obstacle = LOOKS[(level - 1) % len(LOOKS)]
        points, heights = level_route(level)
        write("scenes/templates/%s_ground.json" % name, ground("Ground", points, "scenes/materials/%s.json" % floor,
                                                             "scenes/materials/%s.json" % posts))
        blocks = obstacles("Obstacles", points, layout_of(level), gap_of(level), "scenes/materials/%s.json" % obstacle, level)
        write("scenes/templates/%s_content.json" % name, level_content(
            "Level %d: its route of rings, and blocks on the Fail layer across it" % level, points, blocks, level))
        write("scenes/levels/%s.json" % name, {"type": "ScriptableLevelPrefabs", "fields": {
            "skybox": "scenes/materials/%s.json" % sky,
            "platform": {"template": "scenes/templates/%s_ground.json" % name},
            "levelPrefab": {"template": "scenes/templates/%s_content.json" % name},
            "fog": True, "fogColor": fog, "fogStartDistance": fog_start, "fogEndDistance": fog_end}})
        levels.append(name)

    # Every route ends on the same straight, so the dancer waits on a ledge beside the finish
    # of each, in view of the camera on the win page.
    points, _ = level_route(1)
    end, yaw = line_at(points, COUNT - 4)
    ledge = (end[0] + 3.2, end[1] - 4.2, end[2] + 9)
    finish = [box("Ledge", ledge, yaw, (4, 0.6, 4), "scenes/materials/hoop_rim.json", layer="Default", collider=False),
              dancer("Dancer", (ledge[0], ledge[1] + 0.3, ledge[2]), 180)]
    write("scenes/hoops.json", scene(
        "hoops", "Hoop flight (written by scripts/hoops_route.py): hold to lift the drone through the rings, "
        "keep clear of the blocks and the ground.", points, levels, False, finish))
    # The scene a win continues to. Its levels are the same, in the same order: what a level
    # plays depends on its number, not on which of the two scenes opens it.
    write("scenes/hoops_b.json", scene(
        "hoops_b", "Hoop flight, second scene (written by scripts/hoops_route.py): the same levels as the first.",
        points, levels, False, finish))

    # The recording scene: a level route, fixed spacing, a line of dancers along the way.
    flat, _ = level_route(1, flat=True)
    write("scenes/templates/hoops_dance_ground.json", ground("Ground", flat, "scenes/materials/grass.json",
                                                               "scenes/materials/obstacle_purple.json"))
    write("scenes/templates/hoops_dance_content.json", level_content(
        "The recording level: its route, and no blocks", flat, {"name": "Obstacles"}))
    write("scenes/levels/hoops_dance.json", {"type": "ScriptableLevelPrefabs", "fields": {
        "skybox": "scenes/materials/sky_sunset.json",
        "platform": {"template": "scenes/templates/hoops_dance_ground.json"},
        "levelPrefab": {"template": "scenes/templates/hoops_dance_content.json"},
        "fog": True, "fogColor": [1.0, 0.8, 0.65, 1], "fogStartDistance": 50, "fogEndDistance": 180}})
    dancers = []
    for n, k in enumerate(range(points_for(27), COUNT - 4, points_for(27))):
        x, _, z = flat[k]
        side = 1 if n % 2 == 0 else -1
        dancers.append(dancer("Dancer%d" % n, (x + side * 4.5, 0, z), -90 * side))
    recording = [
        {"name": "Recording", "components": [
            {"type": "VideoAnimation", "fields": {"anim": "/Carrier/Drone:Animator", "interpolation": "/Carrier:Interpolation",
                                                  "switchSpeed": 12}},
            {"type": "Video", "fields": {"hide": ["/Base/Canvas/MenuUI", "/Base/Canvas/MainMenu/Title"]}}]},
    ] + dancers
    write("scenes/hoops_dance.json", scene(
        "hoops_dance", "Recording scene (written by scripts/hoops_route.py): a level route with fixed hoop spacing and dancers; "
        "S rolls the drone and speeds the flight up, space asks the debugger to pause.", flat, ["hoops_dance"], True, recording))


if __name__ == "__main__":
    main()
