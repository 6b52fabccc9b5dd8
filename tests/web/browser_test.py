#!/usr/bin/python3
"""The page in headless Chromium, driven over the DevTools protocol on a pipe (fds 3 and 4):
the first tap's sound and vibration, touch, a recorded flight, browser storage and reloads,
failed and damaged storage, screenshots against the native build, load time, frame rate, the
pages an old browser and one without WebGL2 show, ?scene=, and the installable app offline.

browser_test.py --page build/web/quillfen.html --native build/release/quillfen [--shots DIR]
                [--only CHECK,...] [--reloads N] [--cpus 10,11]"""
import argparse
import base64
import functools
import http.server
import io
import json
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time

from PIL import Image, ImageChops, ImageStat

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
WIDTH, HEIGHT = 540, 960


class Browser:
    """One headless Chromium and one page in it."""

    def __init__(self, profile, cpus=None):
        to_browser_r, self.to_browser = os.pipe()
        self.from_browser, from_browser_w = os.pipe()
        command = ["chromium", "--headless=new", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
                   "--remote-debugging-pipe", "--user-data-dir=" + profile, "--window-size=%d,%d" % (WIDTH, HEIGHT),
                   "--no-first-run", "--no-default-browser-check", "--allow-file-access-from-files", "about:blank"]
        if os.geteuid() == 0:
            command.insert(1, "--no-sandbox")  # Chromium refuses to run as root otherwise
        if cpus:
            command = ["taskset", "-c", cpus] + command  # the browser and every process it starts
        # The protocol reads commands on fd 3 and answers on fd 4; the shell puts the pipes there
        # (bash, as dash takes only one-digit descriptors and a long run may have opened more).
        shell = 'exec "$@" 3<&%d 4>&%d' % (to_browser_r, from_browser_w)
        self.process = subprocess.Popen(["bash", "-c", shell, "bash"] + command, pass_fds=(to_browser_r, from_browser_w),
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(to_browser_r)
        os.close(from_browser_w)
        self.buffer = b""
        self.next_id = 0
        self.events = []
        self.session = None
        targets = self.call("Target.getTargets")["targetInfos"]
        page = next(t for t in targets if t["type"] == "page")
        self.session = self.call("Target.attachToTarget", targetId=page["targetId"], flatten=True)["sessionId"]
        self.call("Page.enable")
        self.call("Runtime.enable")
        self.call("Emulation.setDeviceMetricsOverride", width=WIDTH, height=HEIGHT, deviceScaleFactor=1, mobile=True)
        self.call("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)
        self.scripts = []

    def close(self):
        try:
            self.call("Browser.close", session=False)
        except Exception:
            pass
        try:
            self.process.wait(5)
        except subprocess.TimeoutExpired:
            self.process.kill()
        os.close(self.to_browser)
        os.close(self.from_browser)

    def call(self, method, session=True, **params):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params}
        if session and self.session:
            message["sessionId"] = self.session
        os.write(self.to_browser, json.dumps(message).encode() + b"\0")
        while True:
            reply = self.read()
            if reply.get("id") == self.next_id:
                if "error" in reply:
                    raise RuntimeError("%s: %s" % (method, reply["error"]))
                return reply.get("result", {})
            self.events.append(reply)

    def read(self):
        while b"\0" not in self.buffer:
            chunk = os.read(self.from_browser, 1 << 20)
            if not chunk:
                raise RuntimeError("the browser went away")
            self.buffer += chunk
        message, self.buffer = self.buffer.split(b"\0", 1)
        return json.loads(message)

    def eval(self, expression):
        result = self.call("Runtime.evaluate", expression=expression, returnByValue=True, awaitPromise=True)
        if "exceptionDetails" in result:
            raise RuntimeError("%s: %s" % (expression, result["exceptionDetails"]))
        return result["result"].get("value")

    def open(self, url, before=""):
        """Loads the page; `before` runs in it ahead of the page's own scripts."""
        for identifier in self.scripts:
            self.call("Page.removeScriptToEvaluateOnNewDocument", identifier=identifier)
        self.scripts = []
        # navigator.vibrate is watched, not replaced: the real one answers, and its answers (false
        # without a user's gesture) are kept beside the patterns.
        watch = ("window.vibrations = []; window.vibrated = []; var vibrate = navigator.vibrate.bind(navigator);"
                 " navigator.vibrate = function(p) { var ok = vibrate(p); vibrations.push(p); vibrated.push(ok);"
                 " return ok; };")
        self.scripts.append(self.call("Page.addScriptToEvaluateOnNewDocument", source=watch + before)["identifier"])
        self.call("Page.navigate", url=url)

    def wait_for(self, expression, seconds=20):
        deadline = time.time() + seconds
        while time.time() < deadline:
            try:
                value = self.eval(expression)
            except RuntimeError:  # the page is still loading
                value = None
            if value:
                return value
            time.sleep(0.02)
        raise AssertionError("timed out waiting for " + expression)

    def tap_to_play(self):
        """The first tap a touch screen asks for, which lets the page sound and vibrate."""
        self.wait_for("document.getElementById('tap').style.display === 'flex'")
        self.touch("touchStart", WIDTH / 2, HEIGHT / 2)
        self.touch("touchEnd")
        self.wait_for("document.getElementById('tap').style.display === 'none'", 5)

    def touch(self, kind, x=0, y=0):
        points = [] if kind == "touchEnd" else [{"x": x, "y": y, "id": 1}]
        self.call("Input.dispatchTouchEvent", type=kind, touchPoints=points)

    def fingers(self, kind, *points):
        """A touch event with these fingers (id, x, y) still on the screen."""
        self.call("Input.dispatchTouchEvent", type=kind, touchPoints=[{"x": x, "y": y, "id": i} for i, x, y in points])

    def screen(self, width, height, ratio=1):
        self.call("Emulation.setDeviceMetricsOverride", width=width, height=height, deviceScaleFactor=ratio, mobile=True)

    def screenshot(self):
        data = self.call("Page.captureScreenshot", format="png")["data"]
        return Image.open(io.BytesIO(base64.b64decode(data))).convert("RGB")


def prefs_text(entries):
    """A preference file as the game writes it: sorted entries, then the count and an FNV-1a hash."""
    body = "quillfen-preferences 1\n" + "".join("%s %d\n" % kv for kv in sorted(entries.items()))
    h = 0xcbf29ce484222325
    for c in body.encode():
        h = ((h ^ c) * 0x100000001b3) & 0xffffffffffffffff
    return body + "end %d %016x\n" % (len(entries), h)


def stored_as(entries, pointer="a", slot="a"):
    """A script that leaves these preferences in browser storage, the pointer as given."""
    return ("localStorage.clear(); localStorage.setItem('quillfen:preferences:%s', %s);%s" %
            (slot, json.dumps(prefs_text(entries)),
             "" if pointer is None else " localStorage.setItem('quillfen:preferences', %s);" % json.dumps(pointer)))


class AppServer:
    """The app folder over HTTP on the loopback, as a service worker needs."""

    def __init__(self, folder):
        class Quiet(http.server.SimpleHTTPRequestHandler):
            def log_message(self, *args):
                pass
        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(Quiet, directory=folder))
        self.url = "http://127.0.0.1:%d/" % self.server.server_address[1]
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()

    def stop(self):
        self.server.shutdown()
        self.server.server_close()


