"""The demo project's PDF reports: written as PostScript with real text and turned into
PDF by ghostscript's ps2pdf, so that the PDF viewer has selectable text on several pages."""
import os
import subprocess
import sys

BREITE, HOEHE = 595, 842  # A4 in points
RAND = 56

# Characters outside Latin-1 that the standard PostScript fonts cannot show.
ERSATZ = {"–": "-", "—": "-", "→": "->", "„": "\"", "“": "\"", "”": "\"", "…": "...", "±": "+/-"}

KOPF_PS = """%!PS-Adobe-3.0
%%Creator: Rovena Demo
%%Pages: {seiten}
%%DocumentMedia: A4 595 842 0 () ()
%%EndComments
/umkodieren {{ findfont dup length dict begin {{1 index /FID ne {{def}} {{pop pop}} ifelse}} forall
  /Encoding ISOLatin1Encoding def currentdict end definefont pop }} def
/N /Helvetica umkodieren
/B /Helvetica-Bold umkodieren
/M /Courier umkodieren
"""


def ps_text(text):
    for alt, neu in ERSATZ.items():
        text = text.replace(alt, neu)
    out = []
    for c in text:
        o = ord(c)
        if c in "()\\":
            out.append("\\" + c)
        elif 32 <= o < 127:
            out.append(c)
        elif 160 <= o < 256:
            out.append(f"\\{o:03o}")
        else:
            out.append("?")
    return "(" + "".join(out) + ")"


class Seite:
    """Drawing operations of one page, top-down coordinates for convenience."""

    def __init__(self):
        self.ops = []

    def text(self, x, y, s, groesse=10, schrift="N", farbe=(0, 0, 0)):
        self.ops.append(f"{farbe[0]} {farbe[1]} {farbe[2]} setrgbcolor /{schrift} findfont {groesse} scalefont setfont "
                        f"{x:.1f} {HOEHE - y:.1f} moveto {ps_text(s)} show")

    def linie(self, x0, y0, x1, y1, breite=0.6, farbe=(0, 0, 0)):
        self.ops.append(f"{farbe[0]} {farbe[1]} {farbe[2]} setrgbcolor {breite} setlinewidth newpath "
                        f"{x0:.1f} {HOEHE - y0:.1f} moveto {x1:.1f} {HOEHE - y1:.1f} lineto stroke")

    def zug(self, punkte, breite=0.8, farbe=(0, 0, 0), zu=False, fuellung=None):
        pfad = " ".join(f"{x:.1f} {HOEHE - y:.1f} {'moveto' if i == 0 else 'lineto'}"
                        for i, (x, y) in enumerate(punkte))
        schluss = " closepath" if zu else ""
        if fuellung:
            self.ops.append(f"{fuellung[0]} {fuellung[1]} {fuellung[2]} setrgbcolor newpath {pfad}{schluss} fill")
        self.ops.append(f"{farbe[0]} {farbe[1]} {farbe[2]} setrgbcolor {breite} setlinewidth newpath {pfad}{schluss} stroke")

    def kreis(self, x, y, r, farbe=(0, 0, 0), fuellung=None):
        if fuellung:
            self.ops.append(f"{fuellung[0]} {fuellung[1]} {fuellung[2]} setrgbcolor newpath "
                            f"{x:.1f} {HOEHE - y:.1f} {r} 0 360 arc fill")
        self.ops.append(f"{farbe[0]} {farbe[1]} {farbe[2]} setrgbcolor 0.8 setlinewidth newpath "
                        f"{x:.1f} {HOEHE - y:.1f} {r} 0 360 arc stroke")

    def tabelle(self, y, spalten, zeilen, groesse=8.5):
        """Rows of cells at the given x positions; the first row is the bold heading."""
        for n, zeile in enumerate(zeilen):
            for x, zelle in zip(spalten, zeile):
                self.text(x, y, str(zelle), groesse, "B" if n == 0 else "N")
            if n == 0:
                self.linie(RAND, y + 4, BREITE - RAND, y + 4, 0.5)
            y += groesse + 6
        return y


