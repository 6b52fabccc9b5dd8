#!/usr/bin/env python3
"""The level maker's page opens in headless Chromium with the inspector drawn over the game.

Usage: tests/web/tools_page_test.py build/web/quillfen_tools.html [--shot FILE]
"""
import os
import subprocess
import sys
import tempfile

from PIL import Image

page = os.path.abspath(sys.argv[1])
shot = sys.argv[sys.argv.index("--shot") + 1] if "--shot" in sys.argv else os.path.join(tempfile.mkdtemp(), "tools.png")
subprocess.run(["chromium", "--headless=new", "--no-sandbox", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
                "--virtual-time-budget=6000", f"--screenshot={shot}", "--window-size=540,960", f"file://{page}"],
               check=True, capture_output=True, timeout=120)
picture = Image.open(shot).convert("RGB")
# The inspector's title bar runs along the top-left; its blue is ImGui's own, found nowhere in the game's menu.
bar = [picture.getpixel((x, 8)) for x in range(100, 300, 10)]
blue = sum(1 for r, g, b in bar if b > r + 40 and b > g + 20)
print(f"inspector title bar: {blue}/{len(bar)} samples blue ({shot})")
print(f"{1 if blue >= len(bar) * 3 // 4 else 0} passed, {0 if blue >= len(bar) * 3 // 4 else 1} failed")
sys.exit(0 if blue >= len(bar) * 3 // 4 else 1)
