#!/usr/bin/env python3
"""Seek benchmark: how many seeks in the real window's video do not end.

    python3 bench/video/spruenge.py BUILD

The window (Xvfb, its own session bus, test automation mode) shows the demo project; the page
script spruenge.js seeks its short videos 200 times at random places, a quarter each while the
video plays, while it is paused in the middle, after it has played to its end (and stays
paused), and while the previous seek is still pending. Every seek gets 5 s. Printed per
situation: the seeks, those that did not end (goal: none), the median and 95th percentile of
the time to "seeked", and how often the page had to make a seek again. About two minutes,
five seconds more for every seek that hangs.
The short mode (RV_BENCH_KURZ=1) seeks 8 times on one line.
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

HIER = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HIER, "..", "..", "tests", "fenster"))
from fensterhilfe import AUTOMATISIERUNG, beende  # noqa: E402

KURZ = os.environ.get("RV_BENCH_KURZ") == "1"
PLAN = dict(spruenge=8, jeLinie=2, frist=5) if KURZ else dict(spruenge=200, jeLinie=10, frist=5)


def quantil(werte, q):
    if not werte:
        return None
    werte = sorted(werte)
    return werte[min(len(werte) - 1, int(q * len(werte)))]


def main():
    if "RV_BENCH_IM_XVFB" not in os.environ:
        os.execvpe("xvfb-run", ["xvfb-run", "-a", "-s", "-screen 0 1600x1000x24", "dbus-run-session", "--",
                                sys.executable, *sys.argv], dict(os.environ, RV_BENCH_IM_XVFB="1"))
    bau = os.path.abspath(sys.argv[1])
    arbeit = tempfile.mkdtemp(prefix="rv-spruenge-")
    anfang = time.monotonic()
    try:
        skript = os.path.join(arbeit, "spruenge.js")
        with open(os.path.join(HIER, "spruenge.js"), encoding="utf-8") as datei, open(skript, "w", encoding="utf-8") as aus:
            aus.write("const PLAN = " + json.dumps(PLAN) + ";\n" + datei.read())
        ergebnis_datei = os.path.join(arbeit, "ergebnis.json")
        umgebung = dict(os.environ, HOME=arbeit, RV_TEST_SKRIPT=skript, RV_TEST_ERGEBNIS=ergebnis_datei,
                        RV_UPDATE_URL="http://127.0.0.1:1/latest-viewer.json")
        viewer = subprocess.Popen([os.path.join(bau, "rovena-viewer"), AUTOMATISIERUNG, os.path.join(bau, "demo.rv3d")],
                                  env=umgebung, cwd=arbeit, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            ende = time.monotonic() + 60 + PLAN["spruenge"] * (PLAN["frist"] + 10)
            while not os.path.exists(ergebnis_datei):
                if viewer.poll() is not None:
                    sys.exit(f"Sprünge: das Fenster endete mit {viewer.returncode}")
                if time.monotonic() > ende:
                    sys.exit("Sprünge: das Seitenskript endet nicht")
                time.sleep(0.5)
            time.sleep(0.2)
            with open(ergebnis_datei, encoding="utf-8") as datei:
                ergebnis = json.load(datei)
        finally:
            beende(viewer)
    finally:
        shutil.rmtree(arbeit, ignore_errors=True)
    if "lagen" not in ergebnis:
        sys.exit(f"Sprünge: das Seitenskript scheiterte: {ergebnis}")

    print(f"Sprünge im Fenster, Demoprojekt, je Sprung {PLAN['frist']} s{' (kurz)' if KURZ else ''}, "
          f"in {time.monotonic() - anfang:.0f} s")
    print(f"  {'Lage':<15} {'Sprünge':>7} {'enden nicht':>11} {'Median ms':>9} {'95 % ms':>7}")
    alle = haengen = 0
    for name, lage in ergebnis["lagen"].items():
        alle += lage["spruenge"]
        haengen += lage["haengen"]
        print(f"  {name:<15} {lage['spruenge']:>7} {lage['haengen']:>11} {quantil(lage['ms'], 0.5) or '–':>9} "
              f"{quantil(lage['ms'], 0.95) or '–':>7}")
    print(f"Sprünge, die nicht enden: {haengen} von {alle} ({100 * haengen / max(alle, 1):.1f} %, Ziel 0); "
          f"erneut gesetzt: {ergebnis['erneuert']}")
    for h in ergebnis["haenger"][:10]:
        print(f"  endet nicht: {h}")


if __name__ == "__main__":
    main()
