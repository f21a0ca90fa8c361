#!/usr/bin/env python3
"""Memory of rovena-dienst under slow readers: a benchmark, not a test.

    python3 bench/dienst/langsame_leser.py BUILD [CLIENTS] [SEKUNDEN] [INDEX_CLIENTS] [nur-index]

Two loads, each for SEKUNDEN (default 30), every connection reading 16 KiB per round of about
1 s, the server's RSS sampled throughout:

- CLIENTS (default 500) connections each ask a 32 MiB range of a 1 GiB entry. Held whole, the
  bodies alone would take CLIENTS × 32 MiB; the goal is a peak under 150 MiB.
- INDEX_CLIENTS (default 100) connections each ask the index of a project of 100,000 entries
  (about 7 MB of JSON). Held whole per connection, the index texts would take
  INDEX_CLIENTS × its size.

Printed per load: idle RSS, peak, peak per connection, and the ratios of the peak to its
anchors. "nur-index" runs the second load only (to compare a build without rv3d-packen).
The short mode (RV_BENCH_KURZ=1) indexes 2,000 entries instead of 100,000.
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
import zipfile

BAU = os.path.abspath(sys.argv[1])
CLIENTS = int(sys.argv[2]) if len(sys.argv) > 2 else 500
SEKUNDEN = float(sys.argv[3]) if len(sys.argv) > 3 else 30
INDEX_CLIENTS = int(sys.argv[4]) if len(sys.argv) > 4 else 100
NUR_INDEX = len(sys.argv) > 5 and sys.argv[5] == "nur-index"
MiB = 1 << 20
ZIEL = 150 * MiB
INDEX_EINTRAEGE = 2_000 if os.environ.get("RV_BENCH_KURZ") == "1" else 100_000


def rss(pid):
    with open(f"/proc/{pid}/status", encoding="ascii") as datei:
        for zeile in datei:
            if zeile.startswith("VmRSS:"):
                return int(zeile.split()[1]) * 1024
    return 0


def last(datei, anfragen):
    """Starts rovena-dienst on `datei`, opens one slow reader per request head (a function of the
    port) and reads slowly for SEKUNDEN. Returns (idle RSS, peak RSS, bytes read)."""
    dienst = subprocess.Popen([os.path.join(BAU, "rovena-dienst"), datei], stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL, text=True)
    try:
        port = int(dienst.stdout.readline().strip().split(":")[2].strip("/"))
        time.sleep(0.5)
        leerlauf = rss(dienst.pid)
        leser = []
        for anfrage in anfragen:
            s = socket.create_connection(("127.0.0.1", port))
            s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 65536)
            s.sendall(anfrage(port).encode())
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
        return leerlauf, spitze, gelesen
    finally:
        dienst.terminate()
        dienst.wait(10)
        dienst.stdout.close()


def bereiche(ordner):
    projekt = os.path.join(ordner, "projekt")
    os.makedirs(projekt)
    with open(os.path.join(projekt, "project.json"), "w", encoding="utf-8") as datei:
        datei.write('{"name":"Last","leitungen":[]}')
    datei = os.path.join(ordner, "last.rv3d")
    # a sparse entry of 1 GiB: the bytes come from the page cache, not the disk
    subprocess.run([os.path.join(BAU, "rv3d-packen"), projekt, datei, "--sparse", "video/gross.mp4:1"],
                   check=True, stdout=subprocess.DEVNULL)

    def anfrage(i):
        anfang = (i * MiB) % ((1 << 30) - 32 * MiB)
        return lambda port: (f"GET /rv/e/video%2Fgross.mp4 HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\n"
                             f"Range: bytes={anfang}-{anfang + 32 * MiB - 1}\r\n\r\n")

    leerlauf, spitze, gelesen = last(datei, [anfrage(i) for i in range(CLIENTS)])
    print(f"rovena-dienst, {CLIENTS} langsame Leser je 32 MiB, {SEKUNDEN:.0f} s, {gelesen / MiB:.0f} MiB gelesen")
    print(f"  RSS im Leerlauf      {leerlauf / MiB:7.1f} MiB")
    print(f"  RSS Spitze           {spitze / MiB:7.1f} MiB")
    print(f"  je Verbindung        {(spitze - leerlauf) / CLIENTS / 1024:7.1f} KiB")
    print(f"  Spitze / Ziel 150 MiB {spitze / ZIEL:6.2f}  ({'erreicht' if spitze < ZIEL else 'verfehlt'})")
    print(f"  Spitze / ganz gehaltene Körper ({CLIENTS} × 32 MiB) {spitze / (CLIENTS * 32 * MiB):.4f}")


def index(ordner):
    datei = os.path.join(ordner, "index.rv3d")
    # Names and sizes like a big project's photos; the index does not look into the entries.
    with zipfile.ZipFile(datei, "w", zipfile.ZIP_STORED) as z:
        for i in range(INDEX_EINTRAEGE):
            z.writestr(f"fotos/haltung-{i // 100:04d}/bild-{i:06d}.jpg", b"j" * (i % 200))
    anfrage = lambda port: f"GET /rv/index HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\n\r\n"
    leerlauf, spitze, gelesen = last(datei, [anfrage] * INDEX_CLIENTS)
    groesse = index_groesse(datei)
    print(f"rovena-dienst, {INDEX_CLIENTS} langsame Leser des Index von {INDEX_EINTRAEGE} Einträgen "
          f"({groesse / MiB:.1f} MiB), {SEKUNDEN:.0f} s, {gelesen / MiB:.0f} MiB gelesen")
    print(f"  RSS im Leerlauf      {leerlauf / MiB:7.1f} MiB")
    print(f"  RSS Spitze           {spitze / MiB:7.1f} MiB")
    print(f"  je Verbindung        {(spitze - leerlauf) / INDEX_CLIENTS / 1024:7.1f} KiB")
    print(f"  Spitze / ganz gehaltene Index-Texte ({INDEX_CLIENTS} × {groesse / MiB:.1f} MiB) "
          f"{spitze / (INDEX_CLIENTS * groesse):.4f}")


def index_groesse(datei):
    """The index answer's length, asked of a fresh server with one fast reader."""
    dienst = subprocess.Popen([os.path.join(BAU, "rovena-dienst"), datei], stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL, text=True)
    try:
        port = int(dienst.stdout.readline().strip().split(":")[2].strip("/"))
        with socket.create_connection(("127.0.0.1", port)) as s:
            s.sendall(f"HEAD /rv/index HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\nConnection: close\r\n\r\n".encode())
            kopf = b""
            while b"\r\n\r\n" not in kopf:
                stueck = s.recv(4096)
                if not stueck:
                    break
                kopf += stueck
        for zeile in kopf.decode("latin-1").split("\r\n"):
            if zeile.lower().startswith("content-length:"):
                return int(zeile.split(":")[1])
        raise RuntimeError("Index ohne Content-Length")
    finally:
        dienst.terminate()
        dienst.wait(10)
        dienst.stdout.close()


def main():
    _, hart = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (hart, hart))
    ordner = tempfile.mkdtemp(prefix="rv-bench-dienst-")
    try:
        if not NUR_INDEX:
            bereiche(ordner)
        index(ordner)
    finally:
        shutil.rmtree(ordner, ignore_errors=True)


if __name__ == "__main__":
    main()
