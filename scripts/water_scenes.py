#!/usr/bin/env python3
"""Writes the fountain yard and its three levels: the player drags to aim the water jet from
the nozzle over the pool and fills the targets beyond it before the tank runs dry."""

from scene_files import write


def mesh(kind, material, params=None):
    fields = {"mesh": kind, "materials": [f"scenes/materials/{material}.json"]}
    if params:
        fields["meshParams"] = params + [0] * (4 - len(params))
    return {"type": "MeshRenderer", "fields": fields}


def solid(name, position, size, material, kind="box", **extra):
    o = {"name": name, "position": position, "components": [mesh(kind, material, size), {"type": "BoxCollider", "fields": {"size": size}}]}
    o.update(extra)
    return o


def emitter(**fields):
    return {"type": "ParticleEmitter", "fields": fields}


def pool():
    wall = lambda name, pos, size: solid(name, pos, size, "pool_stone")
    bob = lambda period: {"type": "WaterBob", "fields": {"height": 0.003, "period": period}}
    return {"name": "Pool", "position": [0, 0, 4], "children": [
        {"name": "Focus", "position": [0, 0.6, 0]},
        {"name": "Floor", "position": [0, 0.02, 0], "components": [mesh("plane", "pool_floor", [9, 7])]},
        wall("WallNear", [0, 0.45, -3.7], [9.8, 0.9, 0.4]), wall("WallFar", [0, 0.45, 3.7], [9.8, 0.9, 0.4]),
        wall("WallLeft", [-4.7, 0.45, 0], [0.4, 0.9, 7]), wall("WallRight", [4.7, 0.45, 0], [0.4, 0.9, 7]),
        {"name": "Rock", "position": [-2.6, 0.3, 1.2], "scale": [1.4, 0.9, 1.1], "components": [mesh("sphere", "pool_stone")]},
        {"name": "Water", "position": [0, 0.62, 0], "components": [mesh("plane", "water_surface", [9, 7]),
                                                                   {"type": "BoxCollider", "fields": {"size": [9, 0.05, 7]}}]},
        {"name": "Crate", "position": [1.6, 0.62, -0.8], "euler": [0, 20, 0], "components": [mesh("box", "crate", [0.7, 0.7, 0.7]), bob(2.2)]},
        {"name": "Crate2", "position": [-1.2, 0.62, -1.6], "euler": [0, -35, 0], "components": [mesh("box", "crate", [0.55, 0.55, 0.55]), bob(2.2)]},
        {"name": "Duck", "position": [0.2, 0.7, 1.4], "components": [mesh("sphere", "duck", [0.35]), bob(2.6)],
         "children": [{"name": "Head", "position": [0, 0.38, 0.2], "components": [mesh("sphere", "duck", [0.2])]}]}]}


def nozzle():
    """The jet the player aims: a root object, so that freezing it at the level's end keeps it in place."""
    flash = {"name": "Flash", "position": [0, 0, 0.3], "components": [emitter(
        count=1, rate=12, loop=True, shape="Point", speedMin=0, speedMax=0, sizeMin=0.35, sizeMax=0.5, lifetimeMin=0.15,
        lifetimeMax=0.2, additive=True, startColour=[1, 1, 1, 0.7], endColour=[0.6, 0.9, 1, 0], maxParticles=8)]}
    barrel = {"name": "Barrel", "position": [0, 0, 0.05], "euler": [90, 0, 0], "components": [mesh("cylinder", "pool_stone", [0.14, 0.6])]}
    return {"name": "Nozzle", "position": [0, 2.25, -4.6], "euler": [4, 0, 0], "components": [
        emitter(simulationSpace="Local", renderMode="Stretched", segmentWidth=0.22, maxParticles=64, lifetimeMin=1, lifetimeMax=1,
                material="scenes/materials/water_jet.json"),
        {"type": "WaterLaser", "fields": {"laserScale": 0.5, "laserColor": [0.8, 0.93, 1, 1], "HitEffect": "/Splash",
                                          "FlashEffect": "/Nozzle/Flash", "HitOffset": 0.08, "MaxLength": 0,
                                          "waterLayer": ["Default", "Ground"]}},
        {"type": "WaterAim", "fields": {
            "reach": 16, "degreesPerPixel": 0.07, "yawLimit": 32, "pitchUp": 5, "pitchDown": 14, "water": 7,
            "gauge": "/WaterCanvas/Tank/Level:Image", "gaugeRoot": "/WaterCanvas/Tank",
            "progress": "/Base/Canvas/ProgressCanvas/LevelBar/Fill:Image",
            "onAllFilled": [{"target": "/Base/Game:GameManager", "call": "LevelFinish", "arg": True}],
            "onEmpty": [{"target": "/Base/Game:GameManager", "call": "LevelFinish", "arg": False}]}}],
        "children": [flash, barrel]}


