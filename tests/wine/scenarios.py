#!/usr/bin/env python3
"""The platform-independent scenarios of tests/scenarios on the Windows build
under Wine: each runs headless on both builds, from fresh copies, with an
empty user folder, and the two outputs must be the same line for line once
the folders each system names differently (the game's, the user's, the
temporary one) and the system's own description are written as placeholders.
The Linux output must also pass the scenario's own checks, so an empty or
broken run on both sides cannot pass.

Run under a virtual X server (tests/tools/on_xvfb.sh).
Usage: scenarios.py BUILD_DIR LINUX_PELLORA [SCENARIO...]
"""
import difflib
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile

from winetools import (SOURCE, prepare_prefix, program, skip_without_tools, user_folder,
                       wine_environment)

sys.path.insert(0, os.path.join(SOURCE, "tests", "scenarios"))
from run_scenario import check_output, parse_expect  # noqa: E402

SCENARIOS_DIR = os.path.join(SOURCE, "tests", "scenarios")
# Files and zip archives, XML, images, configuration, physics, particles,
# audio on OpenAL Soft's null back end, game pads, the script bridge itself.
SCENARIOS = ["file_save_load", "dofile_relative", "folders", "xml_settings", "png_texture",
             "physics_world", "physics_fuzz", "particles_restart", "audio_arguments",
             "audio_restart", "kelvo_table", "hooks", "restart", "error_update", "first_pass",
             "gui_components", "joystick_pad", "demo_game"]
RUN_SECONDS = 120
# Lines that show the end of the user folder's path, which each system names
# its own way (~/.local/share/Pellora, %APPDATA%\Pellora): only their start is
# compared.
FOLDER_TAILS = [re.compile(r"^(Lua: user folder ends with: ).*"),
                re.compile(r"^(Lua: sub folder: ).*")]


def windows_path(path):
    return "Z:" + path.replace("/", "\\")


def prepare(scenario, folder):
    """A fresh copy of the scenario's game in folder, with its fixtures made."""
    shutil.copytree(os.path.join(SCENARIOS_DIR, scenario), folder)
    setup = os.path.join(folder, "setup.py")
    if os.path.exists(setup):
        subprocess.run([sys.executable, setup, folder, os.path.join(SCENARIOS_DIR, scenario)],
                       check=True)


def command(options, game, path):
    cmd = ["--headless"] + shlex.split(options["args"])
    if os.path.exists(os.path.join(game, "events")):
        cmd += ["--events", path(os.path.join(game, "events"))]
    return cmd + [path(game)] + shlex.split(options.get("game-args", ""))


def normalise(lines, names):
    """Lines with each folder of `names` (text: placeholder) replaced, and
    the system's description line as <system>."""
    out = []
    for line in lines:
        line = line.rstrip("\r")
        if re.match(r"^Microsoft Windows", line) or re.search(r", Linux \S+ \(\S+\)$", line):
            out.append("<system>")
            continue
        for text, placeholder in names:
            line = line.replace(text, placeholder)
        for tail in FOLDER_TAILS:
            line = tail.sub(r"\1<user folder>", line)
        out.append(line)
    return out


def folder_forms(path):
    """The ways a Windows program may write a folder: back and forward slashes."""
    forms = [path, path.replace("\\", "/"), path.replace("/", "\\")]
    return [f for f in dict.fromkeys(forms) if f]


def run_one(scenario, tmp, linux, windows, env, users):
    options, ordered, forbidden, counted = parse_expect(os.path.join(SCENARIOS_DIR, scenario, "expect"))
    extra = dict(pair.partition("=")[::2] for pair in shlex.split(options.get("env", "")))
    # Both runs use the same folder, so the script names that Lua shortens
    # from the left (errors, tracebacks) end alike.
    game = os.path.join(tmp, "game")
    # Linux
    lgame = game
    prepare(scenario, lgame)
    home = os.path.join(tmp, "linux", "home")
    os.makedirs(home)
    lenv = dict(os.environ, HOME=home, XDG_DATA_HOME=os.path.join(home, ".local", "share"),
                TMPDIR=os.path.join(tmp, "linux"), **extra)
    try:
        lrun = subprocess.run([linux] + command(options, lgame, lambda p: p), cwd=lgame, env=lenv,
                              capture_output=True, text=True, errors="replace",
                              timeout=RUN_SECONDS)
    except subprocess.TimeoutExpired:
        return ["the Linux runtime did not stop within %d s" % RUN_SECONDS]
    llines = lrun.stdout.splitlines()
    problems = ["Linux: " + p for p in check_output(options, ordered, forbidden, counted,
                                                       lrun.returncode, llines, lrun.stderr)]
    # Windows, with an empty user folder and a fresh copy of the game
    shutil.rmtree(os.path.join(users, "Pellora"), ignore_errors=True)
    shutil.rmtree(game)
    wgame = game
    prepare(scenario, wgame)
    try:
        wrun = subprocess.run(["wine", windows] + command(options, wgame, windows_path),
                              cwd=wgame, env=dict(env, **extra), capture_output=True, text=True,
                              errors="replace", timeout=RUN_SECONDS)
    except subprocess.TimeoutExpired:
        return problems + ["the Windows runtime did not stop within %d s" % RUN_SECONDS]
    wlines = wrun.stdout.splitlines()
    code = wrun.returncode
    if code != lrun.returncode:
        problems.append("Windows exit code %d, Linux %d; Wine's last words:\n%s" % (
            code, lrun.returncode, "\n".join(wrun.stderr.splitlines()[-15:])))
    appdata = users.replace(os.path.join(env["WINEPREFIX"], "drive_c"), "C:")
    lnames = [(lgame, "<game>"), (os.path.join(home, ".local", "share"), "<appdata>"),
              (os.path.join(tmp, "linux"), "<temp>"), (os.path.dirname(linux), "<exe>")]
    wnames = [(form, "<game>") for form in folder_forms(windows_path(wgame))]
    wnames += [(form, "<appdata>") for form in folder_forms(appdata)]
    wnames += [(form, "<exe>") for form in folder_forms(windows_path(os.path.dirname(windows)))]
    expected, actual = normalise(llines, lnames), normalise(wlines, wnames)
    if expected != actual:
        diff = list(difflib.unified_diff(expected, actual, "linux", "windows", lineterm="", n=1))
        problems.append("the outputs differ:\n" + "\n".join(diff[:60]))
    return problems


def main():
    skip_without_tools()
    build_dir, linux = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    windows = program(build_dir, "pellora.exe")
    env = wine_environment(build_dir)
    if not prepare_prefix(build_dir, env):
        return 1
    users = user_folder(env)
    failed = 0
    try:
        for scenario in sys.argv[3:] or SCENARIOS:
            with tempfile.TemporaryDirectory(prefix="pellora-wine-scenario-") as tmp:
                problems = run_one(scenario, tmp, linux, windows, env, users)
            if problems:
                failed += 1
                print("FAILED %s:\n  %s" % (scenario, "\n  ".join(problems)))
            else:
                print("ok   %s" % scenario)
    finally:
        subprocess.run(["wineserver", "-w"], env=env, timeout=60)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
