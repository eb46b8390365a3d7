#!/usr/bin/env python3
"""Runs the script API fuzzer (tests/apifuzz/game) on the real runtime,
headless, for each seed: a fixed number of passes with a fixed frame time,
so a seed replays the same calls. A run fails when the runtime exits with an
error, hangs, or a sanitizer reports anything. Prints how many calls were
made and how many a minute.

Usage: run_api_fuzz.py PELLORA SOURCE_ROOT [--seeds 1,2,3] [--passes N]
                       [--minutes M]   (seeds one after another until M minutes)
                       [--keep DIR]    (where a failing run's game, events and
                                        log are kept; default apifuzz-failures)
                       [--skip gui,Component]  (tables and classes left alone)
The kept folder holds run.sh, which runs the failing seed again.
"""
import argparse
import os
import random
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SANITIZER = re.compile(r"ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:|"
                       r"ThreadSanitizer|Assertion failed:")
STATS = re.compile(r"apifuzz: seed (\d+) run (\d+): (\d+) calls, (\d+) raised, (\d+) of (\d+) entries")


def free_port():
    """A port free for both TCP and UDP on 127.0.0.1 just now."""
    for _ in range(50):
        with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as tcp:
            tcp.bind(("127.0.0.1", 0))
            port = tcp.getsockname()[1]
            try:
                with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as udp:
                    udp.bind(("127.0.0.1", port))
                return port
            except OSError:
                continue
    raise RuntimeError("no free port")


