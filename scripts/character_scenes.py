#!/usr/bin/env python3
"""Writes the character-mode scenes and their templates: the joystick runner with its three
courses, the figure and its ragdoll, the snake-arm level and the keyboard character."""
import json

from scene_files import hat, look_part, mesh, write


def shape(name, position, size, material, kind="box"):
    return {"name": name, "position": position, "scale": size, "components": [mesh(kind, material)]}


# Bones of the figure: (name, origin, centre of the shape relative to it, size of the shape).
BONES = [
    ("Hips", [0, 0, 0], [0, 0, 0], [0.5, 0.25, 0.3]),
    ("Chest", [0, 0.15, 0], [0, 0.25, 0], [0.5, 0.4, 0.3]),
    ("Head", [0, 0.65, 0], [0, 0.17, 0], [0.3, 0.3, 0.3]),
    ("ArmL", [-0.33, 0.58, 0], [0, -0.22, 0], [0.12, 0.4, 0.12]),
    ("ArmR", [0.33, 0.58, 0], [0, -0.22, 0], [0.12, 0.4, 0.12]),
    ("LegL", [-0.13, -0.14, 0], [0, -0.28, 0], [0.16, 0.5, 0.16]),
    ("LegR", [0.13, -0.14, 0], [0, -0.28, 0], [0.16, 0.5, 0.16]),
]
# The running pose the figure is drawn in, degrees per bone.
POSE = {"Chest": [20, 0, 0], "Head": [10, 0, 0], "ArmL": [-35, 0, 0], "ArmR": [35, 0, 0], "LegL": [25, 0, 0], "LegR": [-25, 0, 0]}
# Which bone each hangs from, and how: the shoulders and hips swing in a cone and twist a little.
JOINTS = {
    "Chest": ("Hips", {"type": "ConeTwistJoint", "fields": {"swing": 30, "twist": 15}}),
    "Head": ("Chest", {"type": "BallJoint"}),
    "ArmL": ("Chest", {"type": "ConeTwistJoint", "fields": {"swing": 80, "twist": 20}}),
    "ArmR": ("Chest", {"type": "ConeTwistJoint", "fields": {"swing": 80, "twist": 20}}),
    "LegL": ("Hips", {"type": "ConeTwistJoint", "fields": {"swing": 50, "twist": 10}}),
    "LegR": ("Hips", {"type": "ConeTwistJoint", "fields": {"swing": 50, "twist": 10}}),
}


def colour_of(bone):
    return "dancer_skin" if bone in ("Head", "ArmL", "ArmR") else "dancer_shirt"


def dressed(bone, shape_entry):
    """A bone's shape marked for the shop's runner looks: the shirt, the legs, a hat on the head."""
    piece = {"Hips": "Body", "Chest": "Body", "LegL": "Accent", "LegR": "Accent"}.get(bone)
    if piece:
        shape_entry["components"].append(look_part("Runner", piece))
    children = [shape_entry]
    if bone == "Head":
        children.append(hat([0, 0.4, 0], [0.2, 0.12, 0.2]))
        shape_entry["components"].append(look_part("Runner", "Hat", "Head/Hat"))
    return children


def figure():
    return {"comment": "The runner's figure: seven bones of simple shapes, each turning about its own origin.",
            "name": "Figure",
            "children": [{"name": n, "position": o, "euler": POSE.get(n, [0, 0, 0]),
                          "children": dressed(n, shape("Shape", c, s, colour_of(n)))} for n, o, c, s in BONES]}


def ragdoll():
    bones = []
    for n, o, c, s in BONES:
        comps = [{"type": "RigidBody", "fields": {"mass": 2 if n in ("Hips", "Chest") else 0.6, "angularDrag": 0.5}},
                 {"type": "BoxCollider", "fields": {"center": c, "size": s}}]
        if n in JOINTS:
            parent, joint = JOINTS[n]
            joint = json.loads(json.dumps(joint))
            joint.setdefault("fields", {})["connectedBody"] = f"{parent}:RigidBody"
            comps.append(joint)
        bones.append({"name": n, "position": o, "components": comps,
                      "children": dressed(n, shape("Shape", c, s, colour_of(n)))})
    return {"comment": "The figure as a ragdoll: the same bones on their own bodies, held by ball and cone-twist joints.",
            "name": "Ragdoll", "active": False,
            "components": [{"type": "RagdollBones", "fields": {"bones": [n for n, *_ in BONES]}}],
            "children": bones}


