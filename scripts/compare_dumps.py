#!/usr/bin/env python3
"""Two native builds must write byte-identical dumps for the same command line: recorded flights,
each scene of the build list left idle, and random touch timelines. Run it with a build of the
tree before a change that should not change behaviour, and one after.

compare_dumps.py BEFORE_BINARY AFTER_BINARY [--random 16] [--seed 1] [--jobs 4]"""
import argparse
import concurrent.futures
import os
import sys
import tempfile
import time

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
sys.path.insert(0, os.path.join(ROOT, "tests", "web"))
from determinism import difference, run  # noqa: E402
from random_timeline import timeline  # noqa: E402

BUILD_SCENES = 11

# name, scene, flight (under tests/), frames
FLIGHTS = [
    ("hoops win", "0", "hoops/data/win.txt", 2400),
    ("hoops crash", "0", "hoops/data/crash.txt", 900),
    ("hoops runway", "0", "hoops/data/runway.txt", 2400),
    ("flow settings", "flow_a", "flow/data/start_and_settings.txt", 600),
    ("flow continue", "flow_a", "flow/data/continue_then_menu.txt", 900),
    ("runner win", "runner", "characters/data/runner_win.txt", 900),
    ("runner retry", "runner", "characters/data/runner_retry.txt", 900),
    ("snake win", "snake", "characters/data/snake_win.txt", 600),
    ("snake loss", "snake", "characters/data/snake_loss.txt", 600),
    ("keyboard swipe", "keyboard", "characters/data/keyboard_swipe.txt", 600),
    ("fountain win", "water", "feedback/data/fountain_win.txt", 600),
    ("fountain retry", "water", "feedback/data/fountain_retry.txt", 900),
    ("hose", "keyboard", "feedback/data/hose.txt", 400),
    ("cannon win", "cannon", "shooting/data/win.txt", 900),
    ("cannon loss", "cannon", "shooting/data/loss_retry.txt", 1000),
    ("cannon drag", "cannon", "shooting/data/drag_volley.txt", 300),
]
# The benchmark levels, both views, under the benchmark's finger (paths from the repository)
BENCH = [("bench %s" % level, "bench/hoops_%s.json" % level, "bench/hoops_input.txt", 6000)
         for level in ("small", "small_game", "big", "big_game")]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("before")
    parser.add_argument("after")
    parser.add_argument("--random", type=int, default=16, help="random timelines of 6,000 frames")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--jobs", type=int, default=4)
    opts = parser.parse_args()
    binaries = [[os.path.abspath(opts.before)], [os.path.abspath(opts.after)]]

    started = time.time()
    with tempfile.TemporaryDirectory(prefix="quillfen-compare-") as tmp:
        cases = [(name, ["--scene", scene, "--input", os.path.join("tests", flight)], frames, 1)
                 for name, scene, flight, frames in FLIGHTS]
        cases += [(name, ["--scene", scene, "--input", flight], frames, 1) for name, scene, flight, frames in BENCH]
        cases += [("scene %d idle" % i, ["--scene", str(i)], 600, 1) for i in range(BUILD_SCENES)]
        for k in range(opts.random):
            seed = opts.seed + k
            path = os.path.join(tmp, "random-%d.txt" % seed)
            with open(path, "w") as f:
                f.write(timeline(seed, 6000))
            cases.append(("random %d" % seed, ["--scene", str(k % BUILD_SCENES), "--input", path], 6000, seed))

        def check(index):
            name, args, frames, seed = cases[index]
            a, error_a = run(binaries[0], os.path.join(tmp, "a%d" % index), args, frames, seed)
            b, error_b = run(binaries[1], os.path.join(tmp, "b%d" % index), args, frames, seed)
            if error_a or error_b:
                return name, "before %s, after %s" % (error_a or "ok", error_b or "ok")
            return name, difference(a, b, "before", "after")

        with concurrent.futures.ThreadPoolExecutor(opts.jobs) as pool:
            results = list(pool.map(check, range(len(cases))))
    failures = [(name, why) for name, why in results if why]
    for name, why in failures:
        print("DIFFERENT  %s: %s" % (name, why))
    print("compare_dumps: %d of %d runs byte-identical in %.1f s" %
          (len(results) - len(failures), len(results), time.time() - started))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
