"""The demo project's content: a small house-drain inspection at Lindenstraße 12 in Gießen.

Pure data and geometry, no files: erzeuge_demo.py turns it into project.json and media.
All positions are metres from a site origin at the south-west corner of the plot,
x east, y north, z up; ground level is z = 0.
"""
import math

FPS = 15
DATUM = "12.03.2026"

# Building outlines of the site plan (project key `gebaeude`); index 0 is the house.
HAUS = [[0.0, 4.0, 0.0], [12.0, 4.0, 0.0], [12.0, 14.0, 0.0], [0.0, 14.0, 0.0]]
GARAGE = [[14.0, 6.0, 0.0], [20.0, 6.0, 0.0], [20.0, 12.0, 0.0], [14.0, 12.0, 0.0], [14.0, 6.0, 0.0]]
GEBAEUDE = [HAUS, GARAGE]

SCHAECHTE = [
    {"name": "S1", "mitte": [5.0, -1.5, 0.0], "radius": 0.5, "sohle": -3.3},
    {"name": "S2", "mitte": [5.0, -6.5, -0.05], "radius": 0.5, "sohle": -3.45},
    {"name": "S3", "mitte": [18.0, -11.0, -0.2], "radius": 0.625, "sohle": -4.2},
]


def laenge(achse):
    return sum(math.dist(a, b) for a, b in zip(achse, achse[1:]))


def punkt_bei(achse, station, inspektionslaenge):
    """Point on the axis at a station, placed in proportion to the axis length."""
    ziel = max(0.0, min(1.0, station / inspektionslaenge)) * laenge(achse)
    for a, b in zip(achse, achse[1:]):
        d = math.dist(a, b)
        if ziel <= d or b is achse[-1]:
            f = 0 if d == 0 else min(1.0, ziel / d)
            return [round(a[i] + f * (b[i] - a[i]), 3) for i in range(3)]
        ziel -= d
    return list(achse[-1])


def f(station, code, text, **mehr):
    """One observation record."""
    e = {"station": station, "code": code, "text": text}
    e.update(mehr)
    return e