def fail_zone(width, length, z):
    """A trigger well below the ground: whatever walks or is thrown off an edge ends the attempt
    there instead of falling for ever."""
    return {"name": "FailZone", "position": [0, -4, z], "scale": [width + 40, 2, length + 40], "components": [
        {"type": "BoxCollider", "fields": {"isTrigger": True}},
        {"type": "LevelFailTrigger", "fields": {"fail": True, "collisionLayer": ["Player"]}}]}


def ground(name, material, length, width=10):
    return {"comment": "The ground a character course is played on, and the fail zone under it.", "name": name, "children": [
        {"name": "Ground", "layer": "Ground", "position": [0, -0.5, length / 2 - 5], "scale": [width, 1, length],
         "components": [mesh("box", material), {"type": "BoxCollider"}]},
        fail_zone(width, length, length / 2 - 5),
        # Catches what fell through the fail zone (a ragdoll, a box), so nothing falls for ever.
        {"name": "Catch", "position": [0, -9, length / 2 - 5], "scale": [width + 60, 1, length + 60],
         "components": [{"type": "BoxCollider"}]}]}


def step(name, z, height, width=10):
    return {"name": name, "layer": "Ground", "position": [0, height / 2, z], "scale": [width, height, 1.5],
            "components": [mesh("box", "street_grey"), {"type": "BoxCollider"}]}


def box(name, x, z):
    return {"name": name, "position": [x, 0.4, z], "scale": [0.8, 0.8, 0.8],
            "components": [mesh("box", "block_yellow"), {"type": "BoxCollider"}, {"type": "RigidBody", "fields": {"mass": 0.5}}]}


def coin(name, x, z):
    return {"name": name, "layer": "Checkpoint", "position": [x, 0.7, z], "scale": [0.5, 0.5, 0.1],
            "components": [mesh("cylinder", "block_yellow"), {"type": "SphereCollider", "fields": {"isTrigger": True, "radius": 0.8}},
                           {"type": "Coin"}, {"type": "Rotate", "fields": {"directionVector": [0, 1, 0], "speed": 120}}]}


def mover(name, z, half_width, speed, material="obstacle_red"):
    return {"name": name, "position": [0, 0, z], "children": [
        {"name": "Left", "position": [-half_width, 0.6, 0]},
        {"name": "Right", "position": [half_width, 0.6, 0]},
        {"name": "Block", "position": [0, 0.6, 0], "scale": [1.2, 1.2, 1.2], "components": [
            mesh("box", material), {"type": "BoxCollider", "fields": {"isTrigger": True}},
            {"type": "LevelFailTrigger", "fields": {"fail": True, "collisionLayer": ["Player"]}},
            {"type": "MoveBetweenPoints", "fields": {"moveSpeed": speed, "leftBoundary": f"{name}/Left", "rightBoundary": f"{name}/Right"}}]}]}


COURSES = [
    # (steps (z, height), walls (z, x), boxes (x, z), movers (z, half width, speed), coins (x, z))
    dict(steps=[(6, 0.3)], walls=[(12, 3)], boxes=[(-2, 9), (0.6, 9.9)], movers=[(17, 3.5, 0.42)],
         coins=[(0, 3), (0, 4.5), (-3, 12), (-3, 13.5), (0, 20), (0, 22)]),
    dict(steps=[(5, 0.25), (11, 0.3)], walls=[(8, -3)], boxes=[(2, 14), (-2, 15)], movers=[(18, 4, 0.5), (23, 3, 0.7)],
         coins=[(2, 3), (-2, 8), (0, 13), (3, 20), (-3, 25)]),
    # The steps come before the sliding blocks, so a slow, careful walk climbs them all in peace.
    dict(steps=[(4, 0.2), (8, 0.3), (12, 0.35)], walls=[(18, 3), (18, -3)], boxes=[(2.5, 6), (1, 20.5), (-1, 20.5)],
         movers=[(15, 4, 0.55), (22, 4, 0.75), (26, 3.5, 1.1)], coins=[(0, 2), (0, 10), (0, 17), (3, 23), (-3, 23)]),
]


