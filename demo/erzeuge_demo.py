#!/usr/bin/env python3
"""Writes the demo project folder: project.json with every optional section, one H.264
video per line with a metre counter, observation photos and clips, photos of the
surroundings and multi-page PDF reports. rv3d-packen then packs the folder.

Usage: erzeuge_demo.py ZIELORDNER
Needs ffmpeg (libx264, drawtext), ImageMagick's convert and ghostscript's ps2pdf.
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile

import projekt as p
from grosser_bericht import schreibe_grosse_berichte
from pdf_berichte import schreibe_dokumente

SCHRIFT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
SCHRIFT_FETT = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
SCHRIFT_MONO = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf"
PHASEN = 12  # pictures of one metre of pipe passing by


def lauf(*befehl):
    r = subprocess.run(list(befehl), capture_output=True, text=True)
    if r.returncode != 0:
        sys.exit(f"erzeuge_demo: {befehl[0]} scheiterte: {r.stderr.strip()[-2000:]}")


def dateiname(id_):
    return id_.replace(" ", "")


def meter_text(m):
    return f"{m:.2f}".replace(".", ",") + " m"


# ---------------------------------------------------------------- pictures


def rohr_phasen(arbeit):
    """The view down the pipe at 12 moments while the camera travels one metre: the next
    pipe joint grows from far away to the edge of the picture."""
    pfade = []
    for i in range(PHASEN):
        naeher = i / PHASEN
        r1 = int(60 / (1.0 - 0.8 * naeher))       # the joint ahead
        r2 = int(60 / (1.8 - 0.8 * naeher))       # the one after it
        pfad = os.path.join(arbeit, f"phase{i:02d}.jpg")
        lauf("convert", "-size", "640x360", "radial-gradient:#0d0a08-#8a7257",
             "-fill", "none", "-stroke", "#4a3a2c", "-strokewidth", str(2 + 5 * naeher),
             "-draw", f"ellipse 320,180 {r1},{int(r1 * 0.95)} 0,360",
             "-strokewidth", "2", "-draw", f"ellipse 320,180 {r2},{int(r2 * 0.95)} 0,360",
             "-fill", "#3b2f24", "-stroke", "none", "-draw", "rectangle 0,330 640,360",
             "-quality", "90", pfad)
        pfade.append(pfad)
    return pfade


def feststellungsfoto(pfad, leitung, e):
    """A still from the camera at an observation, with the inspection software's caption."""
    uhr = e.get("uhr", [])
    zeile = f"{leitung['id']}  {meter_text(e['station'])}  {e['code']}"
    if e.get("klasse"):
        zeile += f"  Klasse {e['klasse']}"
    schaden = []
    if e["code"] in ("BAB", "BAJ"):
        schaden = ["-stroke", "#1a1410", "-strokewidth", "4", "-fill", "none",
                   "-draw", "polyline 250,120 290,170 282,220 330,270 350,330"]
    elif e["code"] == "BBA":
        schaden = ["-stroke", "#c9b48a", "-strokewidth", "2", "-fill", "none",
                   "-draw", "bezier 300,60 330,120 290,160 340,220",
                   "-draw", "bezier 340,60 360,110 380,150 350,200"]
    elif e["code"] == "BAF":
        schaden = ["-fill", "#6b4a2a", "-stroke", "none", "-draw", "ellipse 320,380 160,70 180,360"]
    lauf("convert", "-size", "640x480", "radial-gradient:#120d0a-#9a8060", *schaden,
         "-fill", "none", "-stroke", "#4a3a2c", "-strokewidth", "5", "-draw", "ellipse 320,240 230,220 0,360",
         "-fill", "#000000a0", "-stroke", "none", "-draw", "rectangle 0,0 640,58",
         "-font", SCHRIFT_FETT, "-pointsize", "20", "-fill", "white", "-annotate", "+14+26", zeile,
         "-font", SCHRIFT, "-pointsize", "15", "-annotate", "+14+48",
         f"{e['text']}" + (f"  (Uhr {'–'.join(str(u or 12) for u in uhr)})" if uhr else ""),
         "-pointsize", "14", "-gravity", "SouthEast", "-fill", "#ffe9b0",
         "-annotate", "+12+10", f"Lindenstraße 12 · {p.DATUM}",
         "-quality", "85", pfad)


