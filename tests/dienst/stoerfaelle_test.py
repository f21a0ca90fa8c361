#!/usr/bin/env python3
"""rovena-dienst under the faults a hostile peer or a careless user brings, one case each.

Real project files from rv3d-packen, the real server process, raw sockets on 127.0.0.1: the
address space capped with prlimit, many slow clients, connections beyond the open-files
limit and opened again, heads sent byte by byte, malformed heads, the open file rewritten in place, a named
pipe as the project. Every case is bounded in time; none measures speed.
"""
import hashlib
import json
import os
import resource
import select
import shutil
import socket
import subprocess
import tempfile
import time
import unittest

from stumme_flut import Flut

DIENST = os.environ["RV_DIENST"]
PACKEN = os.environ["RV_PACKEN"]
MiB = 1 << 20
VIDEO = "video/haltung.mp4"
VIDEO_GROESSE = 40 * MiB


def video_bytes(saat):
    block = hashlib.sha256(saat.encode()).digest() * 2048  # 64 KiB
    return block * (VIDEO_GROESSE // len(block))


def packe(ordner, ziel, saat):
    projekt = os.path.join(ordner, "projekt-" + saat)
    os.makedirs(os.path.join(projekt, "video"))
    with open(os.path.join(projekt, "project.json"), "w", encoding="utf-8") as datei:
        json.dump({"name": saat, "leitungen": []}, datei)
    with open(os.path.join(projekt, VIDEO), "wb") as datei:
        datei.write(video_bytes(saat))
    subprocess.run([PACKEN, projekt, ziel], check=True, stdout=subprocess.DEVNULL)
    return ziel


def status_von(pid):
    werte = {}
    with open(f"/proc/{pid}/status", encoding="ascii") as datei:
        for zeile in datei:
            name, _, wert = zeile.partition(":")
            werte[name] = wert.strip()
    return werte


class Dienst:
    """One rovena-dienst process; `vorne` is put before it on the command line (prlimit)."""

    def __init__(self, projekt, vorne=()):
        self.fehler = tempfile.TemporaryFile()
        self.prozess = subprocess.Popen([*vorne, DIENST, projekt], stdout=subprocess.PIPE, stderr=self.fehler, text=True)
        zeile = self.prozess.stdout.readline().strip()
        if not zeile:
            self.fehler.seek(0)
            raise AssertionError("rovena-dienst startet nicht: " + self.fehler.read().decode(errors="replace"))
        self.port = int(zeile.split(":")[2].strip("/"))
        self.host = f"127.0.0.1:{self.port}"

    def lebt(self):
        return self.prozess.poll() is None

    def ende(self):
        if self.lebt():
            self.prozess.terminate()
            try:
                self.prozess.wait(10)
            except subprocess.TimeoutExpired:
                self.prozess.kill()
                self.prozess.wait()
        self.prozess.stdout.close()
        self.fehler.close()

    def anfrage(self, pfad, weitere=""):
        return f"GET {pfad} HTTP/1.1\r\nHost: {self.host}\r\n{weitere}\r\n".encode()

    def verbinde(self):
        s = socket.create_connection(("127.0.0.1", self.port), timeout=30)
        return s


def lies_kopf(s):
    """Status, header fields (lower-case names) and what already came of the body."""
    daten = b""
    while b"\r\n\r\n" not in daten:
        stueck = s.recv(65536)
        if not stueck:
            raise ConnectionError("Verbindung ohne Antwort geschlossen: %r" % daten[:200])
        daten += stueck
    kopf, _, rest = daten.partition(b"\r\n\r\n")
    zeilen = kopf.decode("latin-1").split("\r\n")
    felder = {}
    for z in zeilen[1:]:
        name, _, wert = z.partition(":")
        felder[name.strip().lower()] = wert.strip()
    return int(zeilen[0].split()[1]), felder, rest


def lies_ganz(s, felder, rest, hoechstens=None):
    soll = int(felder.get("content-length", "0"))
    if hoechstens is not None:
        soll = min(soll, hoechstens)
    while len(rest) < soll:
        stueck = s.recv(min(1 << 20, soll - len(rest)))
        if not stueck:
            break
        rest += stueck
    return rest


def frage(dienst, pfad, weitere="", roh=None):
    with dienst.verbinde() as s:
        s.sendall(roh if roh is not None else dienst.anfrage(pfad, weitere))
        status, felder, rest = lies_kopf(s)
        return status, felder, lies_ganz(s, felder, rest)


class Stoerfaelle(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.ordner = tempfile.mkdtemp(prefix="rv-stoerfaelle-")
        cls.projekt_a = packe(cls.ordner, os.path.join(cls.ordner, "a.rv3d"), "a")
        cls.projekt_b = packe(cls.ordner, os.path.join(cls.ordner, "b.rv3d"), "b")
        cls.video_a = video_bytes("a")
        # This process holds many sockets itself.
        weich, hart = resource.getrlimit(resource.RLIMIT_NOFILE)
        resource.setrlimit(resource.RLIMIT_NOFILE, (hart, hart))

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.ordner, ignore_errors=True)

    def starte(self, projekt=None, vorne=()):
        dienst = Dienst(projekt or self.projekt_a, vorne)
        self.addCleanup(dienst.ende)
        return dienst

    def pruefe_bereich(self, dienst):
        """A fresh 32 MiB range, whole and byte for byte."""
        status, felder, koerper = frage(dienst, "/rv/e/" + VIDEO.replace("/", "%2F"), "Range: bytes=1000-33555431\r\n")
        self.assertEqual((status, felder["content-range"]), (206, f"bytes 1000-33555431/{VIDEO_GROESSE}"))
        self.assertTrue(koerper == self.video_a[1000:33555432], "falsche Bytes")

    def test_adressraum_knapp_jede_anfrage_bekommt_eine_ganze_antwort(self):
        """300 clients ask a 32 MiB range each with little address space left: every one is
        answered 206 or 503 in full, the process lives on and serves the next request."""
        dienst = self.starte()
        self.pruefe_bereich(dienst)
        grenze = int(status_von(dienst.prozess.pid)["VmSize"].split()[0]) * 1024 + 96 * MiB
        subprocess.run(["prlimit", "--pid", str(dienst.prozess.pid), f"--as={grenze}"], check=True)
        anfrage = dienst.anfrage("/rv/e/" + VIDEO.replace("/", "%2F"), "Range: bytes=0-33554431\r\n")
        leser = []
        for _ in range(300):
            s = dienst.verbinde()
            s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 65536)
            s.sendall(anfrage)
            leser.append(s)
        time.sleep(1)  # every connection stuck in its answer at once
        gezaehlt = {206: 0, 503: 0}
        for s in leser:
            status, felder, rest = lies_kopf(s)
            if status not in gezaehlt:
                self.fail(f"{status}: {lies_ganz(s, felder, rest)[:300]!r}")
            if status == 206:
                anfang = lies_ganz(s, felder, rest, 256 * 1024)
                self.assertTrue(anfang == self.video_a[:len(anfang)] and len(anfang) == 256 * 1024)
            else:
                koerper = json.loads(lies_ganz(s, felder, rest))
                self.assertIn("Arbeitsspeicher", koerper["fehler"])
                self.assertEqual(felder["access-control-allow-origin"], "*")
            gezaehlt[status] += 1
            s.close()
        self.assertTrue(dienst.lebt())
        self.assertGreater(gezaehlt[206], 0, gezaehlt)
        self.assertGreater(gezaehlt[503], 0, f"die Grenze wurde nicht erreicht: {gezaehlt}")
        self.pruefe_bereich(dienst)

    def test_langsame_leser_halten_je_ein_stueck(self):
        """100 clients read 32 MiB ranges slowly: the process grows by pieces, not by bodies."""
        dienst = self.starte()
        self.pruefe_bereich(dienst)
        vorher = int(status_von(dienst.prozess.pid)["VmRSS"].split()[0]) * 1024
        anfrage = dienst.anfrage("/rv/e/" + VIDEO.replace("/", "%2F"), "Range: bytes=0-33554431\r\n")
        leser = []
        for _ in range(100):
            s = dienst.verbinde()
            s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 65536)
            s.sendall(anfrage)
            leser.append(s)
        hoechstens = vorher
        for _ in range(10):
            for s in leser:
                s.recv(16384)
            hoechstens = max(hoechstens, int(status_von(dienst.prozess.pid)["VmRSS"].split()[0]) * 1024)
            time.sleep(0.1)
        for s in leser:
            s.close()
        # Held whole, the bodies alone would be 3.2 GiB.
        self.assertLess(hoechstens - vorher, 64 * MiB, f"RSS {vorher // MiB} → {hoechstens // MiB} MiB")

    def test_tausend_koepfe_byte_fuer_byte_sperren_niemanden_aus(self):
        """With the common soft limit of 1,024 open files, a thousand connections sending their
        heads byte by byte leave room for a fresh request, and each is answered 408 before the
        limit for a whole head (10 s) is up: too slow a head is closed early."""
        _, hart = resource.getrlimit(resource.RLIMIT_NOFILE)
        if hart < 2048:
            self.skipTest(f"die harte Grenze offener Dateien ({hart}) lässt keinen Raum über 1024")
        dienst = self.starte(vorne=("prlimit", f"--nofile=1024:{min(hart, 4096)}", "--"))
        anfang = time.monotonic()
        langsam = []
        for _ in range(1000):
            s = dienst.verbinde()
            s.sendall(b"G")
            langsam.append(s)
        for teil in (b"E", b"T"):
            for s in langsam:
                s.sendall(teil)
        status, _, koerper = frage(dienst, "/rv/index")
        self.assertEqual(status, 200)
        self.assertEqual(json.loads(koerper)["eintraege"][VIDEO]["groesse"], VIDEO_GROESSE)
        offen = {s.fileno(): s for s in langsam}
        wache = select.poll()
        for fd in offen:
            wache.register(fd, select.POLLIN)
        beendet = 0
        while offen and time.monotonic() < anfang + 10:
            for fd, _ in wache.poll(500):
                s = offen.pop(fd)
                wache.unregister(fd)
                try:
                    status, felder, rest = lies_kopf(s)
                    self.assertEqual(status, 408)
                    self.assertIn("fehler", json.loads(lies_ganz(s, felder, rest)))
                    beendet += 1
                except ConnectionError:
                    self.fail("langsame Verbindung ohne Antwort geschlossen")
                s.close()
        for s in offen.values():
            s.close()
        self.assertEqual(beendet, 1000, "nicht vor der Frist für einen ganzen Kopf geschlossen")

    def test_flut_stummer_verbindungen_sperrt_niemanden_aus(self):
        """1,100 connections that send nothing, against an open-files limit of 1,024 soft /
        4,096 hard, each opened again as soon as the server closes it: while the flood holds,
        fresh requests are answered (not 503), because the longest idle connections give way."""
        _, hart = resource.getrlimit(resource.RLIMIT_NOFILE)
        if hart < 2400:
            self.skipTest(f"die harte Grenze offener Dateien ({hart}) reicht nicht für die Flut")
        dienst = self.starte(vorne=("prlimit", f"--nofile=1024:{min(hart, 4096)}", "--"))
        flut = Flut(dienst.port, 1100)
        try:
            flut.start()
            for _ in range(10):
                status, _, koerper = frage(dienst, "/rv/index")
                self.assertEqual(status, 200, koerper[:200])
                self.assertEqual(json.loads(koerper)["name"], "a.rv3d")
                time.sleep(0.2)
            self.assertTrue(flut.is_alive())
        finally:
            flut.halte()
        self.assertGreater(flut.wieder_geoeffnet, 0, "keine ruhende Verbindung hat Platz gemacht")
        self.assertTrue(dienst.lebt())

    def test_kaputte_koepfe(self):
        dienst = self.starte()
        faelle = [
            # too large a head: the error text it announces is sent with it
            (dienst.anfrage("/rv/index", "X: " + "x" * 70000 + "\r\n"), 431),
            # two lengths: which one counts would be up to the reader
            (b"POST /rv/index HTTP/1.1\r\nHost: " + dienst.host.encode() +
             b"\r\nContent-Length: 4\r\nContent-Length: 9\r\n\r\nabcd", 400),
        ]
        for roh, soll in faelle:
            with self.subTest(soll=soll):
                status, felder, koerper = frage(dienst, None, roh=roh)
                self.assertEqual(status, soll)
                self.assertEqual(len(koerper), int(felder["content-length"]))
                self.assertIn("fehler", json.loads(koerper))
        self.assertEqual(frage(dienst, "/rv/index")[0], 200)

    def test_am_ort_ueberschrieben(self):
        """cp of another project over the open one keeps the inode: its bytes are not served
        under the old entry table."""
        offen = os.path.join(self.ordner, "offen.rv3d")
        shutil.copyfile(self.projekt_a, offen)
        gestern = time.time() - 86400
        os.utime(offen, (gestern, gestern))
        dienst = self.starte(offen)
        pfad = "/rv/e/" + VIDEO.replace("/", "%2F")
        status, _, koerper = frage(dienst, pfad, "Range: bytes=0-65535\r\n")
        self.assertEqual((status, koerper), (206, self.video_a[:65536]))
        shutil.copyfile(self.projekt_b, offen)  # same size, same layout, other bytes
        self.assertEqual(os.path.getsize(offen), os.path.getsize(self.projekt_a))
        status, _, koerper = frage(dienst, pfad, "Range: bytes=0-65535\r\n")
        self.assertEqual(status, 500)
        self.assertIn("seit dem Öffnen verändert", json.loads(koerper)["fehler"])

    def test_pipe_als_projekt(self):
        """A named pipe as the project is refused at once instead of blocking every request."""
        pipe = os.path.join(self.ordner, "pipe.rv3d")
        os.mkfifo(pipe)
        self.addCleanup(os.unlink, pipe)
        dienst = self.starte(pipe)
        with dienst.verbinde() as s:
            s.settimeout(20)
            s.sendall(dienst.anfrage("/rv/index"))
            try:
                status, felder, rest = lies_kopf(s)
            except socket.timeout:
                # a writer ends the wait, so that the process can be stopped
                os.close(os.open(pipe, os.O_WRONLY | os.O_NONBLOCK))
                self.fail("die Anfrage wartet nach 20 s noch")
            self.assertEqual(status, 500)
            self.assertIn("keine reguläre Datei", json.loads(lies_ganz(s, felder, rest))["fehler"])


if __name__ == "__main__":
    unittest.main(verbosity=2)
