#!/usr/bin/env python3
"""Soak benchmark: the real window through half an hour of use; a benchmark, not a test.

    python3 bench/dauerlauf/dauerlauf.py BUILD [--kurz] [--ordner ORDNER] [--aufraeumen]

The window (Xvfb, its own session bus, test automation mode) shows a project whose first line
has a 4 GB H.264 video, beside the demo project's other lines, reports and interior views.
For 30 minutes the page script dauerlauf.js plays and seeks every few seconds, switches lines,
opens and closes the interior view and the PDF viewer, and presses "Datei prüfen" every
5 minutes; every 10 minutes a second launch hands over another project and, a minute later,
the first one again. The RSS of the host and of its web process is sampled each minute, and
looked at every 5 s in between for the minute's lowest and highest value.

Goal: after the first 5 minutes, growth under 5 % per half hour for both (the slope of a
straight line through the samples, against the value at 5 minutes); printed with its ratio to
the goal, for the samples and for the minutes' lowest values, which leave out what playback
and a running check hold for a moment (the web process swings by a few hundred MiB then), and
the same over the second half of the run, which shows whether the growth levels off. Beside
the RSS, the copy of a playing video that WebKit's media player keeps in its sandbox's memory
file system (no RSS shows it) is sampled and its largest size printed. Every integrity check
must pass, the check log must hold no error and every hand-over must arrive: otherwise the
run fails (exit status 1), in the short mode as well. What else did not go as planned (a seek
that does not end, a video that does not load) is listed.

RV_DAUERLAUF_ROH=FILE writes the window's whole terminal output there, each line with its
time (e.g. with JSC_logGC=1, the script engine's collections).

--kurz (or RV_BENCH_KURZ=1): about a minute and a quarter on the demo project itself (small
videos), with the same steps in a denser schedule; CTest runs it so that it cannot rot.
Projects and videos are made in ORDNER (default BUILD/dauerlauf); the 4 GB files stay for the
next run unless --aufraeumen is given. The samples go to ORDNER/proben.json.
"""
import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time

HIER = os.path.dirname(os.path.abspath(__file__))
QUELLE = os.path.dirname(os.path.dirname(HIER))
sys.path.insert(0, os.path.join(QUELLE, "tests", "fenster"))
from fensterhilfe import beende  # noqa: E402
from prozesse import medienkopie, rss, webprozesse  # noqa: E402
MiB = 1 << 20
ZIEL_PROZENT = 5.0
FEIN = 5  # seconds between looks at the RSS within a sampling period

# Seconds. The page script gets the steps; hand-overs and samples are this script's.
PLAENE = {
    "voll": dict(dauer=30 * 60, probe=60, einschwingen=5 * 60, uebergabeAlle=10 * 60, zurueckNach=60,
                 pruefenErst=150, pruefenAlle=5 * 60, sprungAlle=4, linieAlle=45, innenAlle=120, pdfAlle=180),
    "kurz": dict(dauer=75, probe=5, einschwingen=20, uebergabeAlle=30, zurueckNach=10,
                 pruefenErst=12, pruefenAlle=30, sprungAlle=2, linieAlle=8, innenAlle=20, pdfAlle=25),
}


def lauf(*befehl):
    subprocess.run(list(befehl), check=True, stdout=subprocess.DEVNULL)


def vier_gb_projekt(bau, ordner):
    """The demo project with a 4 GB video on its first line, packed once."""
    ziel = os.path.join(ordner, "vier-gb.rv3d")
    if os.path.exists(ziel):
        return ziel
    videos = os.path.join(ordner, "videos")
    lauf("python3", os.path.join(QUELLE, "tests", "video", "videos.py"), videos, os.path.join(bau, "rv3d-packen"))
    projekt = os.path.join(ordner, "projekt")
    shutil.rmtree(projekt, ignore_errors=True)
    # The demo's files as hard links: only the big video costs disk.
    shutil.copytree(os.path.join(bau, "demo", "demo-ordner"), projekt, copy_function=os.link)
    vier = os.path.join(projekt, "videos", "vier.mp4")
    lauf("ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-stream_loop", "3", "-i",
         os.path.join(videos, "gross.mp4"), "-c", "copy", vier)
    beschreibung = os.path.join(projekt, "project.json")
    with open(beschreibung, encoding="utf-8") as datei:
        p = json.load(datei)
    p["leitungen"][0]["videos"] = [{"pfad": "videos/vier.mp4", "zuordnung": "Dauerlauf"}]
    os.unlink(beschreibung)  # a link to the demo's own: written anew, not through it
    with open(beschreibung, "w", encoding="utf-8") as datei:
        json.dump(p, datei, ensure_ascii=False)
    lauf(os.path.join(bau, "rv3d-packen"), projekt, ziel + ".teil")
    os.rename(ziel + ".teil", ziel)
    shutil.rmtree(projekt)
    return ziel


