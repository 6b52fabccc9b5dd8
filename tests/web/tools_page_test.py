#!/usr/bin/env python3
"""The level maker's page opens in headless Chromium with the inspector drawn over the game.

Usage: tests/web/tools_page_test.py build/web/quillfen_tools.html [--shot FILE]
"""
import os
import subprocess
import sys
import tempfile

page = os.path.abspath(sys.argv[1])
shot = sys.argv[sys.argv.index("--shot") + 1] if "--shot" in sys.argv else os.path.join(tempfile.mkdtemp(), "tools.png")
subprocess.run(["chromium", "--headless=new", "--no-sandbox", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
                "--virtual-time-budget=6000", f"--screenshot={shot}", "--window-size=540,960", f"file://{page}"],
               check=True, capture_output=True, timeout=120)
# The inspector's title bar runs along the top-left; its blue is ImGui's own, found nowhere in the game's menu.
row = subprocess.run(["convert", shot, "-crop", "200x1+100+8", "+repage", "-depth", "8", "txt:-"],
                     check=True, capture_output=True, text=True).stdout.splitlines()[1::10]
bar = [tuple(int(v) for v in line.split("(")[1].split(")")[0].split(",")[:3]) for line in row]
blue = sum(1 for r, g, b in bar if b > r + 40 and b > g + 20)
print(f"inspector title bar: {blue}/{len(bar)} samples blue ({shot})")
print(f"{1 if blue >= len(bar) * 3 // 4 else 0} passed, {0 if blue >= len(bar) * 3 // 4 else 1} failed")
sys.exit(0 if blue >= len(bar) * 3 // 4 else 1)
