#!/usr/bin/env python3
"""rv3d-import end to end: the command line, an export with real videos (H.264 and MPEG-2,
converted with --umwandeln), the container it writes checked against its own manifest, and
failures that leave nothing behind."""
import hashlib
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import medien  # noqa: E402

IMPORT = sys.argv.pop(1)
BLOCK = 8 << 20


def lauf(*argumente, cwd=None):
    return subprocess.run([IMPORT, *argumente], capture_output=True, text=True, cwd=cwd, timeout=240)


def pruefe_container(test, pfad):
    """Every entry stored, every digest of the manifest right; returns project.json."""
    with zipfile.ZipFile(pfad) as z:
        namen = z.namelist()
        test.assertEqual(namen[0], "manifest.json")
        test.assertEqual(len(namen), len(set(namen)))
        for info in z.infolist():
            test.assertEqual(info.compress_type, zipfile.ZIP_STORED, info.filename)
        manifest = json.loads(z.read("manifest.json"))
        test.assertEqual(sorted(d["pfad"] for d in manifest["dateien"]), sorted(namen[1:]))
        for d in manifest["dateien"]:
            daten = z.read(d["pfad"])
            test.assertEqual(d["groesse"], len(daten))
            if "sha256" in d:
                test.assertEqual(d["sha256"], hashlib.sha256(daten).hexdigest(), d["pfad"])
            else:
                bloecke = [hashlib.sha256(daten[i:i + BLOCK]).hexdigest() for i in range(0, len(daten), BLOCK)]
                test.assertEqual(d["bloecke"], bloecke, d["pfad"])
        return json.loads(z.read("project.json")), namen


def reste(ordner):
    """Temporary files of a run that a failure must not leave behind."""
    return [n for n in os.listdir(ordner) if ".teil-" in n or ".arbeit-" in n]


class Aufruf(unittest.TestCase):
    def test_hilfe_version_und_falscher_aufruf(self):
        hilfe = lauf("--help")
        self.assertEqual(hilfe.returncode, 0)
        self.assertTrue(hilfe.stdout.startswith("Aufruf: rv3d-import [--umwandeln] [--medien ORDNER] AUSGABE.rv3d"))
        self.assertIn("--umwandeln", hilfe.stdout)
        self.assertEqual(hilfe.stderr, "")
        version = lauf("--version")
        self.assertEqual(version.returncode, 0)
        self.assertRegex(version.stdout, r"^rv3d-import \d+\.\d+\.\d+\n$")
        for falsch in (["--gibt-es-nicht", "a.rv3d", "b.xml"], ["a.rv3d"], ["b.xml", "a.rv3d"], ["a.rv3d", "b.xml", "--medien"]):
            r = lauf(*falsch)
            self.assertEqual(r.returncode, 2, falsch)
            self.assertEqual(r.stdout, "")
            self.assertIn("Aufruf: rv3d-import", r.stderr)


