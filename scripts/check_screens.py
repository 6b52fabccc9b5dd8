#!/usr/bin/env python3
"""Takes the screenshots of the game's pages and checks that every interface text reads.

For each scene (hoop flight, cannon, fountain, the character modes), level, page (main menu,
play, win, game over) and screen size it runs the game
headless with --screenshot and --dump, lays out the interface from the dump, and for every
shown text measures the contrast (the WCAG ratio of relative luminances) between the text
colour and the pixels around its glyphs, whether its glyphs overlap another text's, and, while
playing, whether it lies over the middle of the screen, where the play is.
Texts placed in the world (on blocks, over the cannon's field) are found by taking the page
again with every world text see-through: where the two pictures differ in the text's colour are
its glyphs, and the pixels just round them are what it is read against.

    scripts/check_screens.py [--game build/debug/quillfen] [--out DIR] [--docs] [--jobs N] [--scene NAME] [--quick]

--docs also copies the shots of each scene's first level to docs/ (the hoop scene's as
page-WxH.png, the others' as scene-page-WxH.png); --quick takes each page on that level only
(the test suite's run). Exit status 1 when a text is below 4.5:1, two texts overlap or a text
covers the middle of the play.
"""
import argparse
import concurrent.futures
import json
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
MIN_RATIO = 4.5
SIZES = [(540, 960), (1280, 720)]
# A careful flight that wins each hoop level (its win page differs by level); on level 1 the one
# that holds through the glide and lands on the closing block.
WINS = {n: "{}/tests/hoops/data/{}.txt".format(ROOT, "win" if n == 1 else "win_level%d" % n) for n in (1, 2, 3)}
RUNWAY = os.path.join(ROOT, "tests/hoops/data/runway.txt")


def fnv(data):
    h = 0xcbf29ce484222325
    for c in data:
        h = ((h ^ c) * 0x100000001b3) & 0xffffffffffffffff
    return h


def write_prefs(path, entries):
    body = "quillfen-preferences 1\n" + "".join("%s %d\n" % kv for kv in sorted(entries.items()))
    with open(path, "w") as f:
        f.write(body + "end %d %016x\n" % (len(entries), fnv(body.encode())))


def read_png(path):
    """RGB rows (top first) of an 8-bit RGB or RGBA PNG."""
    with open(path, "rb") as f:
        data = f.read()
    pos, idat, width, height, channels = 8, b"", 0, 0, 3
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, _, colour = struct.unpack(">IIBB", body[:10])
            channels = 4 if colour == 6 else 3
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw, stride, rows, prev = zlib.decompress(idat), width * channels, [], bytearray(width * channels)
    for y in range(height):
        f, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b, c = prev[i], prev[i - channels] if i >= channels else 0
            if f == 1: line[i] = (line[i] + a) & 255
            elif f == 2: line[i] = (line[i] + b) & 255
            elif f == 3: line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append([tuple(line[x * channels:x * channels + 3]) for x in range(width)])
        prev = line
    return rows


def luminance(rgb):
    def lin(c):
        c /= 255.0
        return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4
    r, g, b = (lin(c) for c in rgb)
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def ratio(a, b):
    hi, lo = max(a, b), min(a, b)
    return (hi + 0.05) / (lo + 0.05)


