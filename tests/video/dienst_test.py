#!/usr/bin/env python3
"""Serve mode and inspection videos of any size, with curl and slow raw clients.

A whole entry of over 1 GiB and an open range are answered in full, byte for byte; clients that
read slowly do not grow the server's memory, because bodies are streamed piece by piece.
"""
import hashlib
import os
import socket
import subprocess
import tempfile
import time
import unittest
import zipfile

DIENST = os.environ["RV_DIENST"]
VIDEOS = os.environ["RV_VIDEOS"]
PROJEKT = os.path.join(VIDEOS, "videos.rv3d")
MiB = 1 << 20


def rss(pid):
    with open(f"/proc/{pid}/status", encoding="ascii") as datei:
        for zeile in datei:
            if zeile.startswith("VmRSS:"):
                return int(zeile.split()[1]) * 1024
    raise AssertionError("kein VmRSS")


def digest(pfad):
    h = hashlib.sha256()
    with open(pfad, "rb") as datei:
        while stueck := datei.read(8 * MiB):
            h.update(stueck)
    return h.hexdigest()


class Videos(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.ordner = tempfile.mkdtemp(prefix="rv-video-dienst-")
        cls.fehlerausgabe = open(os.path.join(cls.ordner, "dienst.err"), "w+")
        cls.dienst = subprocess.Popen([DIENST, PROJEKT], stdout=subprocess.PIPE, stderr=cls.fehlerausgabe, text=True)
        cls.basis = cls.dienst.stdout.readline().strip() + "rv/e/"
        cls.port = int(cls.basis.split(":")[2].split("/")[0])
        with zipfile.ZipFile(PROJEKT) as z:
            cls.groesse = {i.filename: i.file_size for i in z.infolist()}

    @classmethod
    def tearDownClass(cls):
        cls.dienst.terminate()
        cls.dienst.wait(10)
        cls.dienst.stdout.close()
        cls.fehlerausgabe.close()

    def curl(self, name, *argumente, ausgabe="-"):
        kopf = os.path.join(self.ordner, "kopf.txt")
        lauf = subprocess.Popen(["curl", "-sS", "-D", kopf, "-o", ausgabe, *argumente, self.basis + name.replace("/", "%2F")],
                                stdout=subprocess.PIPE)
        h = hashlib.sha256()
        n = 0
        while stueck := lauf.stdout.read(MiB):
            h.update(stueck)
            n += len(stueck)
        self.assertEqual(lauf.wait(), 0)
        lauf.stdout.close()
        with open(kopf, encoding="latin-1", newline="") as datei:
            zeilen = datei.read().split("\r\n")
        werte = {z.split(":", 1)[0].lower(): z.split(":", 1)[1].strip() for z in zeilen[1:] if ":" in z}
        return int(zeilen[0].split()[1]), werte, n, h.hexdigest()

    def test_ganzer_eintrag_ueber_1_gib_ohne_range(self):
        status, kopf, n, sha = self.curl("video/gross.mp4")
        self.assertEqual(status, 200)
        self.assertGreater(n, 1 << 30)
        self.assertEqual((n, kopf["content-length"]), (self.groesse["video/gross.mp4"], str(n)))
        self.assertEqual(sha, digest(os.path.join(VIDEOS, "gross.mp4")))

    def test_offener_bereich_bis_zum_ende(self):
        g = self.groesse["video/mittel.mp4"]
        with open(os.path.join(VIDEOS, "mittel.mp4"), "rb") as datei:
            datei.seek(12345)
            soll = hashlib.sha256(datei.read()).hexdigest()
        status, kopf, n, sha = self.curl("video/mittel.mp4", "-H", "Range: bytes=12345-")
        self.assertEqual((status, kopf["content-range"], n), (206, f"bytes 12345-{g - 1}/{g}", g - 12345))
        self.assertEqual(sha, soll)
        g = self.groesse["video/gross.mp4"]
        status, kopf, n, _ = self.curl("video/gross.mp4", "-H", "Range: bytes=0-")
        self.assertEqual((status, kopf["content-range"], n), (206, f"bytes 0-{g - 1}/{g}", g))

    def test_langsame_leser_lassen_den_speicher_flach(self):
        """16 clients each ask for the whole 1 GiB entry and read 64 KiB every 100 ms."""
        anfrage = (f"GET /rv/e/video%2Fgross.mp4 HTTP/1.1\r\nHost: 127.0.0.1:{self.port}\r\n\r\n").encode()
        leser = []
        vorher = rss(self.dienst.pid)
        for _ in range(16):
            s = socket.create_connection(("127.0.0.1", self.port))
            s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 65536)
            s.sendall(anfrage)
            leser.append(s)
        hoechstens = vorher
        gelesen = 0
        ende = time.monotonic() + 3
        while time.monotonic() < ende:
            for s in leser:
                gelesen += len(s.recv(65536))
            hoechstens = max(hoechstens, rss(self.dienst.pid))
            time.sleep(0.1)
        for s in leser:
            s.close()
        self.assertGreater(gelesen, 16 * 65536)
        # One 64 KiB piece and a thread per connection; a body held whole would be 1 GiB each.
        self.assertLess(hoechstens - vorher, 24 * MiB, f"RSS {vorher // MiB} → {hoechstens // MiB} MiB")


if __name__ == "__main__":
    unittest.main(verbosity=2)
