#!/usr/bin/env python3
"""Reports in the real window (run through xvfb-run and dbus-run-session): the overview, the
viewer on the large report, zoom, and "💾 Speichern" pressed twice at once, once into a test
folder (RV_TEST_SPEICHERN_ORDNER: one file with the entry's bytes) and once through the real
save dialog, cancelled with Escape ("Speichern abgebrochen.", one dialog only).

RV_TEST_BILDER=ordner keeps a screenshot of each run there.
"""
import hashlib
import json
import os
import shutil
import subprocess
import tempfile
import unittest
import zipfile

import fenster_test as f

SKRIPT = os.path.join(f.HIER, "dokumente_pruefung.js")
GROSS = "doc/gesamtbericht.pdf"


class BerichteImFenster(unittest.TestCase):
    def starte(self, speicherordner):
        self.ordner = tempfile.mkdtemp(prefix="rv-dok-")
        self.addCleanup(shutil.rmtree, self.ordner, True)
        self.projekt = os.path.join(self.ordner, "Projekt.rv3d")
        shutil.copy(f.DEMO, self.projekt)
        self.ergebnis = os.path.join(self.ordner, "ergebnis.json")
        self.zustand = os.path.join(self.ordner, "zustand.json")
        umgebung = {k: v for k, v in os.environ.items() if k not in ("RV_TEST_SPEICHERN_ORDNER", "USERPROFILE")}
        umgebung.update(RV_TEST_SKRIPT=SKRIPT, RV_TEST_ERGEBNIS=self.ergebnis, RV_TEST_ZUSTAND=self.zustand,
                        HOME=self.ordner, RV_UPDATE_URL="http://127.0.0.1:1/latest-viewer.json")
        if speicherordner:
            umgebung["RV_TEST_SPEICHERN_ORDNER"] = speicherordner
        protokoll = open(os.path.join(self.ordner, "viewer.log"), "w")
        self.addCleanup(protokoll.close)
        viewer = subprocess.Popen([f.VIEWER, f.AUTOMATISIERUNG, self.projekt], env=umgebung, cwd=self.ordner,
                                  stdout=protokoll, stderr=subprocess.STDOUT)
        self.addCleanup(viewer.wait, 10)
        self.addCleanup(viewer.terminate)
        self.viewer = viewer

    def bild(self, name):
        ziel = os.environ.get("RV_TEST_BILDER")
        if ziel:
            subprocess.run(["import", "-window", "root", os.path.join(ziel, name)], check=True)

    def pruefe_ansicht(self, e):
        self.assertNotIn("fehler", e, e)
        with zipfile.ZipFile(self.projekt) as z:
            anzahl = len(json.loads(z.read("project.json"))["dokumente"])
        self.assertEqual(e["knopf"], f"📄 Berichte ({anzahl})")
        self.assertEqual(e["gruppen"][0], "Ganzes Projekt")
        self.assertEqual(e["info"], "300 Seiten")
        self.assertEqual(e["zoom"], 1.25)
        self.assertEqual(e["waehrend"], "„Gesamtbericht Kanalnetz Gießen-Nord“ wird gespeichert …")
        self.assertEqual(e["knopfWaehrend"], "⏳ speichert …")
        self.assertEqual(e["knopfDanach"], "💾 Speichern")

    def test_speichern_in_testordner(self):
        ablage = tempfile.mkdtemp(prefix="rv-dok-ablage-")
        self.addCleanup(shutil.rmtree, ablage, True)
        self.starte(ablage)
        e = f.warte_auf(lambda: f.lies_json(self.ergebnis), 120, "Ergebnis des Seitenskripts")
        self.bild("fenster-gespeichert.png")
        self.pruefe_ansicht(e)
        ziel = os.path.join(ablage, "Gesamtbericht_Kanalnetz.pdf")
        self.assertEqual(e["meldung"], "Gespeichert: " + ziel)
        self.assertFalse(e["fehlerKlasse"])
        self.assertEqual(os.listdir(ablage), ["Gesamtbericht_Kanalnetz.pdf"])
        with zipfile.ZipFile(self.projekt) as z, open(ziel, "rb") as datei:
            self.assertEqual(hashlib.sha256(datei.read()).hexdigest(), hashlib.sha256(z.read(GROSS)).hexdigest())

    def test_echten_dialog_abbrechen(self):
        self.starte(None)
        os.mkdir(os.path.join(self.ordner, "Downloads"))
        dialog = f.warte_auf(lambda: f.fenster_mit_titel("Bericht speichern"), 120, "Speicherdialog")
        self.bild("fenster-dialog.png")
        f.SpeicherDialog.antworte_dialog(self, "Escape")
        e = f.warte_auf(lambda: f.lies_json(self.ergebnis), 60, "Ergebnis des Seitenskripts")
        self.bild("fenster-abgebrochen.png")
        self.pruefe_ansicht(e)
        self.assertEqual(e["meldung"], "Speichern abgebrochen.")
        self.assertNotIn(dialog, f.fenster_ids())
        self.assertIsNone(f.fenster_mit_titel("Bericht speichern"), "der zweite Druck öffnet keinen zweiten Dialog")
        self.assertEqual(os.listdir(os.path.join(self.ordner, "Downloads")), [])
        self.assertIsNone(self.viewer.poll())


if __name__ == "__main__":
    unittest.main(verbosity=2)
