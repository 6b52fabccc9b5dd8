#!/usr/bin/python3
"""Prepares what the page carries inside: the scenes minified, the fonts cut to the characters
the game can show. Usage: scripts/web_assets.py OUT_DIR (writes OUT_DIR/scenes, OUT_DIR/fonts)."""
import json
import os
import shutil
import subprocess
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
FONTS = "/usr/share/fonts/truetype/dejavu"
FONT_FILES = ["DejaVuSans.ttf", "DejaVuSans-Bold.ttf"]


def strip_comments(value, in_fields=False):
    """Drops "comment" keys, which only people read; a component field of that name stays."""
    if isinstance(value, dict):
        return {k: strip_comments(v, k == "fields") for k, v in value.items() if in_fields or k != "comment"}
    if isinstance(value, list):
        return [strip_comments(v) for v in value]
    return value


def texts(value, out):
    if isinstance(value, dict):
        for v in value.values():
            texts(v, out)
    elif isinstance(value, list):
        for v in value:
            texts(v, out)
    elif isinstance(value, str):
        out.update(value)


def main():
    out = os.path.abspath(sys.argv[1])
    scenes_out = os.path.join(out, "scenes")
    shutil.rmtree(scenes_out, ignore_errors=True)
    characters = set(chr(c) for c in range(0x20, 0x7F))  # everything the code itself prints
    raw = minified = 0
    for folder, _, files in os.walk(os.path.join(ROOT, "scenes")):
        for name in sorted(files):
            source = os.path.join(folder, name)
            target = os.path.join(scenes_out, os.path.relpath(source, os.path.join(ROOT, "scenes")))
            os.makedirs(os.path.dirname(target), exist_ok=True)
            with open(source, "rb") as f:
                data = f.read()
            raw += len(data)
            if name.endswith(".json"):
                # Python reads and writes numbers exactly (shortest round-trip), so the
                # game loads the same values.
                value = json.loads(data)
                texts(value, characters)
                data = json.dumps(strip_comments(value), ensure_ascii=False, separators=(",", ":")).encode()
            minified += len(data)
            with open(target, "wb") as f:
                f.write(data)

    fonts_out = os.path.join(out, "fonts")
    os.makedirs(fonts_out, exist_ok=True)
    unicodes = ",".join("U+%04X" % ord(c) for c in sorted(characters) if ord(c) >= 0x20)
    font_bytes = 0
    for name in FONT_FILES:
        target = os.path.join(fonts_out, name)
        subprocess.run(["/usr/bin/python3", "-m", "fontTools.subset", os.path.join(FONTS, name), "--unicodes=" + unicodes, "--output-file=" + target,
                        "--no-hinting", "--layout-features=kern", "--notdef-outline"], check=True)
        font_bytes += os.path.getsize(target)
    with open(os.path.join(out, "stamp"), "w") as f:
        f.write("%d characters\n" % len(characters))
    print("web assets: scenes %d -> %d bytes, fonts cut to %d characters: %d bytes" %
          (raw, minified, len(characters), font_bytes))


if __name__ == "__main__":
    main()
