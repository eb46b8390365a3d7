#!/usr/bin/env python3
"""Faults a game maker met on a first real game, each a row of one table:
the runtime, a game and an expectation that failed before the fault was
mended.

1. The settings in pellora.cfg travel with a zipped game (the cfg at the
   archive's root or one folder down) and with a fused one.
2. A function the documentation names but the runtime lacks is caught (the
   documentation test's name check, on a text with one such name).
3. The error screen says a screenshot was saved only when the file exists
   (headless there is none; in a window there is), and names the callback
   it switched off.
4. A fused game hands its arguments to its script, takes the runtime's
   options from PELLORA_OPTIONS only, and speaks under its own name.
5. The runtime with no game named and none beside it prints its usage and
   fails, instead of running nothing.

Usage: test_game_maker_faults.py PELLORA
"""
import glob
import importlib.util
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ON_XVFB = os.path.join(HERE, "..", "tools", "on_xvfb.sh")

SIZE_LUA = 'hook.add("gameInit", function() print("screen " .. table.concat({video.getScreenSize()}, "x")) end)\n'
ARGS_LUA = 'hook.add("gameInit", function() print("args " .. table.concat(arg, "|")) end)\n'
ERROR_LUA = """local n = 0
hook.add("frameUpdate", function()
    n = n + 1
    if n == 3 then local t = nil; t.x = 1 end
end)
hook.add("frameRender", function() end)
"""
CONFIG = "settings\n{\n    screenWidth = 640;\n    screenHeight = 480;\n}\n"


def environment(tmp, options=None):
    env = dict(os.environ, HOME=os.path.join(tmp, "home"),
               XDG_DATA_HOME=os.path.join(tmp, "home", "data"), TMPDIR=tmp,
               ALSOFT_DRIVERS="null")
    env.pop("PELLORA_OPTIONS", None)
    if options is not None:
        env["PELLORA_OPTIONS"] = options
    return env


def run(cmd, cwd, options=None, window=False):
    env = environment(cwd, options)
    if window and "ASAN_OPTIONS" in env:
        env["ASAN_OPTIONS"] = "detect_leaks=0:abort_on_error=1"
    done = subprocess.run(cmd, cwd=cwd, env=env, capture_output=True, text=True, timeout=120)
    return done.returncode, done.stdout, done.stderr


def game(tmp, name, main_lua, config=True, inside=None):
    """A game folder; inside puts it one folder down in the folder made."""
    top = os.path.join(tmp, name)
    folder = os.path.join(top, inside) if inside else top
    os.makedirs(os.path.join(folder, "pellora"))
    with open(os.path.join(folder, "pellora", "main.lua"), "w") as f:
        f.write(main_lua)
    if config:
        with open(os.path.join(folder, "pellora.cfg"), "w") as f:
            f.write(CONFIG)
    return top


def zipped(folder, zip_path):
    subprocess.run(["zip", "-qr", zip_path, "."], cwd=folder, check=True)
    return zip_path


def fused(pellora, zip_path, output, tmp):
    code, out, err = run([pellora, "--fuse", zip_path, "-o", output], tmp)
    if code != 0:
        raise RuntimeError("fusing failed: " + out + err)
    return output


# ------------------------------------------------------------------ the cases

def case_cfg(pellora, tmp):
    flat = game(tmp, "flat", SIZE_LUA)
    nested = game(tmp, "nested", SIZE_LUA, inside="mygame")
    flat_zip = zipped(flat, os.path.join(tmp, "flat.zip"))
    nested_zip = zipped(nested, os.path.join(tmp, "nested.zip"))
    release = fused(pellora, nested_zip, os.path.join(tmp, "release"), tmp)
    problems = []
    for what, cmd, options in (
            ("folder", [pellora, "--headless", "--frames", "3", flat], None),
            ("zip, cfg at the root", [pellora, "--headless", "--frames", "3", flat_zip], None),
            ("zip, cfg one folder down", [pellora, "--headless", "--frames", "3", nested_zip],
             None),
            ("fused", [release], "--headless --frames 3")):
        code, out, err = run(cmd, tmp, options)
        if code != 0 or "Lua: screen 640x480" not in out.splitlines():
            problems.append("%s: exit %d, wanted 'Lua: screen 640x480':\n%s%s"
                            % (what, code, out[-1500:], err[-500:]))
    return problems


