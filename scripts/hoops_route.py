#!/usr/bin/env python3
"""Writes the hoop-flight scenes and their level content from one description of the route.

The route, the obstacles and the finish area are computed, so they stay consistent when the
route is re-tuned: run `scripts/hoops_route.py` from the repository and commit the JSON it writes.
"""
import json
import math
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")

COUNT = 72            # route points; every second one is a path point
STEP = 4.5            # distance between route points along Z
SPEED = 9.0           # units per second: about 34 s from start to the win point
ARRIVAL_RADIUS = 1.5  # the follower stores its square
BASE_HEIGHT = 7.0


def route_point(k, wave=True):
    """Route point k: a short straight start, then gentle curves left/right and up/down."""
    if k < 2:
        return (0.0, BASE_HEIGHT, float(k))
    t = k - 2
    x = 7.0 * math.sin(0.085 * t)
    y = BASE_HEIGHT + (2.0 * math.sin(0.16 * t) if wave else 0.0)
    return (round(x, 3), round(y, 3), round(2.0 + STEP * t, 3))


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


def wall_below(points, m, gap, material, n):
    """A wall from the ground up to `gap` below the flight line."""
    (x, y, z), yaw = line_at(points, m)
    top = y - gap
    return box("Low%d" % n, (x, top / 2.0, z), yaw, (9, top, 0.8), material)


def beam_above(points, m, gap, material, n):
    """A bar from `gap` above the flight line; the camera, higher still, looks over it."""
    (x, y, z), yaw = line_at(points, m)
    return box("High%d" % n, (x, y + gap + 0.4, z), yaw, (9, 0.8, 0.8), material)


CEILING = 6.0  # fail height above the flight line: holding all the way is no way through


def ceiling(points):
    """Invisible fail slabs over the route, so a drone that only climbs crashes instead of
    sailing over every block; by then it is at the top of the view."""
    slabs = []
    for m in range(0, len(points) - 2, 2):
        (x, y, z), yaw = line_at(points, m + 1)
        a, b = points[m], points[m + 2]
        length = math.dist(a, b) + 1.0
        slabs.append({"name": "Ceiling%d" % (m // 2), "layer": "Fail",
                      "position": [round(x, 3), round(y + CEILING + 0.5, 3), round(z, 3)], "euler": [0, round(yaw, 2), 0],
                      "scale": [24, 1, round(length, 3)], "components": [{"type": "BoxCollider"}]})
    return {"name": "Ceiling", "children": slabs}


def obstacles(name, points, layout, gap, material):
    children = [ceiling(points)]
    for n, (m, kind) in enumerate(layout):
        if kind in ("low", "gate"):
            children.append(wall_below(points, m, gap, material, n))
        if kind in ("high", "gate"):
            children.append(beam_above(points, m, gap, material, n))
    return {"comment": "Level content: obstacles on the Fail layer across the hoop route (written by scripts/hoops_route.py).",
            "name": name, "children": children}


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
        {"name": "Posts", "children": children}]}


LEVELS = [
    # name, sky, fog colour, fog start, fog end, ground, posts, obstacles, layout, gap
    ("hoops_1", "sky_morning", [0.78, 0.9, 1.0, 1], 40, 170, "grass", "obstacle_teal", "obstacle_red",
     [(16, "low"), (25, "low"), (34, "high"), (43, "low"), (52, "high"), (61, "low")], 2.5),
    ("hoops_2", "sky_sunset", [1.0, 0.78, 0.6, 1], 35, 150, "dune", "obstacle_red", "obstacle_purple",
     [(14, "high"), (21, "low"), (28, "high"), (35, "low"), (42, "gate"), (49, "high"), (56, "low"), (63, "gate")], 2.4),
    ("hoops_3", "sky_dusk", [0.62, 0.5, 0.75, 1], 30, 130, "snow", "obstacle_purple", "obstacle_teal",
     [(15, "gate"), (23, "low"), (31, "gate"), (39, "high"), (47, "gate"), (55, "low"), (63, "gate")], 2.3),
]


def hoop_route(points):
    return [{"name": "P%02d" % k, "template": "scenes/templates/hoop.json", "position": list(p)} for k, p in enumerate(points)]