def wachstum(proben, einschwingen, spalte):
    """Growth per half hour in % of the value at `einschwingen`, from the least-squares line
    through the samples from then on."""
    punkte = [(p["t"], p[spalte]) for p in proben if p["t"] >= einschwingen and p[spalte] > 0]
    if len(punkte) < 2:
        return None, None
    n = len(punkte)
    mt = sum(t for t, _ in punkte) / n
    mw = sum(w for _, w in punkte) / n
    steigung = sum((t - mt) * (w - mw) for t, w in punkte) / max(1e-9, sum((t - mt) ** 2 for t, _ in punkte))
    basis = mw + steigung * (einschwingen - mt)
    return steigung * 1800 / basis * 100, basis


class Konsole(threading.Thread):
    """The window's terminal: the page script's markers."""

    def __init__(self, strom):
        super().__init__(daemon=True)
        self.strom = strom
        self.marken = []
        self.host = []  # what the host itself reports (an answer cut short, …)

    def run(self):
        roh = open(os.environ["RV_DAUERLAUF_ROH"], "w", encoding="utf-8") if os.environ.get("RV_DAUERLAUF_ROH") else None
        for zeile in self.strom:
            if roh:
                roh.write(f"{time.monotonic():.1f} {zeile}")
                roh.flush()
            if zeile.startswith("rovena"):
                self.host.append(zeile.rstrip())
            if "DAUERLAUF " in zeile:
                try:
                    self.marken.append(json.loads(zeile.split("DAUERLAUF ", 1)[1]))
                except ValueError:
                    pass


