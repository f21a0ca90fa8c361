"""The demo's neighbourhood beside the gabled houses of projekt.py: LoD2-like buildings with
flat, hipped and L-shaped roofs, and further photos of the surroundings so that every kind
of `bezug` appears placed and not placed."""


def _waende(ecken, traufe):
    """Walls from the ground to the eaves along a closed footprint (counter-clockwise)."""
    return [{"art": "wand", "ring": [[a[0], a[1], 0.0], [b[0], b[1], 0.0], [b[0], b[1], traufe], [a[0], a[1], traufe]]}
            for a, b in zip(ecken, ecken[1:] + ecken[:1])]


def flachdach(id_, ecken, hoehe):
    """Any footprint (also a concave one, such as an L) with a flat roof."""
    dach = {"art": "dach", "ring": [[x, y, hoehe] for x, y in ecken]}
    return {"id": id_, "hauptgebaeude": False, "hoehe": hoehe, "flaechen": _waende(ecken, hoehe) + [dach]}


def walmdach(id_, grundriss, traufe, first):
    """A rectangular house with a hipped roof: two trapezoids along x, two triangles at the ends."""
    (x0, y0), (x1, y1) = grundriss
    ym = (y0 + y1) / 2
    einzug = (y1 - y0) / 2
    f0, f1 = x0 + einzug, x1 - einzug
    ecken = [(x0, y0), (x1, y0), (x1, y1), (x0, y1)]
    dach = [
        [[x0, y0, traufe], [x1, y0, traufe], [f1, ym, first], [f0, ym, first]],
        [[x1, y1, traufe], [x0, y1, traufe], [f0, ym, first], [f1, ym, first]],
        [[x1, y0, traufe], [x1, y1, traufe], [f1, ym, first]],
        [[x0, y1, traufe], [x0, y0, traufe], [f0, ym, first]],
    ]
    return {"id": id_, "hauptgebaeude": False, "hoehe": first,
            "flaechen": _waende(ecken, traufe) + [{"art": "dach", "ring": r} for r in dach]}


def l_haus(id_, x0, y0, traufe, first):
    """An L-shaped house with gabled roofs on both wings (12 × 8 along x, 8 × 10 up y from the
    west end); the roofs meet in a valley, and the footprint's walls are one concave outline."""
    ecken = [(x0, y0), (x0 + 12, y0), (x0 + 12, y0 + 8), (x0 + 8, y0 + 8), (x0 + 8, y0 + 18), (x0, y0 + 18)]
    t, f = traufe, first
    dach = [
        # east wing, ridge along x at y0 + 4
        [[x0 + 12, y0, t], [x0 + 12, y0 + 4, f], [x0 + 4, y0 + 4, f], [x0, y0, t]],
        [[x0 + 12, y0 + 8, t], [x0 + 8, y0 + 8, t], [x0 + 4, y0 + 4, f], [x0 + 12, y0 + 4, f]],
        # north wing, ridge along y at x0 + 4
        [[x0 + 8, y0 + 8, t], [x0 + 8, y0 + 18, t], [x0 + 4, y0 + 18, f], [x0 + 4, y0 + 4, f]],
        [[x0, y0 + 18, t], [x0, y0, t], [x0 + 4, y0 + 4, f], [x0 + 4, y0 + 18, f]],
    ]
    giebel = [
        [[x0 + 12, y0, t], [x0 + 12, y0 + 8, t], [x0 + 12, y0 + 4, f]],
        [[x0 + 8, y0 + 18, t], [x0, y0 + 18, t], [x0 + 4, y0 + 18, f]],
    ]
    return {"id": id_, "hauptgebaeude": False, "hoehe": first,
            "flaechen": _waende(ecken, traufe) + [{"art": "dach", "ring": r} for r in dach] +
            [{"art": "wand", "ring": r} for r in giebel]}


WEITERE_GEBAEUDE = [
    walmdach("DEHE06AL0000Hp4", ((-15.0, -27.0), (-4.0, -17.0)), 5.8, 9.6),
    flachdach("DEHE06AL0000Fl7", [(6.0, -30.0), (26.0, -30.0), (26.0, -24.0), (12.0, -24.0), (12.0, -17.0), (6.0, -17.0)], 7.2),
    flachdach("DEHE06AL0000Fl9", [(29.0, -29.0), (37.0, -29.0), (37.0, -20.0), (29.0, -20.0)], 3.1),
    l_haus("DEHE06AL0000Ls2", 44.0, -2.0, 4.8, 8.3),
    walmdach("DEHE06AL0000Hp6", ((-3.0, 21.0), (9.0, 30.0)), 6.0, 10.1),
]

WEITERE_FOTOS = [
    {"id": "u5", "titel": "Anschluss Regenfallrohr an GL 02", "punkt": [15.2, 7.8, 0.3],
     "bezug": {"art": "leitung", "leitung": "GL 02"}, "original": "IMG_4722.JPG"},
    {"id": "u6", "titel": "Rückstauklappe im Keller", "punkt": [2.0, 12.5, -2.4],
     "bezug": None, "original": "IMG_4724.JPG"},
    {"id": "u7", "titel": "Schacht S3 am Gehweg", "punkt": None,
     "bezug": {"art": "schacht", "name": "S3"}, "original": "IMG_4730.JPG"},
    {"id": "u8", "titel": "Einlauf der Regenwasserleitung", "punkt": None,
     "bezug": {"art": "leitung", "leitung": "RW 05", "station": 2.5}, "original": "IMG_4733.JPG"},
    {"id": "u9", "titel": "Linde an der Grundstücksgrenze", "punkt": None,
     "bezug": {"art": "frei"}, "original": "IMG_4735.JPG"},
]

MOTIVE = {
    "u5": ["-fill", "#c9c2b4", "-draw", "rectangle 0,0 300,480", "-fill", "#6d6d6d",
           "-draw", "rectangle 200,0 240,380", "-fill", "#3a3a3a", "-draw", "rectangle 180,380 260,420"],
    "u6": ["-fill", "#8f8a80", "-draw", "rectangle 0,260 640,480", "-fill", "#2f4f6f",
           "-draw", "rectangle 250,230 390,330", "-fill", "#ddd", "-draw", "circle 320,280 320,250"],
    "u7": ["-fill", "#777", "-draw", "rectangle 0,280 640,480", "-fill", "#333", "-draw", "circle 320,380 320,320"],
    "u8": ["-fill", "#5b7d4a", "-draw", "rectangle 0,300 640,480", "-fill", "#444",
           "-draw", "rectangle 280,320 360,360"],
    "u9": ["-fill", "#4d3a22", "-draw", "rectangle 300,200 340,440", "-fill", "#3f7a35",
           "-draw", "circle 320,170 320,40"],
}


def ergaenze(umgebung, fotos):
    """Adds the neighbourhood's buildings and the further photos to the demo's records."""
    umgebung["gebaeude3d"] += WEITERE_GEBAEUDE
    fotos += WEITERE_FOTOS
