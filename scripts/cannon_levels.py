#!/usr/bin/env python3
"""Writes the cannon-mode scenes, their three levels and the level content.

The cannon turns about a pivot below the ground, so every shot lands about 14 m from it:
targets stand on that circle, bars swing across the flight path and fail the level when hit.
"""
import math

from scene_files import look_part, mesh, write
RANGE = 14.0  # where a shot lands, measured from the pivot


def on_circle(yaw, radius=RANGE):
    a = math.radians(yaw)
    return [round(radius * math.sin(a), 3), round(radius * math.cos(a), 3)]


def target(name, yaw, rise=None):
    x, z = on_circle(yaw)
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
    start_y = 0.0
    if rise is not None:
        components.append({"type": "MoveUp", "fields": {"dy": rise, "moveSpeed": 1.2}})
        start_y = -rise
    return {"name": name, "position": [x, start_y, z], "components": components, "children": parts}


def bar(name, yaw_a, yaw_b, radius, speed, start=False):
    """A bar swinging across the flight path between two markers; a hit loses the level."""
    xa, za = on_circle(yaw_a, radius)
    xb, zb = on_circle(yaw_b, radius)
    return [
        {"name": name + "A", "position": [xa, 1.8, za]},
        {"name": name + "B", "position": [xb, 1.8, zb]},
        {"name": name, "position": [xa, 1.8, za], "layer": "Fail", "components": [
            {"type": "RigidBody", "fields": {"isKinematic": True, "useGravity": False}},
            {"type": "BoxCollider", "fields": {"size": [1.4, 3.6, 0.7], "isTrigger": True}},
            {"type": "LevelFailTrigger", "fields": {"fail": True, "collisionLayer": ["Projectile"]}},
            {"type": "MoveBetweenPoints", "fields": {"moveSpeed": speed, "randomStart": start,
                                                     "leftBoundary": name + "A", "rightBoundary": name + "B"}},
            mesh("box", "obstacle_purple")],
         "scale": [1, 1, 1],
         "children": [{"name": "Stripe", "position": [0, 0.6, -0.36], "scale": [1.42, 0.35, 0.02],
                       "components": [mesh("box", "block_yellow")]}]},
    ]


