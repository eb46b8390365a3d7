#!/usr/bin/env python3
"""The GUI gallery in a real window (run under an X server): games/gui-gallery
with the default skin, with the skin's flat colours (--flat) and with the
keyboard focus on Quit (Shift+Tab from an events file) is saved at a known pass
(F11 from an events file) and compared with its PNG reference in golden/ (a
pixel differs when a channel is off by more than 24; at most 0.5 % may).
Then real input from xdotool: a mouse click on the gallery's Play button must
reach the button's onClick; Tab and Shift+Tab must move the focus through
the gallery's widgets in the order they were made; and the Quit button's
message box, opened with the keys, must answer No to Escape and Yes to
Enter.

Usage: gui_gallery.py PELLORA GALLERY_FOLDER
With PELLORA_UPDATE_GOLDEN=1 the references are written from this run
instead; look at them before committing.
"""
import os
import queue
import shutil
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from particles import different, ppm  # noqa: E402

SHOT_PASS = 10
# The Play button: the first of the row laid out at (24, 470), 130 x 36.
PLAY = (105, 488)
# Where Tab takes the focus from nothing, in the order the widgets were made,
# with the number of Tabs each takes: the radio list's three choices are one
# component to the gallery, which prints the focus when it changes.
TAB_ORDER = [("Sound effects", 1), ("Full screen", 1), ("window size", 1), ("difficulty", 3),
             ("player", 1), ("volume", 1), ("apply", 1), ("tabs", 1), ("log", 1), ("message", 1),
             ("scores bar", 1), ("play", 1), ("Toggle", 1), ("Load", 1), ("Quit", 1),
             ("Sound effects", 1)]


def environment(tmp):
    return dict(os.environ, HOME=os.path.join(tmp, "home"), ALSOFT_DRIVERS="null",
                XDG_DATA_HOME=os.path.join(tmp, "home", ".local", "share"))


def shot(pellora, game, tmp, mode):
    folder = os.path.join(tmp, mode)
    os.makedirs(folder)
    events = os.path.join(folder, "events")
    with open(events, "w") as f:
        if mode == "focus":
            # Shift+Tab from nothing: the last widget, Quit, has the focus.
            f.write("1 key 9 shift\n")
        f.write("%d key 122\n" % SHOT_PASS)
    args = [pellora, "--frames", str(SHOT_PASS + 4), "--events", events, game]
    if mode == "flat":
        args.append("--flat")
    done = subprocess.run(args, cwd=folder, env=environment(tmp), capture_output=True, text=True,
                          timeout=60)
    written = [l.split(": ", 1)[1] for l in done.stdout.splitlines()
               if l.startswith("Screenshot written: ")]
    if done.returncode != 0 or len(written) != 1 or "rror" in done.stdout:
        raise RuntimeError("%s: exit %d, screenshots %s\n%s" % (mode, done.returncode, written,
                                                               done.stdout[-3000:]))
    return os.path.join(folder, written[0])


def compare(mode, picture):
    golden = os.path.join(HERE, "golden", "gui_gallery_%s.png" % mode)
    if os.environ.get("PELLORA_UPDATE_GOLDEN"):
        with open(golden, "wb") as out:
            out.write(subprocess.run(["sh", "-c", "djpeg -pnm '%s' | pnmtopng" % picture],
                                     capture_output=True, check=True).stdout)
        print("wrote %s" % golden)
        return True
    w, h, actual = ppm(picture, "djpeg", "-pnm")
    gw, gh, expected = ppm(golden, "pngtopnm")
    if (w, h) != (gw, gh):
        print("FAIL: %s is %dx%d, the reference %dx%d" % (mode, w, h, gw, gh))
        return False
    count = different(actual, expected)
    if count > w * h // 200:
        keep = os.path.join(os.getcwd(), "golden-actual")
        os.makedirs(keep, exist_ok=True)
        shutil.copy(picture, os.path.join(keep, "gui_gallery_%s.actual.jpg" % mode))
        print("FAIL: %s: %d of %d pixels differ (see %s)" % (mode, count, w * h, keep))
        return False
    print("ok   %s matches its reference (%d pixels off)" % (mode, count))
    return True


