#!/usr/bin/env python3
"""Writes the cannon-mode scenes, their six levels and the level content.

The cannon lobs its darts at a fixed elevation to a marker the player drags out and in along
the ground and turns from side to side; a volley's darts land one behind the other along the line
of fire. Targets stand at ranges of their own, some pop up and sink again, bars swing across the
flight path and fail the level when hit. Each level allows one volley more than it has targets
until the last, which allows none to spare.
"""
import json
import math
import os

from scene_files import look_part, mesh, write
RANGE = 14.0  # where the marker starts, metres ahead of the cannon
LEVEL_COUNT = 6
INK = [0.12, 0.1, 0.3, 1]  # the hint on the lawn


def on_circle(yaw, radius=RANGE):
    a = math.radians(yaw)
    return [round(radius * math.sin(a), 3), round(radius * math.cos(a), 3)]


def target(name, yaw, radius=RANGE, pop=None):
    """A board on a post. With `pop` = (depth, speed) it sinks `depth` below the ground and rises
    again, over and over: a dart only knocks it out while it is up."""
    x, z = on_circle(yaw, radius)
    parts = [
        {"name": "Post", "position": [0, -0.45, 0], "scale": [0.18, 0.45, 0.18],
         "components": [mesh("cylinder", "drone_dark")]},
        {"name": "Board", "position": [0, 0.9, 0], "components": [
            {"type": "Rotate", "fields": {"fixOneAxis": True, "optionTwo": True, "speed": 120}}],
         "children": [
             {"name": "Ring", "euler": [90, 0, 0], "scale": [1.7, 0.08, 1.7], "components": [mesh("cylinder", "obstacle_red")]},
             {"name": "Inner", "position": [0, 0, -0.05], "euler": [90, 0, 0], "scale": [1.0, 0.08, 1.0],
              "components": [mesh("cylinder", "hoop_face")]},
             {"name": "Eye", "position": [0, 0, -0.1], "euler": [90, 0, 0], "scale": [0.4, 0.08, 0.4],
              "components": [mesh("cylinder", "obstacle_red")]}]}]
    components = [
        {"type": "SphereCollider", "fields": {"radius": 1.0, "center": [0, 0.9, 0], "isTrigger": True}},
        {"type": "RemoveOnTriggerEnter", "fields": {"collisionLayer": ["Projectile"]}}]
    markers = []
    if pop is not None:
        depth, speed = pop
        components += [
            {"type": "RigidBody", "fields": {"isKinematic": True, "useGravity": False}},
            {"type": "MoveBetweenPoints", "fields": {"moveSpeed": speed, "leftBoundary": name + "Up",
                                                     "rightBoundary": name + "Down"}}]
        markers = [{"name": name + "Up", "position": [x, 0, z]}, {"name": name + "Down", "position": [x, -depth, z]}]
    return markers + [{"name": name, "position": [x, 0, z], "components": components, "children": parts}]


def bar(name, yaw_a, yaw_b, radius, speed, start=False):
    """A tall bar swinging across the flight path between two markers, a little short of the
    targets it guards, where the darts come down; a hit loses the level."""
    xa, za = on_circle(yaw_a, radius)
    xb, zb = on_circle(yaw_b, radius)
    h = 4.6
    return [
        {"name": name + "A", "position": [xa, h / 2, za]},
        {"name": name + "B", "position": [xb, h / 2, zb]},
        {"name": name, "position": [xa, h / 2, za], "scale": [1.4, h, 0.7], "layer": "Fail", "components": [
            {"type": "RigidBody", "fields": {"isKinematic": True, "useGravity": False}},
            {"type": "BoxCollider", "fields": {"isTrigger": True}},
            {"type": "LevelFailTrigger", "fields": {"fail": True, "collisionLayer": ["Projectile"]}},
            {"type": "MoveBetweenPoints", "fields": {"moveSpeed": speed, "randomStart": start,
                                                     "leftBoundary": name + "A", "rightBoundary": name + "B"}},
            mesh("box", "obstacle_purple")],
         "children": [{"name": "Stripe", "position": [0, 0.3, -0.52], "scale": [1.02, 0.08, 0.03],
                       "components": [mesh("box", "block_yellow")]}]},
    ]