def game_arguments(arguments, files=None):
    """A script that gives the game a command line and writes files for it before it starts. The
    world is drawn at the screen's full size, so pictures compare with the native build's."""
    writes = "".join("FS.mkdirTree(%s); FS.writeFile(%s, %s);" % (json.dumps(os.path.dirname(path)), json.dumps(path),
                                                                    json.dumps(text))
                     for path, text in (files or {}).items())
    return "window.Module = {arguments: %s, sceneScale: 1, preRun: [function() { %s }]};" % (json.dumps(arguments),
                                                                                              writes)


def read_dump(browser, path="/tmp/dump.json", seconds=60):
    browser.wait_for("window.FS && FS.analyzePath(%s).exists" % json.dumps(path), seconds)
    return json.loads(browser.eval("FS.readFile(%s, {encoding: 'utf8'})" % json.dumps(path)))


def fields(dump, path, component):
    obj = next(o for o in dump["objects"] if o["path"] == path)
    return next(c["fields"] for c in obj["components"] if c["type"] == component)


def position(dump, path):
    return next(o for o in dump["objects"] if o["path"] == path)["position"]


def native_screenshot(native, out, frames, timeline=None):
    command = [native, "--headless", "--frames", str(frames), "--screen", "%dx%d" % (WIDTH, HEIGHT),
               "--screenshot", out, "--data", ROOT, "--prefs", out + ".prefs", "--analytics", out + ".analytics"]
    if timeline:
        command += ["--input", timeline]
    env = dict(os.environ, MESA_SHADER_CACHE_DIR=tempfile.gettempdir() + "/quillfen-mesa-cache")
    subprocess.run(command, check=True, env=env, cwd=ROOT)
    return Image.open(out).convert("RGB")


