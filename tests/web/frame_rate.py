#!/usr/bin/python3
"""Frames a second of every build-list scene in headless Chromium on its software renderer,
the browser pinned to the given cores, at 1x and 2x pixel density, with the dynamic resolution
on: each scene is opened with ?scene=, the first tap given, and the finger held and lifted in
turn for the measured seconds. Prints each second's rate, the median, the lowest second and the
world's scale, then a table of every scene.

frame_rate.py --page build/web/quillfen.html [--cpus 0,1] [--seconds 6] [--scene NAME ...]
Exit status 1 when a scene's median is under --goal (58)."""
import argparse
import json
import os
import shutil
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser_test import ROOT, Browser  # noqa: E402

WIDTH, HEIGHT = 540, 960


def measure(b, url, scene, ratio, seconds):
    b.screen(WIDTH, HEIGHT, ratio)
    b.open(url + "?scene=" + scene)
    b.tap_to_play()
    b.wait_for("Module.frames >= 10", 30)
    down, rates = False, []
    # Settling: the start, and the scale finding its level.
    end = time.time() + 3
    while time.time() < end:
        down = toggle(b, down)
        time.sleep(0.4)
    frames, at = b.eval("Module.frames"), time.time()
    for _ in range(seconds):
        for _ in range(2):
            down = toggle(b, down)
            time.sleep(0.5)
        now_frames, now = b.eval("Module.frames"), time.time()
        rates.append((now_frames - frames) / (now - at))
        frames, at = now_frames, now
    if down:
        b.touch("touchEnd")
    scale = b.eval("Module.sceneScaleNow")
    size = b.eval("[document.getElementById('canvas').width, document.getElementById('canvas').height]")
    return sorted(rates)[len(rates) // 2], rates, scale, size


def toggle(b, down):
    b.touch("touchEnd" if down else "touchStart", WIDTH / 2, HEIGHT - 350)
    return not down


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--page", default=os.path.join(ROOT, "build/web/quillfen.html"))
    parser.add_argument("--cpus", default="0,1", help="cores the browser runs on (taskset -c)")
    parser.add_argument("--seconds", type=int, default=6)
    parser.add_argument("--goal", type=float, default=58)
    parser.add_argument("--ratio", type=float, action="append", help="pixel densities (default 1 and 2)")
    parser.add_argument("--scene", action="append", help="only these scenes (default: the build list)")
    opts = parser.parse_args()
    with open(os.path.join(ROOT, "scenes/project.json")) as f:
        scenes = opts.scene or [os.path.splitext(os.path.basename(s))[0] for s in json.load(f)["buildScenes"]]
    tmp = tempfile.mkdtemp(prefix="quillfen-fps-")
    b = Browser(os.path.join(tmp, "profile"), cpus=opts.cpus)
    url = "file://" + os.path.abspath(opts.page)
    low, table = [], {}
    ratios = opts.ratio or [1, 2]
    try:
        for ratio in ratios:
            for scene in scenes:
                fps, rates, scale, size = measure(b, url, scene, ratio, opts.seconds)
                print("%-12s %gx %4dx%-4d median %5.1f fps, lowest second %5.1f, world at %.2f; each second: %s" %
                      (scene, ratio, size[0], size[1], fps, min(rates), scale, " ".join("%.0f" % r for r in rates)),
                      flush=True)
                table[scene, ratio] = "%.1f / %.1f (%.2f)" % (fps, min(rates), scale)
                if fps < opts.goal:
                    low.append((scene, ratio, fps))
    finally:
        b.close()
        shutil.rmtree(tmp, ignore_errors=True)
    print("\n| scene | " + " | ".join("%gx: median / lowest second (world scale)" % r for r in ratios) + " |")
    print("|---|" + "---|" * len(ratios))
    for scene in scenes:
        print("| %s | %s |" % (scene, " | ".join(table.get((scene, r), "") for r in ratios)))
    print("under %g fps: %s" % (opts.goal, low or "none"))
    return 1 if low else 0


if __name__ == "__main__":
    sys.exit(main())