class Export(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.ordner = tempfile.mkdtemp(prefix="rv-import-")
        cls.xml = medien.dwa_export(cls.ordner)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.ordner, True)

    def ziel(self, name):
        pfad = os.path.join(self.ordner, "aus", name)
        os.makedirs(os.path.dirname(pfad), exist_ok=True)
        return pfad

    def test_ohne_umwandeln_sagt_was_nicht_spielt(self):
        ziel = self.ziel("ohne.rv3d")
        r = lauf(ziel, self.xml)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertIn("2 Leitungen, 14 Feststellungen, 3 Schächte, 2 Videos, 1 Fotos, 2 Dokumente\n", r.stdout)
        self.assertRegex(r.stdout, r"Leitung S2-S3: Video „S3-S2\.MPG“ spielt im Fenster nicht .* --umwandeln")
        self.assertIn("Leitung X1-X2 (1 Feststellungen): keine verwendbare Geometrie", r.stdout)
        self.assertIn("Foto „fehlt.jpg“ nicht gefunden", r.stdout)
        projekt, namen = pruefe_container(self, ziel)
        self.assertEqual(sorted(namen), sorted(["manifest.json", "project.json", "videos/s1-s2.mp4", "videos/S3-S2.MPG",
                                                "fotos/foto_s1s2_0250.jpg", "doc/dok-1.pdf", "doc/dok-2.pdf"]))
        l1, l2 = projekt["leitungen"]
        self.assertEqual(l1["videos"][0], {"pfad": "videos/s1-s2.mp4", "zuordnung": "DWA-M 150, Feld HI116",
                                           "quelleOriginal": "S1-S2.mp4",
                                           "synchronisation": {"status": "vorschlag_xml_zeit"}})
        self.assertEqual(l2["videos"][0]["quelleOriginal"], "S3-S2.MPG")
        bca = next(f for f in l1["feststellungen"] if f["code"] == "BCA")
        self.assertEqual(bca["foto"], "fotos/foto_s1s2_0250.jpg")
        doks = {d["titel"]: d for d in projekt["dokumente"]}
        self.assertEqual(doks["Zustandsbericht S1-S2"]["leitung"], "S1-S2")
        self.assertNotIn("leitung", doks["Lageplan"])
        self.assertEqual(reste(os.path.dirname(ziel)), [])

    def test_umwandeln_macht_h264_und_behaelt_den_namen(self):
        ziel = self.ziel("mit.rv3d")
        r = lauf("--umwandeln", ziel, self.xml)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertIn("Wandle um (1/1): S3-S2.MPG → videos/S3-S2.mp4\n", r.stdout)
        self.assertNotIn("spielt im Fenster nicht", r.stdout)
        projekt, namen = pruefe_container(self, ziel)
        self.assertIn("videos/S3-S2.mp4", namen)
        self.assertNotIn("videos/S3-S2.MPG", namen)
        self.assertEqual(projekt["leitungen"][1]["videos"][0]["quelleOriginal"], "S3-S2.MPG")
        with zipfile.ZipFile(ziel) as z, tempfile.NamedTemporaryFile(suffix=".mp4") as f:
            f.write(z.read("videos/S3-S2.mp4"))
            f.flush()
            probe = subprocess.run(["ffprobe", "-v", "error", "-show_entries", "stream=codec_name:format=duration",
                                    "-of", "default=nw=1", f.name], capture_output=True, text=True, check=True).stdout
        self.assertIn("codec_name=h264", probe)
        self.assertAlmostEqual(float(re.search(r"duration=([\d.]+)", probe).group(1)), 4, delta=0.5)
        self.assertEqual(reste(os.path.dirname(ziel)), [])

    def test_medien_aus_anderem_ordner(self):
        ziel = self.ziel("medien.rv3d")
        xml = os.path.join(self.ordner, "aus", "nur.xml")
        shutil.copy(self.xml, xml)
        r = lauf("--medien", self.ordner, ziel, xml)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertIn(", 2 Videos, 1 Fotos, 2 Dokumente\n", r.stdout)

    def test_fehler_hinterlassen_nichts(self):
        aus = os.path.join(self.ordner, "fehler")
        os.makedirs(aus, exist_ok=True)
        with open(self.xml, encoding="latin-1") as datei:
            text = datei.read()
        kaputt = os.path.join(aus, "kaputt.xml")
        with open(kaputt, "w", encoding="latin-1") as datei:
            datei.write(text[: len(text) // 2])
        alt = os.path.join(aus, "alt.rv3d")
        with open(alt, "w") as datei:
            datei.write("alt")
        for xml, erwartet in ((kaputt, r"kaputt\.xml: Zeile \d+: keine gültige XML-Datei"),
                              (os.path.join(aus, "fehlt.xml"), r"fehlt\.xml: Datei nicht lesbar: ")):
            r = lauf(alt, xml)
            self.assertEqual(r.returncode, 1, r.stdout)
            self.assertRegex(r.stderr, "^rv3d-import: .*" + erwartet)
            with open(alt) as datei:
                self.assertEqual(datei.read(), "alt")
            self.assertEqual(reste(aus), [])
        # an MPEG file ffmpeg cannot read fails the conversion: nothing is written
        falsch = os.path.join(aus, "falsch")
        os.makedirs(falsch, exist_ok=True)
        shutil.copy(self.xml, os.path.join(falsch, "export.xml"))
        with open(os.path.join(falsch, "S3-S2.MPG"), "wb") as datei:
            datei.write(b"\0" * 4096)
        ziel = os.path.join(aus, "umwandeln.rv3d")
        r = lauf("--umwandeln", ziel, os.path.join(falsch, "export.xml"))
        self.assertEqual(r.returncode, 1, r.stdout)
        self.assertIn("ffmpeg konnte „S3-S2.MPG“ nicht umwandeln", r.stderr)
        self.assertFalse(os.path.exists(ziel))
        self.assertEqual(reste(aus), [])


class Abbruch(unittest.TestCase):
    """Ctrl-C or a kill in the middle of a run leaves neither the work folder nor a partial file."""

    def test_abbruch_beim_umwandeln_laesst_nichts_zurueck(self):
        ordner = tempfile.mkdtemp(prefix="rv-import-abbruch-")
        self.addCleanup(shutil.rmtree, ordner, True)
        shutil.copy(os.path.join(medien.FIXTUREN, "dwa_2010.xml"), os.path.join(ordner, "export.xml"))
        medien.video(os.path.join(ordner, "S3-S2.MPG"), sekunden=240, mpeg2=True)
        aus = os.path.join(ordner, "aus")
        os.makedirs(aus)
        for signal_nr in (signal.SIGINT, signal.SIGTERM):
            ziel = os.path.join(aus, "abbruch.rv3d")
            p = subprocess.Popen([IMPORT, "--umwandeln", ziel, os.path.join(ordner, "export.xml")],
                                 stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
            for zeile in p.stdout:
                if zeile.startswith("Wandle um"):
                    break
            time.sleep(0.3)
            self.assertTrue(any(".arbeit-" in n for n in reste(aus)), "der Arbeitsordner besteht während der Arbeit")
            p.send_signal(signal_nr)
            p.wait(30)
            p.stdout.close()
            self.assertEqual(p.returncode, -signal_nr)
            self.assertFalse(os.path.exists(ziel))
            self.assertEqual(reste(aus), [])


if __name__ == "__main__":
    unittest.main(verbosity=2)
