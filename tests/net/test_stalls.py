#!/usr/bin/env python3
"""Peers that stall, flood or cheat must never stop the other side's frames:
the runtime runs games/stalls headless, times its own frames and prints
what it heard; the other side is a second runtime or a Python peer.

Usage: test_stalls.py PELLORA CASE. Every address is 127.0.0.1; hosts
listen on it only (PELLORA_LISTEN_ADDRESS); every wait has a time limit and
every sending loop a bounded count.
"""
import os
import re
import socket
import sys
import tempfile
import threading

import peer
from peer import NativePeer
from test_peer import check, handshake
from test_sessions import free_port

HERE = os.path.dirname(os.path.abspath(__file__))
GAME = os.path.join(HERE, "games", "stalls")
CASES = {}
# The worst time between two frames a side may take while the other stalls
# (less the 10 ms each of its frames sleeps).
WORST_FRAME_MS = 100


def case(function):
    CASES[function.__name__] = function
    return function


class Game(NativePeer):
    """The runtime on games/stalls, told what to do by its environment."""

    running = []

    def __init__(self, exe, port, **settings):
        env = dict(os.environ, PORT=str(port), **{k: str(v) for k, v in settings.items()})
        super().__init__(exe, "--headless", GAME, env=env)
        Game.running.append(self)

    def lua(self):
        return [l[5:] for l in self.matching(r"^Lua: ")]

    def done(self, timeout=60):
        code = self.finish(timeout)
        check(code == 0, "the runtime ended with %d:\n%s" % (code, self.output()))
        return self.lua()

    def worst_frame(self):
        line = self.wait_for(r"^Lua: worst frame \d+ ms$")
        return int(line.split()[3])

    def stream(self):
        """(sent, received, gaps) of the numbered packets."""
        line = self.wait_for(r"^Lua: sent \d+ received \d+ gaps \d+$")
        return tuple(int(n) for n in re.findall(r"\d+", line))


def welcomed(port, name="Py"):
    """A Python client of games/stalls, through the handshake."""
    conn, client_id = handshake(port, name, "stalls")
    welcome = conn.packet()
    check(peer.header(welcome)[0] == peer.SERVER_HELLO and welcome[8] == peer.WELCOME,
          "welcome %r" % welcome)
    return conn, client_id


def fast(game, who):
    worst = game.worst_frame()
    print("%s's worst frame: %d ms" % (who, worst))
    check(worst < WORST_FRAME_MS, "%s's worst frame took %d ms:\n%s" % (who, worst, game.output()))


def never(game, pattern, what):
    check(not game.matching(pattern), "%s:\n%s" % (what, game.output()))


@case
def never_reading_client(exe):
    """A client that takes nothing of 8 KB a frame is dropped, and the
    host's frames go on meanwhile."""
    port = free_port()
    host = Game(exe, port, ROLE="host", SEND=8192, SECONDS=20)
    host.wait_for(r"^Lua: hosting$")
    conn, client_id = welcomed(port)
    conn.sock.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
    host.done()
    conn.close()
    fast(host, "the host")
    host.wait_for(r"^Lua: clientDisconnected %d$" % client_id, 0)


def paused(exe, sleeper, send):
    """One side (the host or its client) sleeps 8 s in a frame, as in a long
    load, while the other sends `send` bytes a frame; the sender's frames
    never wait. 64 KB a frame piles up beyond what the two sides hold: the
    sender drops the sleeper, which hears so once it wakes. 1 KB a frame
    waits for the sleeper, which then gets every packet in order."""
    port = free_port()
    rest = {"PAUSE": 8} if sleeper == "host" else {"SEND": send}
    host = Game(exe, port, ROLE="host", SECONDS=18, **rest)
    host.wait_for(r"^Lua: hosting$")
    rest = {"SEND": send} if sleeper == "host" else {"PAUSE": 8}
    client = Game(exe, port, ROLE="join", SECONDS=16, **rest)
    client.done()
    host.done()
    sender, asleep = (client, host) if sleeper == "host" else (host, client)
    fast(sender, "the sender")
    if send > 16000:
        client.wait_for(r"^Lua: hostDisconnected$", 0)
        host.wait_for(r"^Lua: clientDisconnected 1$", 0)
    else:
        never(client, r"^Lua: hostDisconnected$", "the connection was dropped")
        sent, received, gaps = asleep.stream()
        check(gaps == 0 and received > 300, "%d packets in order, %d gaps" % (received, gaps))


