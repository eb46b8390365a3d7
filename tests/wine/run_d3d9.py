#!/usr/bin/env python3
"""The Direct3D 9 driver under Wine, from the Linux build's tests.
  run_d3d9.py build SOURCE_DIR BUILD_DIR
      builds the Windows libraries when they are not cached (scripts/windows-deps.sh)
      and cross-builds the runtime and the driver's test program into BUILD_DIR/mingw
  run_d3d9.py run SOURCE_DIR BUILD_DIR GL_FRAMES_PROGRAM
      draws the scenes through the OpenGL driver and, under Wine, through the
      Direct3D 9 driver, compares the frames, and runs the driver's checks
Exits with 77 (skipped) when the cross tools or Wine are not installed.
"""
import json
import os
import shutil
import subprocess
import sys

import compare_frames
from winetools import (ON_XVFB, cross_build, prepare_prefix, program, skip_without_tools,
                       under_x, wine_environment)

WINE_PROGRAM_SECONDS = 90


def run(build_dir, gl_frames):
    frames = program(build_dir, "pellora-d3d9-frames.exe")
    out = os.path.join(build_dir, "d3d9-frames")
    shutil.rmtree(out, ignore_errors=True)
    gl_dir = os.path.join(out, "opengl")
    d3d_dir = os.path.join(out, "direct3d9")
    os.makedirs(gl_dir)
    os.makedirs(d3d_dir)
    if subprocess.run([ON_XVFB, gl_frames, gl_dir],
                      timeout=60, stdout=subprocess.DEVNULL).returncode != 0:
        print("FAILED: the OpenGL frames could not be drawn")
        return 1
    env = wine_environment(build_dir)
    if not prepare_prefix(build_dir, env):
        return 1
    limit = "timeout %d " % WINE_PROGRAM_SECONDS
    status = under_x(limit + "wine '%s' frames '%s' && " % (frames, d3d_dir) +
                     limit + "wine '%s' checks" % frames, env, 3 * WINE_PROGRAM_SECONDS)
    if status != 0:
        print("FAILED: the Direct3D 9 program ended with %d" % status)
        return 1
    failures = compare_frames.compare(gl_dir, d3d_dir,
                                      json.load(open(os.path.join(gl_dir, "probes.json"))))
    for line in failures:
        print("FAILED", line)
    return 1 if failures else 0


def main():
    if len(sys.argv) < 4 or sys.argv[1] not in ("build", "run"):
        print(__doc__)
        return 2
    skip_without_tools()
    build_dir = os.path.abspath(sys.argv[3])
    if sys.argv[1] == "build":
        return cross_build(build_dir)
    return run(build_dir, sys.argv[4])


if __name__ == "__main__":
    sys.exit(main())
