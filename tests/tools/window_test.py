#!/usr/bin/env python3
"""The level maker's tools in a real window under Xvfb, driven by real key and mouse events
(xdotool): numbers typed and dragged, a colour picked, a member picked by name, a selection made
by clicking into the picture; then a broken save, whose whole error the panel shows (read back
from a screenshot), with the selection kept; then a good save that reloads and keeps it.

Usage: window_test.py TOOLS_BINARY SOURCE_DIR [--shots DIR]   (DIR: where the README's pictures go)
"""
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

BINARY, SOURCE = sys.argv[1], sys.argv[2]
SHOTS = sys.argv[sys.argv.index("--shots") + 1] if "--shots" in sys.argv else None
failures = []


def check(ok, what):
    print(("ok   " if ok else "FAIL ") + what, flush=True)
    if not ok:
        failures.append(what)


def wait_for(condition, seconds, what):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        value = condition()
        if value:
            return value
        time.sleep(0.05)
    raise SystemExit(f"FAIL timed out waiting for {what}")


work = tempfile.mkdtemp(prefix="qf-window-")
shutil.copytree(os.path.join(SOURCE, "scenes"), os.path.join(work, "scenes"))
dump_file = os.path.join(work, "dump.json")

def start_x():
    """Our own X server on a display no other holds, as xvfb-run -a picks one."""
    for number in range(300 + os.getpid() % 500, 900):
        if os.path.exists(f"/tmp/.X{number}-lock") or os.path.exists(f"/tmp/.X11-unix/X{number}"):
            continue
        server = subprocess.Popen(["Xvfb", f":{number}", "-screen", "0", "800x1000x24", "-nolisten", "tcp"],
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        end = time.monotonic() + 10
        while time.monotonic() < end and server.poll() is None and not os.path.exists(f"/tmp/.X11-unix/X{number}"):
            time.sleep(0.05)
        if server.poll() is None:
            return server, f":{number}"
    raise SystemExit("FAIL no display for Xvfb")


def start_game():
    global xvfb, game, env
    xvfb, display = start_x()
    env = dict(os.environ, DISPLAY=display, SDL_AUDIODRIVER="dummy", HOME=work, XDG_DATA_HOME=work,
               MESA_SHADER_CACHE_DIR=os.path.join(work, "mesa"))
    game = subprocess.Popen([BINARY, "--scene", "water", "--data", work, "--dump", dump_file, "--seed", "1",
                             "--prefs", os.path.join(work, "prefs.json"), "--analytics", os.path.join(work, "a.jsonl")],
                            env=env, stdout=subprocess.DEVNULL, stderr=open(os.path.join(work, "log.txt"), "w"))


def xdo(*args, check=True):
    done = subprocess.run(["xdotool", *map(str, args)], env=env, capture_output=True, text=True)
    if check and done.returncode != 0:
        raise SystemExit(f"FAIL xdotool {' '.join(map(str, args))}: {done.stderr.strip()}")
    return done.stdout


def shutdown():
    if game is None:
        return
    if game.poll() is None:
        game.send_signal(signal.SIGTERM)
        try:
            game.wait(10)
        except subprocess.TimeoutExpired:
            game.kill()
    xvfb.terminate()
    xvfb.wait()


game = xvfb = env = None
try:
    # The first window may be made again (without multisampling on a software renderer): the
    # one that stays is the game's.
    def settled_window():
        found = game.poll() is None and xdo("search", "--onlyvisible", "--name", "Quillfen", check=False).split()
        if not found:
            return None
        time.sleep(0.7)
        again = xdo("search", "--onlyvisible", "--name", "Quillfen", check=False).split()
        if again != found:
            print("windows", found, again, flush=True)
        return found[0] if again == found else None

    # Once in a while on a busy machine the window never shows: the game starts again.
    window = None
    for attempt in range(3):
        start_game()
        try:
            window = wait_for(settled_window, 20, "the window")
            break
        except SystemExit:
            print("no window; the game", "ended with " + str(game.returncode) if game.poll() is not None else "runs",
                  flush=True)
            shutdown()
    if window is None:
        raise SystemExit("FAIL the game's window never showed")
    def take_window():
        """The game's window (it may have been made again since), at the screen's corner, with the keys."""
        global window
        window = wait_for(lambda: xdo("search", "--onlyvisible", "--name", "Quillfen", check=False).split(), 20,
                          "the window")[-1]
        xdo("windowmove", "--sync", window, 0, 0, check=False)
        xdo("windowfocus", "--sync", window, check=False)
        time.sleep(0.3)

    take_window()

    def key(name):
        xdo("key", "--delay", 40, name)

    def dump():
        """The dump of this moment: F12 writes it (pressed again should a busy X server lose it)."""
        if os.path.exists(dump_file):
            os.remove(dump_file)
        for _ in range(4):
            key("F12")
            end = time.monotonic() + 15
            while time.monotonic() < end and not os.path.exists(dump_file):
                if game.poll() is not None:
                    raise SystemExit(f"FAIL the game ended ({game.returncode}): "
                                     + open(os.path.join(work, "log.txt")).read()[-1500:])
                time.sleep(0.05)
            if os.path.exists(dump_file):
                with open(dump_file) as f:
                    return json.load(f)
            print("no dump yet; F12 again", flush=True)
            take_window()
        raise SystemExit("FAIL no dump after four presses of F12")

    def settled():
        """A dump once the panel and the camera have stopped moving (a busy machine draws
        slowly, and the events typed or clicked are still on their way)."""
        d = dump()
        for _ in range(30):
            time.sleep(0.2)
            again = dump()
            if again["tools"]["panel"] == d["tools"]["panel"] and all(
                    abs(a - b) < 1e-4 for a, b in zip(again["tools"]["viewProjection"], d["tools"]["viewProjection"])):
                return again
            d = again
        return d

    def centre(d, item, fx=0.5):
        x, y, w, h = d["tools"]["panel"][item]
        return int(x + w * fx), int(y + h / 2)

    def reveal(d, item):
        """Scrolls the inspector with the wheel until the widget is in view; the fresh dump."""
        for _ in range(20):
            x, y, w, h = d["tools"]["panel"][item]
            if 60 < y and y + h < 940:
                return d
            xdo("mousemove", 200, 500)
            xdo("click", 5 if y + h >= 940 else 4)
            time.sleep(0.15)
            d = settled()
        raise SystemExit(f"FAIL {item} cannot be scrolled into view")

    def click(x, y, ctrl=False):
        xdo("mousemove", x, y)
        time.sleep(0.1)
        if ctrl:
            xdo("keydown", "ctrl")
        xdo("click", 1)
        if ctrl:
            time.sleep(0.1)
            xdo("keyup", "ctrl")
        time.sleep(0.25)

    def type_into(d, item, text, fx=0.5):
        # Ctrl and a click turns a number into a text field, all of it selected.
        d = reveal(d, item)
        click(*centre(d, item, fx), ctrl=True)
        xdo("type", "--delay", 60, "--", text)
        settled()
        key("Return")

    def field(d, path, type_name, name):
        for o in d["objects"]:
            if o["path"] == path:
                for c in o["components"]:
                    if c["type"] == type_name:
                        return c["fields"][name]

    def position(d, path):
        return next(o["position"] for o in d["objects"] if o["path"] == path)

    dump()  # the window that answers is the game's last
    take_window()
    key("F1")
    d = dump()
    check(d["tools"]["inspectorOpen"], "F1 opens the inspector")

    # A click into the picture, where the main camera shows the floating crate, selects it;
    # then its x is typed.
    def on_screen(d, point):
        m = d["tools"]["viewProjection"]
        clip = [sum(m[column * 4 + row] * v for column, v in enumerate([*point, 1])) for row in range(4)]
        return int((clip[0] / clip[3] + 1) / 2 * 540), int((1 - clip[1] / clip[3]) / 2 * 960)

    d = settled()
    crate = position(d, "/Pool/Crate")
    click(*on_screen(d, crate))
    d = dump()
    picked = d["tools"]["selected"]
    check(picked == "/Pool/Crate", f"a click into the picture selects the crate ({picked})")
    if picked:
        type_into(d, "position", "-0.25", fx=0.12)
        d = dump()
        check(position(d, picked)[0] == -0.25, f"-0.25 typed into the position: {position(d, picked)}")
        if SHOTS:
            key("F7")
            time.sleep(0.5)
            subprocess.run(["import", "-window", window, os.path.join(SHOTS, "tools-selection.png")], env=env,
                           check=True, stdin=subprocess.DEVNULL, timeout=60)
            key("F7")

    # The camera from its row in the tree, found with the filter.
    click(*centre(d, "filter"))
    xdo("type", "--delay", 60, "camera")
    d = settled()
    click(*centre(d, "tree:/Main Camera"))
    d = dump()
    check(d["tools"]["selected"] == "/Main Camera", "a click on a row selects it")

    type_into(d, "Camera.fieldOfView", "2.5")
    d = dump()
    check(field(d, "/Main Camera", "Camera", "fieldOfView") == 2.5, "2.5 typed into a number field")
    type_into(d, "Camera.fieldOfView", "55")

    # A drag to the right raises the value.
    far = field(d, "/Main Camera", "Camera", "farClip")
    d = reveal(d, "Camera.farClip")
    x, y = centre(d, "Camera.farClip", 0.3)
    xdo("mousemove", x, y)
    xdo("mousedown", 1)
    for step in range(1, 9):
        time.sleep(0.05)
        xdo("mousemove", x + step * 8, y)
    time.sleep(0.2)
    xdo("mouseup", 1)
    time.sleep(0.2)
    d = dump()
    dragged = field(d, "/Main Camera", "Camera", "farClip")
    check(dragged > far and dragged == int(dragged), f"a drag raises farClip in whole steps: {far} to {dragged}")

    # A member by name from the list.
    d = reveal(d, "Camera.clear")
    click(*centre(d, "Camera.clear"))
    d = settled()
    click(*centre(d, "Camera.clear=SolidColour"))
    d = dump()
    check(field(d, "/Main Camera", "Camera", "clear") == "SolidColour", "a member picked by name")

    # A colour from the picker: its top-left corner is white.
    before = field(d, "/Main Camera", "Camera", "background")
    d = reveal(d, "Camera.background:pick")
    click(*centre(d, "Camera.background:pick"))
    d = settled()
    px, py, pw, ph = d["tools"]["panel"]["Camera.background:picker"]
    click(int(px + 6), int(py + 6))
    key("Escape")
    d = dump()
    after = field(d, "/Main Camera", "Camera", "background")
    check(after != before and min(after[:3]) > 0.8, f"a colour picked: {before} to {after}")

    if SHOTS:
        d = reveal(d, "Camera.fieldOfView")
        time.sleep(0.5)
        subprocess.run(["import", "-window", window, os.path.join(SHOTS, "tools-inspector.png")], env=env, check=True,
                       stdin=subprocess.DEVNULL, timeout=60)

    # A broken save: the game runs on, and the panel shows the whole message.
    scene = os.path.join(work, "scenes", "water.json")
    text = open(scene).read()
    open(scene, "w").write(text.replace('"fieldOfView": 55', '"fieldOfView": "wide"', 1))
    d = wait_for(lambda: (lambda d: d if d["tools"]["reloadError"] else None)(dump()), 10, "the refused reload")
    error = d["tools"]["reloadError"]
    check("fieldOfView" in error and error.startswith("scenes/water.json"), f"the reload is refused: {error}")
    check(d["tools"]["selected"] == "/Main Camera", "the selection stays")
    time.sleep(0.3)
    shot = os.path.join(SHOTS, "tools-reload-error.png") if SHOTS else os.path.join(work, "shot.png")
    subprocess.run(["import", "-window", window, shot], env=env, check=True, stdin=subprocess.DEVNULL, timeout=60)
    x, y, w, h = d["tools"]["panel"]["window:reload-error"]
    big = os.path.join(work, "error.png")
    # The error window alone, enlarged and inverted to dark text on light, for the reader.
    subprocess.run(["convert", shot, "-crop", f"{int(w)}x{int(h)}+{int(x)}+{int(y)}", "+repage",
                    "-resize", "300%", "-colorspace", "Gray", "-negate", big], check=True, stdin=subprocess.DEVNULL, timeout=60)
    print("reading the screenshot", flush=True)
    read = subprocess.run(["tesseract", big, "-", "--psm", "6"], capture_output=True, text=True,
                          stdin=subprocess.DEVNULL, timeout=120, env=dict(os.environ, OMP_THREAD_LIMIT="1")).stdout
    flat = " ".join(read.split()).replace("’", "'").replace("‘", "'")
    problem = error.rsplit(": ", 1)[-1]
    for part in ("scenes/water.json", "Main Camera", "fieldOfView", problem.split("(")[0].strip()):
        check(part in flat, f"the screenshot shows {part!r}")
    if failures:
        print("read from the screenshot:", flat)

    # Mended, the scene reloads and the selection follows into its new objects.
    open(scene, "w").write(text.replace('"fieldOfView": 55', '"fieldOfView": 50', 1))
    d = wait_for(lambda: (lambda d: d if d["tools"]["reloads"] >= 1 and not d["tools"]["reloadError"] else None)(dump()),
                 10, "the reload")
    check(d["tools"]["selected"] == "/Main Camera", "the selection is kept across the reload")
    check(field(d, "/Main Camera", "Camera", "fieldOfView") == 50, "the reloaded scene has the saved value")
finally:
    shutdown()
    if not failures:
        shutil.rmtree(work, ignore_errors=True)
    else:
        print("kept", work)

print(f"{0 if failures else 1} passed, {len(failures)} failed")
sys.exit(1 if failures else 0)