def plate(name, corner, caption, colour):
    """A count at a foot corner of the screen on a dark plate, as the menu's best score is shown:
    clear of the field's middle and of the arc, which rises from the cannon between the two."""
    rect = lambda **f: {"type": "RectArea", "fields": f}
    text = lambda s, size, align, c: {"type": "Text", "fields": {"text": s, "fontSize": size, "bold": True,
                                                                "alignment": align, "colour": c}}
    return {"name": name, "layer": "UI", "components": [
        rect(anchorMin=[corner, 0], anchorMax=[corner, 0], pivot=[corner, 0], anchoredPosition=[40 - 80 * corner, 60],
             sizeDelta=[480, 110]),
        {"type": "Image", "fields": {"colour": [0.06, 0.05, 0.16, 0.78], "receivesPointer": False}}], "children": [
        {"name": "Caption", "layer": "UI", "components": [
            rect(anchorMin=[0, 0], anchorMax=[1, 1], sizeDelta=[-48, 0]),
            text(caption, 44, "MiddleLeft", [0.8, 0.92, 1, 1])]},
        {"name": "Count", "layer": "UI", "components": [
            rect(anchorMin=[0, 0], anchorMax=[1, 1], sizeDelta=[-48, 0]),
            text("", 64, "MiddleRight", colour)]}]}


def hud():
    """What is left to fire and what it scored, fitted inside the window like the game's own
    interface, so the portrait layout stays whole at any window shape."""
    return {"name": "Hud", "active": False, "layer": "UI",
            "components": [{"type": "Canvas", "fields": {"sortingOrder": 1, "fitInside": True}}],
            "children": [plate("Volleys", 0, "VOLLEYS LEFT", [1, 0.82, 0.2, 1]), plate("Points", 1, "POINTS", [1, 1, 1, 1])]}


def content(level, targets, bars, turns):
    names = [o["name"] for t in targets for o in t if any(c["type"] == "RemoveOnTriggerEnter" for c in o.get("components", []))]
    objects = [o for t in targets for o in t]
    for b in bars:
        objects += b
    objects += [
        {"name": "Finish", "position": [0, 2.5, RANGE], "components": [
            {"type": "Meta", "fields": {"particles": ["Finish:ParticleEmitter"]}},
            {"type": "ParticleEmitter", "fields": {
                "count": 90, "lifetimeMin": 0.8, "lifetimeMax": 1.6, "speedMin": 4, "speedMax": 9,
                "sizeMin": 0.15, "sizeMax": 0.35, "startColour": [1, 0.85, 0.3, 1], "endColour": [1, 0.3, 0.5, 0],
                "gravity": 6, "shape": "Sphere", "radius": 3, "duration": 0.2, "additive": False}}]},
        # A knocked-out target's burst: red board splinters and gold sparks.
        {"name": "HitBurst", "active": False, "components": [{"type": "ParticleEmitter", "fields": {
            "count": 40, "lifetimeMin": 0.4, "lifetimeMax": 0.9, "speedMin": 3, "speedMax": 7, "sizeMin": 0.12,
            "sizeMax": 0.3, "startColour": [1, 0.3, 0.3, 1], "endColour": [1, 0.85, 0.3, 0], "gravity": 9,
            "shape": "Sphere", "radius": 0.5, "duration": 0.1, "loop": False, "playOnStart": False, "additive": False}}]},
        # On the ground before the cannon, where the eye rests while aiming.
        {"name": "Hint", "active": False, "position": [0, 0.3, -1.6], "components": [
            {"type": "WorldText", "fields": {"text": "DRAG TO AIM, LIFT TO FIRE", "fontSize": 0.28, "bold": True,
                                             "colour": INK}}]},
        hud(),
    ]
    return {
        "comment": f"Cannon level {level} (written by scripts/cannon_levels.py): knock out every target "
                   f"within {turns} volleys; a swinging bar hit loses the level.",
        "name": f"CannonLevel{level}",
        "components": [{"type": "TargetGoal", "fields": {
            "targets": names, "finish": "Finish:Meta", "turns": turns, "turnsLabel": "Hud/Volleys/Count:Text",
            "pointsPerTarget": 100, "coinsPerTarget": 5, "scoreLabel": "Hud/Points/Count:Text", "hitBurst": "HitBurst"}},
            # The counts and the hint are the play's: the menu and the pages stand where they would be.
            {"type": "ShowWhilePlaying", "fields": {"objects": ["Hud", "Hint"]}}],
        "children": objects,
    }