def umgebungsfoto(pfad, foto):
    """A simple photo of the surroundings: sky, ground and the subject of the title."""
    motiv = {
        "u1": ["-fill", "#555", "-draw", "circle 320,260 320,120", "-fill", "#2a2a2a", "-draw", "circle 320,260 320,140",
               "-stroke", "#777", "-strokewidth", "4", "-draw", "line 200,260 440,260", "-draw", "line 320,140 320,380"],
        "u2": ["-fill", "#9c9c94", "-draw", "rectangle 0,200 640,480", "-fill", "#3a3a3a",
               "-draw", "circle 320,330 320,290", "-fill", "#777", "-draw", "circle 320,330 320,305"],
        "u3": ["-fill", "#d8cfc0", "-draw", "rectangle 120,140 520,420", "-fill", "#8b3a2a",
               "-draw", "polygon 100,150 320,40 540,150", "-fill", "#4a6a8a", "-draw", "rectangle 170,200 250,270",
               "-draw", "rectangle 390,200 470,270", "-fill", "#5a3a22", "-draw", "rectangle 290,300 350,420"],
        "u4": ["-fill", "#3a3a3a", "-draw", "rectangle 0,300 640,480", "-fill", "#222",
               "-draw", "rectangle 260,360 380,420", "-stroke", "#555", "-draw", "line 260,375 380,375",
               "-draw", "line 260,390 380,390", "-draw", "line 260,405 380,405"],
    }.get(foto["id"]) or __import__("umgebung_demo").MOTIVE[foto["id"]]
    lauf("convert", "-size", "640x480", "gradient:#9cc4e8-#6b8f5a", *motiv,
         "-stroke", "none", "-fill", "#000000a0", "-draw", "rectangle 0,440 640,480",
         "-font", SCHRIFT, "-pointsize", "16", "-fill", "white", "-annotate", "+12+466",
         f"{foto['titel']} · {foto['original']}", "-quality", "85", pfad)


# ---------------------------------------------------------------- videos


def meter_ausdruck(knoten):
    """The metres at video time t as an ffmpeg expression, piecewise linear over the knots."""
    ausdruck = f"{knoten[-1][1]}"
    for (t0, m0), (t1, m1) in reversed(list(zip(knoten, knoten[1:]))):
        stueck = f"{m0}" if t1 == t0 or m1 == m0 else f"({m0}+(t-{t0})*{(m1 - m0) / (t1 - t0):.6f})"
        ausdruck = f"if(lt(t,{t1}),{stueck},{ausdruck})"
    return ausdruck


def textdatei(arbeit, name, text, ausdruecke=False):
    """A text for drawtext; '%' starts an expansion there, so plain texts get it doubled."""
    pfad = os.path.join(arbeit, name)
    with open(pfad, "w", encoding="utf-8") as f:
        f.write(text if ausdruecke else text.replace("%", "%%"))
    return pfad


