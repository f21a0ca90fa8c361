"""Shared fixture for the packer tests: a small project folder and a way to run the packer."""
import hashlib
import json
import os
import random
import shutil
import subprocess
import sys
import tempfile
import unittest

PACKER = None
BLOCK = 8388608


def packer_aus_argv():
    """The first argument is the packer; the rest goes to unittest."""
    global PACKER
    PACKER = os.path.abspath(sys.argv.pop(1))


def projekt_ordner(wurzel):
    """A project folder with entries on both sides of the 8 MiB block size, names with
    non-ASCII letters and quotes, an empty file and a compressible text; returns {name: bytes}."""
    zufall = random.Random(7)
    dateien = {
        "project.json": json.dumps({"name": "Testprojekt Lindenstraße", "leitungen": [
            {"id": "L1", "achse": [[0, 0, 0], [5, 0, 0]], "inspektionslaenge": 5,
             "videos": [{"pfad": "videos/L1.mp4"}]}]}, ensure_ascii=False).encode(),
        "videos/L1.mp4": zufall.randbytes(BLOCK + 12345),
        "videos/genau.mp4": zufall.randbytes(BLOCK),
        "fotos/Straße ö.jpg": zufall.randbytes(3000),
        'fotos/Schacht "S1".jpg': zufall.randbytes(700),
        "dokumente/bericht.txt": ("Inspektionsbericht Haus 12\n" * 400).encode(),
        "leer.txt": b"",
    }
    for name, inhalt in dateien.items():
        pfad = os.path.join(wurzel, name)
        os.makedirs(os.path.dirname(pfad), exist_ok=True)
        with open(pfad, "wb") as f:
            f.write(inhalt)
    return dateien


def packe(ordner, ziel, *schalter, erwartet_ok=True):
    r = subprocess.run([PACKER, ordner, ziel, *schalter], capture_output=True, text=True)
    if erwartet_ok and r.returncode != 0:
        raise AssertionError(f"rv3d-packen {' '.join(schalter)} scheiterte: {r.stderr}")
    return r


def sha(b):
    return hashlib.sha256(b).hexdigest()


def soll_digests(inhalt, block=BLOCK):
    """What the manifest must say about bytes: one sha256, or one per block above a block."""
    if len(inhalt) <= block:
        return {"sha256": sha(inhalt)}
    return {"bloecke": [sha(inhalt[i:i + block]) for i in range(0, len(inhalt), block)]}


class MitOrdner(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix="rv3d-test-")
        cls.ordner = os.path.join(cls.tmp, "projekt")
        cls.dateien = projekt_ordner(cls.ordner)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp, ignore_errors=True)

    def ziel(self, name):
        return os.path.join(self.tmp, name)
