#!/usr/bin/env python3
"""Inspection videos of 9 MB, 80 MB and over 1 GiB in the real window (Xvfb, session bus).

The side panel's player plays each from its start, from the middle, from 90 % and to its end
(video_pruefung.js); meanwhile the host's memory is sampled and must stay flat: entries reach
the web view streamed, one piece at a time.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

VIEWER = os.environ["RV_VIEWER"]
PROJEKT = os.path.join(os.environ["RV_VIDEOS"], "videos.rv3d")
HIER = os.path.dirname(os.path.abspath(__file__))
MiB = 1 << 20

sys.path.insert(0, os.path.join(HIER, "..", "fenster"))
from fensterhilfe import AUTOMATISIERUNG, lies_json, warte_auf  # noqa: E402
from prozesse import rss  # noqa: E402


class VideosImFenster(unittest.TestCase):
    def test_spielen_bis_zum_ende_bei_flachem_speicher(self):
        ordner = tempfile.mkdtemp(prefix="rv-videos-")
        self.addCleanup(shutil.rmtree, ordner, True)
        zustand = os.path.join(ordner, "zustand.json")
        ergebnis = os.path.join(ordner, "ergebnis.json")
        umgebung = dict(os.environ, HOME=ordner, RV_TEST_ZUSTAND=zustand, RV_TEST_ERGEBNIS=ergebnis,
                        RV_TEST_SKRIPT=os.path.join(HIER, "video_pruefung.js"))
        viewer = subprocess.Popen([VIEWER, AUTOMATISIERUNG, PROJEKT], env=umgebung, cwd=ordner, stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL)
        self.addCleanup(viewer.wait, 10)
        self.addCleanup(viewer.terminate)

        # From the moment the first video plays, the host's memory is sampled until the end.
        def laeuft():
            z = lies_json(zustand)
            return z and any("Videoprobe läuft" in zeile for zeile in (z.get("zustand") or {}).get("log", []))
        warte_auf(laeuft, 120, "erstes Video läuft")
        grund = rss(viewer.pid)
        proben = []
        ende = time.monotonic() + 400
        while not os.path.exists(ergebnis) and time.monotonic() < ende:
            proben.append(rss(viewer.pid))
            time.sleep(0.2)
        e = warte_auf(lambda: lies_json(ergebnis), 10, "Ergebnis des Seitenskripts")
        bericht = f"{e}\nRSS {grund // MiB} MiB, höchstens {max(proben) // MiB} MiB"
        print(bericht)

        self.assertEqual([v["pfad"] for v in e["ergebnisse"]], ["video/klein.mp4", "video/mittel.mp4", "video/gross.mp4"])
        for v in e["ergebnisse"]:
            self.assertNotIn("fehler", v, bericht)
            self.assertIsNone(v["videoFehler"], bericht)
            self.assertEqual(len(v["spruenge"]), 3, bericht)
            self.assertGreater(v["ende"], v["dauer"] - 0.5, bericht)
        self.assertAlmostEqual(e["ergebnisse"][2]["dauer"], 2520, delta=1)
        self.assertFalse([z for z in e["log"] if "kann nicht abgespielt" in z or "FEHLER" in z], bericht)
        # A body held whole would be 80 MB or 1 GiB; streamed, a few pieces of 64 KiB.
        self.assertLess(max(proben) - grund, 48 * MiB, bericht)


if __name__ == "__main__":
    unittest.main(verbosity=2)
