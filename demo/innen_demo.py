"""Demo content for the interior view: a long line whose pipe rings grow apart past 56 m,
clock ranges across 12 o'clock in the observation texts, a connection with its diameter in
`wert1` and a remark (BDC) that is neither listed nor marked in the pipe."""

# Rain-water collector from the garage's downpipes round the east of the plot into S3,
# pushed through fast so that its video stays short.
LANGE_LEITUNG = {
    "id": "RW 05",
    "bezeichnung": "Regenwasser-Sammelleitung Garage → S3",
    "achse": [[21.0, 13.0, -1.4], [40.0, 13.0, -2.0], [40.0, -11.0, -3.2], [18.6, -11.0, -4.0]],
    "inspektionslaenge": 64.5,
    "dn": 200,
    "material": "Beton",
    "fliessrichtung": "mit",
    "richtungQuelle": "aus DWA-XML (Inspektionsrichtung in Fließrichtung)",
    "sync": "vorschlag_xml_zeit",
    "tempo": 3.0,
    "feststellungen": [
        {"station": 0.0, "code": "BCD", "text": "Inspektionsbeginn am Fallrohranschluss der Garage"},
        {"station": 6.5, "code": "BAB", "text": "Riss über den Scheitel von 10 - 2 Uhr, Rissbreite 1 mm",
         "uhr": [10, 2], "klasse": "C"},
        {"station": 14.2, "code": "BCA", "text": "Anschluss Dachentwässerung, DN 125, von rechts",
         "uhr": [3], "wert1": "125"},
        {"station": 19.0, "code": "BCC", "text": "Bogen 90°, nach rechts"},
        {"station": 27.3, "code": "BDC", "text": "Bemerkung: Wasserstand ca. 10 %, Aufnahme fortgesetzt"},
        {"station": 35.8, "code": "BAJ", "text": "Verbindung verschoben 11 - 1 Uhr, Ringspalt 10 mm",
         "uhr": [11, 1], "klasse": "B"},
        {"station": 64.5, "code": "BDB", "text": "Schacht S3 erreicht, Inspektionsende"},
    ],
    "abzweige": [{"station": 14.2, "versatz": [0.0, 0.6, 0.25]}],
    "wechsel": [],
}
