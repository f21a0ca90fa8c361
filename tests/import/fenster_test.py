#!/usr/bin/env python3
"""Imported exports in the real window (run through xvfb-run and dbus-run-session): the DWA
fixture with real H.264 and MPEG-2 videos goes through rv3d-import --umwandeln, the viewer
opens the result, the plan shows both lines, both videos play, "Datei prüfen" passes; the same
for the ISYBAU 2006, 2013 (with a converted MPEG-2 film) and 2017 fixtures."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HIER = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HIER)
sys.path.insert(0, os.path.join(HIER, "..", "fenster"))
import medien  # noqa: E402
from fensterhilfe import AUTOMATISIERUNG, lies_json, warte_auf  # noqa: E402

VIEWER = os.environ["RV_VIEWER"]
IMPORT = os.environ["RV_IMPORT"]


def farben(bild, ausschnitt):
    """Distinct colours in a region "BxH+X+Y" of a screenshot."""
    aus = subprocess.run(["convert", bild, "-crop", ausschnitt, "+repage", "-format", "%k", "info:"],
                         capture_output=True, text=True, check=True).stdout
    return int(aus.strip())


class ImportImFenster(unittest.TestCase):
    def setUp(self):
        self.ordner = tempfile.mkdtemp(prefix="rv-import-fenster-")
        self.addCleanup(shutil.rmtree, self.ordner, True)

    def importiere_und_oeffne(self, name, xml):
        """Imports, opens the project in the window and returns what the page script saw."""
        projekt = os.path.join(self.ordner, name + ".rv3d")
        r = subprocess.run([IMPORT, "--umwandeln", projekt, *xml], capture_output=True, text=True, timeout=240)
        self.assertEqual(r.returncode, 0, r.stderr)
        lauf = os.path.join(self.ordner, "lauf-" + name)
        os.makedirs(lauf)
        ergebnis = os.path.join(lauf, "ergebnis.json")
        env = {k: v for k, v in os.environ.items() if k not in ("RV_TEST_KONSOLE", "RV_ALLE_MELDUNGEN")}
        env.update(HOME=lauf, RV_TEST_SKRIPT=os.path.join(HIER, "fenster_pruefung.js"), RV_TEST_ERGEBNIS=ergebnis,
                   RV_TEST_ZUSTAND=os.path.join(lauf, "zustand.json"))
        viewer = subprocess.Popen([VIEWER, AUTOMATISIERUNG, projekt], env=env, cwd=lauf,
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            e = warte_auf(lambda: lies_json(ergebnis), 240, "Ergebnis des Seitenskripts")
            bild = os.path.join(os.environ.get("RV_TEST_BILD_ORDNER", lauf), "import-" + name + ".png")
            subprocess.run(["import", "-window", "root", bild], check=True)
            e["farben"] = farben(bild, "900x700+50+120")
        finally:
            viewer.terminate()
            viewer.wait(10)
        return e

    def pruefe_videos(self, e):
        for v in e["videos"]:
            self.assertIsNone(v["fehler"], v)
            self.assertGreater(v["currentTime"], 0.9, v)
            self.assertEqual(v["breite"], 320, v)
            self.assertGreater(v["spruenge"], 0, v)  # XML times offered as jumps

    def test_dwa_export_zeigt_netz_spielt_videos_und_besteht_pruefung(self):
        os.makedirs(os.path.join(self.ordner, "export"))
        xml = medien.dwa_export(os.path.join(self.ordner, "export"))
        e = self.importiere_und_oeffne("Kanal Süd", [xml])

        self.assertEqual(e["leitungen"], ["S1-S2", "S2-S3"])
        self.assertRegex(e["plan"] or "", r"3D: 2 Leitungen, [1-9]\d* Eckpunkte, WebGL aktiv")
        self.assertEqual((e["ursprung"]["system"], e["ursprung"]["zone"]), ("GK", 2))
        self.assertEqual([v["leitung"] for v in e["videos"]], ["S1-S2", "S2-S3"])
        self.pruefe_videos(e)
        self.assertEqual(e["pruefung"], [], e)
        # The plan (left of the side panel) shows the network, not an empty stage.
        self.assertGreater(e["farben"], 40)

    def test_isybau_exporte_jeder_version(self):
        for version, (xml, leitungen, videos) in medien.isybau_exporte(self.ordner).items():
            with self.subTest(version=version):
                e = self.importiere_und_oeffne("ISYBAU " + version, xml)
                self.assertEqual(e["leitungen"], leitungen)
                self.assertRegex(e["plan"] or "", r"3D: 1 Leitungen, [1-9]\d* Eckpunkte, WebGL aktiv")
                self.assertEqual([v["leitung"] for v in e["videos"]], videos)
                self.pruefe_videos(e)
                self.assertEqual(e["pruefung"], [], e)
                self.assertGreater(e["farben"], 40)


if __name__ == "__main__":
    unittest.main(verbosity=2)
