#!/usr/bin/env python3
"""Load: one headless Pellora host and 64 Python clients over 127.0.0.1.

    run.py [--pellora build/release/pellora] [--clients 64] [--seconds 60]
           [--deaf 8] [--rate 20]

The host (pellora-game) runs at 60 frames a second and broadcasts a state
packet of about 650 bytes every frame; each client sends --rate numbered
packets a second for --seconds, then how many it sent. The host greets one
client every two seconds, so the clients join one after another (about two
minutes for 64) and the measured window starts once the last is in. Two
runs: every client reads what the host sends, then --deaf of them (the last
to join) never read after their welcome (a small receive buffer, nothing
taken). For each
run: the host's pass time (p50, p99, max; a pass is a frame without its
sleep), its CPU (share of one core), its resident memory at the start and
the end of the window, packets sent, received and lost (lost must be 0 for
every client the host kept), and the clients the host dropped. Then the
second run's figures over the first's.
"""
import argparse
import os
import select
import socket
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "net"))
import peer  # noqa: E402  (the protocol peer of the network tests)

GAME = os.path.join(HERE, "pellora-game")
LOOPBACK = "127.0.0.1"


def free_port():
    sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    sock.bind((LOOPBACK, 0))
    port = sock.getsockname()[1]
    sock.close()
    return port


def fields(line):
    return dict(pair.split("=", 1) for pair in line.split() if "=" in pair)


class Client(threading.Thread):
    """One player: joins, waits for go, sends rate packets a second for the
    given seconds (reading what arrives unless deaf), then its count."""

    def __init__(self, port, index, deaf, go, rate, seconds):
        super().__init__(daemon=True)
        self.port, self.index, self.deaf, self.go = port, index, deaf, go
        self.rate, self.seconds = rate, seconds
        self.welcomed = threading.Event()
        self.stop = threading.Event()
        self.id = None
        self.sent = 0
        self.reported = False
        self.failed = None

    def run(self):
        try:
            sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
            if self.deaf:
                sock.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
            sock.settimeout(60)
            sock.connect((LOOPBACK, self.port))
            conn = peer.Connection(sock)
            conn.packet()
            conn.send(peer.client_hello("P%d" % self.index, "load"))
            welcome = conn.packet()
            self.id = int.from_bytes(welcome[4:8], "little")
            self.welcomed.set()
            while not self.go.wait(0.05):
                if not self.deaf:
                    self.drain(sock)
            start = time.monotonic() + (self.index % 50) * 0.001
            count = int(self.rate * self.seconds)
            for n in range(1, count + 1):
                delay = start + n / self.rate - time.monotonic()
                if delay > 0:
                    time.sleep(delay)
                sock.sendall(peer.variable(1, n, 1.5, 2.5, 7))
                self.sent = n
                if not self.deaf:
                    self.drain(sock)
            sock.sendall(peer.variable(3, self.sent))
            self.reported = True
            while not self.stop.is_set():
                if not self.deaf:
                    self.drain(sock)
                time.sleep(0.05)
            sock.close()
        except OSError as error:
            # After its count, the host's end is no failure.
            if not self.reported:
                self.failed = error
            self.welcomed.set()

    @staticmethod
    def drain(sock):
        """Reads what has arrived, without waiting for more."""
        while select.select([sock], [], [], 0)[0]:
            if not sock.recv(65536):
                return


def run(pellora, clients, deaf, seconds, rate):
    port = free_port()
    env = dict(os.environ, LOAD_PORT=str(port), LOAD_CLIENTS=str(clients),
               LOAD_SECONDS=str(seconds), PELLORA_LISTEN_ADDRESS=LOOPBACK, ALSOFT_DRIVERS="null")
    with tempfile.TemporaryDirectory(prefix="pellora-load-") as tmp:
        env.update(HOME=tmp, XDG_DATA_HOME=os.path.join(tmp, "data"))
        host = subprocess.Popen([pellora, "--headless", GAME], env=env, cwd=tmp,
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                                errors="replace")
        results = []

        def read():
            for line in host.stdout:
                if line.startswith("result "):
                    results.append(line[7:].strip())

        reader = threading.Thread(target=read, daemon=True)
        reader.start()
        go = threading.Event()
        team = []
        try:
            deadline = time.monotonic() + 20
            while "ready" not in results and time.monotonic() < deadline:
                time.sleep(0.05)
            for i in range(clients):
                # The deaf join last, so that they are there when the window opens.
                c = Client(port, i, i >= clients - deaf, go, rate, seconds)
                c.start()
                team.append(c)
                if not c.welcomed.wait(30) or c.failed:
                    raise RuntimeError("client %d did not get in: %s" % (i, c.failed))
            print("%d joined" % clients, file=sys.stderr)
            go.set()
            host.wait(timeout=seconds + 60)
        finally:
            for c in team:
                c.stop.set()
            if host.poll() is None:
                host.kill()
                host.wait()
            reader.join(5)

    window = next(fields(r) for r in results if r.startswith("window "))
    by_id = {int(f["id"]): f for f in (fields(r) for r in results if r.startswith("client "))}
    sent = received = lost = 0
    dropped = []
    for c in team:
        f = by_id.get(c.id, {})
        got = int(f.get("received", 0))
        if f.get("departed") == "true" or c.failed:
            dropped.append(c.index)
            continue
        sent += c.sent
        received += got
        lost += c.sent - got
    return {"p50": float(window["p50"]), "p99": float(window["p99"]), "max": float(window["max"]),
            "cpu": 100 * float(window["cpu"]), "rss0": int(window["rss0"]),
            "rss1": int(window["rss1"]), "sent": sent, "received": received, "lost": lost,
            "dropped": dropped, "deaf": deaf}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--pellora", default=os.path.join(HERE, "..", "..", "build", "release",
                                                          "pellora"))
    parser.add_argument("--clients", type=int, default=64)
    parser.add_argument("--deaf", type=int, default=8)
    parser.add_argument("--seconds", type=float, default=60)
    parser.add_argument("--rate", type=float, default=20)
    args = parser.parse_args()
    pellora = os.path.abspath(args.pellora)
    print("%d clients, %g packets/s each for %g s, over %s" % (args.clients, args.rate,
                                                              args.seconds, LOOPBACK))
    rows = [run(pellora, args.clients, deaf, args.seconds, args.rate) for deaf in (0, args.deaf)]
    print()
    print("| clients never reading | pass p50 / p99 / max ms | host CPU | RSS start -> end KiB "
          "| sent | received | lost | dropped |")
    print("|---|---|---|---|---|---|---|---|")
    for r in rows:
        print("| %d | %.2f / %.2f / %.2f | %.1f %% | %d -> %d (%+d) | %d | %d | %d | %s |" % (
            r["deaf"], r["p50"], r["p99"], r["max"], r["cpu"], r["rss0"], r["rss1"],
            r["rss1"] - r["rss0"], r["sent"], r["received"], r["lost"],
            ", ".join("P%d" % i for i in r["dropped"]) or "none"))
    a, b = rows
    print()
    print("with %d never reading / all reading: pass p99 %.2fx, CPU %.2fx" % (
        args.deaf, b["p99"] / a["p99"] if a["p99"] else 0, b["cpu"] / a["cpu"] if a["cpu"] else 0))
    ok = all(r["lost"] == 0 for r in rows)
    print("packets lost by kept clients: %s" % ("none" if ok else "SOME"))
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
