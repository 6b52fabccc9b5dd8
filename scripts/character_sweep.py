#!/usr/bin/env python3
"""Measures how hard the character modes' levels are: plays a grid of simple strategies on
every level of a mode through the real binary and prints the share of them that win each level
(and how the others ended). Usage:
  scripts/character_sweep.py BINARY runner|snake|yard [--level N] [--menu SECONDS] [--jobs 4] [--list]

runner: the stick held fully ahead, lifted at T seconds of play for P seconds (T x P grid).
snake:  the arm slid to X, then a strike tapped at T seconds of play (X x T grid).
yard:   arrows held to shove each box straight up onto the pad, every push late by D seconds and every
        lane off by A units (D x A grid).
A strategy that never reaches a page within the run counts as a soft lock and is listed.
"""
import argparse
import concurrent.futures
import json
import os
import subprocess
import sys
import tempfile

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
FPS = 60
START = 10  # the frame the start area is touched


def prefs_at(path, level):
    """A preference file on the given level (the store checks its own checksum)."""
    body = "quillfen-preferences 1\namountOfShots 3\ncoins 0\nhighscore 0\nlevel %d\n" % level
    h = 0xcbf29ce484222325
    for c in body.encode():
        h = ((h ^ c) * 0x100000001b3) & 0xFFFFFFFFFFFFFFFF
    with open(path, "w") as f:
        f.write(body + "end 4 %016x\n" % h)


def play(binary, scene, level, events, frames):
    """Runs one timeline; returns 'won', 'lost' or 'none' (no page reached) and the second it ended."""
    with tempfile.TemporaryDirectory() as folder:
        timeline, prefs, analytics = (os.path.join(folder, n) for n in ("t.txt", "p.txt", "a.jsonl"))
        with open(timeline, "w") as f:
            f.write("\n".join(events) + "\n")
        prefs_at(prefs, level)
        subprocess.run([binary, "--headless", "--screen", "1080x1920", "--scene", scene, "--data", ROOT, "--input", timeline,
                        "--frames", str(frames), "--prefs", prefs, "--analytics", analytics],
                       check=True, capture_output=True, env=dict(os.environ, SDL_AUDIODRIVER="dummy"))
        for line in open(analytics):
            e = json.loads(line)
            if e["event"] == "levelEnd":
                return ("won" if e["completed"] else "lost"), e["time"]
    return "none", None


def frame(menu, seconds):
    return START + round((menu + seconds) * FPS)


def start(menu):
    """The start finger, held: the menu is left `menu` seconds after the scene opened."""
    return ["%d touch-down 540 445" % frame(menu, 0)]


def stick_ahead(at, x=540, y=445):
    """The stick pushed fully ahead over a tenth of a second, from where the finger is."""
    return ["%d touch-move %d %d" % (at + i, x, y + 30 * i) for i in range(1, 7)]


def runner_strategies(menu, level):
    for t in [0.5 * i for i in range(0, 15)]:
        for p in [0.25 * i for i in range(0, 13)]:
            ev = start(menu) + stick_ahead(frame(menu, 0.1))
            if p > 0:
                ev += ["%d touch-up" % frame(menu, t + 0.2), "%d touch-down 540 445" % frame(menu, t + 0.2 + p)]
                ev += stick_ahead(frame(menu, t + 0.2 + p))
            yield "T %.2f P %.2f" % (t, p), ev