def xdotool(*args):
    return subprocess.run(["xdotool", *args], check=True, capture_output=True, text=True,
                          timeout=30).stdout.strip()


class Session:
    """The gallery running in a window, its output read line by line."""

    def __init__(self, pellora, game, tmp):
        self.game = game
        self.proc = subprocess.Popen([pellora, game], stdout=subprocess.PIPE,
                                     stderr=subprocess.STDOUT, env=environment(tmp), text=True,
                                     cwd=tmp)
        self.lines, self.seen = queue.Queue(), []
        threading.Thread(target=lambda: [self.lines.put(l.rstrip("\n")) for l in self.proc.stdout],
                         daemon=True).start()
        self.wait_for("Loaded sprite package: " + os.path.join(game, "pellora", "title.fnt"))
        self.window = xdotool("search", "--sync", "--name", "^Pellora").split()[0]
        xdotool("windowfocus", "--sync", self.window)

    def wait_for(self, text, timeout=20):
        end = time.time() + timeout
        while time.time() < end:
            try:
                line = self.lines.get(timeout=0.2)
            except queue.Empty:
                continue
            self.seen.append(line)
            if line == text:
                return
        raise AssertionError("never saw %r; output so far:\n%s" % (text, "\n".join(self.seen[-40:])))

    def key(self, name):
        xdotool("key", "--window", self.window, name)

    def close(self):
        self.proc.terminate()
        try:
            self.proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.proc.kill()


def real_input(pellora, game, tmp, what, steps):
    try:
        session = Session(pellora, game, tmp)
    except AssertionError as e:
        print("FAIL: %s: %s" % (what, e))
        return False
    try:
        steps(session)
        print("ok   " + what)
        return True
    except AssertionError as e:
        print("FAIL: %s: %s" % (what, e))
        return False
    finally:
        session.close()


def click_play(s):
    xdotool("mousemove", "--window", s.window, str(PLAY[0]), str(PLAY[1]))
    s.wait_for("Lua: mouse over play")
    xdotool("click", "1")
    s.wait_for("Lua: play clicked")


def tab_order(s):
    for name, tabs in TAB_ORDER:
        s.key("Tab")
        s.wait_for("Lua: focus " + name)
        for _ in range(tabs - 1):
            s.key("Tab")
    s.key("shift+Tab")
    s.wait_for("Lua: focus Quit")


def message_box(s):
    # Shift+Tab from nothing picks the last widget, Quit; Return clicks it.
    s.key("shift+Tab")
    s.wait_for("Lua: focus Quit")
    # The box (Yes and No) opens with nothing focused: Enter and Escape are
    # its answers.
    s.key("Return")
    s.key("Escape")
    s.wait_for("Lua: quit cancelled")
    s.key("shift+Tab")
    s.wait_for("Lua: focus Quit")
    s.key("Return")
    s.key("Return")
    s.wait_for("Lua: quit confirmed")
    if s.proc.wait(timeout=20) != 0:
        raise AssertionError("the gallery did not end well after Yes")


def main():
    pellora = os.path.abspath(sys.argv[1])
    with tempfile.TemporaryDirectory(prefix="pellora-gallery-") as tmp:
        game = os.path.join(tmp, "gui-gallery")
        shutil.copytree(os.path.abspath(sys.argv[2]), game,
                        ignore=shutil.ignore_patterns("art"))
        ok = all([compare(mode, shot(pellora, game, tmp, mode))
                  for mode in ("skin", "flat", "focus")])
        for what, steps in (("a real click on Play reached its onClick", click_play),
                            ("Tab and Shift+Tab follow the order the widgets were made", tab_order),
                            ("the Quit message box answers No to Escape and Yes to Enter",
                             message_box)):
            ok = real_input(pellora, game, tmp, what, steps) and ok
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