def course(i, layout):
    objects = [step(f"Step{j}", z, h) for j, (z, h) in enumerate(layout["steps"])]
    objects += [{"name": f"Wall{j}", "layer": "Ground", "position": [x, 0.75, z], "scale": [4, 1.5, 1],
                 "components": [mesh("box", "obstacle_purple"), {"type": "BoxCollider"}]}
                for j, (z, x) in enumerate(layout["walls"])]
    objects += [box(f"Box{j}", x, z) for j, (x, z) in enumerate(layout["boxes"])]
    objects += [mover(f"Mover{j}", z, w, s) for j, (z, w, s) in enumerate(layout["movers"])]
    objects += [coin(f"Coin{j}", x, z) for j, (x, z) in enumerate(layout["coins"])]
    return {"comment": f"Runner course {i + 1}: low steps to climb, walls to go round, boxes to push, moving blocks that fail the level, coins.",
            "name": f"Course{i + 1}", "components": [{"type": "LevelHandler"}], "children": objects}


def level(skybox, ground_template, content, fog):
    return {"type": "ScriptableLevelPrefabs", "fields": {
        "skybox": f"scenes/materials/{skybox}.json", "platform": {"template": ground_template},
        "levelPrefab": {"template": content}, "fog": True, "fogColor": fog, "fogStartDistance": 40, "fogEndDistance": 160}}


def mode_hint(line):
    """What the mode asks of the player, above "HOLD TO START"; it goes with the start area."""
    return {"name": "ModeHint", "parent": "/Base/Canvas/TapToPlay", "layer": "UI", "components": [
        {"type": "RectArea", "fields": {"anchorMin": [0.5, 0], "anchorMax": [0.5, 0], "pivot": [0.5, 0],
                                        "anchoredPosition": [0, 540], "sizeDelta": [960, 100]}},
        # Darker than the start's plate: its smaller letters need it over the pale grounds.
        {"type": "Image", "fields": {"colour": [0.06, 0.05, 0.16, 0.88], "receivesPointer": False}}], "children": [
        {"name": "Label", "layer": "UI", "components": [
            {"type": "RectArea", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
            {"type": "Text", "fields": {"text": line, "fontSize": 42, "bold": True, "colour": [1, 1, 1, 1]}}]}]}


def canvas_stick():
    # Fitted inside the window as the game's own interface is, so a drag pushes the stick as far
    # in a wide window as in a tall one.
    return {"name": "StickCanvas", "components": [{"type": "Canvas", "fields": {"sortingOrder": -1, "fitInside": True}}],
            "children": [
        {"name": "Stick", "layer": "UI", "components": [
            {"type": "RectArea", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 0.75], "sizeDelta": [0, 0]}},
            {"type": "Image", "fields": {"colour": [1, 1, 1, 0], "receivesPointer": True}},
            # A small dead zone, so a finger's jitter does not turn the figure about.
            {"type": "FloatingJoystick", "fields": {"background": "/StickCanvas/Stick/Ring:RectArea",
                                                    "handle": "/StickCanvas/Stick/Ring/Knob:RectArea",
                                                    "deadZone": 0.1, "flickSpeed": 3600}}],
         "children": [{"name": "Ring", "components": [
             {"type": "RectArea", "fields": {"anchorMin": [0, 0], "anchorMax": [0, 0], "sizeDelta": [360, 360]}},
             # Faint, and the knob small: the stick sits under the finger, below the figure.
             {"type": "Image", "fields": {"sprite": "circle", "colour": [1, 1, 1, 0.16]}}],
             "children": [{"name": "Knob", "components": [
                 {"type": "RectArea", "fields": {"sizeDelta": [110, 110]}},
                 {"type": "Image", "fields": {"sprite": "circle", "colour": [1, 1, 1, 0.5]}}]}]}]}]}