def drone(with_switch):
    mat = lambda m: "scenes/materials/%s.json" % m
    rotors = []
    for n, (x, z) in enumerate([(-0.55, 0.45), (0.55, 0.45), (-0.55, -0.45), (0.55, -0.45)]):
        rotors.append({"name": "Arm%d" % n, "position": [x * 0.5, 0, z * 0.5], "euler": [0, 45 if x * z > 0 else -45, 0],
                       "scale": [0.12, 0.08, 1.0],
                       "components": [{"type": "MeshRenderer", "fields": {"materials": [mat("drone_dark")]}}]})
        rotors.append({"name": "Rotor%d" % n, "position": [x, 0.1, z],
                       "components": [{"type": "MeshRenderer", "fields": {"mesh": "cylinder", "meshParams": [0.3, 0.05, 0, 0],
                                                                           "materials": [mat("rotor")]}}]})
    model = {"name": "Model", "children": [
        {"name": "Body", "scale": [0.7, 0.28, 0.9],
         "components": [{"type": "MeshRenderer", "fields": {"mesh": "sphere", "materials": [mat("drone_body")]}}]},
        {"name": "Eye", "position": [0, 0.02, 0.4], "scale": [0.3, 0.14, 0.1],
         "components": [{"type": "MeshRenderer", "fields": {"materials": [mat("drone_dark")]}}]}] + rotors}
    comps = [
        {"type": "RigidBody", "fields": {"mass": 1, "drag": 2.0, "isKinematic": True, "useGravity": False,
                                          "freezePositionX": True, "freezePositionZ": True,
                                          "freezeRotationX": True, "freezeRotationY": True, "freezeRotationZ": True}},
        {"type": "SphereCollider", "fields": {"radius": 0.45}},
        {"type": "DroneControl", "fields": {"likeParticle": "/Carrier/Drone/Like:ParticleEmitter",
                                             "checkpointLayer": ["Checkpoint"], "failLayer": ["Fail", "Ground"],
                                             "rb": "/Carrier/Drone:RigidBody", "upSpeed": 16}},
        {"type": "ColorIndicator", "fields": {"goodColor": [0.3, 1, 0.45, 1], "badColor": [1, 0.25, 0.2, 1],
                                               "textHint": "/Base/Canvas/Hint", "sprite": "/Carrier/Drone/Model/Light:SpriteRenderer",
                                               "changeSpeed": 0.2}},
    ]
    # A wobble for every ring flown through (the sound manager spaces them out).
    comps.append({"type": "ContactActions", "fields": {"layers": ["Checkpoint"], "onTriggerEnter": [
        {"target": "/Base/Sounds:SoundManager", "call": "PlayWobbleSound"}]}})
    if with_switch:
        comps.append({"type": "Animator", "fields": {"controller": "scenes/animators/drone_switch.json"}})
    model["children"].append({"name": "Light", "position": [0, 0.32, -0.1],
                              "components": [{"type": "SpriteRenderer", "fields": {"sprite": "circle", "size": [0.32, 0.32],
                                                                                   "facesCamera": True, "color": [0.3, 1, 0.45, 1]}}]})
    like = {"name": "Like", "components": [{"type": "ParticleEmitter", "fields": {
        "count": 16, "lifetimeMin": 0.3, "lifetimeMax": 0.5, "speedMin": 1.5, "speedMax": 3, "sizeMin": 0.08, "sizeMax": 0.16,
        "startColour": [0.5, 1, 0.9, 1], "endColour": [0.3, 0.7, 1, 0], "shape": "Sphere", "radius": 0.3, "duration": 0.1,
        "additive": True}}]}
    return {"name": "Drone", "layer": "Player", "components": comps, "children": [model, like]}


