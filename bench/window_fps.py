#!/usr/bin/env python3
"""Frames per second of every build-list scene in a window, as a player on a small machine sees them.

Each scene plays a recorded timeline through a whole level, its end and the page after it, in a
540x960 window under Xvfb on the software renderer, pinned to the given cores (llvmpipe gets one
thread a core), with --show-fps. Prints per scene the lowest second, the median, and the busy
share (the part of each second spent making frames), and the page the run ended on.

    bench/window_fps.py [--cpus 12,13] [--game build/release/quillfen] [--runs N] [SCENE ...]

The first second holds the window's start and the game's first frame; it is shown apart
("start") and left out of the lowest and the medians. The software renderer compiles a shader
for each new mix of program and state the first time it draws one, and keeps what it compiled in
its disk cache for the next launch: each scene is first played once with an empty cache (its
lowest second is shown as "cold", the first launch ever), then --runs times with the cache that
run left (the launches after it): the lowest second of those runs, the count of their seconds
below 59, and the medians of their other figures.
"""
import argparse
import json
import os
import re
import statistics
import subprocess
import sys
import tempfile
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent

# scene, timeline under tests/, its screen's scale to 540x960, stored level, frames, the page it ends on.
# The frames run through the level's end and about three seconds of the page after it.
CASES = [
    ("hoops", "hoops/data/runway.txt", 1.0, 1, 2500, "LevelWin"),
    ("hoops_b", "hoops/data/win.txt", 1.0, 1, 2300, "LevelWin"),
    ("hoops_dance", "hoops/data/win.txt", 1.0, 1, 2300, None),
    ("flow_a", "flow/data/start_and_settings.txt", 1.0, 1, 600, None),
    ("flow_b", "flow/data/start_and_settings.txt", 1.0, 1, 600, None),
    ("cannon", "shooting/data/win.txt", 1.0, 2, 900, "LevelWin"),
    ("cannon_b", "shooting/data/level2_win.txt", 1.0, 1, 900, "LevelWin"),
    ("runner", "characters/data/runner_win.txt", 0.5, 1, 900, "LevelWin"),
    ("snake", "characters/data/snake_win.txt", 0.5, 1, 480, "LevelWin"),
    ("keyboard", "characters/data/yard_win.txt", 0.5, 1, 780, "LevelWin"),
    ("water", "feedback/data/fountain_win.txt", 1.0, 1, 520, "LevelWin"),
]

FPS_LINE = re.compile(r"^fps ([0-9.]+) busy ([0-9]+)%$")


def write_prefs(path, level):
    # The store's own format: the body, then its length-free FNV-1a checksum line.
    body = f"quillfen-preferences 1\nlevel {level}\ntutorialPlayed 1\n"
    h = 0xCBF29CE484222325
    for b in body.encode():
        h = ((h ^ b) * 0x100000001B3) & 0xFFFFFFFFFFFFFFFF
    path.write_text(body + f"end 2 {h:016x}\n")


def write_timeline(source, scale, out):
    lines = []
    for line in source.read_text().splitlines():
        words = line.split()
        if not words or words[0].startswith("#"):
            continue
        if words[1].startswith("touch-") and len(words) >= 4 and not words[2].startswith("@"):
            words[2] = str(round(float(words[2]) * scale))
            words[3] = str(round(float(words[3]) * scale))
        lines.append(" ".join(words))
    out.write_text("\n".join(lines) + "\n")


