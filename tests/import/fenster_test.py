#!/usr/bin/env python3
"""An imported export in the real window (run through xvfb-run and dbus-run-session): the DWA
fixture with real H.264 and MPEG-2 videos goes through rv3d-import --umwandeln, the viewer
opens the result, the plan shows both lines, both videos play, "Datei prüfen" passes."""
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
    def test_importiertes_projekt_zeigt_netz_spielt_videos_und_besteht_pruefung(self):
        ordner = tempfile.mkdtemp(prefix="rv-import-fenster-")
        self.addCleanup(shutil.rmtree, ordner, True)
        os.makedirs(os.path.join(ordner, "export"))
        xml = medien.dwa_export(os.path.join(ordner, "export"))
        projekt = os.path.join(ordner, "Kanal Süd.rv3d")
        r = subprocess.run([IMPORT, "--umwandeln", projekt, xml], capture_output=True, text=True, timeout=240)
        self.assertEqual(r.returncode, 0, r.stderr)

        ergebnis = os.path.join(ordner, "ergebnis.json")
        env = {k: v for k, v in os.environ.items() if k not in ("RV_TEST_KONSOLE", "RV_ALLE_MELDUNGEN")}
        env.update(HOME=ordner, RV_TEST_SKRIPT=os.path.join(HIER, "fenster_pruefung.js"), RV_TEST_ERGEBNIS=ergebnis,
                   RV_TEST_ZUSTAND=os.path.join(ordner, "zustand.json"))
        viewer = subprocess.Popen([VIEWER, AUTOMATISIERUNG, projekt], env=env, cwd=ordner,
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(viewer.wait, 10)
        self.addCleanup(viewer.terminate)
        e = warte_auf(lambda: lies_json(ergebnis), 240, "Ergebnis des Seitenskripts")

        self.assertEqual(e["leitungen"], ["S1-S2", "S2-S3"])
        self.assertRegex(e["plan"] or "", r"3D: 2 Leitungen, [1-9]\d* Eckpunkte, WebGL aktiv")
        self.assertEqual((e["ursprung"]["system"], e["ursprung"]["zone"]), ("GK", 2))
        self.assertEqual([v["leitung"] for v in e["videos"]], ["S1-S2", "S2-S3"])
        for v in e["videos"]:
            self.assertIsNone(v["fehler"], v)
            self.assertGreater(v["currentTime"], 0.9, v)
            self.assertEqual(v["breite"], 320, v)
            self.assertGreater(v["spruenge"], 0, v)  # XML times offered as jumps
        self.assertEqual(e["pruefung"], [], e)

        # The plan (left of the side panel) shows the network, not an empty stage.
        bild = os.path.join(os.environ.get("RV_TEST_BILD_ORDNER", ordner), "import-fenster.png")
        subprocess.run(["import", "-window", "root", bild], check=True)
        self.assertGreater(farben(bild, "900x700+50+120"), 40)


if __name__ == "__main__":
    unittest.main(verbosity=2)
