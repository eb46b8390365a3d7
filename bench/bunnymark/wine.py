#!/usr/bin/env python3
"""Bunnymark on the Windows build under Wine: the Direct3D 9 driver against
the OpenGL driver in the same run, and both against the Linux build, on one
virtual X server with Mesa's llvmpipe (Wine draws Direct3D 9 through OpenGL,
so this is a record of what a Wine player sees, not a target).

Run it under a virtual X server (bench/bunnymark/run_wine.sh does):
    wine.py --pellora build/release/pellora --windows build/windows/Pellora/pellora.exe
            [--counts 5000] [--repeat 3]

Prints, for each count of 32 x 32 sprites drawn as sprite states, the median
wall milliseconds per frame of the three, alternating runs, and the ratios.
(Wine's C library has no per-thread CPU time, so wall time is what compares.)
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile

from run import RESULT, make_images

HERE = os.path.dirname(os.path.abspath(__file__))
CONFIG = """settings
{
    screenWidth = 800;
    screenHeight = 600;
    fullscreen = 0;
    driver = %s;
    vsync = 0;
}
"""


def wine_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def measure(cmd, env, cwd):
    out = subprocess.run(cmd, env=env, cwd=cwd, capture_output=True, text=True, errors="replace",
                         timeout=600).stdout
    m = RESULT.search(out)
    if not m:
        raise RuntimeError("no result from %s:\n%s" % (" ".join(cmd), out[-2000:]))
    return float(m.group(3))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--pellora", required=True, help="the Linux runtime")
    parser.add_argument("--windows", required=True, help="pellora.exe")
    parser.add_argument("--wineprefix", default=os.path.expanduser("~/.cache/pellora-bench-wine"))
    parser.add_argument("--repeat", type=int, default=3)
    parser.add_argument("--counts", default="5000")
    args = parser.parse_args()
    linux, windows = os.path.abspath(args.pellora), os.path.abspath(args.windows)

    work = tempfile.mkdtemp(prefix="bunnymark-wine-")
    try:
        games = {}
        for driver in ("OpenGL", "DX9"):
            game = os.path.join(work, driver)
            shutil.copytree(os.path.join(HERE, "pellora-game"), game)
            make_images(os.path.join(game, "pellora"),
                        os.path.join(os.path.dirname(linux), "pellora-spritepack"))
            with open(os.path.join(game, "pellora.cfg"), "w") as f:
                f.write(CONFIG % driver)
            games[driver] = game
        base = dict(os.environ, ALSOFT_DRIVERS="null", HOME=work,
                    XDG_DATA_HOME=os.path.join(work, "data"), WINEPREFIX=args.wineprefix,
                    WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=", WINEARCH="win64")
        subprocess.run(["wineboot", "-i"], env=base, capture_output=True, timeout=300)
        runs = {
            "Wine, Direct3D 9": lambda env: measure(["wine", windows, wine_path(games["DX9"])],
                                                    env, work),
            "Wine, OpenGL": lambda env: measure(["wine", windows, wine_path(games["OpenGL"])],
                                                env, work),
            "Linux, OpenGL": lambda env: measure([linux, games["OpenGL"]], env, work),
        }
        print("Milliseconds per frame (wall), median of %d alternating runs" % args.repeat)
        for n in [int(c) for c in args.counts.split(",")]:
            env = dict(base, BUNNIES=str(n), WARMUP="60", FRAMES="300", MODE="sprites",
                       BUNNY_IMAGE="bunny32.tga")
            samples = {name: [] for name in runs}
            for _ in range(args.repeat):
                for name, run in runs.items():
                    samples[name].append(run(env))
            med = {name: statistics.median(values) for name, values in samples.items()}
            print("N = %d, 32 px sprite states" % n)
            for name, value in med.items():
                print("  %-18s %8.2f ms  (runs: %s)" % (
                    name, value, ", ".join("%.2f" % v for v in samples[name])))
            d3d, gl, native = med["Wine, Direct3D 9"], med["Wine, OpenGL"], med["Linux, OpenGL"]
            print("  Direct3D 9 / OpenGL under Wine: %.2f; Wine Direct3D 9 / Linux: %.2f; "
                  "Wine OpenGL / Linux: %.2f" % (d3d / gl, d3d / native, gl / native))
        subprocess.run(["wineserver", "-w"], env=base, timeout=60)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
