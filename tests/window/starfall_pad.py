#!/usr/bin/env python3
"""Starfall's menus and options dialog with a game pad alone, in a real
window (run under an X server): the pad lines of an events file work a
virtual pad through the device's joystick driver, and a script around the
demo (tests/scenarios/demo_menus/watch.lua) reports the menus shown, the
keyboard focus, the volume and the saved options, which must come in the
order below.

Usage: starfall_pad.py PELLORA DEMO_FOLDER
"""
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
WATCH = os.path.join(HERE, "..", "scenarios", "demo_menus", "watch.lua")

EXPECTED = [
    "Lua: shown: ''",
    "Lua: focus Play",
    "Lua: shown: nothing",
    "Lua: shown: 'Paused'",
    "Lua: focus Resume",
    "Lua: focus Options",
    "Lua: shown: 'Options'",
    "Lua: focus bar",
    "Lua: volume 0.9",
    "Lua: volume 0.8",
    "Lua: focus Full screen",
    "Lua: focus OK",
    "Lua: shown: 'Paused'",
    "Lua: saved: best 0, marker 1, volume 8, full screen 0",
    "Lua: focus Resume",
    "Lua: shown: nothing",
    "Lua: shown: 'Paused'",
    "Lua: shown: nothing",
    "Lua: shown: 'Paused'",
    "Lua: focus Options",
    "Lua: focus Quit to title",
    "Lua: shown: ''",
    "Lua: focus Play",
    "Lua: focus Options",
    "Lua: shown: 'Options'",
    "Lua: volume 0.9",
    "Lua: shown: ''",
    "Lua: volume 0.8",
]
FORBIDDEN = ["A Lua script error has occurred!", "Assertion failed", "fox moved while paused"]


def main():
    pellora = os.path.abspath(sys.argv[1])
    demo = os.path.abspath(sys.argv[2])
    with tempfile.TemporaryDirectory(prefix="pellora-starfall-pad-") as tmp:
        game = os.path.join(tmp, "starfall")
        shutil.copytree(os.path.join(demo, "pellora"), os.path.join(game, "pellora"))
        shutil.copy(os.path.join(demo, "pellora.cfg"), game)
        os.rename(os.path.join(game, "pellora", "main.lua"),
                  os.path.join(game, "pellora", "starfall.lua"))
        shutil.copy(WATCH, os.path.join(game, "pellora", "main.lua"))
        env = dict(os.environ, HOME=os.path.join(tmp, "home"), ALSOFT_DRIVERS="null",
                   XDG_DATA_HOME=os.path.join(tmp, "home", ".local", "share"))
        done = subprocess.run([pellora, "--frames", "160", "--fixed-dt", "0.02", "--events",
                               os.path.join(HERE, "starfall_pad", "events"), game],
                              cwd=tmp, env=env, capture_output=True, text=True, timeout=120)
        lines = done.stdout.splitlines()
        problems = []
        if done.returncode != 0:
            problems.append("exit %d" % done.returncode)
        at = 0
        for line in lines:
            if at < len(EXPECTED) and line == EXPECTED[at]:
                at += 1
        if at < len(EXPECTED):
            problems.append("missing (in order): %s" % EXPECTED[at])
        for bad in FORBIDDEN:
            if any(bad in line for line in lines + done.stderr.splitlines()):
                problems.append("seen: %s" % bad)
        if problems:
            print("FAIL: %s\n---- output ----\n%s" % ("; ".join(problems),
                                                     "\n".join(l for l in lines if l.startswith("Lua:"))))
            return 1
        print("ok   Starfall's menus and options with a pad alone (%d steps)" % len(EXPECTED))
    return 0


if __name__ == "__main__":
    sys.exit(main())
