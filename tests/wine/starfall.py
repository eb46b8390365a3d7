#!/usr/bin/env python3
"""Starfall (games/demo) on the Windows build under Wine, once drawn by the
Direct3D 9 driver and once by OpenGL, against the Linux build's frame of the
same pass: the same events and the same fixed frame time, with the script's
clock pinned so its random draws match, and F11 saving the frame at pass 150.

Each Windows frame must match the Linux one: a mean channel difference of at
most MEAN_LIMIT (of 255) over the whole frame, no more than one pixel in 1,000
off by more than 24 (rasterisers may round an edge differently), and in each
of the HUD's boxes (the score, the best score, the lives, the ground line),
which must hold their text or line in the Linux frame, no channel off by
more than HUD_LIMIT. The log must name the driver that drew.

Usage: starfall.py BUILD_DIR LINUX_PELLORA
"""
import glob
import os
import shutil
import subprocess
import sys
import tempfile

from compare_frames import read_ppm
from winetools import (ON_XVFB, SOURCE, prepare_prefix, program, skip_without_tools, under_x,
                       wine_environment)

SHOT_PASS = 150
MEAN_LIMIT = 0.2
HUD_LIMIT = 16
# Start the game, run right then left, drop stars with the mouse.
EVENTS = """5 key 0x20
10 key 0x27 down
60 key 0x27 up
61 key 0x25 down
100 key 0x25 up
110 mouse left click 200 80
120 mouse left click 600 90
%d key 0x7A
""" % SHOT_PASS
# The HUD's boxes (left, top, right, bottom) in the 800x600 frame.
HUD = {"score": (10, 10, 70, 30), "best": (370, 10, 430, 30), "lives": (730, 10, 790, 30),
       "ground": (0, 582, 800, 590)}
CONFIG = """settings
{
    screenWidth = 800;
    screenHeight = 600;
    fullscreen = 0;
    driver = %s;
    vsync = 0;
}
"""
# The game seeds its random numbers from the clock.
PIN_CLOCK = ("local clock = os.time\n"
             "os.time = function(...) if select('#', ...) == 0 then return 1700000000 end "
             "return clock(...) end\n")


def make_game(folder, driver):
    shutil.copytree(os.path.join(SOURCE, "games", "demo"), folder,
                    ignore=shutil.ignore_patterns("art"))
    main = os.path.join(folder, "pellora", "main.lua")
    with open(main) as f:
        text = f.read()
    with open(main, "w") as f:
        f.write(PIN_CLOCK + text)
    with open(os.path.join(folder, "pellora.cfg"), "w") as f:
        f.write(CONFIG % driver)
    with open(os.path.join(folder, "events"), "w") as f:
        f.write(EVENTS)


def frame(folder):
    """The screenshot the run saved, as (width, height, RGB bytes), or None."""
    shots = glob.glob(os.path.join(folder, "Screen-*.jpg"))
    if len(shots) != 1:
        return None
    ppm = os.path.join(folder, "frame.ppm")
    subprocess.run(["convert", shots[0], ppm], check=True)
    return read_ppm(ppm)


def differences(expected, actual):
    """Mean channel difference over the frame, and what else is wrong."""
    (ew, eh, e), (aw, ah, a) = expected, actual
    if (ew, eh) != (aw, ah):
        return None, ["size %dx%d, expected %dx%d" % (aw, ah, ew, eh)]
    mean = sum(abs(x - y) for x, y in zip(e, a)) / len(e)
    bad = []
    off = sum(1 for i in range(0, len(e), 3)
              if max(abs(e[i + c] - a[i + c]) for c in range(3)) > 24)
    if off > ew * eh // 1000:
        bad.append("%d pixels off by more than 24" % off)
    for name, (left, top, right, bottom) in HUD.items():
        worst, brightest = 0, 0
        for y in range(top, bottom):
            for x in range(left, right):
                i = (y * ew + x) * 3
                brightest = max(brightest, sum(e[i:i + 3]) // 3)
                worst = max(worst, max(abs(e[i + c] - a[i + c]) for c in range(3)))
        if brightest < 100:
            bad.append("the Linux frame shows nothing in the %s box" % name)
        if worst > HUD_LIMIT:
            bad.append("the %s box differs by up to %d" % (name, worst))
    return mean, bad


def main():
    skip_without_tools()
    build_dir, linux = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    windows = program(build_dir, "pellora.exe")
    env = wine_environment(build_dir, ALSOFT_DRIVERS="null")
    if not prepare_prefix(build_dir, env):
        return 1
    args = "--fixed-dt 0.02 --frames %d --events game/events game" % (SHOT_PASS + 5)
    failures = []
    with tempfile.TemporaryDirectory(prefix="pellora-wine-starfall-") as tmp:
        runs = {}
        for name, driver in (("linux", "OpenGL"), ("direct3d9", "DX9"), ("opengl", "OpenGL")):
            folder = os.path.join(tmp, name)
            os.makedirs(folder)
            make_game(os.path.join(folder, "game"), driver)
            runs[name] = folder
        home = os.path.join(tmp, "home")
        linux_run = subprocess.run(
            [ON_XVFB, "sh", "-c", "cd '%s' && timeout 90 '%s' %s" % (runs["linux"], linux, args)],
            env=dict(os.environ, HOME=home, XDG_DATA_HOME=home, ALSOFT_DRIVERS="null"),
            capture_output=True, text=True, timeout=150)
        expected = frame(runs["linux"])
        if linux_run.returncode != 0 or expected is None:
            print(linux_run.stdout[-3000:], linux_run.stderr[-2000:])
            print("FAILED: the Linux build saved no frame (exit %d)" % linux_run.returncode)
            return 1
        drivers = {"direct3d9": "DirectX9 Renderer", "opengl": "OpenGL Renderer"}
        for name, log_line in drivers.items():
            log = os.path.join(runs[name], "log.txt")
            status = under_x("cd '%s' && timeout 120 wine '%s' %s >'%s' 2>&1" %
                             (runs[name], windows, args, log), env, 200)
            with open(log, errors="replace") as f:
                out = f.read()
            actual = frame(runs[name])
            if status != 0 or actual is None:
                print(out[-3000:])
                failures.append("%s: exit %d, %s" % (name, status,
                                                     "no frame" if actual is None else "a frame"))
                continue
            said = [line for line in drivers.values() if line in out.splitlines()]
            if said != [log_line]:
                print(out[-3000:])
                failures.append("%s: the log names the drivers %s" % (name, said))
            mean, bad = differences(expected, actual)
            print("%s: mean channel difference %s from the Linux frame (limit %.1f)" %
                  (name, "%.3f" % mean if mean is not None else "-", MEAN_LIMIT))
            if mean is None or mean > MEAN_LIMIT:
                failures.append("%s: the frame differs from the Linux one (mean %s)" % (name, mean))
            failures += ["%s: %s" % (name, b) for b in bad]
        # The frames stay beside the build for a look.
        for name, folder in runs.items():
            keep = os.path.join(build_dir, "starfall-%s.jpg" % name)
            for shot in glob.glob(os.path.join(folder, "Screen-*.jpg")):
                shutil.copy(shot, keep)
    for failure in failures:
        print("FAILED", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
