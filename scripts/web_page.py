#!/usr/bin/python3
"""Writes the page as one file: the shell page with the linked code (wasm, which carries the
scenes and fonts inside it, and its script) gzip-compressed and written out as base64 text, which
the shell's loader inflates in the browser before it starts the game.
Usage: scripts/web_page.py SHELL CODE.js CODE.wasm OUT.html"""
import base64
import gzip
import sys

PLACE = "{{{ PACKED }}}"


def packed(data):
    # mtime 0: the same code gives the same page, byte for byte.
    return base64.b64encode(gzip.compress(data, 9, mtime=0)).decode("ascii")


def main():
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    shell_path, js_path, wasm_path, out_path = sys.argv[1:]
    with open(shell_path, encoding="utf-8") as f:
        shell = f.read()
    if shell.count(PLACE) != 1:
        sys.exit("%s: the page needs %s exactly once, where the packed code goes" % (shell_path, PLACE))
    with open(js_path, "rb") as f:
        js = f.read()
    with open(wasm_path, "rb") as f:
        wasm = f.read()
    code = '{"wasm":"%s","js":"%s"}' % (packed(wasm), packed(js))
    page = shell.replace(PLACE, code)
    with open(out_path, "w", encoding="utf-8") as f:
        f.write(page)
    print("%s: %d bytes (wasm %d and script %d bytes, packed)" % (out_path, len(page), len(wasm), len(js)))


if __name__ == "__main__":
    main()
