#!/usr/bin/env python3
"""The real window under Xvfb: a line without video shows no player, only the text where the
player stands (run through xvfb-run and dbus-run-session)."""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from dialoge_test import Fensterlauf  # noqa: E402
from fenster_test import lies_json, warte_auf  # noqa: E402

PACKER = os.path.join(os.path.dirname(os.environ["RV_VIEWER"]), "rv3d-packen")


def projekt_mit_und_ohne_video(ordner):
    quelle = os.path.join(ordner, "quelle")
    os.makedirs(os.path.join(quelle, "videos"))
    subprocess.run(["ffmpeg", "-hide_banner", "-loglevel", "error", "-f", "lavfi", "-i",
                    "testsrc=size=160x120:rate=10", "-t", "3", "-c:v", "libx264", "-pix_fmt", "yuv420p",
                    os.path.join(quelle, "videos", "a.mp4")], check=True)
    projekt = {"name": "Spieler", "leitungen": [
        {"id": "MIT", "achse": [[0, 0, -1], [5, 0, -1]], "inspektionslaenge": 5,
         "videos": [{"pfad": "videos/a.mp4", "zuordnung": "Test"}]},
        {"id": "OHNE", "achse": [[0, 3, -1], [5, 3, -1]], "inspektionslaenge": 5},
    ]}
    with open(os.path.join(quelle, "project.json"), "w", encoding="utf-8") as datei:
        json.dump(projekt, datei)
    ziel = os.path.join(ordner, "spieler.rv3d")
    subprocess.run([PACKER, quelle, ziel], check=True, capture_output=True)
    return ziel


class SpielerOhneVideo(Fensterlauf):
    def test_kein_leerer_spieler_ohne_video(self):
        ordner = tempfile.mkdtemp(prefix="rv-spieler-")
        self.addCleanup(shutil.rmtree, ordner, True)
        self.starte([projekt_mit_und_ohne_video(ordner)], "spieler_pruefung.js")
        e = warte_auf(lambda: lies_json(self.ergebnis), 200, "Ergebnis des Seitenskripts")
        mit, ohne = e["mit"], e["ohne"]
        self.assertEqual((mit["sel"], mit["spielerSichtbar"]), (0, True))
        self.assertGreater(mit["spieler"]["hoehe"], 50)
        self.assertEqual((ohne["sel"], ohne["spielerSichtbar"], ohne["info"]), (1, False, "Kein Video für diese Leitung."))
        # The text stands where the player stood.
        self.assertEqual(ohne["infoBox"]["oben"], mit["spieler"]["oben"])
        if os.environ.get("RV_TEST_BILD"):
            subprocess.run(["import", "-window", "root", os.environ["RV_TEST_BILD"]], check=True)


if __name__ == "__main__":
    unittest.main(verbosity=2)