def case_doc_names(pellora, tmp):
    loader = importlib.util.spec_from_file_location(
        "doc_examples", os.path.join(HERE, "..", "docs", "test_doc_examples.py"))
    docs = importlib.util.module_from_spec(loader)
    loader.loader.exec_module(docs)
    text = ("Sounds are heard from the listener (`audio.setListenerPosition`); "
            "`audio.setSoundListenerPosition` moves it.")
    missing = docs.check_names(pellora, {"api.md": text}, tmp)
    if missing != ["MISSING audio.setListenerPosition in api.md"]:
        return ["the name check reported %r" % missing]
    return []


def case_error_screen(pellora, tmp):
    problems = []
    folder = game(tmp, "broken", ERROR_LUA, config=False)
    code, out, err = run([pellora, "--headless", "--frames", "8", folder], folder)
    lines = out.splitlines()
    if "Lua: A Lua script error has occurred!" not in lines:
        problems.append("headless: no error screen:\n" + out[-1500:])
    if any("screenshot of this error" in l for l in lines) or glob.glob(
            os.path.join(folder, "Screen-*.jpg")):
        problems.append("headless: a screenshot is claimed or written:\n" + out[-1500:])
    if "Lua: The callback frameUpdate has been switched off" not in lines:
        problems.append("headless: the switched-off callback is not named:\n" + out[-1500:])
    if shutil.which("Xvfb"):
        code, out, err = run([ON_XVFB, pellora, "--frames", "12", folder], folder, window=True)
        lines = out.splitlines()
        shots = glob.glob(os.path.join(folder, "Screen-*.jpg"))
        claimed = "Lua: A screenshot of this error has been saved" in lines
        if not claimed or len(shots) != 1:
            problems.append("window: claimed %s, files %s:\n%s" % (claimed, shots, out[-1500:]))
        elif lines.index("Lua: A screenshot of this error has been saved") > lines.index(
                "Lua: A Lua script error has occurred!") + 20:
            problems.append("window: the screenshot line is far from its error screen")
    return problems


def case_fused_arguments(pellora, tmp):
    folder = game(tmp, "argsgame", ARGS_LUA)
    release = fused(pellora, zipped(folder, os.path.join(tmp, "args.zip")),
                    os.path.join(tmp, "brickbreaker"), tmp)
    problems = []
    code, out, err = run([release, "--join", "127.0.0.1", "easy", "--frames", "9"], tmp,
                         "--headless --frames 3")
    if code != 0 or "Lua: args --join|127.0.0.1|easy|--frames|9" not in out.splitlines():
        problems.append("arguments: exit %d:\n%s%s" % (code, out[-1500:], err[-500:]))
    # Quiet by default: the script's lines without the runtime's.
    if "Kelvo version 0.7" in out:
        problems.append("a fused game printed its information lines:\n" + out[-1500:])
    code, out, err = run([release], tmp, "--headless --bogus")
    if code != 2 or "brickbreaker: unknown option '--bogus' in PELLORA_OPTIONS" not in err:
        problems.append("own name: exit %d, stderr %r" % (code, err))
    return problems


def case_no_game(pellora, tmp):
    alone = os.path.join(tmp, "alone")
    os.makedirs(alone)
    copy = shutil.copy(pellora, os.path.join(alone, "pellora"))
    code, out, err = run([copy], alone)
    if code == 0 or "Usage: pellora" not in err or "no game to run" not in err:
        return ["exit %d, stderr %r, stdout %r" % (code, err, out[-500:])]
    return []


CASES = [
    ("1 pellora.cfg travels with zipped and fused games", case_cfg),
    ("2 a documented function that does not exist is caught", case_doc_names),
    ("3 the error screen claims only a screenshot that exists", case_error_screen),
    ("4 a fused game's arguments are its own", case_fused_arguments),
    ("5 no game: the usage and a failure", case_no_game),
]


def main():
    pellora = os.path.abspath(sys.argv[1])
    failures = 0
    for name, case in CASES:
        with tempfile.TemporaryDirectory(prefix="pellora-faults-") as tmp:
            try:
                problems = case(pellora, tmp)
            except Exception as error:
                problems = ["raised %r" % error]
        print("%s %s" % ("FAIL" if problems else "ok  ", name))
        for p in problems:
            print("     " + p.replace("\n", "\n     "))
        failures += bool(problems)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