def carrier(points, big_dance):
    return {"name": "Carrier", "position": list(points[0]), "components": [
        {"type": "Interpolation", "fields": {"bigDanceScene": big_dance, "speed": SPEED, "nextPointDistance": ARRIVAL_RADIUS ** 2,
                                              "waypoints": ["/Route/P00"], "wp": "/Route:Waypoints",
                                              "percentageManager": "/Result:PercentageManager"}}],
        "children": [drone(big_dance),
                     {"name": "Camera", "tag": "MainCamera", "position": [0, 4.2, -10.5], "euler": [15, 0, 0],
                      "components": [{"type": "Camera", "fields": {"fieldOfView": 62, "nearClip": 0.2, "farClip": 260}},
                                     {"type": "DroneCamera", "fields": {"target": "/Carrier/Drone"}},
                                     # A win shakes the view; at this distance the default amount would not show.
                                     {"type": "CameraShake", "fields": {"shakeAmount": 0.12}}]}]}


def interface_parts():
    text = lambda s, size, colour: {"type": "Text", "fields": {"text": s, "fontSize": size, "bold": True, "colour": colour}}
    rect = lambda pos, size: {"type": "RectArea", "fields": {"anchoredPosition": pos, "sizeDelta": size}}
    return [
        {"name": "Scores", "parent": "/Base/Canvas", "layer": "UI", "components": [
            {"type": "RectArea", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
            {"type": "RisingScoresPool", "fields": {"risingScore": {"template": "scenes/templates/rising_score.json"},
                                                    "wordsScore": {"template": "scenes/templates/rising_word.json"}}}]},
        {"name": "Hint", "parent": "/Base/Canvas", "active": False, "layer": "UI", "components": [
            {"type": "RectArea", "fields": {"anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "pivot": [0.5, 1],
                                            "anchoredPosition": [0, -300], "sizeDelta": [1000, 120]}},
            text("FLY THROUGH THE RINGS!", 72, [1, 0.35, 0.3, 1])]},
        {"name": "Percentage", "parent": "/Base/Canvas/WinPage", "layer": "UI", "components": [
            rect([0, 150], [800, 200]), text("", 150, [1, 1, 1, 1])], "children": [
            {"name": "Caption", "layer": "UI", "components": [rect([0, -110], [800, 80]), text("RINGS PASSED", 54, [0.75, 0.9, 1, 1])]}]},
        {"name": "Percentage", "parent": "/Base/Canvas/GameOverPage", "layer": "UI", "components": [
            rect([0, 150], [800, 200]), text("", 150, [1, 1, 1, 1]),
            {"type": "MirrorText", "fields": {"source": "/Base/Canvas/WinPage/Percentage:Text",
                                               "target": "/Base/Canvas/GameOverPage/Percentage:Text"}}], "children": [
            {"name": "Caption", "layer": "UI", "components": [rect([0, -110], [800, 80]), text("RINGS PASSED", 54, [1, 0.8, 0.8, 1])]}]},
    ]


def scene(name, comment, points, levels, big_dance, extra):
    objects = [
        {"name": "Base", "template": "scenes/templates/base_ui.json"},
        {"name": "Sun", "euler": [50, -35, 0], "components": [{"type": "DirectionalLight", "fields": {"intensity": 1.05}}]},
        {"name": "Levels", "components": [{"type": "LevelPrefabs", "fields": {
            "levelPrefabs": ["scenes/levels/%s.json" % l for l in levels], "videoPrefabs": [], "tutorialPrefabs": [],
            "player": "/Base/Game:Player"}}]},
        {"name": "Route", "components": [{"type": "Waypoints", "fields": {"waypoints": ["/Route/P%02d" % k for k in range(len(points))]}}],
         "children": hoop_route(points)},
        {"name": "Result", "components": [{"type": "PercentageManager", "fields": {
            "percentageText": "/Base/Canvas/WinPage/Percentage:Text"}}]},
        carrier(points, big_dance),
        {"name": "Bursts", "components": [{"type": "ParticlePool", "fields": {"hit": {"template": "scenes/templates/hoop_burst.json"}}}]},
    ] + interface_parts() + extra
    return {"comment": comment, "name": name, "objects": objects}


def dancer(name, pos, yaw):
    return {"name": name, "template": "scenes/templates/dancer.json", "position": [round(v, 2) for v in pos], "euler": [0, yaw, 0]}


def write(rel, data):
    path = os.path.join(ROOT, rel)
    with open(path, "w") as f:
        json.dump(data, f, indent=1)
        f.write("\n")


def main():
    points = [route_point(k) for k in range(COUNT)]
    for name, sky, fog, fog_start, fog_end, floor, posts, obstacle, layout, gap in LEVELS:
        write("scenes/templates/%s_ground.json" % name, ground("Ground", points, "scenes/materials/%s.json" % floor,
                                                             "scenes/materials/%s.json" % posts))
        write("scenes/templates/%s_obstacles.json" % name, obstacles("Obstacles", points, layout, gap,
                                                                     "scenes/materials/%s.json" % obstacle))
        write("scenes/levels/%s.json" % name, {"type": "ScriptableLevelPrefabs", "fields": {
            "skybox": "scenes/materials/%s.json" % sky,
            "platform": {"template": "scenes/templates/%s_ground.json" % name},
            "levelPrefab": {"template": "scenes/templates/%s_obstacles.json" % name},
            "fog": True, "fogColor": fog, "fogStartDistance": fog_start, "fogEndDistance": fog_end}})

    # The dancer waits on a ledge beside the finish, in view of the camera on the win page.
    end, yaw = line_at(points, COUNT - 4)
    ledge = (end[0] + 3.2, end[1] - 4.2, end[2] + 9)
    finish = [box("Ledge", ledge, yaw, (4, 0.6, 4), "scenes/materials/hoop_rim.json", layer="Default", collider=False),
              dancer("Dancer", (ledge[0], ledge[1] + 0.3, ledge[2]), 180)]
    write("scenes/hoops.json", scene(
        "hoops", "Hoop flight (written by scripts/hoops_route.py): hold to lift the drone through the rings, "
        "keep clear of the red and purple blocks and the ground.", points, ["hoops_1", "hoops_2", "hoops_3"], False, finish))
    # The scene a win continues to: the same route with the levels in another order, so that
    # going back and forth between the two keeps showing new content.
    write("scenes/hoops_b.json", scene(
        "hoops_b", "Hoop flight, second scene (written by scripts/hoops_route.py): the levels come in another order.",
        points, ["hoops_2", "hoops_3", "hoops_1"], False, finish))

    # The recording scene: a level route, fixed spacing, a line of dancers along the way.
    flat = [route_point(k, wave=False) for k in range(COUNT)]
    write("scenes/templates/hoops_dance_ground.json", ground("Ground", flat, "scenes/materials/grass.json",
                                                               "scenes/materials/obstacle_purple.json"))
    write("scenes/templates/hoops_dance_content.json", {"comment": "The recording level has no obstacles.", "name": "Empty"})
    write("scenes/levels/hoops_dance.json", {"type": "ScriptableLevelPrefabs", "fields": {
        "skybox": "scenes/materials/sky_sunset.json",
        "platform": {"template": "scenes/templates/hoops_dance_ground.json"},
        "levelPrefab": {"template": "scenes/templates/hoops_dance_content.json"},
        "fog": True, "fogColor": [1.0, 0.8, 0.65, 1], "fogStartDistance": 50, "fogEndDistance": 180}})
    dancers = []
    for n, k in enumerate(range(6, COUNT - 4, 6)):
        x, _, z = flat[k]
        side = 1 if n % 2 == 0 else -1
        dancers.append(dancer("Dancer%d" % n, (x + side * 4.5, 0, z), -90 * side))
    recording = [
        {"name": "Recording", "components": [
            {"type": "VideoAnimation", "fields": {"anim": "/Carrier/Drone:Animator", "interpolation": "/Carrier:Interpolation"}},
            {"type": "Video", "fields": {"hide": ["/Base/Canvas/MenuUI", "/Base/Canvas/MainMenu/Title"]}}]},
    ] + dancers
    write("scenes/hoops_dance.json", scene(
        "hoops_dance", "Recording scene (written by scripts/hoops_route.py): a level route with fixed hoop spacing and dancers; "
        "S rolls the drone and speeds the flight up, space asks the debugger to pause.", flat, ["hoops_dance"], True, recording))


if __name__ == "__main__":
    main()