def camera(position, euler, follow=None, fov=60):
    comps = [{"type": "Camera", "fields": {"fieldOfView": fov, "farClip": 300}}]
    if follow:
        target, offset = follow
        comps.append({"type": "FollowCamera", "fields": {"target": target, "offset": offset, "smoothing": 5}})
    return {"name": "Main Camera", "tag": "MainCamera", "position": position, "euler": euler, "components": comps}


def sun():
    return {"name": "Sun", "euler": [50, -35, 0], "components": [{"type": "DirectionalLight", "fields": {"intensity": 1.05}}]}


def levels(files):
    return {"name": "Levels", "components": [{"type": "LevelPrefabs", "fields": {
        "levelPrefabs": files, "videoPrefabs": [], "tutorialPrefabs": [], "player": "/Base/Game:Player"}}]}


def runner_scene():
    bones = [f"/Runner/Figure/{n}" for n, *_ in BONES]
    runner = {"name": "Runner", "tag": "Player", "layer": "Player", "position": [0, 0.7, 0], "components": [
        {"type": "CapsuleCollider", "fields": {"radius": 0.35, "height": 1.7, "center": [0, 0.15, 0]}},
        # No friction: the velocity it is given moves it, and it slides down a wall it presses into.
        {"type": "RigidBody", "fields": {"mass": 1, "friction": 0, "freezeRotationX": True, "freezeRotationY": True, "freezeRotationZ": True}},
        {"type": "RigidbodyCharacter", "fields": {"Speed": 5, "Ground": ["Ground"], "GroundDistance": 0.15, "riseLimit": 2,
                                                  "joystick": "/StickCanvas/Stick:FloatingJoystick"}},
        {"type": "StairClimb", "fields": {"groundLayer": ["Ground"], "stepRayLower": "/Runner/Low", "stepRayUpper": "/Runner/High",
                                          "maxDist": 0.6, "stepHeight": 2}},
        {"type": "CoinsCollect", "fields": {"coinsLayer": ["Checkpoint"], "collectPs": "/CoinBurst:ParticleEmitter"}}],
        "children": [{"name": "Feet", "position": [0, -0.7, 0]}, {"name": "Low", "position": [0, -0.55, 0]},
                     {"name": "High", "position": [0, -0.25, 0]}, dict(figure(), template=None) if False else
                     {"name": "Figure", "template": "scenes/templates/figure.json"}]}
    finish = {"name": "Finish", "tag": "Meta", "position": [0, 0.5, 30], "components": [
        mesh("box", "block_green"),
        {"type": "BoxCollider", "fields": {"isTrigger": True, "size": [10, 3, 1]}},
        # The glide carries the figure past the whole runway in 4.5 s: the closing block takes a timed
        # release, and one soon after the line still reaches the first block.
        {"type": "Meta", "fields": {"carrier": "/Runner", "body": "/Runner", "runway": "/Runway:LevelEnding",
                                    "glideSpeed": 8, "glideHeight": 3, "landHeight": 1.0, "glideTime": 4.5, "dropAfter": 0.3}},
        {"type": "ContactActions", "fields": {"layers": ["Player"], "whenTriggerEntered": [{"target": "/Finish:Meta", "call": "WinAnimation"}]}}]}
    finish["components"].pop(0)
    finish["children"] = [shape("Line", [0, -0.48, 0], [10, 0.05, 1], "block_green")]
    return {"comment": "The joystick runner: steer the figure with the floating stick over low steps and round walls, push the boxes, "
                       "keep clear of the sliding red blocks and reach the green line; losing drops a ragdoll in its place.",
            "name": "runner", "objects": [
                {"name": "Base", "template": "scenes/templates/base_ui.json"},
                # Looking down past the figure, so it stands above the middle of the screen, clear of the finger.
                camera([0, 5.7, -6.5], [40, 0, 0], follow=("/Runner", [0, 5, -6.5])), sun(),
                mode_hint("DRAG TO RUN, FLICK UP TO JUMP"),
                levels([f"scenes/levels/runner_{i}.json" for i in (1, 2, 3)]),
                canvas_stick(), runner, finish,
                # Its first block comes soon after the line: blocks start 20 and a gap from the origin.
                {"name": "Runway", "position": [0, 0.3, 12], "components": [{"type": "LevelEnding", "fields": {
                    "colors": [[0.95, 0.45, 0.45, 1], [0.45, 0.8, 0.95, 1], [0.6, 0.9, 0.5, 1], [0.95, 0.8, 0.3, 1], [0.8, 0.5, 0.95, 1], [0.4, 0.9, 0.8, 1], [0.95, 0.6, 0.3, 1], [0.5, 0.6, 0.95, 1], [0.9, 0.4, 0.7, 1], [0.7, 0.9, 0.3, 1], [0.3, 0.7, 0.5, 1], [0.9, 0.9, 0.6, 1], [0.6, 0.4, 0.4, 1], [0.4, 0.4, 0.7, 1], [0.7, 0.7, 0.7, 1], [1, 0.5, 0.5, 1]],
                    "levelEndingMultipl": {"template": "scenes/templates/runner_block.json"},
                    "diamond": {"template": "scenes/templates/runner_gem.json"}, "maxX": 3.5, "minDz": 5, "maxDz": 6, "maxZ": 36,
                    "ladder": [2, 3, 5]}}]},
                {"name": "Ragdolls", "components": [{"type": "RagdollActivator", "fields": {
                    "Ragdoll": "/Ragdolls/Ragdoll", "sittingCharacter": "/Runner", "normalBones": bones}}],
                 "children": [{"name": "Ragdoll", "template": "scenes/templates/figure_ragdoll.json"}]},
                {"name": "CoinBurst", "template": "scenes/templates/hoop_burst.json"},
                {"name": "Input", "components": [{"type": "TouchMovement"}]}]}