def ground(level, material):
    return {
        "comment": f"The cannon field of level {level}: a lawn with a solid floor.",
        "name": f"CannonGround{level}",
        "layer": "Ground",
        "children": [
            {"name": "Lawn", "layer": "Ground", "position": [0, -0.25, 12], "scale": [60, 0.5, 80],
             "components": [mesh("box", material), {"type": "BoxCollider"}]},
            {"name": "Ring", "position": [0, 0.01, 0], "scale": [2 * RANGE + 2.4, 0.01, 2 * RANGE + 2.4],
             "components": [mesh("cylinder", "street_sand", castShadows=False)]},
            {"name": "Field", "position": [0, 0.02, 0], "scale": [2 * RANGE - 2.4, 0.01, 2 * RANGE - 2.4],
             "components": [mesh("cylinder", material, castShadows=False)]},
        ],
    }


T = target
LEVELS = {
    # Standing targets on one range: turning is all it takes.
    1: dict(sky="sky_morning", fog=[0.8, 0.9, 1.0, 1], ground="grass",
            targets=[T("TargetL", -16), T("TargetM", 0), T("TargetR", 16)], bars=[]),
    # Near, middle and far: the reach matters too.
    2: dict(sky="sky_mint", fog=[0.75, 0.95, 0.9, 1], ground="dune",
            targets=[T("TargetL", -20, 10), T("TargetM", 6, 17), T("TargetR", 24, 12.5)], bars=[]),
    # A bar swings across the middle of the field.
    3: dict(sky="sky_sunset", fog=[1.0, 0.75, 0.6, 1], ground="grass",
            targets=[T("TargetL", -18, 14), T("TargetM", 2, 12.5), T("TargetR", 20, 14.5)],
            bars=[bar("Bar", -26, 26, 11, 0.3)]),
    # Two targets pop up and sink again; a dart must meet them up.
    4: dict(sky="sky_morning", fog=[0.8, 0.9, 1.0, 1], ground="dune",
            targets=[T("TargetL", -14, 11, pop=(2.6, 0.45)), T("TargetM", 0, 16), T("TargetR", 15, 13, pop=(2.6, 0.35))],
            bars=[]),
    # Two bars at two ranges, targets beyond and between them.
    5: dict(sky="sky_mint", fog=[0.75, 0.95, 0.9, 1], ground="grass",
            targets=[T("TargetL", -20, 16), T("TargetM", -2, 11), T("TargetR", 18, 17)],
            bars=[bar("Near", 22, -22, 9, 0.35), bar("Far", -24, 24, 14, 0.25)]),
    # Everything at once, and no volley to spare.
    6: dict(sky="sky_sunset", fog=[1.0, 0.75, 0.6, 1], ground="dune",
            targets=[T("TargetL", -18, 12, pop=(2.6, 0.4)), T("TargetM", 3, 18), T("TargetR", 20, 14, pop=(2.6, 0.5))],
            bars=[bar("Near", 26, -26, 10.5, 0.3)], turns=3),
}

for n, level in LEVELS.items():
    turns = level.get("turns", len(level["targets"]) + 1)
    write(f"scenes/templates/cannon_{n}_ground.json", ground(n, level["ground"]))
    write(f"scenes/templates/cannon_{n}_content.json", content(n, level["targets"], level["bars"], turns))
    write(f"scenes/levels/cannon_{n}.json", {"type": "ScriptableLevelPrefabs", "fields": {
        "skybox": f"scenes/materials/{level['sky']}.json",
        "platform": {"template": f"scenes/templates/cannon_{n}_ground.json"},
        "levelPrefab": {"template": f"scenes/templates/cannon_{n}_content.json"},
        "fog": True, "fogColor": level["fog"], "fogStartDistance": 35, "fogEndDistance": 120}})


def level_lists(scenes):
    """The level list of each cannon scene, so that a player winning on through the rotation meets
    the cannon levels in order, 1 to 6 and round again, whichever of the two scenes comes up. A
    scene plays entry (level number - 1) mod its length, so each entry is the cannon level due
    at the level numbers that land on it."""
    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "../scenes/project.json")) as f:
        rotation = json.load(f)["sceneRotation"]
    lists = {name: [None] * LEVEL_COUNT for name in scenes}
    visits = 0
    for number in range(1, len(rotation) * LEVEL_COUNT * 2 + 1):
        name = rotation[(number - 1) % len(rotation)]
        if name not in lists:
            continue
        due = visits % LEVEL_COUNT + 1
        slot = (number - 1) % LEVEL_COUNT
        assert lists[name][slot] in (None, due), f"{name}: level {number} asks for two levels in entry {slot}"
        lists[name][slot] = due
        visits += 1
    for name, entries in lists.items():
        assert None not in entries, f"{name}: some entries are never played"
    return lists


