#!/usr/bin/env python3
"""The documentation can be trusted. Every `table.function` that README.md
and docs/api.md name (kelvo, video, gui, audio, particles, keys, the classes,
Lua's own tables) exists in the runtime, and every Lua example of theirs runs
headless for a few dozen passes, with keys, characters, mouse and pad input,
without a script error. The files an example names (sprite and particle
packages, images, sounds, shaders, models) are made first, with the
project's own tools and ImageMagick and sox; an example naming a file no
recipe here makes fails, so a new example brings its recipe along.

Usage: test_doc_examples.py PELLORA SPRITEPACK PARTICLEPACK
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
DOCS = ["README.md", "docs/api.md"]

# The global tables and classes whose `name.field` or `name:method`
# mentions must exist.
TABLES = ["kelvo", "video", "gui", "audio", "net", "raknet", "particles", "hook", "keys",
          "Physics", "ReadFile", "WriteFile", "XMLReader", "XMLWriter", "WChar",
          "RaknetInstance", "math", "string", "table", "os", "coroutine", "debug"]
# File names such as hook.lua are no mentions.
MENTION = re.compile(r"(?<![\w./$])(" + "|".join(TABLES) +
                     r")[.:](?!(?:lua|md|cfg|txt|py|h|cpp)\b)([A-Za-z_]\w*)")
LUA_BLOCK = re.compile(r"```lua\n(.*?)```", re.S)
FILE_NAME = re.compile(r'"([\w./-]+\.(?:spr|par|jpg|png|tga|bmp|ogg|obj|frag|vert|fnt))"')

# Input for every example: a pad, keys, a typed character, the pointer,
# clicks and the wheel, spread over the run.
EVENTS = """2 pad attach
3 move 400 300
4 key space
5 char 97
6 mouse left click 400 300
7 wheel 400 300 1
8 key left down
12 key left up
14 pad button 0
16 pad axis 0 0.8
18 key right down
20 mouse right click 100 100
22 key right up
24 pad axis 0 0
"""
PASSES = 40

MAIN_LUA = r"""
-- Runs the example as a game's main.lua would, and says how it went.
local path = kelvo.getResourcesFolderPath("pellora/example.lua")
local chunk, problem = loadfile(path)
if not chunk then
    print("EXAMPLE DOES NOT LOAD: " .. tostring(problem))
else
    local ok, err = xpcall(chunk, debug.traceback)
    if not ok then print("EXAMPLE FAILED: " .. tostring(err)) end
end
local passes = 0
hook.add("frameUpdate", function() passes = passes + 1 end)
hook.add("gameClose", function() print("EXAMPLE RAN " .. passes .. " PASSES") end)
"""

CUBE_OBJ = """v -1 -1 -1
v 1 -1 -1
v 1 1 -1
v -1 1 -1
v -1 -1 1
v 1 -1 1
v 1 1 1
v -1 1 1
vt 0 0
vt 1 0
vt 1 1
vt 0 1
f 1/1 2/2 3/3 4/4
f 5/1 8/4 7/3 6/2
f 1/1 5/2 6/3 2/4
f 2/1 6/2 7/3 3/4
f 3/1 7/2 8/3 4/4
f 5/1 1/2 4/3 8/4
"""

EXTRA_EFFECTS = """
definition explosion
    sprites     ""
    lifeMin     60
    emitMin     8
    emitMax     12
    children    spark
