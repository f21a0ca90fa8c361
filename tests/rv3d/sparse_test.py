"""A container with an entry over 4 GiB, written as a hole: real ZIP tools read it (ZIP64
sizes, and offsets above 4 GiB for the entries behind it), its CRC-32 holds over the whole
entry, and its block digests are those of zeros."""
import hashlib
import json
import os
import subprocess
import unittest
import zipfile

import gemeinsam as g
import leser

GROSS = "videos/0-gross.mp4"  # sorts before the other videos, so they lie above 4 GiB
GIB = 4.25
LAENGE = round(GIB * 1024 ** 3)


class Sparse(g.MitOrdner):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.datei = os.path.join(cls.tmp, "sparse.rv3d")
        g.packe(cls.ordner, cls.datei, "--sparse", f"{GROSS}:{GIB}")

    def test_kostet_keinen_platz(self):
        st = os.stat(self.datei)
        self.assertGreater(st.st_size, LAENGE)
        self.assertLess(st.st_blocks * 512, 200 * 1024 * 1024)

    def test_zipinfo_und_python_sehen_zip64(self):
        r = subprocess.run(["zipinfo", self.datei, GROSS], capture_output=True, text=True)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(int(r.stdout.split()[3]), LAENGE)
        with zipfile.ZipFile(self.datei) as z:
            info = {i.filename: i for i in z.infolist()}
            self.assertEqual(info[GROSS].file_size, LAENGE)
            hinten = info["videos/L1.mp4"]
            self.assertGreater(hinten.header_offset, 0xFFFFFFFF)
            self.assertEqual(z.read("videos/L1.mp4"), self.dateien["videos/L1.mp4"])
        eintraege, zip64 = leser.index(self.datei)
        self.assertTrue(zip64)
        self.assertEqual(eintraege[GROSS][0], LAENGE)

    def test_zip64_felder_nur_wo_noetig(self):
        r = subprocess.run(["zipinfo", "-v", self.datei], capture_output=True, text=True)
        abschnitte = {}
        for teil in r.stdout.split("Central directory entry #")[1:]:
            name = teil.splitlines()[3].strip()
            abschnitte[name] = teil
        # the hole itself: both sizes in the ZIP64 block (its offset still fits)
        self.assertIn("ID 0x0001 (PKWARE 64-bit sizes) and 16 data bytes", abschnitte[GROSS])
        # behind it only the local header offset overflows, so the block holds that alone
        self.assertIn("ID 0x0001 (PKWARE 64-bit sizes) and 8 data bytes", abschnitte["videos/L1.mp4"])
        # before it nothing overflows
        self.assertNotIn("0x0001", abschnitte["project.json"])

    def test_unzip_prueft_die_crc_ueber_alles(self):
        r = subprocess.run(["unzip", "-tq", self.datei], capture_output=True, text=True)
        self.assertEqual(r.returncode, 0, r.stdout + r.stderr)

    def test_bloecke_der_nullen(self):
        with zipfile.ZipFile(self.datei) as z:
            manifest = json.loads(z.read("manifest.json"))
        eintrag = next(d for d in manifest["dateien"] if d["pfad"] == GROSS)
        self.assertEqual(eintrag["groesse"], LAENGE)
        voll, rest = divmod(LAENGE, g.BLOCK)
        soll = [hashlib.sha256(bytes(g.BLOCK)).hexdigest()] * voll
        if rest:
            soll.append(hashlib.sha256(bytes(rest)).hexdigest())
        self.assertEqual(eintrag["bloecke"], soll)
        # the entries behind the hole are described as usual
        d = {e["pfad"]: e for e in manifest["dateien"]}
        self.assertEqual(d["videos/L1.mp4"], {"pfad": "videos/L1.mp4", "groesse": len(self.dateien["videos/L1.mp4"]),
                                             **g.soll_digests(self.dateien["videos/L1.mp4"])})

    def test_kaputter_block_im_loch(self):
        ziel = self.ziel("sparse-kaputt.rv3d")
        g.packe(self.ordner, ziel, "--sparse", f"{GROSS}:{GIB}", "--block-kaputt", f"{GROSS}:500")
        eintraege, _ = leser.index(ziel)
        _, daten, _ = eintraege[GROSS]
        with open(ziel, "rb") as f:
            f.seek(daten + 499 * g.BLOCK)
            block = f.read(g.BLOCK)
        self.assertEqual(len(block) - block.count(0), 1)


if __name__ == "__main__":
    g.packer_aus_argv()
    unittest.main()
