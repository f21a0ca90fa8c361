#!/usr/bin/env python3
"""Condition report benchmark: the project report of a large project in the real window.

    python3 bench/bericht/bericht_bench.py BUILD

A project of 100 lines with 2,000 observations and 400 photos (2048 × 1536 JPEGs, as a
camera writes them) is made once in BUILD/bench-bericht. The window (Xvfb, session bus, test
automation mode) builds the project report and writes it as a PDF into a folder. Figures:
- the time from the button to the finished PDF (goal < 30 s), split into laying out the
  preview (with the photos decoded and scaled) and WebKit printing it;
- the web process's peak memory above its memory with the project open, once for a window that
  only builds the preview and once for one that also prints it; the anchor is the same report
  without photos, so that the difference per photo says what a photo costs (goal: a small part
  of one decoded full photo, 2048 × 1536 × 4 bytes = 12 MiB, not a whole one per photo);
- the page's longest pause while the report is built (a 50 ms ticker; what the user feels).
The short mode (RV_BENCH_KURZ=1) makes 5 lines, 50 observations and 10 photos.
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

BAU = os.path.abspath(sys.argv[1])
HIER = os.path.dirname(os.path.abspath(__file__))
KURZ = os.environ.get("RV_BENCH_KURZ") == "1"
LINIEN, JE_LINIE, FOTOS = (5, 10, 10) if KURZ else (100, 20, 400)
FOTO_B, FOTO_H = 2048, 1536
ZIEL_S = 30.0
MiB = 1 << 20


def status(pid, feld):
    try:
        with open(f"/proc/{pid}/status", encoding="ascii") as datei:
            for zeile in datei:
                if zeile.startswith(feld + ":"):
                    return int(zeile.split()[1]) * 1024
    except OSError:
        pass
    return 0


def webprozesse(wurzel):
    """The WebKit web processes below the viewer's process."""
    kinder, offen = [], [wurzel]
    while offen:
        pid = offen.pop()
        try:
            with open(f"/proc/{pid}/task/{pid}/children", encoding="ascii") as d:
                unter = [int(x) for x in d.read().split()]
        except OSError:
            unter = []
        offen += unter
        kinder += unter
    aus = []
    for pid in kinder:
        try:
            with open(f"/proc/{pid}/comm", encoding="ascii") as d:
                if d.read().strip().startswith("WebKitWebProces"):
                    aus.append(pid)
        except OSError:
            pass
    return aus


