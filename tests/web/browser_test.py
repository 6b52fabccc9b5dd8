#!/usr/bin/python3
"""The page in headless Chromium, driven over the DevTools protocol on a pipe (fds 3 and 4):
touch, a recorded flight, browser storage and a reload, vibration, sound after a gesture,
failed storage, screenshots against the native build, load time and frame rate.

browser_test.py --page build/web/quillfen.html --native build/release/quillfen [--shots DIR]"""
import argparse
import base64
import io
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

from PIL import Image, ImageChops, ImageStat

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
WIDTH, HEIGHT = 540, 960


class Browser:
    """One headless Chromium and one page in it."""

    def __init__(self, profile):
        to_browser_r, self.to_browser = os.pipe()
        self.from_browser, from_browser_w = os.pipe()
        command = ["chromium", "--headless=new", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
                   "--remote-debugging-pipe", "--user-data-dir=" + profile, "--window-size=%d,%d" % (WIDTH, HEIGHT),
                   "--no-first-run", "--no-default-browser-check", "--allow-file-access-from-files", "about:blank"]
        if os.geteuid() == 0:
            command.insert(1, "--no-sandbox")  # Chromium refuses to run as root otherwise
        # The protocol reads commands on fd 3 and answers on fd 4; the shell puts the pipes there.
        shell = 'exec "$@" 3<&%d 4>&%d' % (to_browser_r, from_browser_w)
        self.process = subprocess.Popen(["sh", "-c", shell, "sh"] + command, pass_fds=(to_browser_r, from_browser_w),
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
        # navigator.vibrate is wrapped so the patterns the game sends can be read back.
        watch = "window.vibrations = []; navigator.vibrate = function(p) { vibrations.push(p); return true; };"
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

    def touch(self, kind, x=0, y=0):
        points = [] if kind == "touchEnd" else [{"x": x, "y": y, "id": 1}]
        self.call("Input.dispatchTouchEvent", type=kind, touchPoints=points)

    def screenshot(self):
        data = self.call("Page.captureScreenshot", format="png")["data"]
        return Image.open(io.BytesIO(base64.b64decode(data))).convert("RGB")


def game_arguments(arguments, files=None):
    """A script that gives the game a command line and writes files for it before it starts."""
    writes = "".join("FS.mkdirTree(%s); FS.writeFile(%s, %s);" % (json.dumps(os.path.dirname(path)), json.dumps(path),
                                                                    json.dumps(text))
                     for path, text in (files or {}).items())
    return "window.Module = {arguments: %s, preRun: [function() { %s }]};" % (json.dumps(arguments), writes)


def read_dump(browser, path="/tmp/dump.json"):
    browser.wait_for("window.FS && FS.analyzePath(%s).exists" % json.dumps(path), 60)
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
    def __init__(self, browser, page, native, shots, tmp):
        self.b = browser
        self.url = "file://" + os.path.abspath(page)
        self.native = native
        self.shots = shots
        self.tmp = tmp
        with open(os.path.join(ROOT, "tests/hoops/data/win.txt")) as f:
            self.win = f.read()

    def fresh(self, before=""):
        self.b.open(self.url, "try { localStorage.clear(); } catch (e) {}" + before)

    def load_time_and_menu(self):
        """The menu is drawn soon after load, and looks like the native menu at the same frame."""
        self.fresh(game_arguments(["--fixed-step", "--frames", "30"]))
        first = self.b.wait_for("Module.firstFrameAt")
        self.b.wait_for("Module.frames >= 30")
        time.sleep(0.2)
        print("  page load to the first drawn menu: %.0f ms (goal 1000)" % first)
        # Slack over the goal for a busy machine; a real regression is far beyond it.
        assert first < 2000, "the menu took %.0f ms to appear" % first
        compare(self.b.screenshot(), native_screenshot(self.native, os.path.join(self.tmp, "menu.png"), 30), "menu",
                self.shots)
        return first

    def held_touch_lifts(self):
        """A held touch on the start area starts the level and lifts the drone above its route;
        sound starts with the touch."""
        self.fresh(game_arguments(["--frames", "100", "--dump", "/tmp/dump.json"]))
        self.b.wait_for("Module.frames >= 20")
        audio_before = self.b.eval("Module.qfAudio ? Module.qfAudio.ctx.state : 'none'")
        self.b.touch("touchStart", WIDTH / 2, HEIGHT - 350)
        dump = read_dump(self.b)
        self.b.touch("touchEnd")
        game = fields(dump, "/Base/Game", "GameManager")
        lift = position(dump, "/Carrier/Drone")[1] - position(dump, "/Carrier")[1]
        try:  # the context resumes a moment after the gesture
            self.b.wait_for("Module.qfAudio && Module.qfAudio.ctx.state === 'running'", 5)
        except AssertionError:
            pass
        audio = self.b.eval("Module.qfAudio ? Module.qfAudio.ctx.state + ' @' + Module.qfAudio.ctx.sampleRate : 'none'")
        print("  held touch: page %s, the drone %.2f above its route; sound %s before the touch, %s after" %
              (game["page"], lift, audio_before, audio))
        assert game["page"] == "Play" and not game["gameOver"], "the level did not start: %s" % game["page"]
        assert lift > 0.5, "the drone did not lift: %.2f" % lift
        assert audio.startswith("running"), "sound did not start on the touch: " + audio

    def recorded_flight(self):
        """The recorded flight wins in the page; each ring sends a vibration; the progress lands
        in browser storage and a reload resumes from it; play looks as on the native build."""
        self.fresh(game_arguments(["--fixed-step", "--frames", "2100", "--input", "/tmp/win.txt",
                                   "--dump", "/tmp/dump.json"], {"/tmp/win.txt": self.win}))
        self.b.wait_for("Module.frames >= 300", 60)
        dump = read_dump(self.b)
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
        time.sleep(0.2)
        timeline = os.path.join(self.tmp, "win.txt")
        with open(timeline, "w") as f:
            f.write(self.win)
        compare(self.b.screenshot(), native_screenshot(self.native, os.path.join(self.tmp, "play.png"), frames, timeline),
                "play", self.shots)

    def frame_rate(self):
        """Real-time play after a held touch, as a player would see it."""
        self.fresh()
        self.b.wait_for("Module.frames >= 10")
        self.b.touch("touchStart", WIDTH / 2, HEIGHT - 350)
        time.sleep(1.0)
        start_frames, start = self.b.eval("Module.frames"), time.time()
        time.sleep(4.0)
        fps = (self.b.eval("Module.frames") - start_frames) / (time.time() - start)
        self.b.touch("touchEnd")
        print("  frame rate during play: %.1f frames a second (goal 60)" % fps)
        assert fps > 45, "play runs at %.1f frames a second" % fps
        return fps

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


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--page", required=True)
    parser.add_argument("--native", required=True)
    parser.add_argument("--shots", help="keep the screenshots in this folder")
    opts = parser.parse_args()
    if opts.shots:
        os.makedirs(opts.shots, exist_ok=True)
    tmp = tempfile.mkdtemp(prefix="quillfen-browser-")
    browser = Browser(os.path.join(tmp, "profile"))
    checks = Checks(browser, opts.page, os.path.abspath(opts.native), opts.shots, tmp)
    failures = 0
    results = {}
    started = time.time()
    try:
        for check in [checks.load_time_and_menu, checks.held_touch_lifts, checks.recorded_flight,
                      checks.play_screenshot, checks.failed_storage, checks.frame_rate]:
            print(check.__name__ + ":")
            try:
                results[check.__name__] = check()
            except Exception as e:  # one failed check should not hide the others
                failures += 1
                print("  FAILED: %s" % e)
    finally:
        browser.close()
        shutil.rmtree(tmp, ignore_errors=True)
    print("browser tests: %d of 6 passed in %.1f s" % (6 - failures, time.time() - started))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