# Lines in display order. `fahrt` is the camera's travel: (seconds of travel to the next
# stop) per observation, so the video's metre counter and the time anchors come from the
# same knots. `sync` says which kind of coupling the line gets.
LEITUNGEN = [
    {
        "id": "GL 01",
        "bezeichnung": "Grundleitung Haus 12 → S1",
        "achse": [[3.0, 9.0, -2.95], [3.0, 5.5, -3.0], [4.2, 2.0, -3.08], [5.0, -1.5, -3.2]],
        "inspektionslaenge": 10.85,
        "dn": 125,
        "material": "STZ",
        "fliessrichtung": "mit",
        "richtungQuelle": "aus DWA-XML (Inspektionsrichtung in Fließrichtung)",
        "sync": "bestaetigt",
        "feststellungen": [
            f(0.0, "BCD", "Inspektionsbeginn an der Reinigungsöffnung im Kellerflur"),
            f(1.35, "BAB", "Riss, längs, Rissbreite unter 1 mm", uhr=[11, 1], klasse="C", foto=True),
            f(3.5, "BCC", "Bogen 30°, nach rechts"),
            f(4.2, "BCA", "Anschluss, Abzweig 45°, DN 100, offen", uhr=[2]),
            f(5.8, "BAJ", "Verschobene Verbindung, axial, 15 mm", uhr=[0], klasse="B", foto=True, video=True),
            f(7.2, "BCC", "Bogen 30°, nach links"),
            f(8.4, "BAB", "Rohrbruch mit Scherbenbildung, Boden sichtbar", uhr=[4, 8], klasse="A", foto=True, video=True),
            f(9.1, "AEC", "Querschnittsänderung auf DN 150", wert1="150"),
            f(10.85, "BDB", "Einmündung in Schacht S1, Inspektionsende", klasse=""),
        ],
        "abzweige": [{"station": 4.2, "versatz": [0.55, 0.25, 0.25]}],
        "wechsel": [],
    },
    {
        "id": "GL 02",
        "bezeichnung": "Sammelleitung S1 → S2",
        # inspected from S2 upstream towards S1, against the flow
        "achse": [[5.0, -6.5, -3.45], [5.0, -1.5, -3.3]],
        "inspektionslaenge": 5.0,
        "dn": 150,
        "material": "Polyvinylchlorid modifiziert",
        "fliessrichtung": "gegen",
        "richtungQuelle": "aus DWA-XML (gegen die Fließrichtung inspiziert)",
        "sync": "vorschlag_xml_zeit",
        "feststellungen": [
            f(0.0, "BCD", "Inspektionsbeginn in Schacht S2"),
            f(1.1, "BCA", "Anschluss Regenfallrohr, DN 100, von links", uhr=[9]),
            f(2.4, "AED", "Werkstoff, Steinzeug", kennzeichen="STZ"),
            f(3.05, "BAB", "Umfangsriss, Rissbreite 1 mm", uhr=[3, 9], klasse="C"),
            f(3.9, "BBA", "Wurzeleinwuchs, Feinwurzeln an der Muffe", uhr=[10, 2], klasse="B", foto=True),
            f(5.0, "BDB", "Schacht S1 erreicht, Inspektionsende"),
        ],
        "abzweige": [{"station": 1.1, "versatz": [-0.6, 0.3, 0.2]}],
        # the material change recorded at 2,40 m was checked on site and confirmed
        "wechsel": [{"id": "w-gl02-1", "typ": "material", "station": 2.4, "wert": "Steinzeug",
                     "status": "bestaetigt", "quelle": "Ortstermin 14.03.2026, Herr Becker",
                     "autoId": "aed-2.4-Steinzeug"}],
    },
    {
        "id": "FL 03",
        "bezeichnung": "Fallleitung Küche/Bad → Grundleitung",
        # down the wall from the ground floor, then along the cellar to GL 01
        "achse": [[9.0, 11.0, 0.3], [9.0, 11.0, -2.6], [9.0, 9.5, -2.75], [3.4, 9.0, -2.93]],
        "inspektionslaenge": 9.8,
        "dn": 100,
        "material": "GG",
        "fliessrichtung": "unbekannt",
        "richtungHinweis": "Fließrichtung nicht aus der Inspektion ableitbar – von der Revisionsöffnung aus befahren, bitte vor Ort prüfen.",
        "sync": None,
        "feststellungen": [
            f(0.0, "BCD", "Inspektionsbeginn an der Revisionsöffnung im Erdgeschoss"),
            f(2.9, "BCC", "Bogen 87°, Übergang Fallleitung in liegende Leitung"),
            f(3.4, "BAF", "Korrosion, Oberfläche rau, Ablagerungen", uhr=[5, 7], klasse="B", foto=True),
            f(6.2, "AED", "Werkstoff, PVC-U", kennzeichen="PVCU"),
            f(9.8, "BDB", "Anschluss an GL 01 erreicht, Inspektionsende"),
        ],
        "abzweige": [],
        "wechsel": [],
    },
    {
        "id": "AK 04",
        "bezeichnung": "Anschlusskanal S2 → öffentlicher Kanal",
        "achse": [[5.0, -6.5, -3.45], [8.0, -9.0, -3.6], [18.0, -11.0, -4.0]],
        "inspektionslaenge": 14.1,
        "dn": 150,
        "material": "Steinzeug",
        "fliessrichtung": "mit",
        "richtungQuelle": "aus DWA-XML (Inspektionsrichtung in Fließrichtung)",
        "sync": "offen",
        "tempo": 0.75,
        "feststellungen": [
            f(0.0, "BCD", "Inspektionsbeginn im Übergabeschacht S2"),
            f(2.3, "BAB", "Längsriss in der Sohle", uhr=[6], klasse="B", foto=True),
            f(3.9, "BCC", "Bogen 45°, nach links"),
            f(5.2, "AEC", "Querschnittsänderung, DN 200", wert1="200"),
            f(7.6, "BDB", "Materialwechsel auf PVC"),
            f(9.4, "BCA", "Anschluss Nachbargrundstück, DN 150, von rechts", uhr=[3]),
            f(11.8, "BAJ", "Verbindung verschoben, Ringspalt 30 mm, Boden sichtbar", uhr=[1, 3], klasse="A",
              foto=True, video=True),
            f(12.9, "BDB", "Reinigungsöffnung DN 150 im Gehweg"),
            f(14.1, "BDB", "Einmündung in den öffentlichen Kanal, Inspektionsende"),
        ],
        "abzweige": [{"station": 9.4, "versatz": [0.15, -0.6, 0.2]}],
        # the AEC at 5,20 m was a measuring error at a socket; discarded in the studio
        "wechsel": [{"id": "w-ak04-1", "typ": "dn", "station": 5.2, "wert": "200", "status": "verworfen",
                     "quelle": "Studio: Messfehler an der Muffe", "autoId": "auto-5.2-200"}],
    },
]

