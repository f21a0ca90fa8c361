"""The demo container: real ZIP tools accept it, it passes its own integrity check, every
file project.json names is in it, and it shows what the demo promises a new user."""
import hashlib
import json
import os
import subprocess
import sys
import tempfile
import unittest

import leser

DEMO = None
BLOCK = 8388608

M_TYPEN = ["Streckenliner", "Kurzliner", "Bogenliner", "Leitung vorbereiten", "Abzweig öffnen / erhalten",
           "Abzweig auffräsen", "Fräsarbeiten", "Sonstige Maßnahme"]
VORSCHAU = {"ohne", "kurz", "bogen", "strecke", "abzweig"}


def lauf(*befehl):
    return subprocess.run(list(befehl), capture_output=True, text=True)


def genannte_dateien(p):
    """Every entry name that project.json refers to."""
    namen = set()
    for l in p["leitungen"]:
        for v in l.get("videos", []):
            namen.add(v["pfad"])
        for e in l.get("feststellungen", []):
            namen.update(e[k] for k in ("foto", "video") if k in e)
    namen.update(d["datei"] for d in p.get("dokumente", []))
    namen.update(u["foto"] for u in p.get("umgebungsfotos", []))
    return namen


class Demo(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.eintraege, cls.manifest, _ = leser.oeffne(DEMO)
        cls.p = json.loads(leser.lies(DEMO, cls.eintraege, "project.json"))

    def daten(self, name):
        return leser.lies(DEMO, self.eintraege, name)

    def test_werkzeuge_lesen_den_container(self):
        for befehl in (["python3", "-m", "zipfile", "-t", DEMO], ["unzip", "-tq", DEMO], ["zipinfo", DEMO]):
            with self.subTest(befehl[0]):
                r = lauf(*befehl)
                self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
        zeilen = lauf("zipinfo", DEMO).stdout.splitlines()[2:-1]
        self.assertTrue(all(z.split()[5] == "stor" for z in zeilen), "alle Einträge gespeichert")

    def test_eigene_integritaetspruefung(self):
        self.assertEqual(self.manifest["format"], "rv3d")
        self.assertEqual(self.manifest["formatVersion"], "0.3")
        gelistet = {d["pfad"] for d in self.manifest["dateien"]}
        self.assertEqual(gelistet, set(self.eintraege) - {"manifest.json"})
        for d in self.manifest["dateien"]:
            daten = self.daten(d["pfad"])
            self.assertEqual(d["groesse"], len(daten), d["pfad"])
            if "bloecke" in d:
                soll = [hashlib.sha256(daten[i:i + BLOCK]).hexdigest() for i in range(0, len(daten), BLOCK)]
                self.assertEqual(d["bloecke"], soll, d["pfad"])
            else:
                self.assertEqual(d["sha256"], hashlib.sha256(daten).hexdigest(), d["pfad"])

    def test_alle_genannten_dateien_sind_drin(self):
        genannt = genannte_dateien(self.p)
        self.assertEqual(sorted(genannt - set(self.eintraege)), [])
        # and nothing sits in the container that the project does not use
        self.assertEqual(sorted(set(self.eintraege) - genannt - {"manifest.json", "project.json"}), [])
        for d in self.p["dokumente"]:
            self.assertEqual(d["groesse"], self.eintraege[d["datei"]][0], d["datei"])
            self.assertEqual(d["datei"], f"doc/{d['id']}.pdf")

    def test_zeigt_was_die_demo_verspricht(self):
        p = self.p
        ls = p["leitungen"]
        fs = [e for l in ls for e in l["feststellungen"]]
        sync = [l["videos"][0].get("synchronisation", {}) for l in ls]
        massn = p["massnahmen"]
        haeuser = p["umgebung"]["gebaeude3d"]
        ids = {l["id"] for l in ls}
        faelle = {
            "Bögen": any(len(l["achse"]) >= 3 for l in ls),
            "senkrechte Strecke": any(a[0] == b[0] and a[1] == b[1] and a[2] != b[2]
                                      for l in ls for a, b in zip(l["achse"], l["achse"][1:])),
            "Fließrichtungen": {"mit", "gegen"} <= {l["fliessrichtung"] for l in ls}
                               and any(l["fliessrichtung"] not in ("mit", "gegen") and l.get("richtungHinweis")
                                       for l in ls),
            "Material als Code und in Worten": any(l["material"].isupper() for l in ls)
                                              and any(" " in l["material"] or l["material"].istitle() for l in ls),
            "Schächte": len(p["schaechte"]) >= 2,
            "Gebäudeumrisse": len(p["gebaeude"]) >= 1,
            "Abzweige": any(l.get("abzweige") for l in ls),
            "Uhr Punkt, Bereich, 0": any(len(e.get("uhr", [])) == 1 for e in fs)
                                     and any(len(e.get("uhr", [])) == 2 for e in fs)
                                     and any(e.get("uhr") == [0] for e in fs),
            "Klassen A, B, C und keine": {"A", "B", "C"} <= {e.get("klasse") for e in fs}
                                         and any(not e.get("klasse") for e in fs),
            "Revisions- und Reinigungsöffnung": any("Revisionsöffnung" in e["text"] for e in fs)
                                                and any("Reinigungsöffnung" in e["text"] for e in fs),
            "AEC, AED, Materialwechsel auf PVC": {"AEC", "AED"} <= {e["code"] for e in fs}
                                                 and any(e["text"] == "Materialwechsel auf PVC" for e in fs),
            "Wechsel bestätigt und verworfen": {"bestaetigt", "verworfen"}
                                               <= {w["status"] for l in ls for w in l.get("wechsel", [])},
            "Fotos und Videos der Feststellungen": any("foto" in e for e in fs)
                                                   and any("video" in e and "videoOriginal" in e for e in fs),
            "XML-Zeiten": any("xmlZeit" in e and "xmlZeitSek" in e for e in fs),
            "Synchronisation bestätigt, vorgeschlagen, keine":
                any(s.get("status") == "bestaetigt" and len(s.get("anker", [])) >= 2 for s in sync)
                and any(s.get("status") == "vorschlag_xml_zeit" for s in sync) and any(not s for s in sync),
            "alle Verfahren": set(M_TYPEN) <= {m["typ"] for m in massn},
            "alle Vorschauarten": VORSCHAU <= {m.get("vorschau") for m in massn},
            "Maßnahmen an bestehenden Leitungen und eine an keiner":
                sum(m["leitung"] not in ids for m in massn) == 1,
            "Punktmaßnahme, verschachtelte Maßnahmen, eigenes Verfahren":
                any(m["bis"] - m["von"] < 0.05 for m in massn)
                and any(a["leitung"] == b["leitung"] and a["von"] <= b["von"] and b["bis"] <= a["bis"] and a is not b
                        for a in massn for b in massn)
                and any(m["typ"] not in M_TYPEN and m.get("vorschau") not in VORSCHAU for m in massn)
                and any(m["typ"] not in M_TYPEN and m.get("vorschau") == "abzweig" for m in massn),
            "Dokumente zu Leitung, Projekt, Schacht": any("leitung" in d for d in p["dokumente"])
                                                      and any("schacht" in d for d in p["dokumente"])
                                                      and any("leitung" not in d and "schacht" not in d
                                                              for d in p["dokumente"]),
            "Umgebungsfotos platziert und nicht": any(u.get("punkt") for u in p["umgebungsfotos"])
                                                  and any(u.get("punkt") is None for u in p["umgebungsfotos"]),
            "3D-Gebäude mit einem Hauptgebäude": sum(bool(h["hauptgebaeude"]) for h in haeuser) == 1
                                                and all({"dach", "wand"} <= {f["art"] for f in h["flaechen"]}
                                                        for h in haeuser),
            "Geschosse": any(g["gebaeude"] < len(p["gebaeude"]) and g["stockwerke"] for g in p["geschosse"]),
        }
        for titel, erfuellt in faelle.items():
            with self.subTest(titel):
                self.assertTrue(erfuellt)

    def test_videos_und_zeitmarken(self):
        with tempfile.TemporaryDirectory() as tmp:
            for l in self.p["leitungen"]:
                with self.subTest(l["id"]):
                    video = l["videos"][0]
                    datei = os.path.join(tmp, "v.mp4")
                    daten = self.daten(video["pfad"])
                    with open(datei, "wb") as f:
                        f.write(daten)
                    r = lauf("ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                             "stream=codec_name,pix_fmt,width,height:format=duration", "-of", "json", datei)
                    info = json.loads(r.stdout)
                    strom = info["streams"][0]
                    self.assertEqual((strom["codec_name"], strom["pix_fmt"]), ("h264", "yuv420p"))
                    dauer = float(info["format"]["duration"])
                    self.assertTrue(20 <= dauer <= 40, dauer)
                    # +faststart: the index comes before the media data
                    self.assertLess(daten.find(b"moov"), daten.find(b"mdat"))
                    anker = video.get("synchronisation", {}).get("anker", [])
                    zeiten = [a["zeit"] for a in anker] + [e["xmlZeitSek"] for e in l["feststellungen"]
                                                           if "xmlZeitSek" in e]
                    self.assertTrue(all(0 <= t <= dauer for t in zeiten), zeiten)
                    for e in l["feststellungen"]:
                        if "xmlZeit" in e:
                            h, m, s = map(int, e["xmlZeit"].split(":"))
                            self.assertEqual(h * 3600 + m * 60 + s, e["xmlZeitSek"])
                    # anchors rise with the metres: the camera never drives backwards
                    paare = sorted((a["zeit"], a["meter"]) for a in anker)
                    self.assertEqual(paare, sorted(paare, key=lambda x: (x[1], x[0])))

    def test_pdfs_mehrseitig_mit_text(self):
        with tempfile.TemporaryDirectory() as tmp:
            for d in self.p["dokumente"]:
                with self.subTest(d["id"]):
                    datei = os.path.join(tmp, "d.pdf")
                    with open(datei, "wb") as f:
                        f.write(self.daten(d["datei"]))
                    r = lauf("gs", "-q", "-dNODISPLAY", "-dNOSAFER", "-c",
                             f"({datei}) (r) file runpdfbegin pdfpagecount = quit")
                    self.assertGreaterEqual(int(r.stdout.strip()), 2, r.stderr)
                    text = lauf("gs", "-q", "-sDEVICE=txtwrite", "-dFirstPage=1", "-dLastPage=2", "-o", "-", datei).stdout
                    self.assertIn(d["titel"], text)


if __name__ == "__main__":
    DEMO = os.path.abspath(sys.argv.pop(1))
    unittest.main()