def dokument(titel, seiten, untertitel):
    """Frames every page with the header, title and page count."""
    teile = [KOPF_PS.format(seiten=len(seiten))]
    for n, s in enumerate(seiten, 1):
        rahmen = Seite()
        rahmen.zug([(0, 0), (BREITE, 0), (BREITE, 44), (0, 44)], 0, (0.11, 0.2, 0.3), True, (0.11, 0.2, 0.3))
        rahmen.text(RAND, 28, "Kanalservice Mittelhessen GmbH · Grundstücksentwässerung", 10, "B", (1, 1, 1))
        rahmen.text(BREITE - RAND - 150, 28, "Lindenstraße 12, 35390 Gießen", 9, "N", (1, 1, 1))
        rahmen.text(RAND, 78, titel, 17, "B")
        rahmen.text(RAND, 96, untertitel, 10, "N", (0.3, 0.3, 0.3))
        rahmen.linie(RAND, HOEHE - 40, BREITE - RAND, HOEHE - 40, 0.4)
        rahmen.text(RAND, HOEHE - 26, "Inspektion vom 12.03.2026 · Bearbeiter: M. Schäfer", 8)
        rahmen.text(BREITE - RAND - 60, HOEHE - 26, f"Seite {n} von {len(seiten)}", 8)
        teile.append(f"%%Page: {n} {n}\n" + "\n".join(rahmen.ops + s.ops) + "\nshowpage\n")
    return "".join(teile) + "%%EOF\n"


def absatz(seite, y, text, breite=95, groesse=10):
    """Plain left-aligned paragraph, wrapped by characters."""
    woerter, zeile = text.split(), ""
    for w in woerter:
        if len(zeile) + len(w) + 1 > breite:
            seite.text(RAND, y, zeile, groesse)
            y += groesse + 4
            zeile = w
        else:
            zeile = (zeile + " " + w).strip()
    if zeile:
        seite.text(RAND, y, zeile, groesse)
        y += groesse + 4
    return y + 6


def meter(m):
    return f"{m:.2f}".replace(".", ",") + " m"


# ---------------------------------------------------------------- the documents


def deckblatt(p, leitungen):
    s1 = Seite()
    y = 140
    for k, v in [("Objekt", "Einfamilienhaus mit Garage, Lindenstraße 12, 35390 Gießen"),
                 ("Auftraggeber", "Familie Becker, Lindenstraße 12, 35390 Gießen"),
                 ("Auftrag", "Dichtheitsprüfung und Zustandserfassung nach DIN 1986-30"),
                 ("Inspektion", "12.03.2026, Kamerafahrwagen und Schiebekamera"),
                 ("Kodierung", "DIN EN 13508-2, Austausch im DWA-M 150-Format"),
                 ("Bearbeiter", "Martin Schäfer, zertifizierter Kanalinspekteur")]:
        s1.text(RAND, y, k, 10, "B")
        s1.text(RAND + 110, y, v, 10)
        y += 18
    y += 14
    s1.text(RAND, y, "Untersuchte Leitungen", 12, "B")
    zeilen = [["Leitung", "Bezeichnung", "Länge", "DN", "Werkstoff", "Richtung"]]
    for l, roh in zip(leitungen, p.LEITUNGEN):
        zeilen.append([l["id"], roh["bezeichnung"], meter(l["inspektionslaenge"]), l["dn"], l["material"],
                       l["fliessrichtung"]])
    y = s1.tabelle(y + 20, [RAND, RAND + 48, RAND + 250, RAND + 300, RAND + 335, RAND + 445], zeilen)
    y = absatz(s1, y + 16, "Die Grundleitungen unter dem Kellerboden wurden von der Reinigungsöffnung im Kellerflur "
               "aus befahren, die Sammelleitung und der Anschlusskanal von den Schächten S1 und S2. Die Fallleitung "
               "wurde von der Revisionsöffnung im Erdgeschoss aus mit der Schiebekamera untersucht.")
    s2 = Seite()
    s2.text(RAND, 140, "Schadensklassen", 12, "B")
    y = 160
    for k, name, text in [("A", "sehr stark", "Sofortiger Handlungsbedarf, Standsicherheit oder Dichtheit nicht gegeben"),
                          ("B", "mittel", "Sanierung mittelfristig, Schaden kann sich verschlimmern"),
                          ("C", "sehr gering", "Beobachten, Sanierung im Zuge anderer Arbeiten")]:
        s2.text(RAND, y, f"Klasse {k}", 10, "B")
        s2.text(RAND + 70, y, f"{name}: {text}", 10)
        y += 18
    s2.text(RAND, y + 20, "Inhalt der Projektdatei", 12, "B")
    y += 40
    for t in ["Lageplan Grundstücksentwässerung (M 1:200)", "Zustandsbericht mit Sanierungsempfehlung",
              "Inspektionsberichte der Leitungen GL 01, GL 02 und AK 04", "Schachtprotokolle S1 und S2",
              "Inspektionsvideos aller Leitungen mit Zeitmarken", "Fotos der Feststellungen und der Umgebung"]:
        s2.text(RAND + 10, y, "- " + t, 10)
        y += 16
    return [s1, s2]