def snake_strategies(menu, level):
    # The start finger slides the arm (canvas units: the screen is 1080 wide), then lifts; a tap strikes.
    for x in [-3, -2, -1, 0, 1, 2, 3]:
        for t in [0.25 * i for i in range(2, 33)]:
            ev = start(menu)
            move = round(x * 180)  # the arm's drag: 180 canvas units a unit of x (damping 3)
            steps = 10
            for i in range(1, steps + 1):
                ev.append("%d touch-move %d 445" % (frame(menu, 0.05) + i, 540 + move * i // steps))
            ev.append("%d touch-up" % (frame(menu, 0.05) + steps + 1))
            tap = max(frame(menu, t), frame(menu, 0.05) + steps + 3)
            ev += ["%d touch-down 540 900" % tap, "%d touch-up" % (tap + 3)]
            yield "X %+d T %.2f" % (x, t), ev


def yard_layouts():
    """The yards as the scene generator lays them out."""
    sys.path.insert(0, os.path.join(ROOT, "scripts"))
    import character_scenes
    return character_scenes.YARDS


def yard_plan(layout, late, aside):
    """Legs of held arrows that shove each box straight up onto the pad, from below the row of
    boxes: each push `late` seconds longer than the geometry asks, each lane `aside` units off."""
    pad_z = layout["pad"][1]
    street = min(z for _, z in layout["boxes"]) - 1.8
    x, z, legs = 0.0, 0.0, [("down", (0 - street) / 5)] if street < 0 else []
    z = min(z, street)
    if z < street:
        legs.append(("up", (street - z) / 5))
    z = street
    for bx, bz in sorted(layout["boxes"]):
        if z > street:
            legs.append(("down", (z - street) / 5))
        gx = bx + aside
        if abs(gx - x) > 0.05:
            legs.append(("right" if gx > x else "left", abs(gx - x) / 5))
        # The walker reaches the box (a run and a ramp), then shoves it on at the push speed (3 a
        # second), and the box slides on about 1.8 after the last shove.
        reach = (bz - 0.75 - street) / 5 + 0.17
        push = reach + (pad_z - 1.84 - bz) / 3 + late
        legs.append(("up", push))
        x, z = gx, pad_z - 2.0
    return legs


def yard_strategies(menu, level):
    layout = yard_layouts()[level - 1]
    for late in [0.1 * i for i in range(-4, 5)]:
        for aside in [0.15 * i for i in range(-3, 4)]:
            ev, at = start(menu) + ["%d touch-up" % (frame(menu, 0) + 2)], 0.2
            for key, seconds in yard_plan(layout, late, aside):
                seconds = max(seconds, 0.05)
                ev += ["%d key-down %s" % (frame(menu, at), key), "%d key-up %s" % (frame(menu, at + seconds), key)]
                at += seconds + 0.05
            yield "late %+.1f aside %+.2f" % (late, aside), ev


MODES = {"runner": ("runner", runner_strategies, 60), "snake": ("snake", snake_strategies, 40),
         "yard": ("keyboard", yard_strategies, 60)}


def main():
    p = argparse.ArgumentParser()
    p.add_argument("binary")
    p.add_argument("mode", choices=sorted(MODES))
    p.add_argument("--level", type=int, action="append")
    p.add_argument("--menu", type=float, default=0.0, help="seconds on the menu before the start")
    p.add_argument("--jobs", type=int, default=4)
    p.add_argument("--list", action="store_true", help="print every strategy's result")
    a = p.parse_args()
    scene, strategies, seconds = MODES[a.mode]
    locked = []
    for level in a.level or [1, 2, 3]:
        plan = list(strategies(a.menu, level))
        frames = frame(a.menu, seconds)
        with concurrent.futures.ThreadPoolExecutor(a.jobs) as pool:
            results = list(pool.map(lambda s: play(a.binary, scene, level, s[1], frames), plan))
        tally = {"won": 0, "lost": 0, "none": 0}
        for (name, _), (end, when) in zip(plan, results):
            tally[end] += 1
            if a.list:
                print("  level %d  %-18s %s%s" % (level, name, end, "" if when is None else " at %.2f s" % when))
            if end == "none":
                locked.append((level, name))
        total = len(plan)
        print("%s level %d: won %d/%d (%.0f%%), lost %d, no page %d" %
              (a.mode, level, tally["won"], total, 100.0 * tally["won"] / total, tally["lost"], tally["none"]), flush=True)
    for level, name in locked:
        print("no page: level %d %s" % (level, name))


if __name__ == "__main__":
    sys.exit(main())
