#!/usr/bin/env python3
"""Memory of rovena-dienst under slow readers: a benchmark, not a test.

    python3 bench/dienst/langsame_leser.py BUILD [CLIENTS] [SEKUNDEN]

CLIENTS (default 500) connections each ask a 32 MiB range of a 1 GiB entry and read it slowly
(16 KiB per connection and round, about 1 s per round) for SEKUNDEN (default 30). The server's
RSS is sampled throughout; printed are its idle RSS, its peak, the peak per connection and the
ratio of the peak to the goal of 150 MiB (below 1.0 meets it). Held whole, the bodies alone
would take CLIENTS × 32 MiB.
"""
import os
import resource
import select
import shutil
import socket
import subprocess
import sys
import tempfile
import time

BAU = os.path.abspath(sys.argv[1])
CLIENTS = int(sys.argv[2]) if len(sys.argv) > 2 else 500
SEKUNDEN = float(sys.argv[3]) if len(sys.argv) > 3 else 30
MiB = 1 << 20
ZIEL = 150 * MiB


def rss(pid):
    with open(f"/proc/{pid}/status", encoding="ascii") as datei:
        for zeile in datei:
            if zeile.startswith("VmRSS:"):
                return int(zeile.split()[1]) * 1024
    return 0


def main():
    _, hart = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (hart, hart))
    ordner = tempfile.mkdtemp(prefix="rv-bench-dienst-")
    try:
        projekt = os.path.join(ordner, "projekt")
        os.makedirs(projekt)
        with open(os.path.join(projekt, "project.json"), "w", encoding="utf-8") as datei:
            datei.write('{"name":"Last","leitungen":[]}')
        datei = os.path.join(ordner, "last.rv3d")
        # a sparse entry of 1 GiB: the bytes come from the page cache, not the disk
        subprocess.run([os.path.join(BAU, "rv3d-packen"), projekt, datei, "--sparse", "video/gross.mp4:1"],
                       check=True, stdout=subprocess.DEVNULL)
        dienst = subprocess.Popen([os.path.join(BAU, "rovena-dienst"), datei], stdout=subprocess.PIPE,
                                  stderr=subprocess.DEVNULL, text=True)
        try:
            port = int(dienst.stdout.readline().strip().split(":")[2].strip("/"))
            time.sleep(0.5)
            leerlauf = rss(dienst.pid)
            leser = []
            for i in range(CLIENTS):
                s = socket.create_connection(("127.0.0.1", port))
                s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 65536)
                anfang = (i * MiB) % ((1 << 30) - 32 * MiB)
                s.sendall(f"GET /rv/e/video%2Fgross.mp4 HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\n"
                          f"Range: bytes={anfang}-{anfang + 32 * MiB - 1}\r\n\r\n".encode())
                s.setblocking(False)
                leser.append(s)
            spitze = leerlauf
            gelesen = 0
            ende = time.monotonic() + SEKUNDEN
            while time.monotonic() < ende:
                runde = time.monotonic()
                bereit, _, _ = select.select(leser, [], [], 0.2)
                for s in bereit:
                    try:
                        gelesen += len(s.recv(16384))
                    except BlockingIOError:
                        pass
                    spitze = max(spitze, rss(dienst.pid))
                spitze = max(spitze, rss(dienst.pid))
                time.sleep(max(0.0, 1.0 - (time.monotonic() - runde)))
            for s in leser:
                s.close()
        finally:
            dienst.terminate()
            dienst.wait(10)
            dienst.stdout.close()
    finally:
        shutil.rmtree(ordner, ignore_errors=True)

    print(f"rovena-dienst, {CLIENTS} langsame Leser je 32 MiB, {SEKUNDEN:.0f} s, {gelesen / MiB:.0f} MiB gelesen")
    print(f"  RSS im Leerlauf      {leerlauf / MiB:7.1f} MiB")
    print(f"  RSS Spitze           {spitze / MiB:7.1f} MiB")
    print(f"  je Verbindung        {(spitze - leerlauf) / CLIENTS / 1024:7.1f} KiB")
    print(f"  Spitze / Ziel 150 MiB {spitze / ZIEL:6.2f}  ({'erreicht' if spitze < ZIEL else 'verfehlt'})")
    print(f"  Spitze / ganz gehaltene Körper ({CLIENTS} × 32 MiB) {spitze / (CLIENTS * 32 * MiB):.4f}")


if __name__ == "__main__":
    main()