def leitungsvideo(pfad, leitung, knoten, phasen, arbeit):
    """The inspection video: the camera travels the line at the knots' pace; the metre
    counter shows the station, and every observation is captioned while the camera stops."""
    dauer = knoten[-1][0]
    bilder = os.path.join(arbeit, "bilder-" + dateiname(leitung["id"]))
    os.makedirs(bilder)
    for i in range(dauer * p.FPS):
        m = p.meter_bei(knoten, i / p.FPS)
        phase = int((m % 1.0) * PHASEN) % PHASEN
        os.symlink(phasen[phase], os.path.join(bilder, f"{i:05d}.jpg"))
    m = meter_ausdruck(knoten)
    # metres with two decimals and a decimal comma, as the inspection software shows them
    zaehler = textdatei(arbeit, dateiname(leitung["id"]) + "-m.txt",
                        f"%{{eif:floor(floor(({m})*100+0.5)/100):d}},%{{eif:mod(floor(({m})*100+0.5),100):d:2}} m", True)
    kopf = textdatei(arbeit, dateiname(leitung["id"]) + "-kopf.txt",
                     f"{leitung['id']} · {leitung['bezeichnung']}\nLindenstraße 12, Gießen · DN {leitung['dn']}")
    filter_ = [
        f"drawtext=fontfile={SCHRIFT_MONO}:textfile={zaehler}:x=w-tw-18:y=16:fontsize=30:fontcolor=white"
        ":box=1:boxcolor=black@0.55:boxborderw=8",
        f"drawtext=fontfile={SCHRIFT}:textfile={kopf}:x=16:y=14:fontsize=16:fontcolor=white:line_spacing=4"
        ":box=1:boxcolor=black@0.45:boxborderw=6",
        f"drawtext=fontfile={SCHRIFT}:text='{p.DATUM}':x=16:y=h-th-14:fontsize=15:fontcolor=#ffe9b0",
    ]
    for n, e in enumerate(leitung["feststellungen"]):
        t = p.ankunft(knoten, e["station"])
        zeile = textdatei(arbeit, f"{dateiname(leitung['id'])}-f{n}.txt", f"{e['code']}  {e['text']}")
        filter_.append(
            f"drawtext=fontfile={SCHRIFT_FETT}:textfile={zeile}:x=(w-tw)/2:y=h-th-46:fontsize=18"
            f":fontcolor=#ffd15c:box=1:boxcolor=black@0.6:boxborderw=6:enable='between(t,{t},{t + 2})'")
    skript = os.path.join(arbeit, dateiname(leitung["id"]) + ".filter")
    with open(skript, "w", encoding="utf-8") as f:
        f.write("[0:v]" + ",".join(filter_) + ",format=yuv420p[v]\n")
    lauf("ffmpeg", "-v", "error", "-y", "-framerate", str(p.FPS), "-i", os.path.join(bilder, "%05d.jpg"),
         "-filter_complex_script", skript, "-map", "[v]", "-c:v", "libx264", "-preset", "veryfast",
         "-crf", "30", "-pix_fmt", "yuv420p", "-r", str(p.FPS), "-movflags", "+faststart", pfad)


def feststellungsvideo(pfad, foto, leitung, e):
    """A short clip of one observation: the camera's still, slowly panned over four seconds."""
    lauf("ffmpeg", "-v", "error", "-y", "-loop", "1", "-framerate", str(p.FPS), "-i", foto, "-t", "4",
         "-vf", "crop=560:420:x='40*t/4':y='30*t/4',scale=640:480,format=yuv420p",
         "-c:v", "libx264", "-preset", "veryfast", "-crf", "30", "-movflags", "+faststart", pfad)


# ---------------------------------------------------------------- project.json