def snake_scene():
    parts = [{"name": f"Part{i}", "components": [mesh("sphere", "block_pink" if i % 2 else "block_yellow")],
              "scale": [0.6, 0.6, 0.6]} for i in range(8)]
    arm = {"name": "Arm", "position": [0, 0.5, 0], "components": [
        {"type": "RigidBody", "fields": {"useGravity": False, "freezePositionY": True, "freezePositionZ": True,
                                          "freezeRotationX": True, "freezeRotationY": True, "freezeRotationZ": True}},
        {"type": "SphereCollider", "fields": {"radius": 0.5}},
        # The drag in canvas units: a swipe across the whole screen slides the arm across its whole range.
        {"type": "ArmControl", "fields": {"minLimit": -3, "maxLimit": 3, "damping": 3, "canvas": "/Base/Canvas:Canvas"}}],
        "children": [{"name": "Root", "components": [mesh("cylinder", "obstacle_teal")], "scale": [0.9, 0.3, 0.9]},
                     {"name": "Target", "position": [0, 0, 9]}]}
    # The head: larger, a colour of its own, and the only part that touches anything.
    parts[-1]["components"] = [mesh("sphere", "snake_head"), {"type": "SphereCollider", "fields": {"radius": 0.5, "isTrigger": True}},
                               {"type": "RigidBody", "fields": {"isKinematic": True, "useGravity": False}}]
    parts[-1]["scale"] = [0.8, 0.8, 0.8]
    parts[-1]["layer"] = "Player"
    return {"comment": "The snake arm: drag sideways to slide the arm between its limits; the chain stretches out from its root "
                       "towards the target and a press snaps the head back, from where it strikes out again. Strike the sliding "
                       "green goal with the head; the red blocks sliding across the far end fail the level when they touch it.",
            "name": "snake", "objects": [
                {"name": "Base", "template": "scenes/templates/base_ui.json"},
                camera([0, 11, -2.5], [60, 0, 0]), sun(),
                levels([f"scenes/levels/snake_{i}.json" for i in (1, 2, 3)]),
                arm, {"name": "Parts", "children": parts},
                {"name": "Snake", "components": [{"type": "SnakeParts", "fields": {
                    "targetPart": "/Arm/Target", "firstPart": "/Arm/Root", "allParts": "/Parts", "minDistance": 1,
                    "followSpeed": 8, "lastBoneSpeed": 8, "_allBodyParts": [f"/Parts/Part{i}" for i in range(8)],
                    "tapTime": 0.3, "tapSlop": 40, "canvas": "/Base/Canvas:Canvas"}}]},
                mode_hint("DRAG TO AIM, TAP TO STRIKE GREEN")]}