for sleeper, load, send in (("client", "heavy", 65536), ("client", "light", 1000),
                            ("host", "heavy", 65536), ("host", "light", 1000)):
    CASES["paused_%s_%s" % (sleeper, load)] = \
        lambda exe, sleeper=sleeper, send=send: paused(exe, sleeper, send)


@case
def join_timeouts(exe):
    """joinHost against a host whose accept queue is full (the built-in
    session) and against one that accepts and never speaks (a net object):
    frames keep coming and both fail after the 10 s time-out."""
    full = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    full.bind((peer.LOOPBACK, 0))
    full.listen(0)
    fillers = []
    for _ in range(8):
        s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        s.settimeout(0.5)
        try:
            s.connect(full.getsockname())
        except socket.timeout:
            s.close()
            break
        fillers.append(s)
    check(fillers, "the accept queue takes a connection")
    silent, silent_port = peer.listen()
    accepted = []

    def take():
        try:
            accepted.append(silent.accept()[0])
        except OSError:
            pass

    taker = threading.Thread(target=take, daemon=True)
    taker.start()
    game = Game(exe, full.getsockname()[1], ROLE="joins", PORT2=silent_port, SECONDS=30)
    lines = [game.wait_for(r"^Lua: connectFailed ", 25), game.wait_for(r"^Lua: onFail ", 25)]
    game.done()
    for line in lines:
        match = re.search(r"(connectFailed|onFail) Unable to connect after ([\d.]+)$", line)
        check(match and 9.5 <= float(match.group(2)) <= 13, "failed in time: %r" % line)
    check(accepted, "the silent host was reached")
    fast(game, "the joiner")
    for s in fillers + accepted + [full, silent]:
        s.close()


@case
def unknown_signature(exe):
    """Packets of 16,000 unknown signature characters: one line each, and
    no slow frame."""
    port = free_port()
    host = Game(exe, port, ROLE="host", SECONDS=30)
    host.wait_for(r"^Lua: hosting$")
    conn, _ = welcomed(port)
    odd = peer.frame(90, b"x" * 15999 + b"?" + b"\x00")
    for _ in range(20):
        conn.send(odd)
    conn.send(peer.variable(99))
    host.done()
    fast(host, "the host")
    lines = host.matching(r"Encountered unparseable packet variable")
    check(len(lines) == 20, "%d lines about unparseable variables (one a packet)" % len(lines))
    print(lines[0])
    check(re.search(r"\b16000\b", lines[0]), "the line gives the count: %r" % lines[0])
    check(len(host.matching(r"^Lua: packetReceived 90 from 1: 0 values$")) == 20,
          "every packet arrives, its values nil")


@case
def data_before_welcome(exe):
    """A peer that sends data before its handshake is done is closed, and
    its data reaches no script; a welcomed client's does."""
    port = free_port()
    host = Game(exe, port, ROLE="host", SECONDS=30)
    host.wait_for(r"^Lua: hosting$")
    # Data, then a hello for another game (refused) or for this one.
    for name, game in (("Sneak", "another game"), ("Hasty", "stalls")):
        early = peer.Connection.connect(port)
        hello = early.packet()
        check(peer.header(hello)[0] == peer.SERVER_HELLO, "the host's hello %r" % hello)
        early.send(peer.variable(90, "early"))
        early.send(peer.client_hello(name, game))
        rest = early.expect_end()
        check(all(peer.header(p)[0] == peer.SERVER_HELLO for p in rest), "no data: %r" % rest)
    late, _ = welcomed(port)
    late.send(peer.variable(91, "late"))
    late.send(peer.variable(99))
    host.done()
    never(host, r"^Lua: packetReceived 90 ", "data before the handshake reached the script")
    never(host, r"^Lua: clientConnected (Sneak|Hasty)", "a peer that sent data early was welcomed")
    host.wait_for(r"^Lua: clientConnected Py \d+$")
    host.wait_for(r"^Lua: packetReceived 91 from \d+: 1 values$")


def main():
    with tempfile.TemporaryDirectory(prefix="pellora-stalls-") as tmp:
        os.environ.update(HOME=tmp, XDG_DATA_HOME=os.path.join(tmp, "data"),
                          PELLORA_LISTEN_ADDRESS=peer.LOOPBACK, ALSOFT_DRIVERS="null")
        try:
            return peer.run_case(CASES, sys.argv)
        finally:
            for game in Game.running:
                game.stop()


if __name__ == "__main__":
    sys.exit(main())
