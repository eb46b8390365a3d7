#!/usr/bin/env python3
"""A run played by hand replays exactly: a real window under an X server (run
this on one of its own, tests/tools/on_xvfb.sh) is driven from outside with
xdotool while the runtime records it (--record, --fixed-dt); the recording is
then replayed headless (--events) and the script must print the very same
lines: every callback with the pass it came in, and the state it built.
Then the same for game pads, which xdotool cannot work: a headless run whose
virtual pads come from an events file is recorded, and its recording replays
to the same lines.

Usage: record_replay.py PELLORA_EXECUTABLE
"""
import difflib
import os
import queue
import subprocess
import sys
import tempfile
import threading
import time

MAIN_LUA = r"""
local pass, x, wheel, typed = 0, 0, 0, ""
local held = {}
local function say(...) print(string.format("%d ", pass) .. string.format(...)) end
hook.add("gameInit", function() print("ready") end)
hook.add("frameUpdate", function(dt)
    pass = pass + 1
    if kelvo.isKeyPressed(keys.left) then x = x - 100 * dt end
    if kelvo.isKeyPressed(keys.right) then x = x + 100 * dt end
    local stick = kelvo.getJoystickAxises(16, 1)
    if stick ~= 0 then x = x + stick * 50 * dt; say("stick %.4f x %.3f", stick, x) end
    local trigger = kelvo.getJoystickAxises(16, 8)
    if trigger ~= 0 then say("trigger %.4f", trigger) end
end)
hook.add("keyPress", function(k) held[k] = true; say("keyPress %d x %.3f", k, x)
    if k == keys.escape then kelvo.exitGame() end end)
hook.add("keyRelease", function(k) held[k] = nil; say("keyRelease %d x %.3f", k, x) end)
hook.add("keyCharacter", function(c) typed = typed .. string.char(c % 256); say("char %d", c) end)
hook.add("mouseMove", function(mx, my) say("move %d %d", mx, my) end)
hook.add("mouseButton", function(mx, my, b, n) say("button %d %d %d %d", mx, my, b, n) end)
hook.add("mouseRelease", function(mx, my, b) say("release %d %d %d", mx, my, b) end)
hook.add("mouseWheel", function(mx, my, n) wheel = wheel + n; say("wheel %d %d %g", mx, my, n) end)
hook.add("windowFocus", function(f) say("focus %s", tostring(f)) end)
hook.add("windowResize", function(w, h) say("resize %d %d", w, h) end)
hook.add("joystickAdded", function(j) say("added %d", j) end)
hook.add("joystickRemoved", function(j) say("removed %d", j) end)
hook.add("joystickButtonPressed", function(j, b) say("pad %d down %d", j, b) end)
hook.add("joystickButtonReleased", function(j, b) say("pad %d up %d", j, b) end)
hook.add("gameClose", function()
    say("end x %.3f wheel %g typed %q mouse %d %d", x, wheel, typed, kelvo.getMousePosition())
end)
"""

CONFIG = "settings\n{\n screenWidth = 640;\n screenHeight = 480;\n driver = OpenGL;\n}\n"

PAD_EVENTS = """2 pad attach
5 pad button 0
8 pad axis 0 0.5
9 pad axis 0 -0.25
10 pad axis 7 0.75
12 pad button 3 down
15 pad button 3 up
16 pad axis 0 0
17 pad axis 7 0
20 pad detach
22 pad attach
24 pad button 1
30 key escape
"""


def xdotool(*args):
    return subprocess.run(["xdotool", *args], check=True, capture_output=True, text=True,
                          timeout=30).stdout.strip()


def script_lines(text):
    return [l for l in text.splitlines() if l.startswith("Lua: ")]


def make_game(folder):
    os.makedirs(os.path.join(folder, "pellora"))
    with open(os.path.join(folder, "pellora", "main.lua"), "w") as f:
        f.write(MAIN_LUA)
    with open(os.path.join(folder, "pellora.cfg"), "w") as f:
        f.write(CONFIG)


def replay(exe, game, events, env):
    done = subprocess.run([exe, "--headless", "--quiet", "--fixed-dt", "0.02", "--events",
                           events, game], capture_output=True, text=True, timeout=120, env=env,
                          cwd=game)
    if done.returncode != 0:
        raise AssertionError("the replay exited with %d:\n%s%s" % (done.returncode, done.stdout,
                                                                  done.stderr))
    return script_lines(done.stdout)


def compare(what, recorded, replayed):
    if recorded != replayed:
        diff = "\n".join(difflib.unified_diff(recorded, replayed, "recorded", "replayed",
                                              lineterm=""))
        raise AssertionError("%s: the replay printed other lines:\n%s" % (what, diff))