def layout(dump, width, height):
    """Screen rectangles (x0, y0, x1, y1; origin bottom-left, pixels) of every interface element."""
    objects = {o["path"]: o for o in dump["objects"]}
    rects = {}

    def fields(o, kind):
        return next((c["fields"] for c in o["components"] if c["type"] == kind), None)

    def rect_of(path):
        if path in rects:
            return rects[path]
        o = objects[path]
        canvas = fields(o, "Canvas")
        area = fields(o, "RectArea")
        parent = path.rsplit("/", 1)[0]
        if canvas is not None or area is None or parent not in objects:
            scale = o["scale"][0] if canvas is not None else 1
            r = (0.0, 0.0, width / scale, height / scale, scale)
        else:
            px0, py0, px1, py1, scale = rect_of(parent)
            amin, amax = area.get("anchorMin", [0.5, 0.5]), area.get("anchorMax", [0.5, 0.5])
            pivot, pos, delta = area.get("pivot", [0.5, 0.5]), area.get("anchoredPosition", [0, 0]), area.get("sizeDelta", [100, 100])
            ax0, ay0 = px0 + amin[0] * (px1 - px0), py0 + amin[1] * (py1 - py0)
            ax1, ay1 = px0 + amax[0] * (px1 - px0), py0 + amax[1] * (py1 - py0)
            w, h = ax1 - ax0 + delta[0], ay1 - ay0 + delta[1]
            cx, cy = ax0 + (ax1 - ax0) * pivot[0] + pos[0], ay0 + (ay1 - ay0) * pivot[1] + pos[1]
            r = (cx - w * pivot[0], cy - h * pivot[1], cx - w * pivot[0] + w, cy - h * pivot[1] + h, scale)
        rects[path] = r
        return r

    out = []
    for path, o in objects.items():
        text = fields(o, "Text")
        if text is None or not o["activeInHierarchy"] or not text.get("text") or o["layer"] != 5:
            continue
        x0, y0, x1, y1, scale = rect_of(path)
        out.append((path, text, (x0 * scale, y0 * scale, x1 * scale, y1 * scale), scale))
    return out


def one_run(glyph, text, x0, x1, em):
    """The glyph pixels of the text's one line: the columns that run on from its aligned edge (or its
    centre) without a gap of an em, so that another text of the same colour inside the rectangle (a
    button beside a wide caption) is not taken for its glyphs."""
    columns = sorted({x for x, _ in glyph})
    if not columns:
        return glyph
    align = text.get("alignment", "MiddleCenter")
    anchor = x0 if align.endswith("Left") else x1 if align.endswith("Right") else (x0 + x1) / 2
    start = min(range(len(columns)), key=lambda i: abs(columns[i] - anchor))
    lo = hi = start
    while lo > 0 and columns[lo] - columns[lo - 1] < em:
        lo -= 1
    while hi + 1 < len(columns) and columns[hi + 1] - columns[hi] < em:
        hi += 1
    return [(x, y) for x, y in glyph if columns[lo] <= x <= columns[hi]]


