#!/usr/bin/env python3
"""The real window under Xvfb: hostile projects handed over to the running window. One that
cannot be shown is refused and the project shown before stays usable; one with unusable
records opens without them and names them in the check log (run through xvfb-run and
dbus-run-session)."""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import dialoge_test  # noqa: E402
from dialoge_test import Fensterlauf  # noqa: E402
from fenster_test import DEMO, VIEWER, lies_json, schliesse_mit_taste, viewer_titel, warte_auf  # noqa: E402

PACKER = os.path.join(os.path.dirname(VIEWER), "rv3d-packen")


def packe(ordner, name, projekt):
    quelle = os.path.join(ordner, name)
    os.makedirs(quelle)
    with open(os.path.join(quelle, "project.json"), "w", encoding="utf-8") as datei:
        json.dump(projekt, datei)
    ziel = os.path.join(ordner, name + ".rv3d")
    subprocess.run([PACKER, quelle, ziel], check=True, capture_output=True)
    return ziel


class FeindlichesProjekt(Fensterlauf):
    def uebergib(self, pfad):
        lauf = subprocess.run([VIEWER, pfad], env=self.umgebung, cwd="/", capture_output=True, text=True, timeout=30)
        self.assertEqual(lauf.returncode, 0, lauf.stderr)

    def test_abgelehnt_dann_mit_luecken(self):
        ordner = tempfile.mkdtemp(prefix="rv-projektform-")
        self.addCleanup(shutil.rmtree, ordner, True)
        projekt = os.path.join(ordner, "Kanal Nord.rv3d")
        shutil.copy(DEMO, projekt)
        ohne_achse = packe(ordner, "Ohne Achse", {"name": "Ohne Achse", "leitungen": [
            {"id": "K1", "achse": {"von": [0, 0, 0]}, "inspektionslaenge": 5}]})
        mit_luecken = packe(ordner, "Mit Luecken", {"name": "Mit Lücken", "leitungen": [
            {"id": "K1", "achse": [[0, 0, -1], [5, 0, -1]], "inspektionslaenge": 5,
             "feststellungen": [None, {"station": 2, "code": "BAB", "text": "Riss", "uhr": ["drei"], "klasse": ["A"]}]},
            {"id": "K2", "achse": [[5, 0, -1], [5, 4, -1]], "inspektionslaenge": 4, "feststellungen": {"station": 1}}],
            "massnahmen": [None], "dokumente": [{"titel": "ohne Datei"}]})
        self.starte([projekt], "projektform_pruefung.js")

        def offen(pfad):
            z = lies_json(self.zustand)
            return z if z and z.get("kennung") == pfad else None
        warte_auf(lambda: offen(projekt), 120, "Projekt in der Seite")

        self.uebergib(ohne_achse)
        # The refusal's alert is a dialog over the window and holds the page until answered.
        dialog = dialoge_test.SeitenDialoge.neuer_dialog(self, set())
        self.assertTrue(schliesse_mit_taste(dialog, "Return"), "die Meldung schließt nicht")
        def geprueft():
            log = ((lies_json(self.zustand) or {}).get("zustand") or {}).get("log", [])
            return any("] Testskript: abgelehntes Projekt geprüft" in z for z in log)
        # (a result before that is the page script's failure)
        warte_auf(lambda: geprueft() or lies_json(self.ergebnis), 120, "altes Projekt nach der Ablehnung benutzt")
        self.assertIsNone(lies_json(self.ergebnis))
        # The host went back to the project the page still shows: its title, its entries.
        warte_auf(lambda: list(viewer_titel().values()) == ["Kanal Nord.rv3d \u2013 Rovena Viewer"], 15,
                  "Titel des vorigen Projekts")
        self.uebergib(mit_luecken)
        e = warte_auf(lambda: lies_json(self.ergebnis), 180, "Ergebnis des Seitenskripts")
        self.assertNotIn("fehler", e)
        self.assertTrue(e["fehlerZeile"].endswith(
            "] FEHLER: Leitung K1: Achse mit weniger als zwei gültigen Punkten – Projekt kann nicht angezeigt werden"), e)
        self.assertEqual(e["nachAblehnung"], {"P": e["erstes"], "pname": e["erstes"]})
        self.assertIsNone(e["video"]["fehler"], e)
        self.assertGreater(e["video"]["currentTime"], 0.9, e)
        self.assertEqual(e["pruefung"], [], e)
        self.assertEqual(list(viewer_titel().values()), ["Mit Luecken.rv3d \u2013 Rovena Viewer"])
        self.assertEqual(e["zweites"], "Mit Lücken")
        self.assertEqual(e["hinweise"], [
            "project.json: Leitung K1 · Feststellung 1 übersprungen – leer (null)",
            "project.json: Leitung K1 · Feststellung 2 · uhr ignoriert – keine Uhrlage",
            "project.json: Leitung K1 · Feststellung 2 · klasse ignoriert – kein Text",
            "project.json: Leitung K2 · feststellungen ignoriert – keine Liste",
            "project.json: Maßnahme 1 übersprungen – leer (null)",
            "project.json: Dokument 1 übersprungen – datei fehlt",
        ])
        self.assertEqual(e["seitenfehler"], [])
        if os.environ.get("RV_TEST_BILD"):
            subprocess.run(["import", "-window", "root", os.environ["RV_TEST_BILD"]], check=True)


if __name__ == "__main__":
    unittest.main(verbosity=2)