LEITUNGEN.append(__import__("innen_demo").LANGE_LEITUNG)  # the interior view's long line


def knoten(leitung):
    """The camera's travel as (seconds, metres) knots: a stop of 2 s at every observation,
    whole seconds at every knot, so that the inspection data's times are exact."""
    stationen = sorted({e["station"] for e in leitung["feststellungen"]})
    tempo = leitung.get("tempo", 0.6)  # m/s, a steady push
    t = 0
    k = [(0, 0.0)]
    vorher = 0.0
    for s in stationen:
        if s > vorher:
            t += max(1, round((s - vorher) / tempo))
            k.append((t, s))
        t += 2
        k.append((t, s))
        vorher = s
    return k


def meter_bei(knoten_, t):
    for (t0, m0), (t1, m1) in zip(knoten_, knoten_[1:]):
        if t <= t1:
            return m0 if t1 == t0 else m0 + (t - t0) * (m1 - m0) / (t1 - t0)
    return knoten_[-1][1]


def ankunft(knoten_, station):
    """The first moment the camera stands at a station."""
    for t, m in knoten_:
        if abs(m - station) < 1e-9:
            return t
    raise ValueError(station)


def hhmmss(sek):
    return f"{sek // 3600:02d}:{sek % 3600 // 60:02d}:{sek % 60:02d}"


