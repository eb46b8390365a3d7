#!/usr/bin/env python3
"""SIGINT and SIGTERM end a game as closing its window does: gameClose runs
and what it wrote is on disk, headless and in a window, also while every
frameUpdate is busy (the time each took is printed; on an idle machine it is
well under 2 s, and a bound of 10 s keeps a loaded one from failing it). The signal comes through
timeout, which hands it to the runtime and then to its whole process group,
so the runtime sees it twice at once. A second signal a moment later ends a
script caught in an endless loop at once.

Runs on a virtual X server (DISPLAY set). Usage: stop_signals.py PELLORA
"""
import os
import queue
import signal
import subprocess
import sys
import tempfile
import threading
import time

SCRIPT = """
local busy = %s
local frames = 0
hook.add("gameInit", function() kelvo.getUserFolderPath("game"); print("init") end)
hook.add("frameUpdate", function(dt)
    frames = frames + 1
    if busy == "endless" and frames == 3 then print("stuck"); while true do end end
    if busy == "busy" then
        local until_ = kelvo.getSeconds() + 0.3
        while kelvo.getSeconds() < until_ do end
        if frames == 2 then print("busy") end
    end
end)
hook.add("gameClose", function()
    local f = WriteFile("$USERDATA$/game/closed.txt")
    f:writeString("closed after " .. frames .. " frames")
    f:close()
    print("close")
end)
"""

CASES = [
    # name, runtime options, script mode, signal
    ("headless INT", ["--headless"], "idle", signal.SIGINT),
    ("headless TERM", ["--headless"], "idle", signal.SIGTERM),
    ("window INT", [], "idle", signal.SIGINT),
    ("window TERM", [], "idle", signal.SIGTERM),
    ("busy frames INT", ["--headless"], "busy", signal.SIGINT),
    ("busy frames TERM", [], "busy", signal.SIGTERM),
]


def start(pellora, tmp, name, options, mode, through_timeout=True):
    game = os.path.join(tmp, name.replace(" ", "-"))
    os.makedirs(os.path.join(game, "pellora"))
    with open(os.path.join(game, "pellora", "main.lua"), "w") as f:
        f.write(SCRIPT % repr(mode).replace("'", '"'))
    data = os.path.join(game, "data")
    env = dict(os.environ, ALSOFT_DRIVERS="null", XDG_DATA_HOME=data, HOME=game, TMPDIR=tmp)
    # Mesa's renderer leaks blocks the leak report cannot name; the headless
    # cases keep the leak check.
    if "--headless" not in options and "ASAN_OPTIONS" in env:
        env["ASAN_OPTIONS"] += ":detect_leaks=0"
    # timeout kills with SIGKILL 10 s after passing the signal on: a runtime
    # that does not stop shows as exit status 137.
    command = [pellora] + options + [game]
    if through_timeout:
        command = ["timeout", "-k", "10", "120"] + command
    proc = subprocess.Popen(command, env=env,
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    lines = queue.Queue()
    threading.Thread(target=lambda: [lines.put(l.rstrip("\n")) for l in proc.stdout],
                     daemon=True).start()
    return proc, lines, os.path.join(data, "Pellora", "game", "closed.txt")


def wait_for(lines, text, seen, seconds=60):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        try:
            line = lines.get(timeout=0.1)
        except queue.Empty:
            continue
        seen.append(line)
        if line == "Lua: " + text:
            return True
    return False


def finish(proc, seen, lines):
    try:
        code = proc.wait(timeout=30)
    except subprocess.TimeoutExpired:
        proc.kill()
        code = proc.wait()
    time.sleep(0.1)
    while not lines.empty():
        seen.append(lines.get())
    return code


def main():
    pellora = sys.argv[1]
    failures = []
    with tempfile.TemporaryDirectory() as tmp:
        for name, options, mode, sig in CASES:
            proc, lines, closed = start(pellora, tmp, name, options, mode)
            seen = []
            ready = wait_for(lines, "busy" if mode == "busy" else "init", seen)
            proc.send_signal(sig)
            sent = time.monotonic()
            code = finish(proc, seen, lines)
            took = time.monotonic() - sent
            wrote = open(closed).read().rstrip("\0") if os.path.exists(closed) else None
            if not ready or code != 128 + sig or "Lua: close" not in seen or \
                    not (wrote or "").startswith("closed after"):
                failures.append("%s: exit %s, gameClose wrote %r, output:\n  %s"
                                % (name, code, wrote, "\n  ".join(seen[-12:])))
            else:
                print("%s: exit %d after %.2f s, %s" % (name, code, took, wrote))

        # An endless loop never returns to the main loop: the first signal
        # cannot end it, a second one does at once. (timeout passes on only
        # the first signal it gets, so these go to the runtime itself.)
        proc, lines, closed = start(pellora, tmp, "endless", ["--headless"], "endless", False)
        seen = []
        ready = wait_for(lines, "stuck", seen)
        proc.send_signal(signal.SIGINT)
        time.sleep(1.0)
        still_running = proc.poll() is None
        proc.send_signal(signal.SIGINT)
        code = finish(proc, seen, lines)
        if not ready or not still_running or code != 128 + signal.SIGINT or os.path.exists(closed):
            failures.append("endless loop: ready %s, ran on after one signal %s, exit %s, "
                            "closed file %s" % (ready, still_running, code, os.path.exists(closed)))
        else:
            print("endless loop: the second signal ended it, exit %d" % code)

    for failure in failures:
        print("FAIL " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
