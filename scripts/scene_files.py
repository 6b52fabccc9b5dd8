"""What the scene generators share: the repository root, writing a data file, a mesh renderer."""
import json
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")


def write(path, data):
    """Writes `data` as JSON to `path`, relative to the repository, one space an indent level."""
    with open(os.path.join(ROOT, path), "w") as f:
        json.dump(data, f, indent=1)
        f.write("\n")


def mesh(name, material, **extra):
    """A mesh renderer of a built-in mesh with one material of scenes/materials/."""
    fields = {"mesh": name, "materials": [f"scenes/materials/{material}.json"]}
    fields.update(extra)
    return {"type": "MeshRenderer", "fields": fields}


def look_part(slot, piece, hat=None):
    """Marks a piece that the shop's looks restyle: `slot` Drone, Runner or Cannon; `piece` Body or
    Accent (a renderer on the same object), or Hat with the path of the hat object it shows."""
    fields = {"slot": slot, "piece": piece}
    if hat:
        fields["hat"] = hat
    return {"type": "LookPart", "fields": fields}


def hat(position, scale, euler=(0, 0, 0)):
    """A hat for a look that has one: hidden until a look puts it on."""
    return {"name": "Hat", "active": False, "position": list(position), "euler": list(euler), "children": [
        {"name": "Crown", "scale": list(scale), "components": [mesh("cylinder", "block_pink")]},
        {"name": "Brim", "position": [0, -scale[1] * 0.9, 0], "scale": [scale[0] * 1.5, scale[1] * 0.15, scale[2] * 1.5],
         "components": [mesh("cylinder", "block_pink")]}]}
