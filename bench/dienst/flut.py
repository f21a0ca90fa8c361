#!/usr/bin/env python3
"""rovena-dienst under a connection flood: a benchmark, not a test.

    python3 bench/dienst/flut.py BUILD [--kurz]

1. 1,100 connections that send nothing, each opened again as soon as the server closes it,
   against an open-files limit of 1,024 soft / 4,096 hard (prlimit). While the flood holds,
   fresh requests for the index, one after the other: the time from connect to the whole
   answer, median and slowest, against the goal of 1 s and against the same request without
   the flood; every status other than 200 is counted.
2. A head sent one byte every 100 ms: the time until it is answered 408, against the 10 s
   limit for a whole head.
--kurz (or RV_BENCH_KURZ=1): five fresh requests and one trickling head, so that CTest keeps
it working.
"""
import os
import resource
import select
import socket
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "dienst"))
from stumme_flut import Flut  # noqa: E402

BAU = os.path.abspath(sys.argv[1])
KURZ = "--kurz" in sys.argv[2:] or os.environ.get("RV_BENCH_KURZ") == "1"
FLUT = 1100
RUNDEN = 5 if KURZ else 50
ZIEL = 1.0
KOPF_FRIST = 10.0


def frage(port):
    """Status and seconds from connect to the whole answer."""
    t0 = time.monotonic()
    with socket.create_connection(("127.0.0.1", port), timeout=30) as s:
        s.sendall(f"GET /rv/index HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\nConnection: close\r\n\r\n".encode())
        daten = b""
        while True:
            stueck = s.recv(65536)
            if not stueck:
                break
            daten += stueck
    return int(daten.split(b" ", 2)[1]) if daten else 0, time.monotonic() - t0


def troepfeln(port):
    """Seconds until a head sent a byte every 100 ms is answered, and the status."""
    kopf = f"GET /rv/index HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\nX-Fuell: {'x' * 200}\r\n\r\n".encode()
    with socket.create_connection(("127.0.0.1", port), timeout=30) as s:
        t0 = time.monotonic()
        for byte in kopf:
            try:
                s.send(bytes([byte]))
            except OSError:
                break
            if select.select([s], [], [], 0.1)[0]:
                break
        antwort = s.recv(4096)
        return time.monotonic() - t0, int(antwort.split(b" ", 2)[1]) if antwort else 0


def main():
    _, hart = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (hart, hart))
    dienst = subprocess.Popen(["prlimit", "--nofile=1024:4096", "--", os.path.join(BAU, "rovena-dienst"),
                               os.path.join(BAU, "demo.rv3d")], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    try:
        port = int(dienst.stdout.readline().strip().split(":")[2].strip("/"))
        ruhig = sorted(frage(port)[1] for _ in range(RUNDEN))
        flut = Flut(port, FLUT)
        flut.start()
        zeiten, andere = [], {}
        try:
            for _ in range(RUNDEN):
                status, sekunden = frage(port)
                if status == 200:
                    zeiten.append(sekunden)
                else:
                    andere[status] = andere.get(status, 0) + 1
                time.sleep(0.1)
        finally:
            flut.halte()
        dauer, status = troepfeln(port)
    finally:
        dienst.terminate()
        dienst.wait(10)
    print(f"Flut: {FLUT} stumme Verbindungen (offene Dateien 1024/4096), {flut.wieder_geoeffnet} vom Dienst geschlossen "
          f"und neu geöffnet; {RUNDEN} frische Anfragen:")
    if zeiten:
        mitte, langsamste = statistics.median(zeiten), max(zeiten)
        print(f"  beantwortet {len(zeiten)} von {RUNDEN}, anders: {andere or 'keine'}")
        print(f"  Median {mitte * 1000:.1f} ms, langsamste {langsamste * 1000:.1f} ms "
              f"(Ziel ≤ {ZIEL:.0f} s: {langsamste / ZIEL:.3f}× des Ziels; ohne Flut Median "
              f"{statistics.median(ruhig) * 1000:.1f} ms, {mitte / statistics.median(ruhig):.1f}× davon)")
    else:
        print(f"  keine frische Anfrage beantwortet: {andere}")
    print(f"Tröpfelnder Kopf (1 Byte je 100 ms): {status} nach {dauer:.2f} s "
          f"(Frist für einen ganzen Kopf {KOPF_FRIST:.0f} s: {dauer / KOPF_FRIST:.2f}× davon)")
    if len(zeiten) != RUNDEN or status != 408:
        sys.exit(1)


if __name__ == "__main__":
    main()