def play_by_hand(exe, game, record, env):
    """Runs the game in a window, plays it with xdotool, returns its lines."""
    proc = subprocess.Popen([exe, "--fixed-dt", "0.02", "--record", record, game],
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, env=env,
                            text=True, cwd=game)
    lines = queue.Queue()
    output = []
    reader = threading.Thread(target=lambda: [lines.put(l.rstrip("\n")) for l in proc.stdout],
                              daemon=True)
    reader.start()

    def wait_for(suffix, timeout=15):
        end = time.time() + timeout
        while time.time() < end:
            try:
                line = lines.get(timeout=0.2)
            except queue.Empty:
                continue
            output.append(line)
            if line.endswith(suffix):
                return
        raise AssertionError("never saw %r; output so far:\n%s" % (suffix, "\n".join(output)))

    try:
        wait_for("Lua: ready")
        window = xdotool("search", "--sync", "--name", "^Pellora v").split()[0]
        # Without a window manager the keyboard follows the pointer.
        xdotool("mousemove", "--window", window, "320", "240")
        wait_for("move 320 240")
        xdotool("key", "a", "shift+b")
        wait_for("char 66")
        xdotool("keydown", "Left")
        time.sleep(0.4)
        xdotool("keyup", "Left")
        xdotool("mousemove", "--window", window, "100", "50", "click", "1")
        wait_for("release 100 50 0")
        xdotool("click", "--repeat", "2", "--delay", "40", "1")
        wait_for("button 100 50 0 2")
        xdotool("mousemove", "--window", window, "200", "150", "click", "3")
        wait_for("release 200 150 1")
        xdotool("click", "4", "click", "5", "click", "5")
        xdotool("type", "--delay", "30", "hi!")
        wait_for("char 33")
        xdotool("key", "Escape")
        code = proc.wait(timeout=15)
        reader.join(timeout=15)
        while not lines.empty():
            output.append(lines.get())
        if code != 0:
            raise AssertionError("exit code %d" % code)
    except Exception:
        proc.kill()
        raise
    return [l for l in output if l.startswith("Lua: ")]


def main():
    exe = os.path.abspath(sys.argv[1])
    with tempfile.TemporaryDirectory(prefix="pellora-record-") as tmp:
        env = dict(os.environ, HOME=tmp, XDG_DATA_HOME=os.path.join(tmp, "data"),
                   ALSOFT_DRIVERS="null")
        if "ASAN_OPTIONS" in env:
            # Mesa's software renderer leaks a few blocks the leak report
            # cannot name; the headless replays keep leak checking.
            windowed = dict(env, ASAN_OPTIONS="detect_leaks=0:abort_on_error=1")
        else:
            windowed = env
        try:
            game = os.path.join(tmp, "game")
            make_game(game)
            record = os.path.join(tmp, "by-hand.events")
            played = play_by_hand(exe, game, record, windowed)
            with open(record) as f:
                recording = f.read()
            kinds = {line.split()[1] for line in recording.splitlines()
                     if line and not line.startswith("#")}
            for kind in ("key", "char", "move", "mouse", "wheel", "quit"):
                if kind not in kinds:
                    raise AssertionError("the recording has no %s line:\n%s" % (kind, recording))
            if not any("button 100 50 0 2" in l for l in played):
                raise AssertionError("the double click was not played:\n" + "\n".join(played))
            compare("played by hand", played, replay(exe, game, record, env))
            print("ok: %d lines played by hand replay exactly (%d events)"
                  % (len(played), len(recording.splitlines())))

            # Pads: a scripted run recorded, then its recording replayed.
            pads = os.path.join(tmp, "pads.events")
            with open(pads, "w") as f:
                f.write(PAD_EVENTS)
            again = os.path.join(tmp, "pads-again.events")
            first = subprocess.run([exe, "--headless", "--quiet", "--fixed-dt", "0.02",
                                    "--events", pads, "--record", again, game],
                                   capture_output=True, text=True, timeout=120, env=env,
                                   cwd=game)
            scripted = script_lines(first.stdout)
            for wanted in ("added 16", "pad 16 down 0", "stick 0.5000", "trigger 0.7500",
                           "pad 16 up 3", "removed 16", "pad 16 down 1"):
                if not any(wanted in l for l in scripted):
                    raise AssertionError("the pad run lacks %r:\n%s" % (wanted,
                                                                        "\n".join(scripted)))
            compare("pads", scripted, replay(exe, game, again, env))
            print("ok: a recorded pad run replays exactly")
        except Exception as error:
            print("FAIL:", error)
            return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