def measure(rows, text, box, scale):
    """Glyph bounding box and the worst contrast of the text colour against the pixels around it."""
    height, width = len(rows), len(rows[0])
    colour = tuple(round(255 * c) for c in text["colour"][:3])
    # Two pixels inside the text's rectangle, clear of the rounding at its edges.
    x0, x1 = max(0, int(box[0]) + 2), min(width, int(box[2]) - 2)
    top, bottom = max(0, int(height - box[3]) + 2), min(height, int(height - box[1]) - 2)
    near = lambda p, d: sum((p[i] - colour[i]) ** 2 for i in range(3)) <= d * d
    glyph = [(x, y) for y in range(top, bottom) for x in range(x0, x1) if near(rows[y][x], 30)]
    glyph = one_run(glyph, text, x0, x1, text["fontSize"] * scale)
    if len(glyph) < 12:
        return None, None
    gx0, gx1 = min(x for x, _ in glyph), max(x for x, _ in glyph)
    gy0, gy1 = min(y for _, y in glyph), max(y for _, y in glyph)
    marked = set()
    for x, y in glyph:
        for dx in range(-2, 3):
            for dy in range(-2, 3):
                marked.add((x + dx, y + dy))
    lum = luminance(colour)
    ratios = sorted(ratio(lum, luminance(rows[y][x]))
                    for y in range(max(0, gy0 - 4), min(height, gy1 + 5))
                    for x in range(max(0, gx0 - 4), min(width, gx1 + 5)) if (x, y) not in marked)
    if not ratios:
        return (gx0, gy0, gx1, gy1), None
    return (gx0, gy0, gx1, gy1), ratios[len(ratios) // 50]  # the worst but for 2 % of stray pixels


TESTS = os.path.join(ROOT, "tests")
# Enough for the first few looks of the shop and not the rest.
SHOP_COINS = 500
# The level number whose shots go into docs/: the one that plays each scene's first level.
DOCS_LEVEL = {"cannon": 2}
START = ["10 touch-down @/Base/Canvas/TapToPlay", "12 touch-up"]
# A drag that sets the runner off under the stick, then lets go (recorded at 1080x1920).
RUN = (START + ["20 touch-down 540 500", "21 touch-move 540 800"], (1080, 1920))


def shots():
    """(scene, page, levels, timeline, frames[, sizes]) of each page; a timeline is (lines or file, recorded size)."""
    hoops = [
        ("hoops", "menu", (1, 2, 3), None, 10),
        ("hoops", "play", (1, 2, 3), (["10 touch-down @/Base/Canvas/TapToPlay", "40 touch-up", "70 touch-down 270 480",
                                       "95 touch-up"], (540, 960)), 150),
        ("hoops", "gameover", (1, 2, 3), (START, None), 230),
        # The runway in view: the glide with its prompt, the landing with its multiplier, then the page.
        ("hoops", "glide", (1,), (RUNWAY, None), 1950),
        ("hoops", "landing", (1,), (RUNWAY, None), 2230),
        ("hoops", "win", (1,), (RUNWAY, None), 2420),
        # The page once its reward diamonds are in the counter: one crossing the caption on its
        # way is a moment of the flight, not the page's text (the README shows the flight).
        *[("hoops", "win", (n,), (WINS[n], None), 2350) for n in (2, 3)],
    ]
    # The cannon scene's list plays its levels 1, 3 and 5 at level numbers 2, 3 and 1.
    cannon = [
        ("cannon", "menu", (2, 3, 1), None, 10),
        ("cannon", "play", (2, 3, 1), (START + ["40 touch-down 270 300", "50 touch-move 200 300"], (540, 960)), 80),
        ("cannon", "win", (2,), (os.path.join(TESTS, "shooting/data/win.txt"), (540, 960)), 900),
        ("cannon", "gameover", (2,), (os.path.join(TESTS, "shooting/data/loss_retry.txt"), (540, 960)), 1080),
    ]
    # The fountain's drags turn the jet by pixels of travel: played as recorded at any size.
    water = [
        ("water", "menu", (1, 2, 3), None, 10),
        ("water", "play", (1, 2, 3), (os.path.join(TESTS, "feedback/data/fountain_win.txt"), None), 150),
        ("water", "win", (1,), (os.path.join(TESTS, "feedback/data/fountain_win.txt"), None), 330),
        ("water", "gameover", (1,), (os.path.join(TESTS, "feedback/data/fountain_dry.txt"), None), 520),
    ]
    data = os.path.join(TESTS, "characters/data")
    big = (1080, 1920)
    characters = [
        ("runner", "menu", (1, 2, 3), None, 10),
        ("runner", "play", (1, 2, 3), (os.path.join(data, "runner_ahead.txt"), big), 60),
        ("runner", "glide", (1,), (os.path.join(data, "runner_land.txt"), big), 600),
        ("runner", "landing", (1,), (os.path.join(data, "runner_land.txt"), big), 740),
        ("runner", "win", (1,), (os.path.join(data, "runner_land.txt"), big), 900),
        ("runner", "gameover", (1,), (os.path.join(data, "runner_retry.txt"), big), 320),
        ("snake", "menu", (1,), None, 10),
        ("snake", "play", (1, 2, 3), (START, None), 40),
        ("snake", "win", (1,), (os.path.join(data, "snake_win.txt"), big), 200),
        ("snake", "gameover", (1,), (os.path.join(data, "snake_loss.txt"), big), 400),
        ("keyboard", "menu", (1,), None, 10),
        ("keyboard", "play", (1, 2, 3), (os.path.join(data, "keyboard.txt"), None), 140),
        ("keyboard", "win", (1,), (os.path.join(data, "yard_win.txt"), None), 900),
        ("keyboard", "gameover", (1,), (os.path.join(data, "yard_off.txt"), None), 300),
    ]
    # The shop over the menu, with coins for some looks and not for others: over the hoop scene
    # (the README's pictures) and the runner's, whose runway labels stand behind the opaque page.
    shop = [(scene, "shop", (1,), (["10 touch-down @/Base/Canvas/MenuUI/ShopButton", "12 touch-up"], None), 30)
            for scene in ("hoops", "runner")]
    return hoops + cannon + water + characters + shop


def scaled(lines, recorded, size):
    """The timeline's pixel positions moved from the size it was recorded at to `size`, about the centre
    and by the screen height (the interface and the camera both keep the height)."""
    if recorded is None or tuple(recorded) == tuple(size):
        return lines
    (w0, h0), (w, h) = recorded, size
    s = h / h0

    def move(m):
        x, y = float(m.group(2)), float(m.group(3))
        return "%s %d %d" % (m.group(1), round(w / 2 + (x - w0 / 2) * s), round(h / 2 + (y - h0 / 2) * s))
    return [re.sub(r"(touch-(?:down|move))\s+(-?[\d.]+)\s+(-?[\d.]+)", move, line) for line in lines]


def hidden_world_texts(work):
    """A copy of the data folder in which every world text is drawn see-through (and so its
    outline too), made once per run."""
    root = os.path.join(work, "no-world-texts")
    if os.path.isdir(root):
        return root
    staging = root + ".%d" % os.getpid()
    shutil.copytree(os.path.join(ROOT, "scenes"), os.path.join(staging, "scenes"))

    def clear(value):
        if isinstance(value, dict):
            if value.get("type") == "WorldText":
                fields = value.setdefault("fields", {})
                fields["colour"] = list(fields.get("colour", [1, 1, 1, 1]))[:3] + [0]
            for v in value.values():
                clear(v)
        elif isinstance(value, list):
            for v in value:
                clear(v)
    for folder, _, files in os.walk(os.path.join(staging, "scenes")):
        for name in files:
            if name.endswith(".json"):
                path = os.path.join(folder, name)
                with open(path) as f:
                    value = json.load(f)
                clear(value)
                with open(path, "w") as f:
                    json.dump(value, f)
    try:
        os.rename(staging, root)  # another worker may have got there first
    except OSError:
        shutil.rmtree(staging, ignore_errors=True)
    return root


def world_texts(dump):
    """The shown world texts: (path, fields)."""
    out = []
    for o in dump["objects"]:
        for c in o["components"]:
            f = c["fields"]
            if c["type"] == "WorldText" and o["activeInHierarchy"] and f.get("text") and f["colour"][3] > 0:
                out.append((o["path"], f))
    return out


def measure_world(rows, bare, texts):
    """Each world text's glyph box and worst contrast: glyphs are the pixels that differ from the
    picture without world texts and lie near a text's colour; the ring three pixels out from them
    (their outline, or the sky and ground) is what they are read against, but for the glyphs' own
    soft edge there: ring pixels that the text changed and that look more like it than like
    what was behind."""
    height, width = len(rows), len(rows[0])
    colours = [(path, tuple(round(255 * c) for c in f["colour"][:3])) for path, f in texts]
    near = lambda p, c, d: sum((p[i] - c[i]) ** 2 for i in range(3)) <= d * d
    glyphs = {path: set() for path, _ in colours}
    for y in range(height):
        for x in range(width):
            p, q = rows[y][x], bare[y][x]
            if sum(abs(p[i] - q[i]) for i in range(3)) < 12:
                continue
            for path, c in colours:
                if near(p, c, 48):  # a text of less than full alpha lets some of its outline through
                    glyphs[path].add((x, y))
                    break
    out = []
    for path, c in colours:
        g = glyphs[path]
        # A text all but hidden (behind an interface plate) leaves a sliver: nothing to read.
        if len(g) < 30 or max(x for x, _ in g) - min(x for x, _ in g) < 4 or max(y for _, y in g) - min(y for _, y in g) < 4:
            continue
        def grown(by):
            return {(x + dx, y + dy) for x, y in g for dx in range(-by, by + 1) for dy in range(-by, by + 1)
                    if 0 <= x + dx < width and 0 <= y + dy < height}
        # Exactly three pixels from the nearest glyph pixel: past the glyphs' soft edge.
        ring = grown(3) - grown(2)
        lum = luminance(c)

        def edge(x, y):
            p, q = rows[y][x], bare[y][x]
            return sum(abs(p[i] - q[i]) for i in range(3)) >= 12 and \
                ratio(lum, luminance(p)) < ratio(luminance(q), luminance(p))
        ratios = sorted(ratio(lum, luminance(rows[y][x])) for x, y in ring if not edge(x, y))
        box = (min(x for x, _ in g), min(y for _, y in g), max(x for x, _ in g), max(y for _, y in g))
        out.append((path, box, ratios[len(ratios) // 50] if ratios else None))
    return out


def take(job):
    """Runs one page headless and returns its shot's name, texts' contrasts and failures."""
    game, work, out, scene, page, level, timeline, frames, (w, h) = job
    name = "%s-%s-level%d-%dx%d" % (scene, page, level, w, h)
    own = os.path.join(work, name)
    os.makedirs(own, exist_ok=True)
    prefs = os.path.join(own, "prefs.txt")
    progress = {"level": level, "coins": SHOP_COINS if page == "shop" else 0, "highscore": 0, "amountOfShots": 3}
    write_prefs(prefs, progress)
    png, dump = os.path.join(out, name + ".png"), os.path.join(own, "dump.json")
    command = [game, "--headless", "--scene", scene, "--data", ROOT, "--frames", str(frames), "--screen",
               "%dx%d" % (w, h), "--prefs", prefs, "--analytics", os.path.join(own, "analytics.jsonl"),
               "--screenshot", png, "--dump", dump]
    if timeline:
        lines, recorded = timeline
        if not isinstance(lines, list):
            with open(lines) as f:
                lines = f.read().splitlines()
        path = os.path.join(own, "input.txt")
        with open(path, "w") as f:
            f.write("\n".join(scaled(lines, recorded, (w, h))) + "\n")
        command += ["--input", path]
    env = dict(os.environ, SDL_AUDIODRIVER="dummy", MESA_SHADER_CACHE_DIR=os.path.join(own, "mesa"))
    subprocess.run(command, check=True, env=env)
    with open(dump) as f:
        state = json.load(f)
    # World texts are measured where they show through (an opaque page hides them: the two
    # pictures then agree): in play, and on the menu and the shop, which must not stand over
    # one. The win and failure pages veil the world; the runway's labels in the glide are read
    # as the blocks they stand on.
    shown_in_world = world_texts(state) if page in ("play", "menu", "shop") else []
    if shown_in_world:
        # The same page with the world texts see-through, from a fresh copy of the preferences.
        write_prefs(prefs, progress)
        bare_png = os.path.join(own, "bare.png")
        bare = list(command)
        bare[bare.index("--data") + 1] = hidden_world_texts(work)
        bare[bare.index("--screenshot") + 1] = bare_png
        bare[bare.index("--dump") + 1] = os.path.join(own, "bare.json")
        subprocess.run(bare, check=True, env=env)
    game_page = next(c["fields"] for o in state["objects"] if o["path"] == "/Base/Game"
                     for c in o["components"] if c["type"] == "GameManager")["page"]
    expected = {"menu": "MainMenu", "shop": "MainMenu", "play": "Play", "gameover": "GameOver", "win": "LevelWin",
                "glide": "LevelWin", "landing": "LevelWin"}[page]
    if game_page != expected:
        return name, png, {}, ["%s: on the %s page, not %s" % (name, game_page, expected)]
    rows = read_png(png)
    boxes, contrasts, failures = [], {}, []
    for path, text, box, scale in layout(state, w, h):
        glyphs, contrast = measure(rows, text, box, scale)
        if glyphs is None:
            continue
        boxes.append((path, glyphs))
        if contrast is not None:
            contrasts[path + " " + repr(text["text"])] = contrast
            if contrast < MIN_RATIO:
                failures.append("%s: %s %r contrast %.2f" % (name, path, text["text"], contrast))
    # While playing, the middle of the screen is the play area's: no text may sit over it.
    if page == "play":
        mx0, mx1, my0, my1 = 0.25 * w, 0.75 * w, 0.3 * h, 0.7 * h
        for path, (gx0, gy0, gx1, gy1) in boxes:
            if gx0 <= mx1 and mx0 <= gx1 and gy0 <= my1 and my0 <= gy1:
                failures.append("%s: %s lies over the middle of the play area" % (name, path))
    # Texts in the world belong to the play: they may stand in its middle.
    if shown_in_world:
        for path, glyphs, contrast in measure_world(rows, read_png(bare_png), shown_in_world):
            text = dict(shown_in_world)[path]["text"]
            boxes.append((path, glyphs))
            if contrast is not None:
                contrasts[path + " " + repr(text)] = contrast
                if contrast < MIN_RATIO:
                    failures.append("%s: %s %r (in the world) contrast %.2f" % (name, path, text, contrast))
    for i, (pa, a) in enumerate(boxes):
        for pb, b in boxes[i + 1:]:
            if a[0] <= b[2] and b[0] <= a[2] and a[1] <= b[3] and b[1] <= a[3] and \
                    not pa.startswith(pb + "/") and not pb.startswith(pa + "/"):
                failures.append("%s: %s overlaps %s" % (name, pa, pb))
    return name, png, contrasts, failures


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--game", default=os.path.join(ROOT, "build/debug/quillfen"))
    parser.add_argument("--out", default=None)
    parser.add_argument("--docs", action="store_true")
    parser.add_argument("--jobs", type=int, default=min(8, os.cpu_count() or 1))
    parser.add_argument("--scene", action="append", help="only this scene's pages (repeatable)")
    parser.add_argument("--quick", action="store_true", help="each page on one level only, the one --docs copies")
    args = parser.parse_args()
    work = tempfile.mkdtemp(prefix="quillfen-screens-")
    out = args.out or work
    os.makedirs(out, exist_ok=True)
    jobs = [(os.path.abspath(args.game), work, out, scene, page, level, timeline, frames, size)
            for scene, page, levels, timeline, frames, *sizes in shots() if not args.scene or scene in args.scene
            for level in levels if not args.quick or level == DOCS_LEVEL.get(scene, 1)
            for size in (sizes[0] if sizes else SIZES)]
    failures, worst = [], {}
    with concurrent.futures.ProcessPoolExecutor(max_workers=args.jobs) as pool:
        for name, png, contrasts, fails in pool.map(take, jobs):
            failures += fails
            for key, value in contrasts.items():
                key = name.split("-")[0] + " " + key
                if value < worst.get(key, (99, ""))[0]:
                    worst[key] = value, name
            # The hoop scene's first level is the README's table; the other scenes keep their names.
            scene, page = name.split("-")[:2]
            # The README shows the shop over the hoop scene only.
            shown = page != "shop" or scene == "hoops"
            if args.docs and shown and "-level%d-" % DOCS_LEVEL.get(scene, 1) in name and os.path.exists(png):
                target = "%s-%s" % (page, name.split("-")[-1]) if scene == "hoops" else "%s-%s-%s" % (scene, page, name.split("-")[-1])
                shutil.copy(png, os.path.join(ROOT, "docs", target + ".png"))
    for key, (value, where) in sorted(worst.items(), key=lambda kv: kv[1][0]):
        print("%6.2f  %s  (worst in %s)" % (value, key, where))
    for f in failures:
        print("FAIL " + f)
    shutil.rmtree(work)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