def laufe(bau, plan, projekt_a, projekt_b, arbeit):
    skript = os.path.join(arbeit, "dauerlauf.js")
    with open(os.path.join(HIER, "dauerlauf.js"), encoding="utf-8") as datei, open(skript, "w", encoding="utf-8") as aus:
        aus.write("const PLAN = " + json.dumps(plan) + ";\n" + datei.read())
    ergebnis_datei = os.path.join(arbeit, "ergebnis.json")
    umgebung = dict(os.environ, HOME=arbeit, RV_TEST_SKRIPT=skript, RV_TEST_ERGEBNIS=ergebnis_datei,
                    RV_TEST_KONSOLE="1", RV_UPDATE_URL="http://127.0.0.1:1/latest-viewer.json")
    viewer_pfad = os.path.join(bau, "rovena-viewer")
    viewer = subprocess.Popen([viewer_pfad, "--automatisierung", projekt_a], env=umgebung, cwd=arbeit,
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, errors="replace")
    konsole = Konsole(viewer.stdout)
    konsole.start()
    proben, uebergaben = [], []
    try:
        ende = time.monotonic() + 120
        while not any("projekt" in m for m in konsole.marken):
            if time.monotonic() > ende or viewer.poll() is not None:
                raise SystemExit("Dauerlauf: das Fenster zeigt das Projekt nicht")
            time.sleep(0.2)
        anfang = time.monotonic()
        naechste_probe = 0
        naechste_fein = 0
        fenster = []
        uebergabe = plan["uebergabeAlle"]
        zurueck = None
        while not os.path.exists(ergebnis_datei):
            t = time.monotonic() - anfang
            if viewer.poll() is not None:
                raise SystemExit(f"Dauerlauf: das Fenster endete nach {t:.0f} s mit {viewer.returncode}")
            if t > plan["dauer"] + 600:
                raise SystemExit("Dauerlauf: das Seitenskript endet nicht")
            if t >= naechste_fein:
                # Every few seconds, kept per sampling period as its last value, its lowest and its
                # highest: the lowest is what stays when the transient buffers of playback and of
                # a check are gone.
                web = webprozesse(viewer.pid)
                jetzt = {"host": rss(viewer.pid), "web": sum(rss(p) for p in web),
                         "medien": sum(medienkopie(p) for p in web)}
                fenster.append(jetzt)
                naechste_fein += FEIN
            if t >= naechste_probe and fenster:
                probe = {"t": round(t), "webprozesse": len(webprozesse(viewer.pid))}
                probe["medien_max"] = max(f["medien"] for f in fenster)
                for spalte in ("host", "web"):
                    werte = [f[spalte] for f in fenster]
                    probe.update({spalte: werte[-1], spalte + "_min": min(werte), spalte + "_max": max(werte)})
                proben.append(probe)
                # As it goes, so that a long run can be watched (and judged when cut short).
                print(f"  {probe['t']:>4} s: Host {probe['host'] / MiB:.1f} MiB, Web {probe['web'] / MiB:.1f} MiB "
                      f"(tiefst {probe['web_min'] / MiB:.0f}), Medienpuffer bis {probe['medien_max'] / MiB:.0f} MiB", flush=True)
                fenster = []
                naechste_probe += plan["probe"]
            for wann, projekt in ((uebergabe, projekt_b), (zurueck, projekt_a)):
                if wann is not None and t >= wann and t < plan["dauer"] - 5:
                    zweiter = subprocess.run([viewer_pfad, projekt], env=umgebung, cwd=arbeit,
                                             capture_output=True, text=True, timeout=60)
                    uebergaben.append({"t": round(t), "projekt": os.path.basename(projekt), "status": zweiter.returncode})
                    if projekt is projekt_b:
                        uebergabe += plan["uebergabeAlle"]
                        zurueck = t + plan["zurueckNach"]
                    else:
                        zurueck = None
            time.sleep(0.5)
        with open(ergebnis_datei, encoding="utf-8") as datei:
            ergebnis = json.load(datei)
    finally:
        beende(viewer)
    ergebnis["host"] = konsole.host
    return proben, uebergaben, ergebnis, konsole.marken


def main():
    argumente = argparse.ArgumentParser()
    argumente.add_argument("bau")
    argumente.add_argument("--kurz", action="store_true")
    argumente.add_argument("--ordner")
    argumente.add_argument("--aufraeumen", action="store_true")
    # e.g. '{"dauer": 600, "schritte": ["innen"], "innenAlle": 10}': what the plan changes
    argumente.add_argument("--plan", default="{}")
    a = argumente.parse_args()
    if "RV_BENCH_IM_XVFB" not in os.environ:
        os.execvpe("xvfb-run", ["xvfb-run", "-a", "-s", "-screen 0 1600x1000x24", "dbus-run-session", "--",
                                sys.executable, *sys.argv], dict(os.environ, RV_BENCH_IM_XVFB="1"))
    bau = os.path.abspath(a.bau)
    ordner = os.path.abspath(a.ordner or os.path.join(bau, "dauerlauf"))
    os.makedirs(ordner, exist_ok=True)
    a.kurz = a.kurz or os.environ.get("RV_BENCH_KURZ") == "1"
    plan = dict(PLAENE["kurz" if a.kurz else "voll"], **json.loads(a.plan))
    arbeit = tempfile.mkdtemp(prefix="rv-dauerlauf-", dir=ordner)
    try:
        demo = os.path.join(bau, "demo.rv3d")
        projekt_a = os.path.join(arbeit, "Dauerlauf.rv3d")
        if a.kurz:
            shutil.copy(demo, projekt_a)
        else:
            os.link(vier_gb_projekt(bau, ordner), projekt_a)
        projekt_b = os.path.join(arbeit, "Zweitprojekt.rv3d")
        shutil.copy(demo, projekt_b)
        groesse = os.path.getsize(projekt_a)
        print(f"Dauerlauf {'(kurz) ' if a.kurz else ''}über {plan['dauer'] / 60:.1f} min mit "
              f"{groesse / 1e9:.2f} GB, Proben alle {plan['probe']} s", flush=True)
        proben, uebergaben, ergebnis, marken = laufe(bau, plan, projekt_a, projekt_b, arbeit)
    finally:
        shutil.rmtree(arbeit, ignore_errors=True)
        if a.aufraeumen:
            shutil.rmtree(ordner, ignore_errors=True)
    if not a.aufraeumen:
        with open(os.path.join(ordner, "proben.json"), "w", encoding="utf-8") as datei:
            json.dump({"plan": plan, "proben": proben, "uebergaben": uebergaben, "ergebnis": ergebnis}, datei, indent=1)
    berichte(plan, proben, uebergaben, ergebnis)


