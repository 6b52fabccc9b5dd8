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