def content(level, targets, bars):
    names = [t["name"] for t in targets]
    objects = list(targets)
    for b in bars:
        objects += b
    objects += [
        {"name": "Finish", "position": [0, 2.5, RANGE], "components": [
            {"type": "Meta", "fields": {"particles": ["Finish:ParticleEmitter"]}},
            {"type": "ParticleEmitter", "fields": {
                "count": 90, "lifetimeMin": 0.8, "lifetimeMax": 1.6, "speedMin": 4, "speedMax": 9,
                "sizeMin": 0.15, "sizeMax": 0.35, "startColour": [1, 0.85, 0.3, 1], "endColour": [1, 0.3, 0.5, 0],
                "gravity": 6, "shape": "Sphere", "radius": 3, "duration": 0.2, "additive": False}}]},
        {"name": "TurnsCaption", "position": [0, 6.2, RANGE + 4], "components": [
            {"type": "WorldText", "fields": {"text": "SHOTS LEFT", "fontSize": 1.1, "bold": True, "colour": [1, 1, 1, 1]}}]},
        {"name": "TurnsLeft", "position": [0, 4.4, RANGE + 4], "components": [
            {"type": "WorldText", "fields": {"text": "", "fontSize": 2.4, "bold": True, "colour": [1, 0.85, 0.25, 1]}}]},
        {"name": "Hint", "position": [0, 0.3, -1.6], "components": [
            {"type": "WorldText", "fields": {"text": "DRAG TO AIM, LIFT TO FIRE", "fontSize": 0.38, "bold": True,
                                             "colour": [1, 1, 1, 0.9]}}]},
    ]
    return {
        "comment": f"Cannon level {level} (written by scripts/cannon_levels.py): knock out every target "
                   "within the turns allowed; a swinging bar hit loses the level.",
        "name": f"CannonLevel{level}",
        "components": [{"type": "TargetGoal", "fields": {
            "targets": [f"CannonLevel{level}/{n}"[len(f"CannonLevel{level}/"):] for n in names],
            "finish": "Finish:Meta", "turnsLabel": "TurnsLeft:WorldText"}}],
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


LEVELS = {
    1: dict(sky="sky_morning", fog=[0.8, 0.9, 1.0, 1], ground="grass",
            targets=[target("TargetL", -16), target("TargetM", 0), target("TargetR", 16)], bars=[]),
    2: dict(sky="sky_mint", fog=[0.75, 0.95, 0.9, 1], ground="dune",
            targets=[target("TargetL", -18), target("TargetM", 4), target("TargetR", 20)],
            bars=[bar("Bar", -24, 24, 7.5, 0.3)]),
    3: dict(sky="sky_sunset", fog=[1.0, 0.75, 0.6, 1], ground="grass",
            targets=[target("TargetL", -20, rise=1.2), target("TargetM", -2, rise=1.2), target("TargetR", 18, rise=1.2)],
            bars=[bar("Near", 26, -26, 6, 0.35), bar("Far", -20, 20, 10, 0.25)]),
}

for n, level in LEVELS.items():
    write(f"scenes/templates/cannon_{n}_ground.json", ground(n, level["ground"]))
    write(f"scenes/templates/cannon_{n}_content.json", content(n, level["targets"], level["bars"]))
    write(f"scenes/levels/cannon_{n}.json", {"type": "ScriptableLevelPrefabs", "fields": {
        "skybox": f"scenes/materials/{level['sky']}.json",
        "platform": {"template": f"scenes/templates/cannon_{n}_ground.json"},
        "levelPrefab": {"template": f"scenes/templates/cannon_{n}_content.json"},
        "fog": True, "fogColor": level["fog"], "fogStartDistance": 35, "fogEndDistance": 120}})

PIVOT_Y = -6.0  # the aim vector runs from here, so it rises towards a marker on the ground


def scene(name, order, comment):
    return {
        "comment": comment,
        "name": name,
        "objects": [
            {"name": "Base", "template": "scenes/templates/base_ui.json"},
            {"name": "Main Camera", "tag": "MainCamera", "position": [0, 10.5, -8.5], "euler": [31, 0, 0],
             "components": [{"type": "Camera", "fields": {"fieldOfView": 64, "farClip": 300}}]},
            {"name": "Sun", "euler": [50, -30, 0], "components": [{"type": "DirectionalLight", "fields": {"intensity": 1.05}}]},
            {"name": "Utils", "components": [{"type": "QuillfenUtils"}]},
            {"name": "Levels", "components": [{"type": "LevelPrefabs", "fields": {
                "levelPrefabs": [f"scenes/levels/cannon_{n}.json" for n in order],
                "videoPrefabs": [], "tutorialPrefabs": [], "player": "/Base/Game:Player"}}]},
            {"name": "Border", "layer": "Ground", "components": [
                {"type": "BoxCollider", "fields": {"size": [80, 0.5, 90], "center": [0, 0.25, 15], "isTrigger": True}},
                {"type": "Border", "fields": {"objectLayer": ["Projectile"]}}]},
            {"name": "Cannon", "position": [0, PIVOT_Y, 0], "components": [{"type": "Shooting", "fields": {
                "border": "/Border:Border", "shootForce": 0.79, "shootPrefab": "/Cannon/Projectile:RigidBody",
                "dottedAimLineSize": 9, "aimPoint": "/Cannon/AimPoint", "moveDamping": 0.12,
                "player": "/Base/Game:Player", "cannonMesh": "/Cannon/Gun/Barrel:SkinnedMesh"}}],
             "children": [
                 {"name": "Gun", "position": [0, -PIVOT_Y, 0], "children": [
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
                 {"name": "Projectile", "active": False, "layer": "Projectile", "position": [0, 1.2 - PIVOT_Y, 1.4],
                  "components": [
                      {"type": "RigidBody", "fields": {"mass": 1, "drag": 0, "angularDrag": 0.05}},
                      {"type": "SphereCollider", "fields": {"radius": 0.3}}],
                  "children": [{"name": "Model", "components": [
                      {"type": "Rotate", "fields": {"directionVector": [540, 0, 0], "speed": 1}}],
                      "children": [{"name": "Body", "scale": [0.35, 0.4, 0.35], "components": [mesh("capsule", "block_pink")]},
                                   {"name": "Tip", "position": [0, 0.42, 0], "scale": [0.3, 0.3, 0.3],
                                    "components": [mesh("sphere", "block_yellow")]}]}]},
                 {"name": "AimPoint", "position": [0, 0.06 - PIVOT_Y, RANGE], "scale": [0.32, 0.02, 0.32],
                  "components": [mesh("cylinder", "block_yellow", castShadows=False)]},
             ]},
        ],
    }


write("scenes/cannon.json", scene("cannon", [1, 2, 3],
      "Cannon mode (written by scripts/cannon_levels.py): drag to turn the cannon, lift the finger to fire a "
      "volley; knock out every target within the turns."))
write("scenes/cannon_b.json", scene("cannon_b", [2, 3, 1],
      "Cannon mode, second scene (written by scripts/cannon_levels.py): the levels come in another order."))