def berichte(plan, proben, uebergaben, ergebnis):
    print("  t/s   Host MiB (tiefst–höchst)   Web MiB (tiefst–höchst)   Medienpuffer MiB (höchst)")
    for p in proben:
        print(f"  {p['t']:>4} {p['host'] / MiB:>8.1f} ({p['host_min'] / MiB:.0f}–{p['host_max'] / MiB:.0f})"
              f" {p['web'] / MiB:>12.1f} ({p['web_min'] / MiB:.0f}–{p['web_max'] / MiB:.0f})"
              f" {p.get('medien_max', 0) / MiB:>14.0f}")
    print(f"Medienpuffer des Webprozesses (Arbeitsspeicher, in keiner RSS): höchstens "
          f"{max((p.get('medien_max', 0) for p in proben), default=0) / MiB:.0f} MiB")
    kurz = " (kurz: ohne Aussage über Wachstum)" if plan["dauer"] < 600 else ""
    for spalte, name in (("host", "Host"), ("host_min", "Host, Tiefstwerte"), ("web", "Webprozess"),
                         ("web_min", "Webprozess, Tiefstwerte")):
        prozent, basis = wachstum(proben, plan["einschwingen"], spalte)
        if prozent is None:
            print(f"{name}: zu wenige Proben")
            continue
        # Whether it levels off: the same over the second half of the run alone.
        spaeter, _ = wachstum(proben, plan["dauer"] / 2, spalte)
        print(f"{name}{kurz}: {basis / MiB:.1f} MiB nach {plan['einschwingen'] // 60} min {plan['einschwingen'] % 60} s, "
              f"Wachstum {prozent:+.2f} % je halbe Stunde (Ziel < {ZIEL_PROZENT:.0f} %, "
              f"{max(prozent, 0) / ZIEL_PROZENT:.2f}× des Ziels)"
              + (f"; in der zweiten Hälfte {spaeter:+.2f} %" if spaeter is not None else ""))
    print(f"Schritte: {ergebnis['spruenge']} Sprünge, {ergebnis['linien']} Leitungswechsel, "
          f"{ergebnis['innen']}× Innenansicht, {ergebnis['pdf']}× PDF, {len(uebergaben)} Übergaben, "
          f"Projekte gezeigt: {', '.join(p['name'] for p in ergebnis['projekte'])}")
    for p in ergebnis["pruefungen"]:
        print(f"  Prüfung bei {p['t']} s: {'bestanden' if p['ok'] else 'NICHT bestanden'} in {p['sekunden']} s – {p['zeile']}")
    fehler = []
    if not ergebnis["pruefungen"] or not all(p["ok"] for p in ergebnis["pruefungen"]):
        fehler.append("nicht jede Prüfung bestanden")
    if ergebnis["fehlerImProtokoll"]:
        fehler.append("Fehler im Prüfprotokoll: " + " | ".join(ergebnis["fehlerImProtokoll"]))
    for zeile in ergebnis.get("host", [])[:20]:
        print("  Host: " + zeile)
    for a in ergebnis["abweichungen"]:
        print(f"  Abweichung bei {a['t']} s, Leitung {a['leitung']}: {a['text']} (Video {a['video']})")
    if any(u["status"] != 0 for u in uebergaben) or len(ergebnis["projekte"]) != 1 + len(uebergaben):
        fehler.append(f"Übergaben: {uebergaben}, gezeigt: {ergebnis['projekte']}")
    if fehler:
        print("FEHLER: " + "; ".join(fehler))
        sys.exit(1)


if __name__ == "__main__":
    main()
