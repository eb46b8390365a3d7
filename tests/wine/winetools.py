"""What the Windows tests share: the cross build of the runtime and the
Direct3D 9 test program, and running them under Wine on a virtual X server.

Every test skips (exit 77, saying why) only when the cross tools or Wine are
missing; scripts/deps.sh test installs them.
"""
import os
import shutil
import subprocess
import sys

SKIP = 77
HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.abspath(os.path.join(HERE, "..", ".."))
# A virtual X server of its own for each run (a display number xvfb-run -a
# could hand to a test running beside it as well).
ON_XVFB = os.path.join(HERE, "..", "tools", "on_xvfb.sh")
TOOLS = ["x86_64-w64-mingw32-g++-posix", "wine", "wineserver", "wineboot", "Xvfb", "cmake",
         "ninja", "nasm"]


def skip_without_tools():
    """Exits with 77 when a cross tool is missing."""
    missing = [tool for tool in TOOLS if not shutil.which(tool)]
    if missing:
        print("SKIPPED: the Windows build needs %s (scripts/deps.sh test installs them)"
              % ", ".join(missing))
        sys.exit(SKIP)


def mingw_dir(build_dir):
    return os.path.join(build_dir, "mingw")


def program(build_dir, name):
    """A program of the cross build; fails the test when it was not built."""
    path = os.path.join(mingw_dir(build_dir), name)
    if not os.path.exists(path):
        print("FAILED: %s was not built (the wine.cross_build test makes it)" % path)
        sys.exit(1)
    return path


def cross_build(build_dir):
    """The libraries (cached by scripts/windows-deps.sh: nothing to do after the
    first run), then pellora.exe and the Direct3D 9 test program."""
    deps = subprocess.run(["nice", "-n", "10", os.path.join(SOURCE, "scripts", "windows-deps.sh")],
                          stdout=subprocess.PIPE, text=True)
    if deps.returncode != 0:
        print("FAILED: scripts/windows-deps.sh ended with %d" % deps.returncode)
        return 1
    prefix = deps.stdout.strip().splitlines()[-1]
    env = dict(os.environ, CCACHE_BASEDIR=SOURCE, CCACHE_NOHASHDIR="1")
    subprocess.run(["cmake", "-S", SOURCE, "-B", mingw_dir(build_dir), "-G", "Ninja",
                    "-DCMAKE_BUILD_TYPE=Release", "-DPELLORA_WERROR=ON",
                    "-DPELLORA_WINDOWS_PREFIX=" + prefix,
                    "-DCMAKE_TOOLCHAIN_FILE=" + os.path.join(SOURCE, "cmake",
                                                             "mingw-w64-x86_64.cmake")],
                   check=True, env=env, stdout=subprocess.DEVNULL)
    subprocess.run(["nice", "-n", "10", "cmake", "--build", mingw_dir(build_dir), "-j2"],
                   check=True, env=env)
    return 0


def wine_environment(build_dir, **extra):
    env = dict(os.environ)
    env["WINEPREFIX"] = os.path.join(build_dir, "wineprefix")
    env["WINEDEBUG"] = "-all"
    env["WINEDLLOVERRIDES"] = "mscoree,mshtml="
    env["WINEARCH"] = "win64"
    # Wine reads the command line's bytes in the locale's character set.
    env["LC_ALL"] = "C.UTF-8"
    env.update(extra)
    return env


def under_x(script, env, timeout):
    """Runs a shell script under one virtual X server; wineserver is waited
    for before the server goes."""
    return subprocess.run([ON_XVFB, "sh", "-c",
                           script + "\nstatus=$?\nwineserver -w\nexit $status"],
                          env=env, timeout=timeout).returncode


def prepare_prefix(build_dir, env):
    """Makes the Wine prefix once per build folder (its first start takes a while)."""
    marker = os.path.join(env["WINEPREFIX"], "pellora-prefix-ready")
    if os.path.exists(marker):
        return True
    if under_x("wineboot -i >/dev/null 2>&1", env, 180) != 0:
        print("FAILED: the Wine prefix could not be made")
        return False
    open(marker, "w").close()
    return True


def user_folder(env):
    """The Windows user's roaming application-data folder in the prefix, on disk."""
    users = os.path.join(env["WINEPREFIX"], "drive_c", "users")
    user = os.environ.get("USER") or os.path.basename(os.path.expanduser("~")) or "root"
    for name in (user, "root"):
        folder = os.path.join(users, name, "AppData", "Roaming")
        if os.path.isdir(folder):
            return folder
    return os.path.join(users, user, "AppData", "Roaming")