# Planned rehabilitation: every built-in procedure once, every preview kind, one procedure
# defined by the user of the authoring application.
MASSNAHMEN = [
    {"id": "m1", "leitung": "GL 01", "typ": "Leitung vorbereiten", "von": 0.0, "bis": 10.85, "farbe": "#9aa7b5",
     "kommentar": "Hochdruckreinigung, Ablagerungen und Scherben entfernen", "reihenfolge": 1, "vorschau": "ohne"},
    {"id": "m2", "leitung": "GL 01", "typ": "Fräsarbeiten", "von": 8.4, "bis": 8.4, "farbe": "#ffb347",
     "kommentar": "Scherben am Rohrbruch abfräsen", "reihenfolge": 2,
     "ausFeststellung": "8,40 m BAB Rohrbruch mit Scherbenbildung"},
    {"id": "m3", "leitung": "GL 01", "typ": "Kurzliner", "von": 1.05, "bis": 1.65, "farbe": "#e85a60",
     "kommentar": "Kurzliner 60 cm über dem Längsriss", "reihenfolge": 3, "vorschau": "kurz",
     "ausFeststellung": "1,35 m BAB Riss, längs"},
    {"id": "m4", "leitung": "GL 01", "typ": "Bogenliner", "von": 3.2, "bis": 3.8, "farbe": "#c58cff",
     "kommentar": "Bogen 30° mit flexiblem Packer", "reihenfolge": 4, "vorschau": "bogen"},
    {"id": "m5", "leitung": "GL 01", "typ": "Kurzliner", "von": 8.1, "bis": 8.7, "farbe": "#e85a60",
     "kommentar": "Rohrbruch überbrücken", "reihenfolge": 5, "vorschau": "kurz",
     "labelOffset": {"x": 36, "y": -44}},
    {"id": "m6", "leitung": "GL 01", "typ": "Abzweig öffnen / erhalten", "von": 4.2, "bis": 4.2, "farbe": "#56d8ef",
     "kommentar": "Anschluss DN 100 nach dem Linern wieder öffnen", "reihenfolge": 6, "vorschau": "abzweig"},
    {"id": "m7", "leitung": "AK 04", "typ": "Streckenliner", "von": 0.0, "bis": 14.1, "farbe": "#4c8dff",
     "kommentar": "Schlauchliner DN 150, UV-härtend, von S2 aus", "reihenfolge": 1, "vorschau": "strecke",
     "labelOffset": {"x": -60, "y": -30}},
    {"id": "m8", "leitung": "AK 04", "typ": "Abzweig auffräsen", "von": 9.4, "bis": 9.4, "farbe": "#1e9bb5",
     "kommentar": "Anschluss Nachbargrundstück auffräsen", "reihenfolge": 2, "vorschau": "abzweig"},
    {"id": "m9", "leitung": "GL 02", "typ": "Sonstige Maßnahme", "von": 3.9, "bis": 3.9, "farbe": "#e9a3d2",
     "kommentar": "Wurzeln entfernen; Linde an der Grundstücksgrenze beobachten", "reihenfolge": 1,
     "ausFeststellung": "3,90 m BBA Wurzeleinwuchs"},
    {"id": "m10", "leitung": "GL 02", "typ": "Hutprofil setzen", "von": 1.0, "bis": 1.2, "farbe": "#7bd88f",
     "kommentar": "Anschluss Regenfallrohr mit Hutprofil abdichten", "reihenfolge": 2, "vorschau": "kurz"},
]
MASSNAHMEN += __import__("massnahmen_demo").WEITERE_MASSNAHMEN  # the unusual cases of measures

GESCHOSSE = [
    {"gebaeude": 0, "name": "12", "stockwerke": [
        {"name": "DG", "boden": 5.6, "lichteHoehe": 2.2, "platte": 0.2},
        {"name": "OG", "boden": 2.95, "lichteHoehe": 2.45, "platte": 0.2},
        {"name": "EG", "boden": 0.3, "lichteHoehe": 2.45, "platte": 0.2},
        {"name": "KG", "boden": -2.65, "lichteHoehe": 2.25, "platte": 0.25},
    ]},
    {"gebaeude": 1, "name": "Garage", "stockwerke": [
        {"name": "EG", "boden": 0.0, "lichteHoehe": 2.4, "platte": 0.15}]},
]


def haus3d(id_, grundriss, traufe, first, haupt=False, richtung="x"):
    """A LoD2-like house with a gable roof: walls to the eaves, two roof planes, gable walls.
    `richtung` is the ridge direction."""
    (x0, y0), (x1, y1) = grundriss
    flaechen = []

    def wand(a, b):
        flaechen.append({"art": "wand", "ring": [[a[0], a[1], 0.0], [b[0], b[1], 0.0],
                                                 [b[0], b[1], traufe], [a[0], a[1], traufe]]})

    ecken = [(x0, y0), (x1, y0), (x1, y1), (x0, y1)]
    for a, b in zip(ecken, ecken[1:] + ecken[:1]):
        wand(a, b)
    if richtung == "x":
        ym = (y0 + y1) / 2
        flaechen.append({"art": "dach", "ring": [[x0, y0, traufe], [x1, y0, traufe], [x1, ym, first], [x0, ym, first]]})
        flaechen.append({"art": "dach", "ring": [[x1, y1, traufe], [x0, y1, traufe], [x0, ym, first], [x1, ym, first]]})
        flaechen.append({"art": "wand", "ring": [[x0, y1, traufe], [x0, y0, traufe], [x0, ym, first]]})
        flaechen.append({"art": "wand", "ring": [[x1, y0, traufe], [x1, y1, traufe], [x1, ym, first]]})
    else:
        xm = (x0 + x1) / 2
        flaechen.append({"art": "dach", "ring": [[x0, y1, traufe], [x0, y0, traufe], [xm, y0, first], [xm, y1, first]]})
        flaechen.append({"art": "dach", "ring": [[x1, y0, traufe], [x1, y1, traufe], [xm, y1, first], [xm, y0, first]]})
        flaechen.append({"art": "wand", "ring": [[x0, y0, traufe], [x1, y0, traufe], [xm, y0, first]]})
        flaechen.append({"art": "wand", "ring": [[x1, y1, traufe], [x0, y1, traufe], [xm, y1, first]]})
    return {"id": id_, "hauptgebaeude": haupt, "hoehe": first, "flaechen": flaechen}


