#!/usr/bin/env python3
"""Official 3D buildings and photos of the surroundings in the real window (run through xvfb-run
and dbus-run-session): the demo's neighbourhood in each building mode, the mode chosen kept
across a restart of the window (Ctrl+Q, start again with the same home folder), a camera
symbol opening its photo from the project file.

RV_TEST_BILDER=ordner keeps a screenshot of each building mode there.
"""
import os
import shutil
import subprocess
import tempfile
import unittest

import fenster_test as f

SKRIPT = os.path.join(f.HIER, "gebaeude_pruefung.js")


class GebaeudeImFenster(unittest.TestCase):
    def setUp(self):
        self.ordner = tempfile.mkdtemp(prefix="rv-geb-")
        self.addCleanup(shutil.rmtree, self.ordner, True)
        self.projekt = os.path.join(self.ordner, "Projekt.rv3d")
        shutil.copy(f.DEMO, self.projekt)

    def lauf(self, nummer, bilder=None):
        """Starts the window with the page script, screenshots each announced mode, quits with
        Ctrl+Q; the script's result."""
        skript = os.path.join(self.ordner, f"pruefung{nummer}.js")
        with open(SKRIPT, encoding="utf-8") as quelle, open(skript, "w", encoding="utf-8") as ziel:
            ziel.write(f"const BILDER = {'true' if bilder else 'false'};\n" + quelle.read())
        ergebnis = os.path.join(self.ordner, f"ergebnis{nummer}.json")
        zustand = os.path.join(self.ordner, f"zustand{nummer}.json")
        umgebung = {k: v for k, v in os.environ.items() if k not in ("RV_TEST_SPEICHERN_ORDNER", "XDG_DATA_HOME")}
        umgebung.update(RV_TEST_SKRIPT=skript, RV_TEST_ERGEBNIS=ergebnis, RV_TEST_ZUSTAND=zustand,
                        HOME=self.ordner, RV_UPDATE_URL="http://127.0.0.1:1/latest-viewer.json")
        with open(os.path.join(self.ordner, f"viewer{nummer}.log"), "w") as protokoll:
            viewer = subprocess.Popen([f.VIEWER, f.AUTOMATISIERUNG, self.projekt], env=umgebung, cwd=self.ordner,
                                      stdout=protokoll, stderr=subprocess.STDOUT)
            try:
                gemacht = set()

                def weiter():
                    zeilen = ((f.lies_json(zustand) or {}).get("zustand") or {}).get("log") or []
                    for modus in ("halb", "voll", "aus"):
                        if modus not in gemacht and any("Gebäudemodus: " + modus in z for z in zeilen):
                            gemacht.add(modus)
                            if bilder:
                                subprocess.run(["import", "-window", "root", os.path.join(bilder, f"gebaeude-{modus}.png")],
                                               check=True)
                    return f.lies_json(ergebnis)
                e = f.warte_auf(weiter, 180, "Ergebnis des Seitenskripts")
                fenster = f.warte_auf(lambda: list(f.viewer_titel()), 10, "Fenster")[0]
                subprocess.run(["xdotool", "windowfocus", "--sync", fenster], check=False)
                subprocess.run(["xdotool", "key", "--clearmodifiers", "ctrl+q"], check=True)
                self.assertEqual(viewer.wait(20), 0)
            finally:
                if viewer.poll() is None:
                    viewer.terminate()
                    viewer.wait(10)
        self.assertNotIn("fehler", e, e)
        return e

    def test_modus_ueberlebt_neustart(self):
        bilder = os.environ.get("RV_TEST_BILDER")
        erst = self.lauf(1, bilder)
        self.assertEqual((erst["start"], erst["startText"]), ("halb", "🏠 Gebäude: halbtransparent"))
        self.assertEqual(erst["modi"], [
            {"modus": "voll", "text": "🏠 Gebäude: voll", "aktiv": True},
            {"modus": "aus", "text": "🏠 Gebäude: aus", "aktiv": False},
            {"modus": "halb", "text": "🏠 Gebäude: halbtransparent", "aktiv": True},
            {"modus": "voll", "text": "🏠 Gebäude: voll", "aktiv": True},
        ])
        self.assertEqual(erst["gespeichert"], "voll")
        self.assertEqual(erst["gebaeude"], 9)
        self.assertGreater(erst["anzahl"], 64 * 3)
        self.assertTrue(erst["box"][0].startswith("9 Gebäude im Umkreis von 50 m · Hauptgebäude"), erst["box"])
        self.assertTrue(erst["box"][1].startswith("Lagekontrolle: DXF-Gebäudeumriss ↔ amtlicher Umriss im Mittel"), erst["box"])
        # photos of the surroundings: five placed of nine, the first opened from its symbol
        self.assertEqual(erst["symbole"], 5)
        self.assertEqual(len(erst["liste"]), 9)
        self.assertEqual(erst["gross"]["text"], "Kontrollschacht S1 von oben · an Schacht S1 (1 von 5)")
        self.assertEqual(erst["gross"]["breite"], 640)

        zweit = self.lauf(2)
        self.assertEqual((zweit["start"], zweit["startText"]), ("voll", "🏠 Gebäude: voll"), "the mode survived the restart")
        self.assertEqual(zweit["modi"][-1]["modus"], "aus")


if __name__ == "__main__":
    unittest.main()