def make_assets(root, folder):
    """Real assets of the bundled games, made ones, and damaged copies."""
    os.makedirs(folder)
    sources = {
        "demo.spr": "games/demo/pellora/demo.spr", "skin.spr": "games/gui-gallery/pellora/skin.spr",
        "demo.par": "games/demo/pellora/demo.par", "boom.ogg": "games/demo/pellora/boom.ogg",
        "music.ogg": "games/demo/pellora/music.ogg", "font.fnt": "games/demo/pellora/font.fnt",
        "title.fnt": "games/gui-gallery/pellora/title.fnt", "knot.obj": "games/shaders/pellora/knot.obj",
        "crt.frag": "games/shaders/pellora/crt.frag",
    }
    for name, source in sources.items():
        if os.path.exists(os.path.join(root, source)):
            shutil.copy(os.path.join(root, source), os.path.join(folder, name))
    subprocess.run(["convert", "-size", "24x16", "gradient:red-blue", os.path.join(folder, "star.png")],
                   check=False)
    subprocess.run(["convert", "-size", "32x32", "plasma:fractal", "-seed", "3",
                    os.path.join(folder, "photo.jpg")], check=False)
    with open(os.path.join(folder, "settings.xml"), "w") as f:
        f.write('<?xml version="1.0"?>\n<settings volume="0.5" name="x"><a b="1"/>text</settings>\n')
    with open(os.path.join(folder, "inner.txt"), "w") as f:
        f.write("inside a zip\n")
    subprocess.run(["zip", "-q", "-j", os.path.join(folder, "pack.zip"), os.path.join(folder, "inner.txt"),
                    os.path.join(folder, "settings.xml")], check=False)
    for name in ["demo.spr", "boom.ogg", "star.png", "demo.par", "photo.jpg", "settings.xml"]:
        full = os.path.join(folder, name)
        if os.path.exists(full):
            data = open(full, "rb").read()
            with open(os.path.join(folder, "cut." + name.split(".")[1]), "wb") as f:
                f.write(data[:len(data) // 2])
    with open(os.path.join(folder, "noise.bin"), "wb") as f:
        f.write(random.Random(7).randbytes(3000))


def make_events(path, seed, passes):
    """Random input for every pass: keys (Ctrl+R among them, which restarts
    the script), characters, mouse moves, clicks and wheel turns over the
    window, and a virtual pad's buttons and sticks."""
    rng = random.Random(seed)
    keys = [0x09, 0x0D, 0x1B, 0x20, 0x25, 0x26, 0x27, 0x28, 0x08, 0x2E, 0x41, 0x5A, 0x70, 0x24, 0x23]
    lines = ["1 pad 0 attach"]
    for p in range(2, passes):
        for _ in range(rng.randint(0, 3)):
            r = rng.random()
            x, y = rng.randint(-20, 820), rng.randint(-20, 620)
            if r < 0.2:
                lines.append("%d key %d %s" % (p, rng.choice(keys), rng.choice(["", "down", "up", "shift"])))
            elif r < 0.3:
                lines.append("%d char %d" % (p, rng.choice([65, 97, 48, 32, 0x3B1, 0xE9, 8, 13])))
            elif r < 0.5:
                lines.append("%d move %d %d" % (p, x, y))
            elif r < 0.7:
                lines.append("%d mouse %s %s %d %d" % (p, rng.choice(["left", "left", "right", "middle"]),
                                                       rng.choice(["click", "down", "up"]), x, y))
            elif r < 0.75:
                lines.append("%d wheel %d %d %d" % (p, x, y, rng.choice([-3, -1, 1, 2])))
            elif r < 0.9:
                lines.append("%d pad 0 button %d" % (p, rng.randint(0, 13)))
            elif r < 0.97:
                axis = rng.choice([0, 1, 3, 4, 6, 7])
                lines.append("%d pad 0 axis %d %.2f" % (p, axis, rng.uniform(0 if axis >= 6 else -1, 1)))
            elif r < 0.985:
                lines.append("%d pad 0 %s" % (p, rng.choice(["detach", "attach"])))
            else:
                lines.append("%d key 0x52 ctrl" % p)
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")


RUN_SH = """#!/bin/sh
# Runs the failing seed again: [WRAP="gdb --args"] run.sh [PELLORA]
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$here/state-{seed}" "$here/run" "$here/temp" "$here/home"
cp -r "$here/game" "$here/run"
mkdir -p "$here/temp/fuzz" "$here/home/data/Pellora/fuzz"
cd "$here" && ALSOFT_DRIVERS=null HOME="$here/home" XDG_DATA_HOME="$here/home/data" \\
    TMPDIR="$here/temp" PELLORA_LISTEN_ADDRESS=127.0.0.1 exec ${{WRAP:-}} "${{1:-{pellora}}}" {arguments}
"""


def keep_failure(keep, tmp, pristine, seed, command):
    """Copies what a failing run needs into keep/seed-N, with run.sh."""
    target = os.path.join(keep, "seed-%d" % seed)
    shutil.rmtree(target, ignore_errors=True)
    shutil.copytree(pristine, os.path.join(target, "game"))
    for name in ("events-%d.txt" % seed, "log-%d.txt" % seed):
        shutil.copy(os.path.join(tmp, name), target)
    moved = [c.replace(os.path.join(tmp, "game"), "$here/run").replace(tmp, "$here") for c in command]
    with open(os.path.join(target, "run.sh"), "w") as f:
        f.write(RUN_SH.format(seed=seed, pellora=command[0],
                              arguments=" ".join('"%s"' % c for c in moved[1:])))
    os.chmod(os.path.join(target, "run.sh"), 0o755)
    print("kept in %s (run.sh runs it again)" % target)


def run_seed(pellora, pristine, tmp, seed, passes, keep, skip):
    # Every seed starts from the same files: a run writes into its game's
    # folder as freely as anywhere else.
    game = os.path.join(tmp, "game")
    shutil.rmtree(game, ignore_errors=True)
    shutil.copytree(pristine, game)
    state = os.path.join(tmp, "state-%d" % seed)
    if os.path.exists(state):
        os.remove(state)
    env = dict(os.environ, ALSOFT_DRIVERS="null", HOME=os.path.join(tmp, "home"),
               XDG_DATA_HOME=os.path.join(tmp, "home", "data"), TMPDIR=os.path.join(tmp, "temp"),
               PELLORA_LISTEN_ADDRESS="127.0.0.1")
    # Folders the fuzzer's file names point into, so writes there succeed.
    for folder in (os.path.join(env["TMPDIR"], "fuzz"), os.path.join(env["XDG_DATA_HOME"], "Pellora", "fuzz")):
        os.makedirs(folder, exist_ok=True)
    log_path = os.path.join(tmp, "log-%d.txt" % seed)
    ports = [str(free_port()), str(free_port())]
    events = os.path.join(tmp, "events-%d.txt" % seed)
    make_events(events, seed, passes)
    command = [pellora, "--headless", "--fixed-dt", "0.016", "--frames", str(passes), "--events", events,
               game, str(seed)] + ports + [state] + ([skip] if skip else [])
    started = time.monotonic()
    with open(log_path, "w") as log:
        proc = subprocess.Popen(command, cwd=tmp, env=env, stdout=log, stderr=subprocess.STDOUT)
        try:
            code = proc.wait(timeout=max(120, passes))
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()
            code = "hung"
    seconds = time.monotonic() - started
    text = open(log_path, errors="replace").read()
    calls = sum(int(m.group(3)) for m in STATS.finditer(text))
    runs = len(STATS.findall(text))
    reached = max([int(m.group(5)) for m in STATS.finditer(text)] + [0])
    listed = max([int(m.group(6)) for m in STATS.finditer(text)] + [0])
    problem = None
    if code != 0:
        problem = "exit %s" % code
    elif SANITIZER.search(text):
        problem = "sanitizer report"
    elif runs == 0:
        problem = "the fuzzer never finished a run"
    if problem:
        lines = text.splitlines()
        marker = next((i for i, l in enumerate(lines) if SANITIZER.search(l)), len(lines) - 40)
        print("FAIL seed %d: %s; command: %s\n%s" % (seed, problem, " ".join(command),
                                                       "\n".join(lines[max(0, marker - 10):marker + 60])))
        keep_failure(keep, tmp, pristine, seed, command)
    return problem is None, calls, runs, seconds, "%d of %d" % (reached, listed)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("pellora")
    parser.add_argument("root")
    parser.add_argument("--seeds", default="1,2,3,4")
    parser.add_argument("--passes", type=int, default=400)
    parser.add_argument("--minutes", type=float, default=0)
    parser.add_argument("--keep", default="apifuzz-failures")
    parser.add_argument("--skip", default="")
    args = parser.parse_args()
    with tempfile.TemporaryDirectory() as tmp:
        game = os.path.join(tmp, "pristine")
        shutil.copytree(os.path.join(HERE, "game"), game)
        make_assets(args.root, os.path.join(game, "assets"))
        subprocess.run([sys.executable, os.path.join(args.root, "tools/apidoc/make_api_doc.py"),
                        "--lua", os.path.join(game, "pellora", "api_list.lua")], check=True,
                       stdout=subprocess.DEVNULL)
        if args.minutes:
            end = time.monotonic() + args.minutes * 60
            seeds = iter(range(int(args.seeds.split(",")[0]), 1 << 30))
        else:
            end = None
            seeds = iter(int(s) for s in args.seeds.split(","))
        total_calls = total_runs = 0
        total_seconds = 0.0
        failed = 0
        for seed in seeds:
            if end is not None and time.monotonic() >= end:
                break
            ok, calls, runs, seconds, reached = run_seed(args.pellora, game, tmp, seed, args.passes,
                                               os.path.abspath(args.keep), args.skip)
            total_calls += calls
            total_runs += runs
            total_seconds += seconds
            failed += not ok
            print("seed %d: %d calls in %d script runs, %.1f s, at most %s entries in one run%s"
                  % (seed, calls, runs, seconds, reached, "" if ok else " FAILED"))
            sys.stdout.flush()
        print("apifuzz: %d calls in %.0f s (%.0f a minute), %d script runs, %d failed seed(s)"
              % (total_calls, total_seconds, total_calls / max(total_seconds, 1e-9) * 60, total_runs, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
