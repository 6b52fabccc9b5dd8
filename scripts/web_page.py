#!/usr/bin/python3
"""Writes the page as one file: the shell page with the linked code (wasm, which carries the
scenes and fonts inside it, and its script) gzip-compressed and written out as base64 text, which
the shell's loader inflates in the browser before it starts the game. With --app it also writes
the installable app beside it: the same page with a manifest, icons and a service worker that
keeps the game playable offline.
Usage: scripts/web_page.py SHELL CODE.js CODE.wasm OUT.html [--app DIR --worker WORKER.js]"""
import base64
import gzip
import hashlib
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_icons  # noqa: E402

PLACE = "{{{ PACKED }}}"
APP_HEAD = "{{{ APP HEAD }}}"
ICON_SIZES = (192, 512)

# The app's page names its manifest and starts its service worker; the one-file page has neither,
# as it may be opened from a file, where neither works.
APP_LINKS = """<link rel="manifest" href="manifest.webmanifest">
<link rel="icon" href="icon-192.png">
<link rel="apple-touch-icon" href="icon-192.png">
<script>
  if ('serviceWorker' in navigator) {
    window.addEventListener('load', function() {
      navigator.serviceWorker.register('sw.js').catch(function(e) { console.warn('offline play is off: ' + e); });
    });
  }
</script>"""


def packed(data):
    # mtime 0: the same code gives the same page, byte for byte.
    return base64.b64encode(gzip.compress(data, 9, mtime=0)).decode("ascii")


def fill(shell, code, head):
    return shell.replace(PLACE, code).replace(APP_HEAD, head)


def write(path, data):
    with open(path, "wb") as f:
        f.write(data if isinstance(data, bytes) else data.encode("utf-8"))


def write_app(folder, page, worker_path):
    os.makedirs(folder, exist_ok=True)
    write(os.path.join(folder, "index.html"), page)
    icons = []
    for size in ICON_SIZES:
        name = "icon-%d.png" % size
        write(os.path.join(folder, name), make_icons.app_icon(size))
        # The picture keeps its drawing inside the middle 80 %, so a launcher may cut it to any shape.
        icons.append({"src": name, "sizes": "%dx%d" % (size, size), "type": "image/png", "purpose": "any maskable"})
    manifest = {
        "name": "Quillfen", "short_name": "Quillfen", "id": "./", "start_url": "./", "scope": "./",
        "display": "fullscreen", "orientation": "portrait", "background_color": "#000000",
        "theme_color": "#000000", "icons": icons,
    }
    write(os.path.join(folder, "manifest.webmanifest"), json.dumps(manifest, indent=2, sort_keys=True) + "\n")
    files = ["./", "index.html", "manifest.webmanifest"] + [i["src"] for i in icons]
    # A new page gets a new cache, so an update is fetched whole and the old one is dropped.
    version = hashlib.sha256(page.encode("utf-8")).hexdigest()[:16]
    with open(worker_path, encoding="utf-8") as f:
        worker = f.read()
    for place, value in (("{{{ VERSION }}}", version), ("{{{ FILES }}}", json.dumps(files))):
        if worker.count(place) != 1:
            sys.exit("%s: the worker needs %s exactly once" % (worker_path, place))
        worker = worker.replace(place, value)
    write(os.path.join(folder, "sw.js"), worker)


def main():
    args = sys.argv[1:]
    app = worker = None
    if "--app" in args:
        i = args.index("--app")
        app = args[i + 1]
        del args[i:i + 2]
    if "--worker" in args:
        i = args.index("--worker")
        worker = args[i + 1]
        del args[i:i + 2]
    if len(args) != 4 or bool(app) != bool(worker):
        sys.exit(__doc__)
    shell_path, js_path, wasm_path, out_path = args
    with open(shell_path, encoding="utf-8") as f:
        shell = f.read()
    for place in (PLACE, APP_HEAD):
        if shell.count(place) != 1:
            sys.exit("%s: the page needs %s exactly once" % (shell_path, place))
    with open(js_path, "rb") as f:
        js = f.read()
    with open(wasm_path, "rb") as f:
        wasm = f.read()
    code = '{"wasm":"%s","js":"%s"}' % (packed(wasm), packed(js))
    page = fill(shell, code, "")
    write(out_path, page)
    print("%s: %d bytes (wasm %d and script %d bytes, packed)" % (out_path, len(page), len(wasm), len(js)))
    if app:
        write_app(app, fill(shell, code, APP_LINKS), worker)
        print("%s: the installable app" % app)


if __name__ == "__main__":
    main()
