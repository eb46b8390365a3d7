#!/usr/bin/env python3
"""A game fused for Windows from Linux: the Linux runtime writes Game.exe from
a zipped game and the Windows runtime (--runtime), with the DLLs beside it;
Game.exe started under Wine without arguments, as a double click starts it,
runs the game on a window with the Direct3D 9 driver (the default), and its
script prints where the Windows folders are.

Usage: fuse.py BUILD_DIR LINUX_PELLORA
"""
import os
import subprocess
import sys
import tempfile
import zipfile

from winetools import prepare_prefix, program, skip_without_tools, under_x, wine_environment

MAIN = """
local passes = 0
hook.add("gameInit", function()
    print("fused game started")
    print("user folder " .. kelvo.getUserFolderPath())
    print("resources " .. kelvo.getResourcesFolderPath())
end)
hook.add("frameUpdate", function()
    passes = passes + 1
    if passes == 5 then
        print("five passes")
        kelvo.exitGame()
    end
end)
"""


def main():
    skip_without_tools()
    build_dir, linux = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    runtime = program(build_dir, "pellora.exe")
    # A fused game prints only warnings and errors unless told otherwise.
    env = wine_environment(build_dir, ALSOFT_DRIVERS="null", PELLORA_OPTIONS="--verbose")
    if not prepare_prefix(build_dir, env):
        return 1
    with tempfile.TemporaryDirectory(prefix="pellora-wine-fuse-") as tmp:
        game = os.path.join(tmp, "game.zip")
        with zipfile.ZipFile(game, "w") as z:
            z.writestr("pellora/main.lua", MAIN)
        dist = os.path.join(tmp, "dist")
        os.makedirs(dist)
        exe = os.path.join(dist, "Game.exe")
        fused = subprocess.run([linux, "--fuse", game, "--runtime", runtime, "-o", exe],
                               capture_output=True, text=True, timeout=60)
        print(fused.stdout, end="")
        if fused.returncode != 0 or not os.path.exists(os.path.join(dist, "OpenAL32.dll")):
            print("FAILED: --fuse ended with %d, dist holds %s\n%s" %
                  (fused.returncode, sorted(os.listdir(dist)), fused.stderr))
            return 1
        log = os.path.join(tmp, "out.txt")
        status = under_x("cd '%s' && timeout 90 wine Game.exe >'%s' 2>&1" % (dist, log), env, 150)
        with open(log, errors="replace") as f:
            out = f.read()
    lines = [l.rstrip("\r") for l in out.splitlines()]
    problems = []
    if status != 0:
        problems.append("Game.exe ended with %d" % status)
    for wanted in ("Lua: fused game started", "Lua: five passes", "DirectX9 Renderer"):
        if wanted not in lines:
            problems.append("no line %r" % wanted)
    # $USERDATA$ is the Windows user's roaming application-data folder.
    appdata = [l for l in lines if l.startswith("Lua: user folder ")]
    if not appdata or not appdata[0].endswith("/AppData/Roaming/Pellora"):
        problems.append("the user folder is not in AppData/Roaming: %s" % appdata)
    if not any(l.startswith("Microsoft Windows") for l in lines):
        problems.append("no Windows version line in the log")
    if problems:
        print(out)
        print("FAILED:", "; ".join(problems))
        return 1
    print("ok   Game.exe fused on Linux ran its script under Wine on Direct3D 9")
    return 0


if __name__ == "__main__":
    sys.exit(main())