"""


def run(cmd, **kw):
    done = subprocess.run(cmd, capture_output=True, text=True, timeout=120, **kw)
    if done.returncode != 0:
        raise RuntimeError("%s failed:\n%s%s" % (" ".join(cmd), done.stdout, done.stderr))
    return done


class Assets:
    """Makes the files examples name, once, and copies them into games."""

    def __init__(self, tools, work, docs):
        self.spritepack, self.particlepack = tools
        self.work = work
        self.docs = docs
        self.made = {}

    def image(self, name, colour):
        path = os.path.join(self.work, name)
        run(["convert", "-size", "64x64", "xc:" + colour, path])
        return path

    def package(self, name, frames):
        folder = os.path.join(self.work, name + "-frames")
        os.makedirs(folder, exist_ok=True)
        for frame, colour in frames:
            run(["convert", "-size", "16x24", "xc:" + colour, os.path.join(folder, frame)])
        path = os.path.join(self.work, name)
        run([self.spritepack, folder, path])
        return path

    def effects(self, name):
        # The particle text the README shows, and one more definition.
        text = re.search(r"```\n(definition sparkle.*?)```", self.docs["README.md"], re.S)
        if not text:
            raise RuntimeError("README.md has no particle text starting with 'definition sparkle'")
        source = os.path.join(self.work, "effects.txt")
        with open(source, "w") as f:
            f.write(text.group(1) + EXTRA_EFFECTS)
        path = os.path.join(self.work, name)
        run([self.particlepack, source, path])
        return path

    def text(self, name, content):
        path = os.path.join(self.work, name)
        with open(path, "w") as f:
            f.write(content)
        return path

    def sound(self, name):
        path = os.path.join(self.work, name)
        run(["sox", "-n", "-r", "22050", "-c", "1", path, "synth", "0.3", "sine", "440"])
        return path

    def make(self, name):
        if name in self.made:
            return self.made[name]
        shader = re.search(r"```glsl\n(.*?)```", self.docs["docs/api.md"], re.S)
        recipes = {
            "hero.spr": lambda: self.package(name, [("walk_01.png", "orange"),
                                                    ("walk_02.png", "gold"),
                                                    ("idle.png", "white")]),
            "effects.spr": lambda: self.package(name, [("spark.png", "yellow")]),
            "skin.spr": lambda: self.package(name, [("TextButtonNormal.png", "gray")]),
            "effects.par": lambda: self.effects(name),
            "sky.jpg": lambda: self.image(name, "skyblue"),
            "knot.png": lambda: self.image(name, "tan"),
            "crate.png": lambda: self.image(name, "sienna"),
            "knot.obj": lambda: self.text(name, CUBE_OBJ),
            "cube.obj": lambda: self.text(name, CUBE_OBJ),
            "crt.frag": lambda: self.text(name, shader.group(1) if shader else ""),
            "jump.ogg": lambda: self.sound(name),
            "theme.ogg": lambda: self.sound(name),
        }
        if name not in recipes:
            return None
        self.made[name] = recipes[name]()
        return self.made[name]


def environment(tmp):
    home = os.path.join(tmp, "home")
    return dict(os.environ, HOME=home, XDG_DATA_HOME=os.path.join(home, "data"), TMPDIR=tmp,
                ALSOFT_DRIVERS="null", PELLORA_LISTEN_ADDRESS="127.0.0.1")


def check_names(pellora, docs, tmp):
    """Every mention of a function of the runtime's tables names one that exists."""
    mentions = sorted({(m.group(1), m.group(2), doc) for doc, text in docs.items()
                       for m in MENTION.finditer(text)})
    game = os.path.join(tmp, "names")
    os.makedirs(os.path.join(game, "pellora"))
    rows = ",\n".join('{"%s", "%s", "%s"}' % m for m in mentions)
    with open(os.path.join(game, "pellora", "main.lua"), "w") as f:
        f.write("local mentions = {\n%s\n}\n" % rows)
        f.write("""
for _, m in ipairs(mentions) do
    local t = _G[m[1]]
    if type(t) ~= "table" or t[m[2]] == nil then print("MISSING " .. m[1] .. "." .. m[2] .. " in " .. m[3]) end
end
print("CHECKED " .. #mentions)
""")
    out = subprocess.run([pellora, "--headless", "--quiet", "--frames", "2", game],
                         capture_output=True, text=True, timeout=60, env=environment(tmp),
                         cwd=tmp).stdout
    missing = [l[len("Lua: "):] for l in out.splitlines() if l.startswith("Lua: MISSING ")]
    if "Lua: CHECKED %d" % len(mentions) not in out.splitlines():
        return ["the name check did not finish:\n" + out[-2000:]]
    print("ok   %d mentions of runtime functions and fields exist" % len(mentions))
    return missing


def check_example(pellora, assets, label, code, tmp, index):
    game = os.path.join(tmp, "example-%d" % index)
    folder = os.path.join(game, "pellora")
    os.makedirs(folder)
    with open(os.path.join(folder, "example.lua"), "w") as f:
        f.write(code)
    with open(os.path.join(folder, "main.lua"), "w") as f:
        f.write(MAIN_LUA)
    for name in sorted(set(FILE_NAME.findall(code))):
        made = assets.make(os.path.basename(name))
        if not made:
            return ["%s names %s, which this test has no recipe for" % (label, name)]
        # Sounds are found in the pellora folder, everything else beside the
        # calling script: the same folder here.
        target = os.path.join(folder, name)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        shutil.copy(made, target)
    events = os.path.join(game, "events")
    with open(events, "w") as f:
        f.write(EVENTS)
    done = subprocess.run([pellora, "--headless", "--fixed-dt", "0.02", "--frames", str(PASSES),
                           "--events", events, game], capture_output=True, text=True,
                          timeout=120, env=environment(tmp), cwd=game)
    lines = done.stdout.splitlines()
    bad = [l for l in lines if "A Lua script error has occurred" in l or "EXAMPLE " in l and
           "EXAMPLE RAN" not in l or "tried to call a nil function" in l or
           l.startswith("Assertion failed")]
    ran = [l for l in lines if l.startswith("Lua: EXAMPLE RAN ")]
    if done.returncode != 0 or bad or not ran:
        return ["%s (exit %d):\n%s" % (label, done.returncode, "\n".join(lines[-40:]))]
    return []


def main():
    pellora, spritepack, particlepack = (os.path.abspath(a) for a in sys.argv[1:4])
    docs = {}
    for doc in DOCS:
        with open(os.path.join(ROOT, doc), encoding="utf-8") as f:
            docs[doc] = f.read()
    problems = []
    with tempfile.TemporaryDirectory(prefix="pellora-docs-") as tmp:
        problems += check_names(pellora, docs, tmp)
        assets = Assets((spritepack, particlepack), os.path.join(tmp, "assets"), docs)
        os.makedirs(assets.work)
        index = 0
        for doc, text in docs.items():
            for m in LUA_BLOCK.finditer(text):
                index += 1
                line = text.count("\n", 0, m.start()) + 2
                label = "%s:%d" % (doc, line)
                found = check_example(pellora, assets, label, m.group(1), tmp, index)
                problems += found
                print("%s %s" % ("FAIL" if found else "ok  ", label))
    for p in problems:
        print("FAIL:", p)
    if index == 0:
        print("FAIL: no Lua examples found")
        return 1
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