def lageplan(p, leitungen):
    s1 = Seite()
    # site coordinates to the page: x from -18 m, y from -13 m, 14 points per metre
    def pt(x, y):
        return RAND + 20 + (x + 18) * 9.0, 640 - (y + 13) * 9.0

    for umriss in [g for g in p.GEBAEUDE]:
        s1.zug([pt(x, y) for x, y, _ in umriss], 1.2, (0.2, 0.2, 0.2), True, (0.9, 0.88, 0.84))
    s1.text(*pt(4.5, 9.5), "Haus 12", 10, "B")
    s1.text(*pt(15.0, 9.0), "Garage", 9, "B")
    farben = [(0.1, 0.4, 0.8), (0.1, 0.6, 0.3), (0.6, 0.3, 0.1), (0.5, 0.2, 0.6)]
    for l, farbe in zip(leitungen, farben):
        s1.zug([pt(x, y) for x, y, _ in l["achse"]], 2.2, farbe)
        x, y, _ = l["achse"][len(l["achse"]) // 2]
        s1.text(pt(x, y)[0] + 6, pt(x, y)[1] - 4, f"{l['id']} DN {l['dn']}", 8, "B", farbe)
    for s in p.SCHAECHTE:
        x, y = pt(s["mitte"][0], s["mitte"][1])
        s1.kreis(x, y, 6, (0, 0, 0), (1, 1, 1))
        s1.text(x + 9, y + 3, s["name"], 9, "B")
    s1.linie(RAND, pt(0, -10)[1], BREITE - RAND, pt(0, -10)[1], 0.5, (0.5, 0.5, 0.5))
    s1.text(RAND + 10, pt(0, -10)[1] + 14, "Lindenstraße (öffentlicher Kanal DN 300)", 9, "N", (0.4, 0.4, 0.4))
    s1.zug([(BREITE - RAND - 20, 160), (BREITE - RAND - 26, 180), (BREITE - RAND - 14, 180)], 1, (0, 0, 0), True, (0, 0, 0))
    s1.text(BREITE - RAND - 24, 152, "N", 11, "B")
    s1.linie(RAND + 20, 700, RAND + 20 + 90, 700, 2)
    s1.text(RAND + 20, 714, "10 m", 9)
    s2 = Seite()
    s2.text(RAND, 140, "Schächte", 12, "B")
    zeilen = [["Schacht", "Rechts (x)", "Hoch (y)", "Deckel", "Sohle", "Tiefe", "Durchmesser"]]
    for s in p.SCHAECHTE:
        x, y, z = s["mitte"]
        zeilen.append([s["name"], meter(x), meter(y), meter(z), meter(s["sohle"]), meter(z - s["sohle"]),
                       f"DN {int(s['radius'] * 2000)}"])
    y = s2.tabelle(160, [RAND, RAND + 60, RAND + 130, RAND + 200, RAND + 260, RAND + 320, RAND + 380], zeilen)
    absatz(s2, y + 20, "Koordinaten in Metern bezogen auf den Grenzpunkt an der Südwestecke des Grundstücks; "
           "Höhen bezogen auf die Geländeoberkante am Haus (±0,00 = 158,42 m ü. NHN).")
    return [s1, s2]


def leitungsbericht(p, l, roh):
    s1 = Seite()
    y = 140
    for k, v in [("Leitung", f"{l['id']} · {roh['bezeichnung']}"), ("Nennweite", f"DN {l['dn']}"),
                 ("Werkstoff", l["material"]), ("Inspektionslänge", meter(l["inspektionslaenge"])),
                 ("Fließrichtung", {"mit": "in Fließrichtung inspiziert", "gegen": "gegen die Fließrichtung inspiziert"}
                  .get(l["fliessrichtung"], "unbekannt"))]:
        s1.text(RAND, y, k, 10, "B")
        s1.text(RAND + 110, y, v, 10)
        y += 16
    s1.text(RAND, y + 16, "Feststellungen", 12, "B")
    zeilen = [["Station", "Code", "Beschreibung", "Uhr", "Klasse", "Zeit"]]
    for e in l["feststellungen"]:
        uhr = "-".join(str(u or 12) for u in e.get("uhr", []))
        zeilen.append([meter(e["station"]), e["code"], e["text"][:58], uhr, e.get("klasse", ""), e.get("xmlZeit", "")])
    s1.tabelle(y + 36, [RAND, RAND + 52, RAND + 90, RAND + 370, RAND + 405, RAND + 440], zeilen)
    s2 = Seite()
    s2.text(RAND, 140, "Bewertung", 12, "B")
    klassen = sorted({e.get("klasse") for e in l["feststellungen"] if e.get("klasse")})
    text = (f"In der Leitung {l['id']} wurden {len(l['feststellungen'])} Feststellungen erfasst. "
            + (f"Schäden der Klassen {', '.join(klassen)} wurden festgestellt. " if klassen
               else "Es wurden keine Schäden festgestellt. ")
            + "Die Fotos der Feststellungen sind in der Projektdatei enthalten und im Viewer an der jeweiligen "
            "Station abrufbar.")
    y = absatz(s2, 160, text)
    s2.text(RAND, y + 10, "Geplante Maßnahmen", 12, "B")
    y += 30
    for m in [m for m in p.MASSNAHMEN if m["leitung"] == l["id"]]:
        s2.text(RAND, y, f"{m['reihenfolge']}. {m['typ']} ({meter(m['von'])} bis {meter(m['bis'])})", 10, "B")
        s2.text(RAND + 14, y + 13, m["kommentar"], 9)
        y += 32
    return [s1, s2]


def zustandsbericht(p, leitungen):
    seiten = []
    s1 = Seite()
    y = absatz(s1, 140, "Die Grundstücksentwässerung des Hauses Lindenstraße 12 ist in Teilen nicht dicht. In der "
               "Grundleitung GL 01 liegt ein Rohrbruch mit Scherbenbildung (Klasse A) vor, im Anschlusskanal AK 04 "
               "eine verschobene Verbindung mit Ringspalt (Klasse A). Beide Schäden sind kurzfristig zu sanieren.")
    s1.text(RAND, y + 10, "Schäden je Leitung", 12, "B")
    zeilen = [["Leitung", "Klasse A", "Klasse B", "Klasse C", "ohne Klasse"]]
    for l in leitungen:
        k = [e.get("klasse") or "" for e in l["feststellungen"]]
        zeilen.append([l["id"], k.count("A"), k.count("B"), k.count("C"), k.count("")])
    s1.tabelle(y + 30, [RAND, RAND + 90, RAND + 170, RAND + 250, RAND + 330], zeilen)
    seiten.append(s1)
    s2 = Seite()
    s2.text(RAND, 140, "Sanierungsempfehlung", 12, "B")
    zeilen = [["Nr.", "Leitung", "Verfahren", "von", "bis", "Bemerkung"]]
    for m in p.MASSNAHMEN:
        zeilen.append([m["reihenfolge"], m["leitung"], m["typ"], meter(m["von"]), meter(m["bis"]), m["kommentar"][:40]])
    s2.tabelle(160, [RAND, RAND + 26, RAND + 76, RAND + 196, RAND + 246, RAND + 296], zeilen, 8)
    seiten.append(s2)
    s3 = Seite()
    s3.text(RAND, 140, "Kostenschätzung (netto)", 12, "B")
    zeilen = [["Position", "Menge", "Einheitspreis", "Betrag"],
              ["Baustelleneinrichtung", "1 psch", "450,00 EUR", "450,00 EUR"],
              ["Hochdruckreinigung", "30 m", "6,50 EUR", "195,00 EUR"],
              ["Kurzliner DN 125/150", "3 Stk", "620,00 EUR", "1.860,00 EUR"],
              ["Bogenliner DN 125", "1 Stk", "780,00 EUR", "780,00 EUR"],
              ["Schlauchliner DN 150", "14,1 m", "185,00 EUR", "2.608,50 EUR"],
              ["Anschlüsse öffnen/auffräsen", "2 Stk", "240,00 EUR", "480,00 EUR"],
              ["Summe", "", "", "6.373,50 EUR"]]
    y = s3.tabelle(160, [RAND, RAND + 200, RAND + 280, RAND + 380], zeilen)
    absatz(s3, y + 20, "Die Kostenschätzung beruht auf den Einheitspreisen des Jahres 2026 und ersetzt kein Angebot.")
    seiten.append(s3)
    return seiten


def schachtprotokoll(p, schacht):
    s1 = Seite()
    x, y0, z = schacht["mitte"]
    y = 140
    for k, v in [("Schacht", schacht["name"]), ("Lage", f"x = {meter(x)}, y = {meter(y0)}"),
                 ("Deckelhöhe", meter(z)), ("Sohlhöhe", meter(schacht["sohle"])),
                 ("Schachttiefe", meter(z - schacht["sohle"])), ("Durchmesser", f"DN {int(schacht['radius'] * 2000)}"),
                 ("Bauart", "Betonfertigteil mit Kunststoffgerinne"), ("Abdeckung", "Klasse B 125, verschraubt")]:
        s1.text(RAND, y, k, 10, "B")
        s1.text(RAND + 110, y, v, 10)
        y += 16
    s1.text(RAND, y + 14, "Zustand", 12, "B")
    absatz(s1, y + 34, "Schachtwände ohne Risse, Steigeisen leicht korrodiert. Gerinne intakt, geringe Ablagerungen "
           "in der Berme. Die Anschlüsse sind dicht eingebunden.")
    s2 = Seite()
    s2.text(RAND, 140, "Anschlüsse", 12, "B")
    zeilen = [["Leitung", "Richtung", "Höhe Sohle"]]
    for l in p.LEITUNGEN:
        for ende, richtung in ((l["achse"][0], "abgehend"), (l["achse"][-1], "zulaufend")):
            if abs(ende[0] - x) < 0.7 and abs(ende[1] - y0) < 0.7:
                zeilen.append([l["id"], richtung, meter(ende[2])])
    s2.tabelle(160, [RAND, RAND + 100, RAND + 200], zeilen)
    return [s1, s2]


def schreibe_dokumente(ziel, arbeit, p, leitungen):
    """Writes doc/{id}.pdf for every document and returns the `dokumente` records."""
    nach_id = {l["id"]: l for l in leitungen}
    roh_nach_id = {l["id"]: l for l in p.LEITUNGEN}
    schacht_nach_name = {s["name"]: s for s in p.SCHAECHTE}
    datensaetze = []
    for id_, titel, leitung, schacht, original in p.DOKUMENTE:
        if id_ == "deckblatt":
            seiten = deckblatt(p, leitungen)
        elif id_ == "lageplan":
            seiten = lageplan(p, leitungen)
        elif id_ == "zustandsbericht":
            seiten = zustandsbericht(p, leitungen)
        elif leitung:
            seiten = leitungsbericht(p, nach_id[leitung], roh_nach_id[leitung])
        else:
            seiten = schachtprotokoll(p, schacht_nach_name[schacht])
        untertitel = (f"zur Leitung {leitung}" if leitung else f"zu Schacht {schacht}" if schacht
                      else "Projekt Lindenstraße 12")
        ps = os.path.join(arbeit, id_ + ".ps")
        with open(ps, "w", encoding="latin-1") as f:
            f.write(dokument(titel, seiten, untertitel))
        datei = f"doc/{id_}.pdf"
        r = subprocess.run(["ps2pdf", "-sPAPERSIZE=a4", ps, os.path.join(ziel, datei)], capture_output=True, text=True)
        if r.returncode != 0:
            sys.exit(f"erzeuge_demo: ps2pdf scheiterte für {id_}: {r.stderr.strip()}")
        satz = {"id": id_, "titel": titel, "datei": datei, "original": original,
                "groesse": os.path.getsize(os.path.join(ziel, datei))}
        if leitung:
            satz["leitung"] = leitung
        if schacht:
            satz["schacht"] = schacht
        datensaetze.append(satz)
    return datensaetze