def scene(name, order, comment):
    return {
        "comment": comment,
        "name": name,
        "objects": [
            {"name": "Base", "template": "scenes/templates/base_ui.json"},
            {"name": "Main Camera", "tag": "MainCamera", "position": [0, 6.5, -8], "euler": [19, 0, 0],
             "components": [{"type": "Camera", "fields": {"fieldOfView": 64, "farClip": 300}}]},
            {"name": "Sun", "euler": [50, -30, 0], "components": [{"type": "DirectionalLight", "fields": {"intensity": 1.05}}]},
            {"name": "Utils", "components": [{"type": "QuillfenUtils"}]},
            {"name": "Levels", "components": [{"type": "LevelPrefabs", "fields": {
                "levelPrefabs": [f"scenes/levels/cannon_{n}.json" for n in order],
                "videoPrefabs": [], "tutorialPrefabs": [], "player": "/Base/Game:Player"}}]},
            {"name": "Border", "layer": "Ground", "components": [
                {"type": "BoxCollider", "fields": {"size": [80, 0.5, 90], "center": [0, 0.25, 15], "isTrigger": True}},
                {"type": "Border", "fields": {"objectLayer": ["Projectile"]}}]},
            {"name": "Cannon", "components": [{"type": "Shooting", "fields": {
                "border": "/Border:Border", "shootForce": 0.79, "shootPrefab": "/Cannon/Projectile:RigidBody",
                "dottedAimLineSize": 14, "aimPoint": "/Cannon/AimPoint", "moveDamping": 0.12,
                "launchAngle": 55, "minRange": 6, "maxRange": 22, "rangePerPixel": 0.035, "volleySpread": 0.7,
                "player": "/Base/Game:Player", "cannonMesh": "/Cannon/Gun/Barrel:SkinnedMesh"}}],
             "children": [
                 {"name": "Gun", "children": [
                     {"name": "Base", "position": [0, 0.35, 0], "scale": [1.6, 0.7, 1.6],
                      "components": [mesh("cylinder", "drone_dark"), look_part("Cannon", "Body")]},
                     {"name": "WheelL", "position": [-0.85, 0.45, 0.1], "euler": [0, 0, 90], "scale": [0.9, 0.12, 0.9],
                      "components": [mesh("cylinder", "hoop_rim")]},
                     {"name": "WheelR", "position": [0.85, 0.45, 0.1], "euler": [0, 0, 90], "scale": [0.9, 0.12, 0.9],
                      "components": [mesh("cylinder", "hoop_rim")]},
                     # The barrel's blend shape shortens and widens it: the recoil.
                     {"name": "Barrel", "position": [0, 0.95, 0.55], "euler": [62, 0, 0], "scale": [0.55, 0.75, 0.55],
                      "components": [{"type": "SkinnedMesh", "fields": {
                          "mesh": "cylinder", "materials": ["scenes/materials/drone_body.json"]}},
                          look_part("Cannon", "Accent")]},
                 ]},
                 {"name": "Projectile", "active": False, "layer": "Projectile", "position": [0, 1.2, 1.4],
                  "components": [
                      {"type": "RigidBody", "fields": {"mass": 1, "drag": 0, "angularDrag": 0.05}},
                      {"type": "SphereCollider", "fields": {"radius": 0.3}}],
                  "children": [{"name": "Model", "components": [
                      {"type": "Rotate", "fields": {"directionVector": [540, 0, 0], "speed": 1}}],
                      "children": [{"name": "Body", "scale": [0.35, 0.4, 0.35], "components": [mesh("capsule", "block_pink")]},
                                   {"name": "Tip", "position": [0, 0.42, 0], "scale": [0.3, 0.3, 0.3],
                                    "components": [mesh("sphere", "block_yellow")]}]}]},
                 # The marker, and the dots of the arc copied from it: small balls.
                 {"name": "AimPoint", "position": [0, 0.15, RANGE], "scale": [0.3, 0.3, 0.3],
                  "components": [mesh("sphere", "block_yellow", castShadows=False)]},
             ]},
        ],
    }


LISTS = level_lists(["cannon", "cannon_b"])
write("scenes/cannon.json", scene("cannon", LISTS["cannon"],
      "Cannon mode (written by scripts/cannon_levels.py): drag sideways to turn the cannon and up or down to move its "
      "marker out and in, lift the finger to lob a volley along the arc shown; knock out every target within the volleys."))
write("scenes/cannon_b.json", scene("cannon_b", LISTS["cannon_b"],
      "Cannon mode, second scene (written by scripts/cannon_levels.py): its level list takes the cannon levels on in "
      "order where the first scene leaves off."))
