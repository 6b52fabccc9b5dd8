#!/usr/bin/env python3
"""Measures the multiplier runway: replays the careful flight of tests/hoops/data/runway.txt with
the finger lifted at every release moment of the glide, through the real binary, and prints the
multiplier each release lands on (0: no block). Usage:
  scripts/runway_sweep.py BINARY [--scene 0] [--seed S] [--from F] [--to F] [--step N]
"""
import argparse
import json
import os
import subprocess
import sys
import tempfile

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")


def flight_until_glide():
    """The careful flight up to its last touch-down, which holds the finger over the finish."""
    lines = open(os.path.join(ROOT, "tests/hoops/data/runway.txt")).read().splitlines()
    events = [l for l in lines if l.strip() and not l.startswith("#")]
    assert events[-1].split()[1] == "touch-up", "the flight ends with the release"
    return events[:-1]


def landing(binary, scene, seed, release, frames):
    events = flight_until_glide() + ["%d touch-up" % release]
    with tempfile.TemporaryDirectory() as folder:
        timeline = os.path.join(folder, "t.txt")
        with open(timeline, "w") as f:
            f.write("\n".join(events) + "\n")
        out = subprocess.run([binary, "--headless", "--scene", scene, "--seed", str(seed), "--data", ROOT, "--input", timeline,
                              "--frames", str(frames), "--dump", "-", "--prefs", os.path.join(folder, "p.txt"),
                              "--analytics", os.path.join(folder, "a.jsonl")],
                             check=True, capture_output=True, env=dict(os.environ, SDL_AUDIODRIVER="dummy")).stdout
    dump = json.loads(out)
    paid, gm = 0, None
    for o in dump["objects"]:
        for c in o["components"]:
            if c["type"] == "LevelEndingMultipl" and c["fields"]["hit"]:
                paid = max(paid, c["fields"]["multiPl"])
            if c["type"] == "GameManager":
                gm = c["fields"]
    return paid, gm["page"]


def main():
    p = argparse.ArgumentParser()
    p.add_argument("binary")
    p.add_argument("--scene", default="0")
    p.add_argument("--seed", type=int, default=1)
    p.add_argument("--from", dest="first", type=int, default=None)
    p.add_argument("--to", dest="last", type=int, default=None)
    p.add_argument("--step", type=int, default=3)
    a = p.parse_args()
    hold = int(flight_until_glide()[-1].split()[0])
    first = a.first if a.first is not None else hold + 1
    last = a.last if a.last is not None else hold + 480
    tally = {}
    for release in range(first, last + 1, a.step):
        m, page = landing(a.binary, a.scene, a.seed, release, release + 200)
        tally[m] = tally.get(m, 0) + 1
        print("%5d  %+6.2f s  x%-2d %s" % (release, (release - hold) / 60.0, m, page), flush=True)
    total = sum(tally.values())
    print("landings: " + ", ".join("x%d %d/%d" % (m, n, total) for m, n in sorted(tally.items())))


if __name__ == "__main__":
    sys.exit(main())
