#!/usr/bin/env python3
"""The condition report in the real window (run through xvfb-run and dbus-run-session): both
reports of a project written as PDFs by WebKit's print operation into RV_TEST_SPEICHERN_ORDNER,
checked with poppler: A4 pages as many as the preview's sheets, every observation row and the
header fields as text, the photos as images, the fonts embedded. A project whose every text is
markup prints that markup as text.

RV_TEST_BILDER=ordner keeps the first page of each report there as PNG.
"""
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unicodedata
import unittest
import zipfile

import fensterhilfe as hilfe
import fenster_test as fenster

VIEWER = os.environ["RV_VIEWER"]
DEMO = os.environ["RV_DEMO"]
PACKEN = os.environ["RV_PACKEN"]
IMPORT = os.environ["RV_IMPORT"]
HIER = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HIER, "..", "import"))
import medien  # noqa: E402  (the import tests' fixtures with their media)
SKRIPT = os.path.join(HIER, "bericht_pruefung.js")

FEIND = '<img src=x onerror="globalThis.boese=1"><b>fett</b>&amp;'


def text_ohne_raum(pfad):
    """The PDF's text in the order it was drawn (a table row's cells one after the other), with
    all white space removed (a cell's text may wrap anywhere) and ligatures undone ("ﬀ" → "ff")."""
    text = subprocess.run(["pdftotext", "-raw", "-enc", "UTF-8", pfad, "-"], check=True,
                          capture_output=True).stdout.decode()
    return re.sub(r"[\s\u00ad]+", "", unicodedata.normalize("NFKC", text))


def ohne_raum(s):
    return re.sub(r"\s+", "", str(s))


def station(s):
    return f"{float(s):.2f}".replace(".", ",")


KLASSEN = {"A": "sehr stark", "B": "mittel", "C": "sehr gering"}


def zeile(i, f):
    """An observation's row as the report writes it: number, station, code, text, clock, class,
    video time."""
    uhr = "–".join("12" if float(h) == 0 else str(h) for h in f["uhr"]) if f.get("uhr") else "–"
    k = str(f.get("klasse", "")).strip().upper()
    klasse = k + KLASSEN[k] if k in KLASSEN else ""
    zeit = f.get("xmlZeit") or "–"
    return f"{i + 1}{station(f['station'])}{f.get('code', '')}{f.get('text', '')}{uhr}{klasse}{zeit}"