# The snake levels: the goal's track (z, from x, to x, speed, width) across the middle of the reach,
# and the red blocks (from x, to x, speed) across its far end, where the resting head lies.
SNAKE_LEVELS = [
    # Every red block crosses the whole reach, so waiting loses; a strike also takes the head
    # out of a block's way while it is drawn back.
    dict(goal=(5, -2, 2, 0.22, 1.5), blocks=[(-3.8, 3.8, 0.09)]),
    dict(goal=(6, -3, 3, 0.26, 1.4), blocks=[(-3.8, 3.8, 0.085), (3.8, -3.8, 0.07)]),
    dict(goal=(7, -3.5, 3.5, 0.32, 1.2), blocks=[(-3.8, 3.8, 0.11), (3.8, -3.8, 0.09)]),
]


def track(name, a, b, z, speed, size, material, components):
    return {"name": name, "position": [a, 0.5, z], "children": [
        {"name": "From", "position": [0, 0, 0]}, {"name": "To", "position": [b - a, 0, 0]},
        {"name": "Block", "scale": [size, 1, 1], "components": [
            mesh("box", material), {"type": "BoxCollider", "fields": {"isTrigger": True}},
            {"type": "MoveBetweenPoints", "fields": {"moveSpeed": speed, "leftBoundary": f"{name}/From", "rightBoundary": f"{name}/To"}}]
            + components}]}


def snake_props(i, layout):
    z, a, b, speed, width = layout["goal"]
    objects = [track("Goal", a, b, z, speed, width, "block_green", [
        {"type": "ContactActions", "fields": {"layers": ["Player"], "whenTriggerEntered": [{"target": "Goal/Block:Meta", "call": "WinAnimation"}]}},
        {"type": "Meta"}])]
    objects += [track(f"Red{j}", a, b, 9, speed, 1.2, "obstacle_red", [
        {"type": "LevelFailTrigger", "fields": {"fail": True, "collisionLayer": ["Player"]}}])
        for j, (a, b, speed) in enumerate(layout["blocks"])]
    objects += [shape(f"Post{j}", [-4 + 8 * j, 0.75, 9], [0.4, 1.5, 0.4], "obstacle_teal") for j in range(2)]
    return {"comment": f"Snake level {i + 1}: the goal to strike and the red blocks to keep the head clear of.",
            "name": f"Props{i + 1}", "components": [{"type": "LevelHandler"}], "children": objects}


# The keyboard yards: the pad (x, z, width, depth), the boxes (x, z), walls (x, z, width, depth)
# and the clock. Each asks for more: more boxes, a shallower pad a box can be shoved past, and
# walls a box shoved crooked is caught on.
YARDS = [
    dict(pad=(0, 13, 5, 3), boxes=[(-2, 8), (0, 8), (2, 8)], walls=[], time=30),
    dict(pad=(0, 14, 8, 2), boxes=[(-3, 6), (-1, 9), (1, 7), (3, 10)], walls=[], time=30),
    dict(pad=(0, 16, 9, 1.6), boxes=[(-3.6, 5), (-1.8, 8), (0, 6), (1.8, 9), (3.6, 7)],
         walls=[(-2.7, 12.5, 0.4, 2.5), (2.7, 12.5, 0.4, 2.5)], time=32),
]