def compare(web, native, name, shots):
    """Same layout, small pixel differences: the mean difference is low and nearly every pixel
    is close (antialiasing and the two GL drivers' rounding differ)."""
    if shots:
        web.save(os.path.join(shots, name + "-web.png"))
        native.save(os.path.join(shots, name + "-native.png"))
    assert web.size == native.size, "%s: the page is %s, the native picture %s" % (name, web.size, native.size)
    diff = ImageChops.difference(web, native).convert("L")
    mean = ImageStat.Stat(diff).mean[0]
    histogram = diff.histogram()
    far = sum(histogram[48:]) / float(web.size[0] * web.size[1])
    print("  %s screenshot: mean difference %.2f of 255, %.2f%% of pixels off by more than 48" % (name, mean, far * 100))
    assert mean < 6 and far < 0.03, "%s: the page's picture differs from the native one" % name


class Checks:
    def __init__(self, browser, page, native, shots, tmp, reloads=3):
        self.b = browser
        self.url = "file://" + os.path.abspath(page)
        self.app = os.path.join(os.path.dirname(os.path.abspath(page)), "app")
        self.reloads = reloads
        self.native = native
        self.shots = shots
        self.tmp = tmp
        with open(os.path.join(ROOT, "tests/hoops/data/win.txt")) as f:
            self.win = f.read()

    def fresh(self, before=""):
        self.b.open(self.url, "try { localStorage.clear(); } catch (e) {}" + before)

    # Marks when the page's start-up steps end, in ms after navigation: the wasm compiled and
    # instantiated, the WebGL2 context made.
    WATCH_START = ("window.startMarks = {}; function startMark(n) { if (!(n in startMarks))"
                   " startMarks[n] = performance.now(); }"
                   " ['compileStreaming', 'compile'].forEach(function(n) { var f = WebAssembly[n]; if (f)"
                   " WebAssembly[n] = function() { return f.apply(this, arguments).then(function(m) {"
                   " startMark('compiled'); return m; }); }; });"
                   " var instantiate = WebAssembly.instantiate; WebAssembly.instantiate = function() {"
                   " return instantiate.apply(this, arguments).then(function(r) { startMark('instantiated');"
                   " return r; }); };"
                   " var getContext = HTMLCanvasElement.prototype.getContext;"
                   " HTMLCanvasElement.prototype.getContext = function(kind) { var c = getContext.apply(this,"
                   " arguments); if (kind === 'webgl2') startMark('context'); return c; };")

    def load_time_and_menu(self):
        """The menu is drawn soon after load, and looks like the native menu at the same frame."""
        # A first visit to a browser that is up: it has drawn its blank page, so its GPU process
        # is running (a freshly started one would add its own start to the page's first context).
        self.b.screenshot()
        self.fresh(self.WATCH_START + game_arguments(["--fixed-step", "--frames", "30"]))
        first = self.b.wait_for("Module.firstFrameAt")
        loaded = self.b.wait_for("performance.getEntriesByType('navigation')[0].loadEventEnd")
        marks = self.b.eval("startMarks")
        self.b.wait_for("Module.frames >= 30")
        self.b.tap_to_play()
        time.sleep(0.2)
        print("  the first drawn menu: %.0f ms after the load event (goal 300), %.0f ms after navigation" %
              (first - loaded, first))
        steps, at = [], loaded
        for name, what in (("compiled", "wasm compiled"), ("instantiated", "instantiated"), ("context", "WebGL2 context")):
            if name in marks:
                steps.append("%s +%.0f" % (what, marks[name] - at))
                at = max(at, marks[name])
        steps.append("the game's start and its first frame (shaders, fonts, the scene) +%.0f" % (first - at))
        print("  after the load event: " + ", ".join(steps))
        # The goal is read off the figure above; only a page that never gets going fails.
        assert first <= 10000, "the menu took %.0f ms to appear" % first
        compare(self.b.screenshot(), native_screenshot(self.native, os.path.join(self.tmp, "menu.png"), 30), "menu",
                self.shots)
        return first

    def first_touch(self):
        """A touch screen's first tap starts the sound, with a click and a buzz (the real
        navigator.vibrate says yes); then, with a touch held from its start, the level runs
        with its sound going and its vibrations let through while the finger is still down."""
        self.fresh()
        self.b.wait_for("Module.frames >= 5")
        audio = "Module.qfAudio && Module.qfAudio.ctx ? Module.qfAudio.ctx.state : 'none'"
        before = self.b.eval(audio)
        self.b.tap_to_play()
        tapped = self.b.eval("vibrated.slice()")
        self.b.wait_for("Module.qfAudio && Module.qfAudio.ctx && Module.qfAudio.ctx.state === 'running'", 5)
        self.b.eval("Module.qfAudio.peak = 0; Module.qfAudio.pulls = 0; vibrated.length = 0; vibrations.length = 0")
        self.b.touch("touchStart", WIDTH / 2, HEIGHT - 350)
        # Held until the drone meets the roof (a crash's buzz) or a ring (a sound and a buzz).
        try:
            self.b.wait_for("vibrated.length > 0 && Module.qfAudio.pulls > 10", 15)
        except AssertionError:
            pass
        state, pulls, peak, answers, patterns = self.b.eval(
            "[Module.qfAudio.ctx.state, Module.qfAudio.pulls, Module.qfAudio.peak, vibrated.slice(), vibrations.slice()]")
        self.b.touch("touchEnd")
        print("  sound %s before the tap; the tap's vibration answered %s; with the finger still down: sound %s"
              " (%d blocks mixed, loudest sample %.2f), the game's vibrations %s answered %s" %
              (before, tapped, state, pulls, peak, patterns[:3], answers[:3]))
        assert before != "running", "the sound ran before any gesture"
        assert tapped == [True], "the tap's vibration was refused: %s" % tapped
        assert state == "running" and pulls > 10, "the sound is not going with the finger down: %s %d" % (state, pulls)
        assert answers and all(answers), "the game's vibrations were refused: %s" % answers

    def held_touch_lifts(self):
        """A held touch on the start area starts the level and lifts the drone above its route."""
        self.fresh(game_arguments(["--fixed-step", "--frames", "100", "--dump", "/tmp/dump.json"]))
        self.b.tap_to_play()
        self.b.wait_for("Module.frames >= 20")
        self.b.touch("touchStart", WIDTH / 2, HEIGHT - 350)
        dump = read_dump(self.b)
        self.b.touch("touchEnd")
        game = fields(dump, "/Base/Game", "GameManager")
        lift = position(dump, "/Carrier/Drone")[1] - position(dump, "/Carrier")[1]
        print("  held touch: page %s, the drone %.2f above its route" % (game["page"], lift))
        assert game["page"] == "Play" and not game["gameOver"], "the level did not start: %s" % game["page"]
        assert lift > 0.5, "the drone did not lift: %.2f" % lift

    def recorded_flight(self):
        """The recorded flight wins in the page; each ring sends a vibration; the progress lands
        in browser storage and a reload resumes from it; play looks as on the native build."""
        self.fresh(game_arguments(["--fixed-step", "--frames", "2100", "--input", "/tmp/win.txt",
                                   "--dump", "/tmp/dump.json"], {"/tmp/win.txt": self.win}))
        self.b.wait_for("Module.frames >= 300", 60)
        # 35 s at 60 frames a second; a busy machine may take several times that.
        dump = read_dump(self.b, seconds=180)
        game = fields(dump, "/Base/Game", "GameManager")
        passed = fields(dump, "/Result", "PercentageManager")["currentChecked"]
        vibrations = self.b.eval("vibrations")
        stored = self.b.eval("(function() { var s = localStorage.getItem('quillfen:preferences');"
                             " return s && localStorage.getItem('quillfen:preferences:' + s); })()")
        print("  recorded flight: page %s, %d rings, %d vibrations %s, stored level: %s" %
              (game["page"], passed, len(vibrations), vibrations[:2],
               [l for l in (stored or "").splitlines() if l.startswith("level")]))
        assert game["page"] == "LevelWin" and passed == 17, "the recorded flight did not win: %s" % game
        assert len(vibrations) >= passed and all(isinstance(v, list) and v for v in vibrations), vibrations
        assert stored and "\nlevel 2\n" in stored, "the progress is not in browser storage: %r" % stored

        # A reload, with nothing but the page, reads the progress back.
        self.b.open(self.url, game_arguments(["--fixed-step", "--frames", "20", "--dump", "/tmp/dump.json"]))
        store = read_dump(self.b)["store"]
        print("  reload: the game starts with level %s from browser storage" % store.get("level"))
        assert store.get("level") == 2, store

    def play_screenshot(self):
        frames = 400
        self.fresh(game_arguments(["--fixed-step", "--frames", str(frames), "--input", "/tmp/win.txt"],
                                  {"/tmp/win.txt": self.win}))
        self.b.wait_for("Module.frames >= %d" % frames, 60)
        self.b.tap_to_play()
        time.sleep(0.2)
        timeline = os.path.join(self.tmp, "win.txt")
        with open(timeline, "w") as f:
            f.write(self.win)
        compare(self.b.screenshot(), native_screenshot(self.native, os.path.join(self.tmp, "play.png"), frames, timeline),
                "play", self.shots)

    def frame_rate(self):
        """Real-time play after a held touch, as a player would see it."""
        self.fresh()
        self.b.tap_to_play()
        self.b.wait_for("Module.frames >= 10")
        self.b.touch("touchStart", WIDTH / 2, HEIGHT - 350)
        time.sleep(1.0)
        # Seconds one by one, so a moment when the machine is busy elsewhere shows as one
        # slow second, not as a lower rate overall.
        rates = []
        frames, at = self.b.eval("Module.frames"), time.time()
        for _ in range(7):
            time.sleep(1.0)
            now_frames, now = self.b.eval("Module.frames"), time.time()
            rates.append((now_frames - frames) / (now - at))
            frames, at = now_frames, now
        self.b.touch("touchEnd")
        fps = sorted(rates)[len(rates) // 2]
        print("  frame rate during play: median %.1f frames a second (goal 60), each second: %s" %
              (fps, " ".join("%.0f" % r for r in rates)))
        # A figure to read, not a pass mark: the rate follows whatever else the machine runs.
        # Only a page that stops drawing fails.
        assert fps >= 5, "play has all but stopped: %.1f frames a second" % fps
        return fps

    # Writes to browser storage fail while window.refuseStorage is true.
    REFUSE_WHILE_ASKED = ("window.refuseStorage = true; var setItem = Storage.prototype.setItem;"
                          " Storage.prototype.setItem = function(k, v) { if (window.refuseStorage)"
                          " throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');"
                          " return setItem.call(this, k, v); };")
    STORED = ("(function() { var s = localStorage.getItem('quillfen:preferences');"
              " return s && localStorage.getItem('quillfen:preferences:' + s); })()")

    def saves_when_left(self):
        """Progress that could not be saved is saved when the page is left (pagehide) or hidden,
        the moments after which a phone may end it without another word."""
        with open(os.path.join(ROOT, "tests/flow/data/start_and_settings.txt")) as f:
            settings = f.read()
        leaving = {
            "pagehide": None,  # a real one: the page is navigated away from
            "visibilitychange": "Object.defineProperty(document, 'hidden', {get: function() { return true; }});"
                                " Object.defineProperty(document, 'visibilityState', {get: function() { return 'hidden'; }});"
                                " document.dispatchEvent(new Event('visibilitychange'));",
        }
        for event, fire in leaving.items():
            self.fresh(self.REFUSE_WHILE_ASKED + game_arguments(
                ["--fixed-step", "--scene", "flow_a", "--frames", "100000", "--input", "/tmp/settings.txt"],
                {"/tmp/settings.txt": settings}))
            self.b.wait_for("Module.frames >= 60", 30)
            # Storage works again, but a failed save is retried only when there is something new.
            self.b.eval("window.refuseStorage = false")
            frames = self.b.eval("Module.frames")
            self.b.wait_for("Module.frames >= %d" % (frames + 20))
            before = self.b.eval(self.STORED)
            if fire:
                self.b.eval(fire)
                stored = self.b.eval(self.STORED)
            else:
                self.b.call("Page.navigate", url="about:blank")
                self.b.wait_for("location.href === 'about:blank'")
                # Back on the page's origin with the game kept from starting, to read its storage.
                self.b.open(self.url, "window.Module = {noInitialRun: true};")
                self.b.wait_for("document.readyState === 'complete'")
                stored = self.b.eval(self.STORED)
            print("  %s: stored before %r, after %r" % (event, before, stored))
            assert before is None, "the failed save was retried before %s: %r" % (event, before)
            assert stored and "haptics 0" in stored, "%s did not save the progress: %r" % (event, stored)

    def rotation_and_resize(self):
        """The canvas follows rotation, resizes and the pixel density; the portrait layout holds,
        so a touch on the start area still starts the level in a landscape window."""
        self.fresh(game_arguments(["--frames", "600", "--dump", "/tmp/dump.json"]))
        self.b.tap_to_play()
        self.b.wait_for("Module.frames >= 10")
        size = "(function() { var c = document.getElementById('canvas'), r = c.getBoundingClientRect();" \
               " return [c.width, c.height, r.left, r.top, r.width, r.height]; })()"
        try:
            for width, height, ratio in [(960, 540, 1), (540, 960, 2), (1280, 720, 1.5), (540, 960, 1)]:
                self.b.screen(width, height, ratio)
                frames = self.b.eval("Module.frames")
                self.b.wait_for("Module.frames >= %d" % (frames + 3))
                w, h, left, top, css_w, css_h = self.b.eval(size)
                # Capped: at 2, and at 1 where the browser draws in software.
                drawn = min(ratio, 1 if self.b.eval("Module.softwareGL") else 2)
                print("  %dx%d at %g: canvas %dx%d pixels over %gx%g CSS pixels at %g,%g" %
                      (width, height, ratio, w, h, css_w, css_h, left, top))
                assert (w, h) == (round(css_w * drawn), round(css_h * drawn)), "the canvas did not follow"
                assert css_h == height and css_w <= width and abs(css_w - min(width, height * 9 / 16)) <= 1, \
                    "the page is not a portrait column: %gx%g" % (css_w, css_h)
            # Landscape: the start area sits where it does in portrait, within the column.
            self.b.screen(960, 540, 1)
            frames = self.b.eval("Module.frames")
            self.b.wait_for("Module.frames >= %d" % (frames + 3))
            _, _, left, top, css_w, css_h = self.b.eval(size)
            self.b.touch("touchStart", left + css_w / 2, top + css_h * (1 - 350.0 / HEIGHT))
            dump = read_dump(self.b)
            self.b.touch("touchEnd")
        finally:
            self.b.screen(WIDTH, HEIGHT)
        page = fields(dump, "/Base/Game", "GameManager")["page"]
        print("  a touch on the start area in landscape: page %s" % page)
        # By the end of the run the drone may have flown into something: either way the level began.
        assert page in ("Play", "GameOver"), "the touch missed the start area in landscape: %s" % page

    def second_finger(self):
        """A second finger neither takes the touch nor ends it: the first stays the game's touch
        until it lifts."""
        count = ("addEventListener('touchend', function(e) { window.lifted = [e.changedTouches[0].identifier,"
                 " e.touches.length]; }, true);")
        self.fresh(count + game_arguments(["--fixed-step", "--frames", "140", "--dump", "/tmp/dump.json"]))
        self.b.tap_to_play()
        self.b.wait_for("Module.frames >= 20")
        first, second = (1, WIDTH / 2, HEIGHT - 350), (2, WIDTH - 60, 80)
        self.b.fingers("touchStart", first)
        self.b.wait_for("Module.frames >= 40")
        self.b.fingers("touchStart", first, second)
        self.b.fingers("touchMove", first, (2, WIDTH - 100, 300))
        self.b.fingers("touchEnd", (2, WIDTH - 100, 300))  # the protocol lifts the fingers named
        lifted = self.b.eval("window.lifted")
        dump = read_dump(self.b)
        self.b.fingers("touchEnd")
        game = fields(dump, "/Base/Game", "GameManager")
        lift = position(dump, "/Carrier/Drone")[1] - position(dump, "/Carrier")[1]
        print("  two fingers: page %s, the drone %.2f above its route at the end; the lift (finger, fingers"
              " left): %s" % (game["page"], lift, lifted))
        assert lifted == [2, 1], "the second finger did not lift alone: %s" % lifted
        assert game["page"] == "Play", game["page"]
        assert lift > 0.5, "the second finger's lift let the drone sink: %.2f" % lift

    def failed_storage(self):
        """Storage that refuses every write (private mode, a full quota) is reported in the page
        and play goes on."""
        refuse = ("Storage.prototype.setItem = function() {"
                  " throw new DOMException('The quota has been exceeded.', 'QuotaExceededError'); };")
        with open(os.path.join(ROOT, "tests/flow/data/start_and_settings.txt")) as f:
            settings = f.read()
        self.fresh(refuse + game_arguments(["--fixed-step", "--scene", "flow_a", "--frames", "90", "--input",
                                            "/tmp/settings.txt", "--dump", "/tmp/dump.json"],
                                           {"/tmp/settings.txt": settings}))
        dump = read_dump(self.b)
        note = self.b.eval("document.getElementById('note').style.display + ': ' + document.getElementById('note').textContent")
        print("  failed storage: %s; the run went on to frame %d" % (note, dump["frame"]))
        assert note.startswith("block") and "not being saved" in note, note
        assert dump["frame"] >= 89, dump["frame"]

    def damaged_pointer(self):
        """A save pointer that does not name a slot holding data never costs the save: the slots
        are kept aside, the intact save is read, and the next save keeps it."""
        with open(os.path.join(ROOT, "tests/flow/data/start_and_settings.txt")) as f:
            settings = f.read()
        saved = {"level": 7, "coins": 40, "highscore": 90, "amountOfShots": 3}
        for name, pointer, slot in [("garbled", "x", "a"), ("naming the empty slot", "a", "b"), ("gone", None, "b")]:
            self.b.open(self.url, stored_as(saved, pointer, slot) + game_arguments(
                ["--fixed-step", "--scene", "flow_a", "--frames", "90", "--input", "/tmp/settings.txt", "--dump",
                 "/tmp/dump.json"], {"/tmp/settings.txt": settings}))
            store = read_dump(self.b)["store"]
            stored = self.b.eval(self.STORED) or ""
            aside = self.b.eval("(function() { var s = localStorage.getItem('quillfen:preferences.damaged-1');"
                                " return s && localStorage.getItem('quillfen:preferences.damaged-1:' + s); })()")
            print("  pointer %s: the game read level %s; stored now %r; kept aside: %s" %
                  (name, store.get("level"), [l for l in stored.splitlines() if l[:5] in ("level", "hapti")],
                   aside == prefs_text(saved)))
            assert store.get("level") == 7 and store.get("coins") == 40, "the intact save was not read: %s" % store
            assert "\nlevel 7\n" in stored and "haptics 0" in stored, "the next save lost the progress: %r" % stored
            assert aside == prefs_text(saved), "no copy was kept aside: %r" % aside

    def reload_loop(self):
        """Win, reload at once, and the win is there: as many times as --reloads asks. Each run
        starts at level 1 with its own number stored beside it, so a reload that finds anything
        but that run's win shows."""
        with open(os.path.join(ROOT, "tests/characters/data/snake_win.txt")) as f:
            win = f.read()
        # The page reads what the page before it left, before the game starts.
        remember = ("window.leftBefore = (function() { var s = localStorage.getItem('quillfen:preferences');"
                    " return s && localStorage.getItem('quillfen:preferences:' + s); })();")
        lost, started = [], time.time()
        for run in range(self.reloads + 1):
            start = {"level": 1, "coins": 0, "highscore": 0, "amountOfShots": 3, "reloadRun": run}
            self.b.open(self.url, remember + stored_as(start) + game_arguments(
                ["--fixed-step", "--scene", "snake", "--frames", "120", "--input", "/tmp/win.txt", "--dump",
                 "/tmp/dump.json"], {"/tmp/win.txt": win}))
            self.b.wait_for("document.readyState !== 'loading'")
            if run > 0:
                left = self.b.eval("window.leftBefore") or ""
                if "\nlevel 2\n" not in left or "\nreloadRun %d\n" % (run - 1) not in left:
                    lost.append((run - 1, left))
            if run == self.reloads:
                break
            page = fields(read_dump(self.b), "/Base/Game", "GameManager")["page"]
            assert page == "LevelWin", "run %d did not win: %s" % (run, page)
        print("  %d wins, each reloaded at once: %d lost (%.0f s)" % (self.reloads, len(lost), time.time() - started))
        assert not lost, "wins lost across a reload: %s" % lost[:3]

    def no_webgl2(self):
        """A browser without WebGL2 gets a page saying so, not a black screen."""
        self.fresh("var getContext = HTMLCanvasElement.prototype.getContext;"
                   " HTMLCanvasElement.prototype.getContext = function(kind, options) {"
                   " return kind === 'webgl2' ? null : getContext.call(this, kind, options); };")
        text = self.b.wait_for("document.getElementById('problem').style.display === 'flex'"
                               " && document.getElementById('problem').innerText")
        shot = self.b.screenshot()
        if self.shots:
            shot.save(os.path.join(self.shots, "no-webgl2.png"))
        # The panel's white words on its dark blue, in the middle of the screen.
        middle = shot.crop((0, HEIGHT // 3, WIDTH, 2 * HEIGHT // 3)).convert("L")
        bright = sum(middle.histogram()[200:]) / float(middle.size[0] * middle.size[1])
        print("  without WebGL2: %r; %.1f%% of the middle of the screen is text" % (text.replace("\n", " / "), bright * 100))
        assert "cannot show the game" in text and "WebGL 2" in text, text
        assert 0.005 < bright < 0.5, "the page does not show its text: %.3f bright" % bright

    def scene_query(self):
        """?scene=NAME&seed=S opens that scene with that seed."""
        self.b.open(self.url + "?scene=snake&seed=5", game_arguments(["--fixed-step", "--frames", "10", "--dump",
                                                                       "/tmp/dump.json"]))
        dump = read_dump(self.b)
        arguments = self.b.eval("Module.arguments")
        print("  ?scene=snake&seed=5: the scene %s; the command line %s" % (dump["scene"], arguments))
        assert dump["scene"] in ("snake", "scenes/snake.json") or "snake" in str(dump["scene"]), dump["scene"]
        assert arguments[-4:] == ["--scene", "snake", "--seed", "5"], arguments

    def installable_app(self):
        """The app folder passes the browser's installability check, and opens and plays offline
        after one visit; full screen, portrait, and its canvas keeps within the safe area."""
        server = AppServer(self.app)
        try:
            self.b.open(server.url)
            self.b.wait_for("Module.frames >= 5", 30)
            self.b.wait_for("navigator.serviceWorker.controller !== null || "
                            "navigator.serviceWorker.ready.then(function() { return true; })", 30)
            errors = self.b.call("Page.getInstallabilityErrors")["installabilityErrors"]
            manifest = json.loads(self.b.eval("fetch('manifest.webmanifest').then(function(r) { return r.text(); })"))
        finally:
            server.stop()
        print("  installability errors: %s; manifest display %s, orientation %s" %
              (errors, manifest["display"], manifest["orientation"]))
        assert errors == [], "the app does not install: %s" % errors
        assert manifest["display"] == "fullscreen" and manifest["orientation"] == "portrait", manifest
        # Offline: the server is gone, the page comes from the worker's copy.
        self.b.open(server.url + "?scene=snake")
        frames = self.b.wait_for("window.Module && Module.frames >= 10 && Module.frames", 30)
        from_worker = self.b.eval("navigator.serviceWorker.controller !== null")
        inset = "(function() { var r = document.getElementById('canvas').getBoundingClientRect();" \
                " return [r.top, innerHeight - r.bottom]; })()"
        try:
            self.b.call("Emulation.setSafeAreaInsetsOverride", insets={"top": 40, "bottom": 24})
            frames = self.b.eval("Module.frames")
            self.b.wait_for("Module.frames >= %d" % (frames + 3))
            top, bottom = self.b.eval(inset)
            self.b.call("Emulation.setSafeAreaInsetsOverride", insets={})
        except RuntimeError as e:  # an older browser without the override
            top, bottom = None, str(e)
        print("  offline: the page drew %d frames, served by the worker: %s; with insets 40/24 the canvas"
              " keeps %s/%s clear" % (frames, from_worker, top, bottom))
        assert from_worker, "the page did not come from the service worker"
        if top is not None:
            assert top >= 40 and bottom >= 24, "the canvas runs under the safe-area insets: %s %s" % (top, bottom)

    def old_browser(self):
        """A browser that cannot inflate the packed game says what it needs instead of staying blank."""
        self.fresh("delete window.DecompressionStream;")
        note = self.b.wait_for("document.getElementById('problem').style.display === 'flex'"
                               " && document.getElementById('problem').textContent")
        print("  without DecompressionStream: %s" % note)
        assert "too old" in note and "Safari 16.4" in note, note
        assert not self.b.eval("!!window.FS"), "the game started without its unpacked code"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--page", required=True)
    parser.add_argument("--native", required=True)
    parser.add_argument("--shots", help="keep the screenshots in this folder")
    parser.add_argument("--only", help="run only these checks (names, comma-separated)")
    parser.add_argument("--reloads", type=int, default=3, help="wins reloaded at once in reload_loop (default 3)")
    parser.add_argument("--cpus", help="cores the browser runs on (taskset -c), for the timings")
    opts = parser.parse_args()
    if opts.shots:
        os.makedirs(opts.shots, exist_ok=True)
    tmp = tempfile.mkdtemp(prefix="quillfen-browser-")
    browser = Browser(os.path.join(tmp, "profile"), cpus=opts.cpus)
    checks = Checks(browser, opts.page, os.path.abspath(opts.native), opts.shots, tmp, opts.reloads)
    failures = 0
    results = {}
    started = time.time()
    try:
        chosen = [checks.load_time_and_menu, checks.first_touch, checks.held_touch_lifts, checks.recorded_flight,
                  checks.play_screenshot, checks.failed_storage, checks.saves_when_left, checks.damaged_pointer,
                  checks.reload_loop, checks.rotation_and_resize, checks.second_finger, checks.frame_rate,
                  checks.scene_query, checks.installable_app, checks.no_webgl2, checks.old_browser]
        if opts.only:
            chosen = [c for c in chosen if c.__name__ in opts.only.split(",")]
        for check in chosen:
            print(check.__name__ + ":")
            try:
                results[check.__name__] = check()
            except Exception as e:  # one failed check should not hide the others
                failures += 1
                print("  FAILED: %s" % e)
    finally:
        browser.close()
        shutil.rmtree(tmp, ignore_errors=True)
    print("browser tests: %d of %d passed in %.1f s" % (len(chosen) - failures, len(chosen), time.time() - started))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