def tank_gauge():
    rect = lambda **f: {"type": "RectArea", "fields": f}
    image = lambda colour, **f: {"type": "Image", "fields": dict({"colour": colour, "receivesPointer": False}, **f)}
    # Fitted inside the window like the game's own canvas, so the portrait layout stays whole
    # in a wide window and the gauge keeps to the top corner, off the pool.
    return {"name": "WaterCanvas", "components": [{"type": "Canvas", "fields": {"sortingOrder": 1, "fitInside": True}}], "children": [
        {"name": "Tank", "layer": "UI", "active": False, "components": [
            rect(anchorMin=[0, 1], anchorMax=[0, 1], pivot=[0, 0.5], anchoredPosition=[40, -320], sizeDelta=[680, 56]),
            image([0.06, 0.05, 0.16, 0.72])], "children": [
            {"name": "Level", "layer": "UI", "components": [rect(anchorMin=[0, 0], anchorMax=[1, 1], sizeDelta=[-12, -12]),
                                                            image([0.35, 0.72, 1, 1], fillMethod="Horizontal", fillOrigin=0, fillAmount=1)]},
            # The caption on a dark plate of its own: the sky behind it is light.
            {"name": "Plate", "layer": "UI", "components": [rect(anchorMin=[0, 0.5], anchorMax=[0, 0.5], pivot=[0, 0.5],
                                                                 anchoredPosition=[688, 0], sizeDelta=[250, 68]),
                                                            image([0.06, 0.05, 0.16, 0.85])]},
            {"name": "Label", "layer": "UI", "components": [rect(anchorMin=[0, 0.5], anchorMax=[0, 0.5], pivot=[0, 0.5],
                                                                 anchoredPosition=[704, 0], sizeDelta=[226, 70]),
                                                            {"type": "Text", "fields": {"text": "WATER", "fontSize": 48, "bold": True,
                                                                                        "colour": [1, 1, 1, 1], "alignment": "MiddleLeft"}}]}]}]}


def target(name, x, height, radius, soak, react=(), extra_children=(), moving=None):
    """A post to fill: a sleeve of water rises round it while the jet lands on it; once full it
    bursts and runs the level's reactions."""
    burst = {"name": "Burst", "position": [0, height / 2, 0], "components": [emitter(
        count=30, rate=0, loop=False, playOnStart=False, shape="Sphere", radius=0.2, speedMin=2, speedMax=4.5, sizeMin=0.15,
        sizeMax=0.3, lifetimeMin=0.5, lifetimeMax=0.9, gravity=9, startColour=[0.55, 0.85, 1, 1], endColour=[0.8, 0.95, 1, 0],
        maxParticles=40)]}
    fill = {"name": "Fill", "position": [0, -height / 2, 0], "children": [
        {"name": "Water", "position": [0, height / 2, 0], "components": [mesh("cylinder", "target_water", [radius + 0.05, height])]}]}
    actions = [{"target": "Burst:ParticleEmitter", "call": "Play"}] + list(react)
    post = {"name": "Post", "position": [0, height / 2, 0], "components": [
        mesh("cylinder", "target", [radius, height]), {"type": "BoxCollider", "fields": {"size": [2 * radius, height, 2 * radius]}},
        {"type": "WaterTarget", "fields": {"soakTime": soak, "fill": "Post/Fill", "onFilled": actions}}],
        "children": [fill, burst]}
    o = {"name": name, "position": [x, 0, 0], "children": [post] + list(extra_children)}
    if moving:
        half, speed = moving
        o["children"] += [{"name": "Left", "position": [x - half, 0, 0]}, {"name": "Right", "position": [x + half, 0, 0]}]
        o["components"] = [{"type": "MoveBetweenPoints", "fields": {"moveSpeed": speed, "leftBoundary": f"{name}/Left",
                                                                    "rightBoundary": f"{name}/Right"}}]
    return o


def knocked_can(name, height):
    """A can on top of a post that the filled post throws off."""
    return [{"name": "Can", "position": [0, height + 0.3, 0], "components": [
        mesh("cylinder", "block_yellow", [0.22, 0.5]),
        {"type": "MoveToTarget", "fields": {"target": f"{name}/CanDown", "speed": 4}}]},
        {"name": "CanDown", "position": [0.4, 0.2, 1.4], "euler": [0, 0, 90]}]


LEVELS = [
    # (sky, fog colour, targets: (x, height, radius, soak seconds, knocked can, moving (half width, speed)))
    ("sky_morning", [0.82, 0.9, 0.98, 1], [(-3.2, 2.4, 0.5, 1.2, False, None), (0, 3, 0.6, 1.2, False, None), (3.2, 2.4, 0.5, 1.2, False, None)]),
    ("sky_sunset", [1.0, 0.8, 0.7, 1], [(-3.4, 2.0, 0.45, 1.5, True, None), (0, 2.6, 0.5, 1.5, True, None), (3.4, 2.0, 0.45, 1.5, True, None)]),
    ("sky_mint", [0.8, 1.0, 0.9, 1], [(-3.2, 2.2, 0.45, 1.4, False, None), (0, 2.4, 0.5, 1.6, True, (2.5, 0.15)), (3.2, 2.2, 0.45, 1.4, False, None)]),
]


