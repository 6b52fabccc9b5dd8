#!/usr/bin/env python3
"""Measures the level's end on the recorded careful flight of tests/hoops/data/runway.txt, through
the real binary.

Releases: the finger lifted at every release moment of the glide; prints the multiplier each
landing pays, and checks that the screen shows it and the balance saved is the level's coins
times it (plus the reward diamonds).
Lifts (--lifts): the finger lifted at every moment of the last seconds before the finish; prints
whether the drone crashed and how the level ended (a crash must lose).

  scripts/runway_sweep.py BINARY [--lifts] [--scene 0] [--seed S] [--from F] [--to F] [--step N]
"""
import argparse
import json
import os
import subprocess
import sys
import tempfile

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
FLIGHT = os.path.join(ROOT, "tests/hoops/data/runway.txt")


def events():
    lines = open(FLIGHT).read().splitlines()
    out = [l for l in lines if l.strip() and not l.startswith("#")]
    assert out[-1].split()[1] == "touch-up", "the flight ends with the release"
    return out


def run(binary, scene, seed, timeline, frames):
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "t.txt")
        with open(path, "w") as f:
            f.write("\n".join(timeline) + "\n")
        prefs = os.path.join(folder, "p.txt")
        out = subprocess.run([binary, "--headless", "--scene", scene, "--seed", str(seed), "--data", ROOT, "--input", path,
                              "--frames", str(frames), "--dump", "-", "--prefs", prefs,
                              "--analytics", os.path.join(folder, "a.jsonl")],
                             check=True, capture_output=True, env=dict(os.environ, SDL_AUDIODRIVER="dummy")).stdout
        saved = None
        for line in open(prefs).read().splitlines():
            if line.startswith("coins "):
                saved = int(line.split()[1])
    dump = json.loads(out)
    fields = {}
    for o in dump["objects"]:
        for c in o["components"]:
            fields.setdefault((o["path"], c["type"]), c["fields"])
    return dump, fields, saved


def landing(binary, scene, seed, release):
    """What a release pays: (multiplier paid, blocks hit, shown multiplier, whether the shown and
    saved coins agree with it)."""
    dump, fields, saved = run(binary, scene, seed, events()[:-1] + ["%d touch-up" % release], release + 700)
    game = fields[("/Base/Game", "GameManager")]
    balance = fields[("/Base/Game", "Player")]["coins"]
    hit = sorted(f["multiPl"] for (path, kind), f in fields.items() if kind == "LevelEndingMultipl" and f["hit"])
    paid = game["landed"]
    shown = fields[("/Base/Canvas/Landing/Paid/Multiplier", "Text")]["text"]
    coins = fields[("/Base/Canvas/Landing/Paid/LevelEndingCoins", "Text")]["text"]
    at_landing = int(coins) // paid if coins else 0
    agree = (shown == "x%d" % paid and coins and int(coins) % paid == 0 and hit in ([paid], [] if paid == 1 else None)
             and balance == game["currentLevelCoins"] + (paid - 1) * at_landing and saved == balance)
    return paid, hit, shown, agree, game["page"]


def lift(binary, scene, seed, moment):
    """A lift at `moment`: the flight up to it with the finger up from then on."""
    timeline = [e for e in events() if int(e.split()[0]) < moment]
    if timeline and timeline[-1].split()[1] == "touch-down":
        timeline.append("%d touch-up" % moment)
    dump, fields, _ = run(binary, scene, seed, timeline, moment + 300)
    return fields[("/Carrier/Drone", "DroneControl")]["crashes"] > 0, fields[("/Base/Game", "GameManager")]["page"]


def main():
    p = argparse.ArgumentParser()
    p.add_argument("binary")
    p.add_argument("--lifts", action="store_true")
    p.add_argument("--scene", default="0")
    p.add_argument("--seed", type=int, default=1)
    p.add_argument("--from", dest="first", type=int, default=None)
    p.add_argument("--to", dest="last", type=int, default=None)
    p.add_argument("--step", type=int, default=3)
    a = p.parse_args()
    hold = int(events()[-2].split()[0])
    tally, bad = {}, 0
    if a.lifts:
        first = a.first if a.first is not None else hold - 150
        last = a.last if a.last is not None else hold + 30
        for moment in range(first, last + 1, a.step):
            crashed, page = lift(a.binary, a.scene, a.seed, moment)
            key = ("crash, " if crashed else "no crash, ") + page
            tally[key] = tally.get(key, 0) + 1
            bad += crashed and page != "GameOver"
            print("%5d  %+6.2f s  %s" % (moment, (moment - hold) / 60.0, key), flush=True)
    else:
        first = a.first if a.first is not None else hold + 1
        last = a.last if a.last is not None else hold + 480
        for release in range(first, last + 1, a.step):
            paid, hit, shown, agree, page = landing(a.binary, a.scene, a.seed, release)
            tally["x%d" % paid] = tally.get("x%d" % paid, 0) + 1
            bad += not agree
            print("%5d  %+6.2f s  x%-2d shown %-4s blocks hit %s %s%s" % (release, (release - hold) / 60.0, paid, shown, hit, page,
                                                                       "" if agree else "  MISMATCH"), flush=True)
    total = sum(tally.values())
    print(", ".join("%s %d/%d (%.0f%%)" % (k, n, total, 100.0 * n / total) for k, n in sorted(tally.items())))
    if bad:
        print("%d of %d are wrong" % (bad, total))
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