UMGEBUNG = {
    "gebaeude3d": [
        # the official footprint of the house lies a few centimetres off the site plan
        haus3d("DEHE06AL0000Xk2", ((0.06, 3.95), (12.04, 14.07)), 5.9, 9.4, haupt=True),
        haus3d("DEHE06AL0000Xk3", ((14.02, 6.03), (19.97, 11.98)), 2.7, 3.6, richtung="y"),
        haus3d("DEHE06AL0000Wq8", ((-16.5, 3.0), (-5.5, 13.5)), 6.1, 10.2),
        haus3d("DEHE06AL0000Zr1", ((24.0, 2.5), (35.0, 12.0)), 5.6, 9.1, richtung="y"),
    ],
    "radius": 50,
    "hoehenbezug": "Höhen relativ zur Geländeoberkante am Haus (±0,00 = 158,42 m ü. NHN, DHHN2016)",
    "quelle": "3D-Gebäudemodelle LoD2, Hessische Verwaltung für Bodenmanagement und Geoinformation (HVBG)",
    "abgerufen": "2026-03-10",
}

UMGEBUNGSFOTOS = [
    {"id": "u1", "titel": "Kontrollschacht S1 von oben", "punkt": [5.0, -1.5, 0.1],
     "bezug": {"art": "schacht", "name": "S1"}, "original": "IMG_4711.JPG"},
    {"id": "u2", "titel": "Reinigungsöffnung im Kellerflur", "punkt": [3.0, 9.0, -2.5],
     "bezug": {"art": "leitung", "leitung": "GL 01", "station": 0}, "original": "IMG_4715.JPG"},
    {"id": "u3", "titel": "Hausfront Lindenstraße 12", "punkt": [6.0, 2.5, 1.6],
     "bezug": {"art": "frei"}, "original": "IMG_4702.JPG"},
    {"id": "u4", "titel": "Straßenablauf vor dem Grundstück", "punkt": None, "bezug": None,
     "original": "IMG_4720.JPG"},
]
__import__("umgebung_demo").ergaenze(UMGEBUNG, UMGEBUNGSFOTOS)  # the neighbourhood's further roofs and photos

# PDF documents: (id, title, line, manhole, original name)
DOKUMENTE = [
    ("deckblatt", "Deckblatt und Projektübersicht", None, None, "Lindenstr12_Deckblatt.pdf"),
    ("lageplan", "Lageplan Grundstücksentwässerung", None, None, "Lindenstr12_Lageplan_M1-200.pdf"),
    ("zustandsbericht", "Zustandsbericht mit Sanierungsempfehlung", None, None, "Lindenstr12_Zustandsbericht.pdf"),
    ("bericht-gl01", "Inspektionsbericht GL 01", "GL 01", None, "GL01_Haltungsbericht.pdf"),
    ("bericht-gl02", "Inspektionsbericht GL 02", "GL 02", None, "GL02_Haltungsbericht.pdf"),
    ("bericht-ak04", "Inspektionsbericht AK 04", "AK 04", None, "AK04_Haltungsbericht.pdf"),
    ("schacht-s1", "Schachtprotokoll", None, "S1", "S1_Schachtprotokoll.pdf"),
    ("schacht-s2", "Schachtprotokoll", None, "S2", "S2_Schachtprotokoll.pdf"),
]