def play(game, cpus, case, folder, cache):
    scene, timeline, scale, level, frames, _ = case
    folder.mkdir(parents=True, exist_ok=True)
    prefs = folder / "prefs.txt"
    write_prefs(prefs, level)
    input_file = folder / "input.txt"
    write_timeline(ROOT / "tests" / timeline, scale, input_file)
    env = dict(os.environ, SDL_AUDIODRIVER="dummy", LP_NUM_THREADS=str(len(cpus.split(","))),
               MESA_SHADER_CACHE_DIR=str(cache))
    command = ["taskset", "-c", cpus, "xvfb-run", "-a", "-s", "-screen 0 540x960x24", str(game),
               "--data", str(ROOT), "--scene", scene, "--input", str(input_file), "--frames", str(frames),
               "--show-fps", "--prefs", str(prefs), "--analytics", str(folder / "analytics.jsonl"),
               "--dump", str(folder / "dump.json")]
    run = subprocess.run(command, env=env, capture_output=True, text=True)
    seconds = [(float(m[1]), int(m[2])) for m in map(FPS_LINE.match, run.stderr.splitlines()) if m]
    page = None
    try:
        for o in json.loads((folder / "dump.json").read_text())["objects"]:
            if o["path"] == "/Base/Game":
                for c in o["components"]:
                    if c["type"] == "GameManager":
                        page = c["fields"].get("page")
    except (OSError, ValueError, KeyError):
        pass
    if run.returncode != 0:
        print(f"{scene}: exit {run.returncode}: {run.stderr.strip()[-400:]}", file=sys.stderr)
    return seconds, page


def figures(seconds):
    steady = seconds[1:] or seconds
    fps = [f for f, _ in steady]
    busy = [b for _, b in steady]
    return {
        "seconds": len(seconds),
        "start": seconds[0][0] if seconds else 0.0,
        "lowest": min(fps) if fps else 0.0,
        "below59": sum(1 for f in fps if f < 59),
        "median": statistics.median(fps) if fps else 0.0,
        "busy": statistics.median(busy) if busy else 0,
        "busiest": max(busy) if busy else 0,
    }


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--cpus", default="12,13")
    parser.add_argument("--game", default=str(ROOT / "build/release/quillfen"))
    parser.add_argument("--runs", type=int, default=1)
    parser.add_argument("--log", help="folder to keep each run's per-second lines in")
    parser.add_argument("scenes", nargs="*")
    args = parser.parse_args()
    cases = [c for c in CASES if not args.scenes or c[0] in args.scenes]
    unknown = set(args.scenes) - {c[0] for c in CASES}
    if unknown:
        sys.exit(f"no case for {', '.join(sorted(unknown))}")

    print(f"{'scene':<12} {'secs':>4} {'start':>5} {'cold':>5} {'lowest':>6} {'<59':>3} {'median':>6} {'busy':>4} "
          f"{'max':>4}  page")
    failed = False
    with tempfile.TemporaryDirectory(prefix="quillfen-fps-") as tmp:
        for case in cases:
            cache = Path(tmp) / f"{case[0]}-shader-cache"
            runs = []
            for r in range(args.runs + 1):
                seconds, page = play(args.game, args.cpus, case, Path(tmp) / f"{case[0]}-{r}", cache)
                if args.log:
                    Path(args.log).mkdir(parents=True, exist_ok=True)
                    (Path(args.log) / f"{case[0]}-{'cold' if r == 0 else r}.txt").write_text(
                        "".join(f"fps {f} busy {b}%\n" for f, b in seconds))
                runs.append((figures(seconds), page))
            cold, runs = runs[0], runs[1:]
            # The worst second of any run, every second below 59 of them all; medians of the rest.
            f = {k: statistics.median(r[0][k] for r in runs) for k in runs[0][0]}
            f["lowest"] = min(r[0]["lowest"] for r in runs)
            f["below59"] = sum(r[0]["below59"] for r in runs)
            pages = sorted({str(p) for _, p in [cold] + runs})
            wanted = case[5]
            if wanted and pages != [wanted]:
                failed = True
            print(f"{case[0]:<12} {f['seconds']:>4.0f} {f['start']:>5.1f} {cold[0]['lowest']:>5.1f} {f['lowest']:>6.1f} "
                  f"{f['below59']:>3.0f} {f['median']:>6.1f} {f['busy']:>3.0f}% {f['busiest']:>3.0f}%  {'/'.join(pages)}",
                  flush=True)
    if failed:
        print("a run did not end on the page its timeline wins", file=sys.stderr)
        sys.exit(1)


if __name__ == "__main__":
    main()