def hud_text(name, x, anchor, text):
    """A figure of the yard at the foot of the screen, clear of the menu's title and start."""
    return {"name": name, "layer": "UI", "components": [
        {"type": "RectArea", "fields": {"anchorMin": [anchor, 0], "anchorMax": [anchor, 0], "pivot": [anchor, 0],
                                        "anchoredPosition": [x, 60], "sizeDelta": [440, 100]}},
        {"type": "Image", "fields": {"colour": [0.06, 0.05, 0.16, 0.72], "receivesPointer": False}}], "children": [
        {"name": "Label", "layer": "UI", "components": [
            {"type": "RectArea", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
            {"type": "Text", "fields": {"text": text, "fontSize": 56, "bold": True, "colour": [1, 1, 1, 1]}}]}]}


def yard(i, layout):
    x, z, w, d = layout["pad"]
    objects = [{"name": "Pad", "position": [x, 0.02, z], "scale": [w, 0.04, d], "components": [mesh("box", "block_green")]}]
    objects += [box(f"Box{j}", bx, bz) for j, (bx, bz) in enumerate(layout["boxes"])]
    objects += [{"name": f"Wall{j}", "layer": "Ground", "position": [wx, 0.75, wz], "scale": [ww, 1.5, wd],
                 "components": [mesh("box", "obstacle_purple"), {"type": "BoxCollider"}]}
                for j, (wx, wz, ww, wd) in enumerate(layout["walls"])]
    hud = {"name": "Hud", "layer": "UI", "components": [{"type": "Canvas", "fields": {"sortingOrder": 1, "fitInside": True}}],
           "children": [hud_text("Boxes", 40, 0, "BOXES"), hud_text("Clock", -40, 1, "TIME")]}
    objects.append(hud)
    return {"comment": f"Yard {i + 1}: shove every box onto the green pad before the clock runs out; off the edge loses.",
            "name": f"Yard{i + 1}", "components": [{"type": "LevelHandler"}, {"type": "YardGoal", "fields": {
                "zone": "Pad", "boxes": [f"Box{j}" for j in range(len(layout["boxes"]))], "timeLimit": layout["time"],
                "scoreText": "Hud/Boxes/Label:Text", "clockText": "Hud/Clock/Label:Text"}}],
            "children": objects}


def water_jet():
    """The walker's water jet: it points where the figure walks and lands on the boxes ahead,
    passing through the figure itself."""
    flash = {"name": "Flash", "position": [0, 0, 0.2], "components": [{"type": "ParticleEmitter", "fields": {
        "count": 1, "rate": 12, "loop": True, "shape": "Point", "speedMin": 0, "speedMax": 0, "sizeMin": 0.3, "sizeMax": 0.4,
        "lifetimeMin": 0.15, "lifetimeMax": 0.2, "additive": True, "startColour": [1, 1, 1, 0.7],
        "endColour": [0.6, 0.9, 1, 0], "maxParticles": 8}}]}
    nozzle = {"name": "Nozzle", "position": [0.33, -0.35, 0.3], "components": [
        {"type": "ParticleEmitter", "fields": {"simulationSpace": "Local", "renderMode": "Stretched", "segmentWidth": 0.16,
                                               "maxParticles": 64, "material": "scenes/materials/water_jet.json"}},
        {"type": "WaterLaser", "fields": {"laserScale": 0.4, "laserColor": [0.8, 0.93, 1, 1], "HitEffect": "/Splash",
                                          "FlashEffect": "/Walker/Nozzle/Flash", "HitOffset": 0.06, "MaxLength": 8,
                                          "characterWater": False}}],
        "children": [flash]}
    splash = {"name": "Splash", "components": [{"type": "ParticleEmitter", "fields": {
        "count": 6, "rate": 60, "loop": True, "shape": "Sphere", "radius": 0.1, "speedMin": 1.5, "speedMax": 3,
        "sizeMin": 0.12, "sizeMax": 0.25, "lifetimeMin": 0.3, "lifetimeMax": 0.6, "gravity": 9,
        "startColour": [0.4, 0.68, 1, 0.95], "endColour": [0.55, 0.8, 1, 0], "maxParticles": 96}}]}
    return nozzle, splash


def keyboard_scene():
    nozzle, splash = water_jet()
    walker = {"name": "Walker", "tag": "Player", "layer": "Player", "position": [0, 1.0, 0], "components": [
        {"type": "CharacterMover", "fields": {"radius": 0.35, "height": 1.7, "center": [0, 0.15, 0]}},
        {"type": "Character", "fields": {"Speed": 5, "JumpHeight": 2, "Ground": ["Ground"], "GroundDistance": 0.15,
                                         "Drag": [6, 0, 6], "DashDistance": 4}},
        {"type": "RigidbodyInteraction", "fields": {"pushPower": 3}},
        {"type": "SwipeDash", "fields": {"minMovement": 12}}],
        "children": [{"name": "Feet", "position": [0, -0.7, 0]}, {"name": "Figure", "template": "scenes/templates/figure.json"},
                     nozzle]}
    return {"comment": "The keyboard character: arrows walk, space jumps, left shift dashes; on a phone a flick dashes it "
                       "the way it goes (up the screen is forward). Push the yellow boxes about and hose them with the "
                       "water jet, which points where the figure walks.",
            "name": "keyboard", "objects": [
                {"name": "Base", "template": "scenes/templates/base_ui.json"},
                camera([0, 10, -6], [46, 0, 0], follow=("/Walker", [0, 9, -7])), sun(),
                levels([f"scenes/levels/yard_{i}.json" for i in (1, 2, 3)]), splash, walker,
                mode_hint("SHOVE EVERY BOX ONTO THE PAD"),
                {"name": "Input", "components": [{"type": "TouchMovement"}]}]}


def main():
    write("scenes/materials/snake_head.json", {"type": "Material", "fields": {"baseColor": [0.35, 0.25, 0.85, 1]}})
    write("scenes/templates/figure.json", figure())
    write("scenes/templates/figure_ragdoll.json", ragdoll())
    write("scenes/templates/runner_block.json", {
        "comment": "A block of the multiplier runway: a box on its own body, its label and its confetti. On the Runway layer it "
                   "touches neither the ground nor the other blocks, so it stays where it is laid until the figure lands on it; "
                   "the block is scaled about (6, 0.1, 6) and its label undoes most of that.",
        "name": "Block", "active": False, "layer": "Runway", "components": [
            mesh("box", "runway_block"), {"type": "BoxCollider"},
            {"type": "RigidBody", "fields": {"useGravity": False, "mass": 50, "freezeRotationX": True, "freezeRotationY": True,
                                              "freezeRotationZ": True}},
            {"type": "LevelEndingMultipl", "fields": {"text": "Label:WorldText", "playerLayer": ["Player"], "rb": ".:RigidBody",
                                                      "lvlEndConfetti": "Confetti"}}],
        "children": [{"name": "Label", "position": [0, 12, 0], "scale": [0.17, 10, 0.17], "components": [
                         {"type": "WorldText", "fields": {"text": "x1", "fontSize": 1.2, "bold": True, "colour": [1, 1, 1, 1]}}]},
                     {"name": "Confetti", "active": False}]})
    write("scenes/templates/runner_gem.json", {"name": "Gem", "scale": [0.3, 0.3, 0.3], "components": [mesh("sphere", "hoop_rim")]})
    for name, material, length in (("runner_ground", "grass", 90), ("yard_ground", "street_sand", 30), ("snake_ground", "dune", 40)):
        write(f"scenes/templates/{name}.json", ground(name, material, length))
    skies = [("sky_morning", [0.8, 0.9, 1.0, 1]), ("sky_sunset", [1.0, 0.8, 0.7, 1]), ("sky_mint", [0.8, 1.0, 0.9, 1])]
    for i, layout in enumerate(COURSES):
        write(f"scenes/templates/runner_{i + 1}_course.json", course(i, layout))
        sky, fog = skies[i]
        write(f"scenes/levels/runner_{i + 1}.json", level(sky, "scenes/templates/runner_ground.json",
                                                          f"scenes/templates/runner_{i + 1}_course.json", fog))
        write(f"scenes/templates/yard_{i + 1}_boxes.json", yard(i, YARDS[i]))
        write(f"scenes/levels/yard_{i + 1}.json", level(sky, "scenes/templates/yard_ground.json",
                                                        f"scenes/templates/yard_{i + 1}_boxes.json", fog))
        write(f"scenes/templates/snake_{i + 1}_props.json", snake_props(i, SNAKE_LEVELS[i]))
        write(f"scenes/levels/snake_{i + 1}.json", level(sky, "scenes/templates/snake_ground.json",
                                                         f"scenes/templates/snake_{i + 1}_props.json", fog))
    write("scenes/runner.json", runner_scene())
    write("scenes/snake.json", snake_scene())
    write("scenes/keyboard.json", keyboard_scene())


if __name__ == "__main__":
    main()
