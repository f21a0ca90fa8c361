"""Further planned measures of the demo project, beside those in projekt.py: the cases that the
viewer must show correctly although the authoring application rarely produces them."""

WEITERE_MASSNAHMEN = [
    # A procedure defined by the user of the authoring application, with a preview kind the
    # viewer does not know: it is listed and drawn in its own colour and previewed as "ohne".
    # It spans the same stretch as the long liner m7, so the two hulls nest by execution order.
    {"id": "m11", "leitung": "AK 04", "typ": "Dichtheitsprüfung", "von": 0.0, "bis": 14.1, "farbe": "#f2d36b",
     "kommentar": "Abnahmeprüfung mit Wasser nach DIN EN 1610", "reihenfolge": 3, "vorschau": "pruefung"},
    # A user-defined procedure previewed by the milling robot.
    {"id": "m12", "leitung": "GL 01", "typ": "Anschluss einbinden", "von": 5.8, "bis": 5.8, "farbe": "#38c3a0",
     "kommentar": "Hutprofil am verschobenen Anschlussbereich", "reihenfolge": 7, "vorschau": "abzweig"},
    # Planned for a line that was later taken out of the project: shown nowhere, counted nowhere.
    {"id": "m13", "leitung": "GL 05", "typ": "Kurzliner", "von": 2.0, "bis": 2.6, "farbe": "#e85a60",
     "kommentar": "Leitung nach der Planung aus dem Projekt genommen", "reihenfolge": 1, "vorschau": "kurz"},
]