class Zustandsbericht(unittest.TestCase):
    def schreibe_berichte(self, projekt, ablage_anlegen=True):
        ordner = tempfile.mkdtemp(prefix="rv-bericht-")
        self.addCleanup(shutil.rmtree, ordner, True)
        ablage = os.path.join(ordner, "ablage")
        if ablage_anlegen:
            os.mkdir(ablage)
        ergebnis = os.path.join(ordner, "ergebnis.json")
        umgebung = {k: v for k, v in os.environ.items() if k not in ("USERPROFILE",)}
        umgebung.update(RV_TEST_SKRIPT=SKRIPT, RV_TEST_ERGEBNIS=ergebnis, RV_TEST_SPEICHERN_ORDNER=ablage,
                        HOME=ordner, RV_UPDATE_URL="http://127.0.0.1:1/latest-viewer.json")
        with open(os.path.join(ordner, "viewer.log"), "w") as protokoll:
            viewer = subprocess.Popen([VIEWER, hilfe.AUTOMATISIERUNG, projekt], env=umgebung, cwd=ordner,
                                      stdout=protokoll, stderr=subprocess.STDOUT)
            try:
                e = hilfe.warte_auf(lambda: hilfe.lies_json(ergebnis), 180, "Ergebnis des Seitenskripts")
            finally:
                viewer.terminate()
                viewer.wait(10)
        self.assertNotIn("fehler", e, e)
        with zipfile.ZipFile(projekt) as z:
            P = json.loads(z.read("project.json"))
        dateien = sorted(os.listdir(ablage)) if os.path.isdir(ablage) else None
        return P, e, ablage, dateien

    def pruefe_pdf(self, pfad, bericht, leitungen, fotos):
        info = subprocess.run(["pdfinfo", pfad], check=True, capture_output=True, text=True).stdout
        self.assertRegex(info, r"Page size:\s+595(\.\d+)? x 842 pts \(A4\)")
        self.assertRegex(info, rf"Pages:\s+{bericht['blaetter']}\n")
        text = text_ohne_raum(pfad)
        for l in leitungen:
            for feld in (l["id"], f"{float(l['inspektionslaenge']):.2f}".replace(".", ",") + "m"):
                self.assertIn(ohne_raum(feld), text, feld)
            for i, f in enumerate(l.get("feststellungen", [])):
                self.assertIn(ohne_raum(zeile(i, f)), text, f"Leitung {l['id']}, Zeile {i + 1}")
        for n in range(1, bericht["blaetter"] + 1):
            self.assertIn(f"Seite{n}von{bericht['blaetter']}", text)
        bilder = subprocess.run(["pdfimages", "-list", pfad], check=True, capture_output=True, text=True).stdout
        self.assertEqual(len([z for z in bilder.splitlines()[2:] if z.strip()]), fotos)
        schriften = subprocess.run(["pdffonts", pfad], check=True, capture_output=True, text=True).stdout.splitlines()[2:]
        self.assertTrue(schriften)
        self.assertTrue(all(z.split()[-5] == "yes" for z in schriften), schriften)  # the column "emb"
        return text

    def bild(self, pfad, name):
        ziel = os.environ.get("RV_TEST_BILDER")
        if ziel:
            subprocess.run(["pdftoppm", "-r", "80", "-png", "-f", "1", "-l", "1", "-singlefile", pfad,
                            os.path.join(ziel, name)], check=True)

    def test_demo_beide_berichte(self):
        P, e, ablage, dateien = self.schreibe_berichte(DEMO)
        linie = next(l for l in P["leitungen"] if l["id"] == e["leitung"])
        name_linie = f"Zustandsbericht {linie['id']}.pdf"
        name_projekt = f"Zustandsbericht {P['name']}.pdf"
        self.assertEqual(dateien, sorted([name_linie, name_projekt]))
        self.assertEqual(e["linie"]["stand"], "Gespeichert: " + os.path.join(ablage, name_linie))
        self.assertEqual(e["projekt"]["stand"], "Gespeichert: " + os.path.join(ablage, name_projekt))
        fotos_linie = sum(1 for f in linie["feststellungen"] if f.get("foto"))
        fotos_alle = sum(1 for l in P["leitungen"] for f in l.get("feststellungen", []) if f.get("foto"))
        self.assertEqual(e["linie"]["fotos"], fotos_linie)
        self.assertEqual(e["projekt"]["fotos"], fotos_alle)
        self.assertEqual(e["projekt"]["zeilen"], sum(len(l.get("feststellungen", [])) for l in P["leitungen"]))

        text = self.pruefe_pdf(os.path.join(ablage, name_linie), e["linie"], [linie], fotos_linie)
        kopf = [P["name"], linie["id"], "DN125→150", "Steinzeug", "10,85m", "InspektioninFließrichtung",
                linie["videos"][0].get("quelleOriginal") or linie["videos"][0]["pfad"], "SchachtS1"]
        for feld in kopf:
            self.assertIn(ohne_raum(feld), text, feld)
        for m in (m for m in P.get("massnahmen", []) if m["leitung"] == linie["id"]):
            self.assertIn(ohne_raum(m["typ"]), text)
        self.assertIn("Haltungsgrafik", text)
        self.bild(os.path.join(ablage, name_linie), "bericht-leitung")

        text = self.pruefe_pdf(os.path.join(ablage, name_projekt), e["projekt"], P["leitungen"], fotos_alle)
        for feld in ("Zustandsbericht", "ÜbersichtderLeitungen", os.path.basename(DEMO), "Viewer-Version"):
            self.assertIn(ohne_raum(feld), text, feld)
        self.bild(os.path.join(ablage, name_projekt), "bericht-projekt")

    def test_importierter_export(self):
        """The DWA fixture with its photo (its videos left out) through rv3d-import: the manholes
        and the inspection date that the export names appear in the header."""
        ordner = tempfile.mkdtemp(prefix="rv-bericht-import-")
        self.addCleanup(shutil.rmtree, ordner, True)
        shutil.copy(os.path.join(medien.FIXTUREN, "dwa_2010.xml"), os.path.join(ordner, "export.xml"))
        medien.foto(os.path.join(ordner, "Fotos", "foto_s1s2_0250.jpg"))
        datei = os.path.join(ordner, "Kanal Süd.rv3d")
        r = subprocess.run([IMPORT, datei, os.path.join(ordner, "export.xml")], capture_output=True, text=True, timeout=120)
        self.assertEqual(r.returncode, 0, r.stderr)
        P, e, ablage, dateien = self.schreibe_berichte(datei)
        self.assertEqual(len(dateien), 2, dateien)
        linie = next(l for l in P["leitungen"] if l["id"] == e["leitung"])
        fotos_alle = sum(1 for l in P["leitungen"] for f in l.get("feststellungen", []) if f.get("foto"))
        text = self.pruefe_pdf(os.path.join(ablage, f"Zustandsbericht {linie['id']}.pdf"), e["linie"], [linie],
                               e["linie"]["fotos"])
        jahr, monat, tag = linie["inspektionsdatum"][:10].split("-")
        for feld in ("VonSchacht" + linie["vonSchacht"], "BisSchacht" + linie["bisSchacht"],
                     f"Inspektionsdatum{tag}.{monat}.{jahr}"):
            self.assertIn(feld, text)
        self.bild(os.path.join(ablage, f"Zustandsbericht {linie['id']}.pdf"), "bericht-import")
        self.pruefe_pdf(os.path.join(ablage, f"Zustandsbericht {P['name']}.pdf"), e["projekt"], P["leitungen"],
                        e["projekt"]["fotos"])
        self.assertEqual(e["projekt"]["fotos"], fotos_alle)
        self.assertEqual(fotos_alle, 1)

    def test_echte_dialoge_abbrechen(self):
        """Without a test folder: the real save dialog proposes the report's name and is
        cancelled; the print button opens the system's print dialog, cancelled as well."""
        ordner = tempfile.mkdtemp(prefix="rv-bericht-dialog-")
        self.addCleanup(shutil.rmtree, ordner, True)
        os.mkdir(os.path.join(ordner, "Downloads"))
        ergebnis = os.path.join(ordner, "ergebnis.json")
        umgebung = {k: v for k, v in os.environ.items() if k not in ("USERPROFILE", "RV_TEST_SPEICHERN_ORDNER")}
        umgebung.update(RV_TEST_SKRIPT=os.path.join(HIER, "bericht_dialog_pruefung.js"), RV_TEST_ERGEBNIS=ergebnis,
                        HOME=ordner, RV_UPDATE_URL="http://127.0.0.1:1/latest-viewer.json")
        with open(os.path.join(ordner, "viewer.log"), "w") as protokoll:
            viewer = subprocess.Popen([VIEWER, hilfe.AUTOMATISIERUNG, DEMO], env=umgebung, cwd=ordner,
                                      stdout=protokoll, stderr=subprocess.STDOUT)
            self.addCleanup(viewer.wait, 10)
            self.addCleanup(viewer.terminate)
            dialog = hilfe.warte_auf(lambda: fenster.fenster_mit_titel("Bericht speichern"), 120, "Speicherdialog")
            self.assertTrue(fenster.schliesse_mit_taste(dialog, "Escape"))
            druck = hilfe.warte_auf(lambda: fenster.fenster_mit_titel("Drucken") or fenster.fenster_mit_titel("Print"),
                                    60, "Druckdialog")
            self.assertTrue(fenster.schliesse_mit_taste(druck, "Escape"))
            e = hilfe.warte_auf(lambda: hilfe.lies_json(ergebnis), 60, "Ergebnis des Seitenskripts")
        self.assertNotIn("fehler", e, e)
        self.assertEqual(e["nachDialog"], "Speichern abgebrochen.")
        self.assertEqual(e["nachDruck"], "Speichern abgebrochen.")
        self.assertEqual(os.listdir(os.path.join(ordner, "Downloads")), [])
        self.assertIsNone(viewer.poll())

    def test_ordner_fehlt(self):
        """A folder that does not exist: WebKit's printer cannot create the temporary sibling,
        the page says so, and nothing is written."""
        P, e, ablage, dateien = self.schreibe_berichte(DEMO, ablage_anlegen=False)
        teil = os.path.join(ablage, f"Zustandsbericht {e['leitung']}.rv-teil")
        for bericht in (e["linie"], e["projekt"]):
            self.assertTrue(bericht["stand"].startswith("Speichern fehlgeschlagen: Drucken fehlgeschlagen: "), bericht)
        self.assertIn(teil, e["linie"]["stand"])
        self.assertIsNone(dateien)

    def test_feindliche_texte_als_text(self):
        ordner = tempfile.mkdtemp(prefix="rv-bericht-feind-")
        self.addCleanup(shutil.rmtree, ordner, True)
        quelle = os.path.join(ordner, "quelle")
        os.makedirs(os.path.join(quelle, "fotos"))
        subprocess.run(["convert", "-size", "320x240", "xc:#8a6d3b", os.path.join(quelle, "fotos", "f.jpg")], check=True)
        projekt = {
            "name": FEIND, "schaechte": [{"name": FEIND, "mitte": [0, 0, 0], "radius": 0.5, "sohle": -2}],
            "leitungen": [{
                "id": FEIND + " L", "achse": [[0, 0, -2], [10, 0, -2]], "inspektionslaenge": 10, "dn": 150, "material": FEIND,
                "fliessrichtung": "mit", "richtungQuelle": FEIND, "richtungHinweis": FEIND,
                "feststellungen": [{"station": 1, "code": FEIND, "text": FEIND, "klasse": "A", "foto": "fotos/f.jpg",
                                    "xmlZeit": FEIND, "uhr": [3]}],
            }],
            "massnahmen": [{"id": "m", "leitung": FEIND, "typ": FEIND, "von": 1, "bis": 2, "farbe": "#112233",
                            "kommentar": FEIND, "reihenfolge": 1}],
        }
        with open(os.path.join(quelle, "project.json"), "w", encoding="utf-8") as f:
            json.dump(projekt, f)
        datei = os.path.join(ordner, "feind.rv3d")
        subprocess.run([PACKEN, quelle, datei], check=True, capture_output=True)
        P, e, ablage, dateien = self.schreibe_berichte(datei)
        self.assertEqual(len(dateien), 2, dateien)
        for name in dateien:
            text = text_ohne_raum(os.path.join(ablage, name))
            # name, id, material, source, hint, code, text, clock-free time, manhole, measure type and comment
            self.assertGreaterEqual(text.count(ohne_raum(FEIND)), 10, name)
        self.assertEqual(e["projekt"]["fotos"], 1)
        self.assertIsNone(e["boese"])


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1] + sys.argv[1:])
