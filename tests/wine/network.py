#!/usr/bin/env python3
"""The Windows and the Linux runtime on 127.0.0.1, each hosting in turn:
  duel     Comet Duel (games/duel): the host and a guest play a round over the
           socket sessions (Windows Sockets against POSIX sockets)
  raknet   tests/raknet's game as a host and a client: the handshake, every
           field type, a timestamped packet with a plausible age, pings and
           the client's departure, over the reliable-UDP peers
Run under one virtual X server (tests/tools/on_xvfb.sh); every wait has a
time limit.

Usage: network.py BUILD_DIR LINUX_PELLORA
"""
import os
import re
import subprocess
import sys
import time
import tempfile

from winetools import SOURCE, prepare_prefix, program, skip_without_tools, wine_environment

sys.path.insert(0, os.path.join(SOURCE, "tests", "net"))
sys.path.insert(0, os.path.join(SOURCE, "tests", "raknet"))
import test_raknet  # noqa: E402
from peer import NativePeer  # noqa: E402
from test_sessions import free_port, in_order  # noqa: E402

DUEL = os.path.join(SOURCE, "games", "duel")


class Side:
    """One build: how to start its runtime on a game folder with an environment."""

    def __init__(self, name, command, path, env):
        self.name, self.command, self.path, self.env = name, command, path, env

    def start(self, game, options=(), game_args=(), env=None, cwd=None):
        return NativePeer(self.command[0], *self.command[1:], "--headless", *options,
                          self.path(game), *game_args, env=dict(self.env, **(env or {})), cwd=cwd)


def windows_path(path):
    """A Linux path as the Windows program sees it (Wine's drive Z: is /)."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def duel(host, guest):
    port = str(free_port())
    # The host outlasts its guest whenever the guest starts.
    a = host.start(DUEL, game_args=("--port", port, "--name", "Ann", "--seconds", "22"))
    a.wait_for(r"^duel: hosting on port %s$" % port, 60)
    b = guest.start(DUEL, game_args=("--join", "127.0.0.1", "--port", port, "--name", "Bob",
                                     "--seconds", "10"))
    try:
        test_raknet.check(b.finish(90) == 0, "the %s guest ends cleanly:\n%s" % (guest.name, b.output()))
        a.wait_for(r"^duel: guest left$", 30)
        test_raknet.check(a.finish(90) == 0, "the %s host ends cleanly" % host.name)
    finally:
        a.stop()
        b.stop()
    wanted = [r"^duel: round starting", r"^duel: first state from the other ship",
              r"^duel: round started"]
    in_order(a.matching(r"^duel: "), [r"^duel: guest Bob joined"] + wanted + [r"^duel: guest left"])
    in_order(b.matching(r"^duel: "), [r"^duel: joined as client 1", r"^duel: the host is Ann"] +
             wanted)


class CrossHarness(test_raknet.Harness):
    """tests/raknet's harness with the host on one build and the clients on the other."""

    def __init__(self, host, clients):
        super().__init__(None, "", "")
        self.host, self.clients = host, clients

    def runtime(self, name, role, port, seconds=15, **extra):
        home = os.path.join(self.tmp, name)
        os.makedirs(home, exist_ok=True)
        side = self.host if role.endswith("_host") else self.clients
        env = dict(HOME=home, XDG_DATA_HOME=os.path.join(home, "share"), TMPDIR=home,
                   RAKNET_ROLE=role, RAKNET_PORT=str(port), RAKNET_SECONDS=str(seconds), **extra)
        p = side.start(os.path.join(SOURCE, "tests", "raknet", "game"),
                       options=("--frames", "100000000"), env=env, cwd=home)
        self.processes.append(p)
        return p


def raknet(host, client):
    harness = CrossHarness(host, client)
    check = test_raknet.check
    try:
        port = test_raknet.free_port()
        h = harness.runtime("host", "fields_host", port, seconds=25)
        h.wait_for(r"^Lua: HOSTING true $", 60)
        # The client's clock starts at least a second after the host's.
        time.sleep(1.0)
        c = harness.runtime("client", "fields_client", port, seconds=20)
        c.wait_for(r"^Lua: ACCEPTED$", 60)
        c.wait_for(r"^Lua: SENT FIELDS true$")
        h.wait_for(r"^Lua: FIELDS length=\d+ from=127\.0\.0\.1\|\d+$")
        h.wait_for(r"^Lua: bool true byte 200 short -12345 int -1234567890 float 1\.5$")
        h.wait_for(r"^Lua: shortFloat 2\.4999 string h\u00e9llo$")
        h.wait_for(r"^Lua: wide 2 units 119,233$")
        h.wait_for(r"^Lua: address 127\.1\.2\.3\|4567 time 123456789 guid true$")
        h.wait_for(r"^Lua: tail int nil short 77 then nil$")
        stamped = h.wait_for(r"^Lua: STAMPED length=4 age=-?\d+ bytes=1,2,3$")
        age = int(re.search(r"age=(-?\d+)", stamped).group(1))
        # Wine's processes start slowly: the bound leaves room for that, and
        # still tells an age from the difference of the two clocks.
        check(0 <= age < 700, "a plausible age, not the clocks' difference: %d" % age)
        ping = int(c.wait_for(r"^Lua: PING -?\d+$").split()[2])
        check(0 <= ping < 300, "the client's average ping %d" % ping)
        h.wait_for(r"^Lua: DISCONNECTED writer=true$", 30)
        for p in (c, h):
            check(p.finish(60) == 0, "%s ends cleanly" % p.name)
        print("     the stamped packet's age %d ms, the client's average ping %d ms" % (age, ping))
    finally:
        harness.close()


def main():
    skip_without_tools()
    build_dir, linux_exe = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    windows_exe = program(build_dir, "pellora.exe")
    env = wine_environment(build_dir, ALSOFT_DRIVERS="null", PELLORA_LISTEN_ADDRESS="127.0.0.1")
    if not prepare_prefix(build_dir, env):
        return 1
    failures = 0
    with tempfile.TemporaryDirectory(prefix="pellora-wine-net-") as tmp:
        linux_env = dict(os.environ, HOME=tmp, XDG_DATA_HOME=os.path.join(tmp, "data"),
                         ALSOFT_DRIVERS="null", PELLORA_LISTEN_ADDRESS="127.0.0.1")
        linux = Side("Linux", [linux_exe], os.path.abspath, linux_env)
        windows = Side("Windows", ["wine", windows_exe], windows_path, env)
        cases = [("duel", "Windows hosts", lambda: duel(windows, linux)),
                 ("duel", "Linux hosts", lambda: duel(linux, windows)),
                 ("raknet", "Windows hosts", lambda: raknet(windows, linux)),
                 ("raknet", "Linux hosts", lambda: raknet(linux, windows))]
        try:
            for name, how, run in cases:
                try:
                    run()
                    print("ok   %s, %s" % (name, how))
                except AssertionError as failure:
                    print("FAILED %s, %s: %s" % (name, how, failure))
                    failures += 1
        finally:
            subprocess.run(["wineserver", "-w"], env=env, timeout=60)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