def leitung_json(leitung, knoten, ziel, arbeit, phasen):
    l = leitung
    kurz = dateiname(l["id"])
    out = {k: l[k] for k in ("id", "achse", "inspektionslaenge", "dn", "material", "fliessrichtung")}
    for k in ("richtungQuelle", "richtungHinweis"):
        if k in l:
            out[k] = l[k]
    feststellungen = []
    for e in l["feststellungen"]:
        r = {k: v for k, v in e.items() if k not in ("foto", "video")}
        stempel = f"{kurz}_{e['code']}_{int(round(e['station'] * 100)):04d}"
        if e.get("foto"):
            r["foto"] = f"fotos/{stempel}.jpg"
            feststellungsfoto(os.path.join(ziel, r["foto"]), l, e)
        if e.get("video"):
            r["video"] = f"videos/feststellungen/{stempel}.mp4"
            r["videoOriginal"] = f"{stempel}.mpg"
            feststellungsvideo(os.path.join(ziel, r["video"]), os.path.join(ziel, r["foto"]), l, e)
        if l["sync"] in ("bestaetigt", "vorschlag_xml_zeit", "offen"):
            t = p.ankunft(knoten, e["station"])
            r["xmlZeit"] = p.hhmmss(t)
            r["xmlZeitSek"] = t
        feststellungen.append(r)
    out["feststellungen"] = feststellungen
    if l["wechsel"]:
        out["wechsel"] = l["wechsel"]
    if l["abzweige"]:
        out["abzweige"] = []
        for a in l["abzweige"]:
            basis = p.punkt_bei(l["achse"], a["station"], l["inspektionslaenge"])
            out["abzweige"].append({"basis": basis,
                                    "spitze": [round(basis[i] + a["versatz"][i], 3) for i in range(3)]})
    video = {"pfad": f"videos/{kurz}.mp4", "zuordnung": "automatisch über den Haltungsnamen der DWA-XML",
             "quelleOriginal": f"20260312_{kurz}_Befahrung.mpg"}
    if l["sync"] == "bestaetigt":
        # anchors where the camera arrives at a classed observation, plus both ends
        wichtig = {0.0, l["inspektionslaenge"]} | {e["station"] for e in l["feststellungen"] if e.get("klasse")}
        anker = [{"meter": m, "zeit": p.ankunft(knoten, m)} for m in sorted(wichtig)]
        video["synchronisation"] = {"status": "bestaetigt", "anker": anker}
    elif l["sync"] is not None:
        video["synchronisation"] = {"status": l["sync"], "anker": []}
    out["videos"] = [video]
    leitungsvideo(os.path.join(ziel, video["pfad"]), l, knoten, phasen, arbeit)
    return out


def erzeuge(ziel):
    for ordner in ("fotos", "videos/feststellungen", "umgebung", "doc"):
        os.makedirs(os.path.join(ziel, ordner), exist_ok=True)
    arbeit = tempfile.mkdtemp(prefix="rv-demo-")
    try:
        phasen = rohr_phasen(arbeit)
        leitungen = [leitung_json(l, p.knoten(l), ziel, arbeit, phasen) for l in p.LEITUNGEN]
        fotos = []
        for u in p.UMGEBUNGSFOTOS:
            r = dict(u)
            r["foto"] = f"umgebung/{u['id']}.jpg"
            umgebungsfoto(os.path.join(ziel, r["foto"]), u)
            fotos.append(r)
        dokumente = schreibe_dokumente(ziel, arbeit, p, leitungen) + schreibe_grosse_berichte(ziel, arbeit, phasen)
    finally:
        shutil.rmtree(arbeit, ignore_errors=True)
    schaechte = p.SCHAECHTE
    projekt = {
        "name": "Lindenstraße 12, Gießen – Grundstücksentwässerung",
        "auftrag": "Dichtheitsprüfung und Zustandserfassung nach DIN 1986-30",
        "inspektionsdatum": "2026-03-12",
        "leitungen": leitungen,
        "schaechte": schaechte,
        "gebaeude": p.GEBAEUDE,
        "geschosse": p.GESCHOSSE,
        "umgebung": p.UMGEBUNG,
        "umgebungsfotos": fotos,
        "massnahmen": p.MASSNAHMEN,
        "dokumente": dokumente,
    }
    with open(os.path.join(ziel, "project.json"), "w", encoding="utf-8") as f:
        json.dump(projekt, f, ensure_ascii=False, indent=1)
        f.write("\n")


def main():
    if len(sys.argv) != 2:
        sys.exit("Aufruf: erzeuge_demo.py ZIELORDNER")
    ziel = sys.argv[1]
    # start afresh so that nothing of an older run is packed, but remove only what this
    # script writes: a wrong path must never cost anybody their files
    os.makedirs(ziel, exist_ok=True)
    for eigenes in ("project.json", "fotos", "videos", "umgebung", "doc"):
        pfad = os.path.join(ziel, eigenes)
        if os.path.isdir(pfad) and not os.path.islink(pfad):
            shutil.rmtree(pfad)
        elif os.path.lexists(pfad):
            os.remove(pfad)
    fremd = os.listdir(ziel)
    if fremd:
        sys.exit(f"erzeuge_demo: {ziel} enthält fremde Dateien ({', '.join(sorted(fremd)[:5])}); bitte einen leeren Ordner angeben")
    erzeuge(ziel)


if __name__ == "__main__":
    main()
