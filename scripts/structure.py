#!/usr/bin/env python3
"""The structure drawing: every module of src/ on its floor, with the modules it imports, lowest
floor first. Fails when an import runs up (or sideways) to a floor that is not below, or when code
outside a library's own folders includes that library.

structure.py [--quiet]"""
import collections
import os
import re
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))

# Lowest first; a module may import only modules of lower floors.
FLOORS = [
    ["math"],
    ["cmath", "backend"],      # the C library's float functions; the contract and its input feed
    ["kits"],
    ["input", "store"],
    ["scene"],
    ["data"],
    ["physics", "audio", "anim", "ui"],
    ["render"],
    ["app"],
    ["tools", "hosts"],        # the hosts implement the contract, on top
    ["flow"],
    ["feedback"],
    ["hoops", "ending", "characters"],
    ["shooting"],
    ["main"],
]

# Imports that may run up. The scene layer and the data files are split so that none is needed:
# the values fields load from and DataError live in scene/ (data_value.hpp), below data/, which
# reads the files and builds scenes from them. An import from scene into data would be the one
# to list here, with its reason.
ALLOWED_UP = set()

# Third-party headers and the modules that may include them.
LIBRARIES = [
    (re.compile(r"^(SDL|SDL2/)"), {"hosts"}),
    (re.compile(r"^(EGL/|GL/|GLES\d?/)"), {"render", "hosts", "tools"}),
    (re.compile(r"^nlohmann/"), {"data", "anim", "app", "kits", "render", "tools"}),
    (re.compile(r"^(bt[A-Z]|BulletCollision/|BulletDynamics/|LinearMath/)"), {"physics", "cmath"}),
    (re.compile(r"^(emscripten|html5\.h)"), {"hosts"}),
    (re.compile(r"^imgui"), {"tools"}),
    (re.compile(r"^stb_"), {"render"}),
]


def module_of(path):
    parts = path.split("/")
    if parts[0] == "platform":
        return parts[1]
    if parts[0] == "hosts":
        return "hosts"
    return "main" if len(parts) == 1 else parts[0]


def main():
    quiet = "--quiet" in sys.argv
    floor = {m: i for i, mods in enumerate(FLOORS) for m in mods}
    imports = collections.defaultdict(collections.Counter)
    problems = []
    src = os.path.join(ROOT, "src")
    for dirpath, _, names in os.walk(src):
        for name in sorted(names):
            if not name.endswith((".cpp", ".hpp", ".h")):
                continue
            path = os.path.relpath(os.path.join(dirpath, name), src)
            mod = module_of(path)
            if mod not in floor:
                problems.append("%s: module %s has no floor" % (path, mod))
                continue
            with open(os.path.join(dirpath, name), encoding="utf-8") as f:
                text = f.read()
            for quoted in re.findall(r'^\s*#\s*include "([^"]+)"', text, re.M):
                target = module_of(quoted)
                if target == mod or target not in floor:
                    continue
                imports[mod][target] += 1
                if floor[target] >= floor[mod] and (mod, target) not in ALLOWED_UP:
                    problems.append("src/%s: %s (floor %d) imports %s (floor %d)" %
                                    (path, mod, floor[mod], quoted, floor[target]))
            for system in re.findall(r'^\s*#\s*include <([^>]+)>', text, re.M):
                for pattern, owners in LIBRARIES:
                    if pattern.match(system) and mod not in owners:
                        problems.append("src/%s: %s includes <%s>, which only %s may" %
                                        (path, mod, system, ", ".join(sorted(owners))))
    if not quiet:
        for i, mods in enumerate(FLOORS):
            for m in mods:
                seen = ", ".join("%s %d" % (t, n) for t, n in sorted(imports[m].items(), key=lambda e: floor[e[0]]))
                print("%2d %-10s <- %s" % (i, m, seen or "nothing"))
    for p in problems:
        print("UP  " + p)
    print("structure: %d modules on %d floors, %d imports running up" %
          (sum(len(m) for m in FLOORS), len(FLOORS), len(problems)))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