def projekt(fotos):
    """The benchmark's project, with `fotos` photos or none (the anchor)."""
    ordner = os.path.join(BAU, "bench-bericht", ("kurz" if KURZ else "gross") + ("" if fotos else "-ohne-fotos"))
    datei = ordner + ".rv3d"
    if os.path.exists(datei):
        return datei
    shutil.rmtree(ordner, ignore_errors=True)
    os.makedirs(os.path.join(ordner, "fotos"))
    # four different camera-sized photos, each under many names: every entry is decoded anew
    muster = []
    for k in range(4 if fotos else 0):
        pfad = os.path.join(ordner, f"muster{k}.jpg")
        subprocess.run(["convert", "-size", f"{FOTO_B}x{FOTO_H}", f"plasma:fractal", "-seed", str(k + 1),
                        "-quality", "88", pfad], check=True)
        muster.append(pfad)
    codes = [("BAB", "Riss, längs", "B"), ("BAJ", "Verbindung verschoben", "A"), ("BCA", "Anschluss", None),
             ("BCC", "Bogen", None), ("BAF", "Oberflächenschaden", "C"), ("BDB", "Bemerkung", None)]
    leitungen, nr = [], 0
    fotos_je = fotos // LINIEN
    for i in range(LINIEN):
        laenge = 12.0 + (i % 7) * 3.5
        obs = []
        for j in range(JE_LINIE):
            code, text, klasse = codes[(i + j) % len(codes)]
            e = {"station": round(laenge * j / JE_LINIE, 2), "code": code,
                 "text": f"{text}, Beobachtung {j + 1} der Leitung {i + 1}", "uhr": [(j % 12) + 1, ((j + 2) % 12) + 1],
                 "xmlZeit": f"00:{j // 60:02d}:{j % 60:02d}", "xmlZeitSek": j}
            if klasse:
                e["klasse"] = klasse
            if j < fotos_je:
                name = f"fotos/L{i:03d}_{j:02d}.jpg"
                shutil.copy(muster[nr % len(muster)], os.path.join(ordner, name))
                nr += 1
                e["foto"] = name
            obs.append(e)
        x0 = (i % 10) * 25.0
        y0 = (i // 10) * 25.0
        leitungen.append({"id": f"H {i + 1:03d}", "achse": [[x0, y0, -2], [x0 + laenge, y0, -2.2]],
                          "inspektionslaenge": laenge, "dn": 150 + 50 * (i % 3), "material": "STZ",
                          "fliessrichtung": "mit", "feststellungen": obs})
    for pfad in muster:
        os.remove(pfad)
    with open(os.path.join(ordner, "project.json"), "w", encoding="utf-8") as d:
        json.dump({"name": "Bericht-Benchmark", "leitungen": leitungen}, d)
    subprocess.run([os.path.join(BAU, "rv3d-packen"), ordner, datei], check=True, capture_output=True)
    shutil.rmtree(ordner)
    return datei


SKRIPT = r"""
const warte = (ms) => new Promise((r) => setTimeout(r, ms));
for (let i = 0; i < 600 && !(typeof P !== 'undefined' && P && window.__rvBericht); i++) await warte(100);
// the benchmark reads the memory with the project open meanwhile
await warte(3500);
// the longest gaps of a 50 ms ticker while the preview is built and while the PDF is written
let letzter = performance.now();
const pause = { vorschau: 0, drucken: 0 };
const ticker = setInterval(() => {
  const t = performance.now();
  const s = document.querySelector('#bericht .bStand');
  const phase = s && s.textContent === 'PDF wird geschrieben …' ? 'drucken' : 'vorschau';
  pause[phase] = Math.max(pause[phase], t - letzter);
  letzter = t;
}, 50);
const t0 = performance.now();
const e = await window.__rvBericht.erstelle('projekt', 0, { speichern: !NUR_VORSCHAU });
clearInterval(ticker);
e.gesamt = performance.now() - t0;
e.pause = pause;
return e;
"""


def lauf(datei, nur_vorschau):
    """One window that builds the project report (and writes it unless `nur_vorschau`): the
    page's answer, the web process's peak memory and its memory with the project open."""
    ordner = tempfile.mkdtemp(prefix="rv-bericht-bench-")
    try:
        skript = os.path.join(ordner, "skript.js")
        with open(skript, "w", encoding="utf-8") as d:
            d.write(SKRIPT.replace("NUR_VORSCHAU", "true" if nur_vorschau else "false"))
        ergebnis = os.path.join(ordner, "ergebnis.json")
        ablage = os.path.join(ordner, "ablage")
        os.mkdir(ablage)
        umgebung = dict(os.environ, RV_TEST_SKRIPT=skript, RV_TEST_ERGEBNIS=ergebnis, RV_TEST_SPEICHERN_ORDNER=ablage,
                        HOME=ordner, RV_UPDATE_URL="http://127.0.0.1:1/latest-viewer.json")
        befehl = ["xvfb-run", "-a", "-s", "-screen 0 1600x1000x24", "dbus-run-session", "--",
                  os.path.join(BAU, "rovena-viewer"), "--automatisierung", datei]
        viewer = subprocess.Popen(befehl, env=umgebung, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                  start_new_session=True)
        try:
            vorher, spitze, web = 0, 0, []
            ende = time.monotonic() + 600
            while time.monotonic() < ende and not os.path.exists(ergebnis):
                web = web or webprozesse(viewer.pid)
                if web and not vorher:
                    time.sleep(1.5)  # the project is open and drawn: the page waits 2 s more
                    vorher = sum(status(p, "VmRSS") for p in web)
                spitze = max([spitze] + [status(p, "VmHWM") for p in web])
                time.sleep(0.1)
            spitze = max([spitze] + [status(p, "VmHWM") for p in web])
        finally:
            os.killpg(viewer.pid, 15)
            viewer.wait(20)
        with open(ergebnis, encoding="utf-8") as d:
            e = json.load(d)
        if "fehler" in e or (not nur_vorschau and not isinstance(e.get("gespeichert"), str)):
            raise SystemExit(f"Bericht nicht geschrieben: {e}")
        if not nur_vorschau:
            e["seiten"] = int(subprocess.run(["pdfinfo", e["gespeichert"]], capture_output=True, text=True,
                                             check=True).stdout.split("Pages:")[1].split()[0])
            e["groesse"] = os.path.getsize(e["gespeichert"])
        return e, spitze, vorher
    finally:
        # the document portal of the window's session may still hold its mount below the home
        # folder for a moment: what cannot be removed stays
        shutil.rmtree(ordner, ignore_errors=True)


def main():
    mit, ohne = projekt(FOTOS), projekt(0)
    _, v_spitze, v_vorher = lauf(mit, True)
    e, spitze, vorher = lauf(mit, False)
    _, a_v_spitze, a_v_vorher = lauf(ohne, True)
    a, a_spitze, a_vorher = lauf(ohne, False)
    foto = FOTO_B * FOTO_H * 4
    # what the photos add to the same report without them, per photo
    vorschau = (max(0, v_spitze - v_vorher) - max(0, a_v_spitze - a_v_vorher)) / FOTOS
    drucken = (max(0, spitze - vorher) - max(0, a_spitze - a_vorher)) / FOTOS
    s = e["gesamt"] / 1000
    print(f"Zustandsbericht: {LINIEN} Leitungen, {LINIEN * JE_LINIE} Feststellungen, {FOTOS} Fotos "
          f"({FOTO_B}×{FOTO_H}) → {e['seiten']} Seiten, {e['groesse'] / MiB:.1f} MiB PDF"
          + (" (Kurzmodus)" if KURZ else ""))
    print(f"  bis zum fertigen PDF   {s:7.2f} s   (Vorschau {e['zeiten']['aufbau'] / 1000:.2f} s, "
          f"Drucken {e['zeiten']['pdf'] / 1000:.2f} s)   Ziel < {ZIEL_S:.0f} s: {s / ZIEL_S:.2f} des Ziels; "
          f"ohne Fotos {a['gesamt'] / 1000:.2f} s")
    print(f"  Web-Prozess, Spitze über dem offenen Projekt ({vorher / MiB:.0f} MiB): "
          f"nur Vorschau {(v_spitze - v_vorher) / MiB:.0f} MiB (ohne Fotos {(a_v_spitze - a_v_vorher) / MiB:.0f} MiB), "
          f"mit Drucken {(spitze - vorher) / MiB:.0f} MiB (ohne Fotos {(a_spitze - a_vorher) / MiB:.0f} MiB)")
    print(f"  je Foto zusätzlich     Vorschau {vorschau / MiB:5.2f} MiB, mit Drucken {drucken / MiB:5.2f} MiB "
          f"= {vorschau / foto:.3f} / {drucken / foto:.3f} eines dekodierten Fotos ({foto / MiB:.0f} MiB); "
          f"WebKits PDF hält jedes gedruckte Bild bis zum Ende")
    print(f"  längste Pause der Seite {e['pause']['vorschau']:6.0f} ms beim Aufbau der Vorschau, "
          f"{e['pause']['drucken']:.0f} ms während WebKit druckt")


if __name__ == "__main__":
    main()
