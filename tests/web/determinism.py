#!/usr/bin/env python3
"""The native build and the wasm build under node must write byte-identical dumps for the same
command line: every recorded flight, each scene of the build list, and random touch timelines.

determinism.py --native build/release/quillfen --web build/web/node/quillfen.js [--random 24] [--seed 1]"""
import argparse
import concurrent.futures
import os
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
sys.path.insert(0, HERE)
from random_timeline import timeline  # noqa: E402

# name, arguments (paths from the repository), frames
RECORDED = [
    ("hoops win", ["--scene", "0", "--input", "tests/hoops/data/win.txt"], 2400),
    ("hoops crash", ["--scene", "0", "--input", "tests/hoops/data/crash.txt"], 900),
    ("flow settings", ["--scene", "flow_a", "--input", "tests/flow/data/start_and_settings.txt"], 600),
    ("bench small", ["--scene", "bench/hoops_small.json", "--input", "bench/hoops_input.txt"], 6000),
    ("bench big", ["--scene", "bench/hoops_big.json", "--input", "bench/hoops_input.txt"], 6000),
] + [("scene %d idle" % i, ["--scene", str(i)], 600) for i in range(5)]


def run(command, work, args, frames, seed):
    """The dump of one run, or the error; each run has its own fresh files."""
    os.makedirs(work, exist_ok=True)
    dump = os.path.join(work, "dump.json")
    full = command + ["--headless", "--frames", str(frames), "--seed", str(seed), "--data", ROOT,
                      "--prefs", os.path.join(work, "prefs.txt"), "--analytics", os.path.join(work, "analytics.jsonl"),
                      "--dump", dump] + args
    result = subprocess.run(full, cwd=ROOT, capture_output=True, text=True)
    if result.returncode != 0:
        return None, "exit %d: %s" % (result.returncode, result.stderr.strip()[-400:])
    with open(dump, "rb") as f:
        return f.read(), None


def difference(a, b, first, second):
    """None for equal dumps, else where they part and what each holds there."""
    if a == b:
        return None
    n = min(len(a), len(b))
    at = next((i for i in range(n) if a[i] != b[i]), n)
    return "dumps differ from byte %d: %s %r, %s %r" % (at, first, a[max(0, at - 60):at + 60], second,
                                                         b[max(0, at - 60):at + 60])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--native", required=True)
    parser.add_argument("--web", required=True)
    parser.add_argument("--random", type=int, default=24, help="random timelines of 6,000 frames")
    parser.add_argument("--seed", type=int, default=1, help="first seed of the random timelines")
    parser.add_argument("--jobs", type=int, default=8)
    opts = parser.parse_args()
    native = [os.path.abspath(opts.native)]
    web = ["node", "--no-experimental-fetch", os.path.abspath(opts.web)]

    started = time.time()
    with tempfile.TemporaryDirectory(prefix="quillfen-determinism-") as tmp:
        cases = [(name, args, frames, 1) for name, args, frames in RECORDED]
        for k in range(opts.random):
            seed = opts.seed + k
            path = os.path.join(tmp, "random-%d.txt" % seed)
            with open(path, "w") as f:
                f.write(timeline(seed, 6000))
            cases.append(("random %d" % seed, ["--scene", str(k % 3), "--input", path], 6000, seed))

        def check(index):
            name, args, frames, seed = cases[index]
            a, error_a = run(native, os.path.join(tmp, "n%d" % index), args, frames, seed)
            b, error_b = run(web, os.path.join(tmp, "w%d" % index), args, frames, seed)
            if error_a or error_b:
                return name, "native %s, web %s" % (error_a or "ok", error_b or "ok")
            return name, difference(a, b, "native", "web")

        with concurrent.futures.ThreadPoolExecutor(opts.jobs) as pool:
            results = list(pool.map(check, range(len(cases))))
    failures = [(name, why) for name, why in results if why]
    for name, why in failures[:5]:
        print("DIFFERENT  %s: %s" % (name, why))
    print("determinism: %d of %d runs byte-identical (%d recorded or idle, %d random of 6,000 frames) in %.1f s" %
          (len(results) - len(failures), len(results), len(RECORDED), opts.random, time.time() - started))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