def level_targets(i, targets):
    children = []
    for j, (x, h, r, soak, can, moving) in enumerate(targets):
        name = f"T{j}"
        react = [{"target": "Can:MoveToTarget", "call": "MoveObject"}] if can else []
        # Paths inside a template start at its root.
        path = f"{name}/"
        t = target(name, x, h, r, soak, extra_children=knocked_can(name, h) if can else (), moving=moving)
        post = t["children"][0]
        wt = post["components"][2]["fields"]
        wt["fill"] = path + "Post/Fill"
        wt["onFilled"] = [{"target": path + "Post/Burst:ParticleEmitter", "call": "Play"}] + \
                         [{"target": path + "Can:MoveToTarget", "call": "MoveObject"} for _ in react]
        if can:
            t["children"][1]["components"][1]["fields"]["target"] = path + "CanDown"
        if moving:
            t["components"][0]["fields"]["leftBoundary"] = f"{name}Left"
            t["components"][0]["fields"]["rightBoundary"] = f"{name}Right"
            t["children"] = [c for c in t["children"] if c["name"] not in ("Left", "Right")]
            children += [{"name": f"{name}Left", "position": [x - moving[0], 0, 0]}, {"name": f"{name}Right", "position": [x + moving[0], 0, 0]}]
        children.append(t)
    return {"comment": f"Fountain level {i + 1}: the targets to fill.", "name": f"Targets{i + 1}", "position": [0, 0, 9.2],
            "components": [{"type": "LevelHandler"}], "children": children}


def main():
    write("scenes/materials/target_water.json", {"type": "Material", "fields": {"baseColor": [0.3, 0.62, 1, 1]}})
    write("scenes/templates/water_ground.json", {
        "comment": "The fountain yard's lawn.", "name": "Ground", "layer": "Ground",
        "components": [mesh("plane", "grass", [80, 80]), {"type": "BoxCollider", "fields": {"size": [80, 0.2, 80]}}]})
    for i, (sky, fog, targets) in enumerate(LEVELS):
        write(f"scenes/templates/water_{i + 1}_targets.json", level_targets(i, targets))
        write(f"scenes/levels/water_{i + 1}.json", {"type": "ScriptableLevelPrefabs", "fields": {
            "skybox": f"scenes/materials/{sky}.json", "platform": {"template": "scenes/templates/water_ground.json"},
            "levelPrefab": {"template": f"scenes/templates/water_{i + 1}_targets.json"},
            "fog": True, "fogColor": fog, "fogStartDistance": 30, "fogEndDistance": 120}})
    splash = {"name": "Splash", "components": [emitter(
        count=6, rate=60, loop=True, shape="Sphere", radius=0.1, speedMin=1.5, speedMax=3.2, sizeMin=0.16, sizeMax=0.32,
        lifetimeMin=0.3, lifetimeMax=0.6, gravity=9, startColour=[0.85, 0.95, 1, 0.9], endColour=[0.7, 0.88, 1, 0], maxParticles=96)]}
    write("scenes/water.json", {
        "comment": "The fountain yard: hold a finger down to open the jet and drag to aim it over the pool; fill every target "
                   "beyond it before the tank runs dry. The jet lands on whatever it meets first with a splash and a flash. "
                   "Crates and a duck bob on water tinted by its depth and foaming at its edges; the camera turns to the pool.",
        "name": "water", "objects": [
            {"name": "Main Camera", "tag": "MainCamera", "position": [0, 5.2, -8.5], "euler": [10, -20, 0], "components": [
                {"type": "Camera", "fields": {"fieldOfView": 55, "farClip": 200}},
                {"type": "CameraDepthTextureMode", "fields": {"depthTextureMode": "Depth"}},
                {"type": "NormalsReplacementShader", "fields": {"normalsShader": "scenes/shaders/normals.json"}},
                {"type": "LookAtTarget", "fields": {"target": "/Pool/Focus", "lerpSpeed": 1.5, "maxDistance": 0.5}}]},
            {"name": "Sun", "euler": [48, -30, 0], "components": [{"type": "DirectionalLight", "fields": {"intensity": 0.85}}]},
            {"name": "Base", "template": "scenes/templates/base_ui.json"},
            {"name": "Levels", "components": [{"type": "LevelPrefabs", "fields": {
                "levelPrefabs": [f"scenes/levels/water_{i}.json" for i in (1, 2, 3)], "videoPrefabs": [], "tutorialPrefabs": [],
                "player": "/Base/Game:Player"}}]},
            pool(), splash,
            {"name": "Turret", "position": [0, 1.6, -4.6], "components": [mesh("cylinder", "pool_stone", [0.3, 1.2])]},
            nozzle(), tank_gauge()]})


if __name__ == "__main__":
    main()
