#!/usr/bin/env python3
"""A portal link in the real window (run through xvfb-run and dbus-run-session).

The viewer runs with a local project; a second launch with a rovena: link, as the desktop's
link handler starts it, hands the link to the window: the page opens the project from nginx,
the window is titled after the link's name, the selected line's video plays from the portal
and "Datei prüfen" finds every file intact.
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest
import urllib.parse

HIER = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HIER, "..", "fenster"))
from fenster_test import DEMO, VIEWER, viewer_titel  # noqa: E402
from fensterhilfe import AUTOMATISIERUNG, lies_json, warte_auf  # noqa: E402


class PortalImFenster(unittest.TestCase):
    def setUp(self):
        self.ordner = tempfile.mkdtemp(prefix="rv-portal-fenster-")
        self.addCleanup(shutil.rmtree, self.ordner, True)
        wurzel = os.path.join(self.ordner, "portal")
        os.mkdir(wurzel)
        shutil.copy(DEMO, os.path.join(wurzel, "demo.rv3d"))
        self.lokal = os.path.join(self.ordner, "Kanal Nord.rv3d")
        shutil.copy(DEMO, self.lokal)

        nginx = subprocess.Popen([sys.executable, os.path.join(HIER, "portal_nginx.py"), wurzel],
                                 stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        self.addCleanup(nginx.wait, 10)
        self.addCleanup(nginx.stdin.close)
        portal = json.loads(nginx.stdout.readline())
        adresse = f"http://127.0.0.1:{portal['port']}/api/rv3d/demo.rv3d?token=geheim"
        self.link = ("rovena://oeffnen?url=" + urllib.parse.quote(adresse, safe="") + "&name="
                     + urllib.parse.quote("Haus am Portal.rv3d"))

        self.zustand = os.path.join(self.ordner, "zustand.json")
        self.ergebnis = os.path.join(self.ordner, "ergebnis.json")
        self.umgebung = dict(os.environ, RV_TEST_ZUSTAND=self.zustand, HOME=self.ordner,
                             RV_TEST_SKRIPT=os.path.join(HIER, "portal_fenster_pruefung.js"),
                             RV_TEST_ERGEBNIS=self.ergebnis,
                             RV_UPDATE_URL="http://127.0.0.1:1/latest-viewer.json")
        self.protokoll = open(os.path.join(self.ordner, "viewer.log"), "w+")
        self.addCleanup(self.protokoll.close)
        viewer = subprocess.Popen([VIEWER, AUTOMATISIERUNG, self.lokal], env=self.umgebung, cwd=self.ordner,
                                  stdout=self.protokoll, stderr=subprocess.STDOUT)
        self.addCleanup(viewer.wait, 10)
        self.addCleanup(viewer.terminate)

    def zustand_ist(self, kennung):
        z = lies_json(self.zustand)
        return z if z and z.get("kennung") == kennung else None

    def test_zweiter_start_mit_link(self):
        warte_auf(lambda: self.zustand_ist(self.lokal), 60, "lokales Projekt in der Seite")
        zweiter = subprocess.run([VIEWER, self.link], env=self.umgebung, cwd="/", capture_output=True, text=True,
                                 timeout=30)
        self.assertEqual(zweiter.returncode, 0, zweiter.stderr)
        titel = warte_auf(lambda: [t for t in viewer_titel().values() if t.startswith("Haus am Portal")], 30, "Titel")
        self.assertEqual(titel, ["Haus am Portal.rv3d \u2013 Rovena Viewer"])
        self.assertEqual(len(viewer_titel()), 1, "der zweite Start darf kein eigenes Fenster öffnen")
        zustand = warte_auf(lambda: self.zustand_ist(self.link), 60, "Portalprojekt in der Seite")
        self.assertEqual(zustand["name"], "Haus am Portal.rv3d")
        self.assertGreater(zustand["eintraege"], 20)
        log = "\n".join(zustand["zustand"]["log"])
        self.assertRegex(log, r"3D: \d+ Leitungen")
        self.assertNotIn("FEHLER", log)

        e = warte_auf(lambda: lies_json(self.ergebnis), 300, "Video und Prüfung in der Seite")
        self.assertNotIn("fehler", e, e)
        self.assertEqual(e["video"]["fehler"], None, e)
        self.assertGreater(e["video"]["currentTime"], 1, e)
        self.assertRegex(e["pruefung"], r"\] Alle \d+ Dateien unversehrt \(", e)
        self.assertEqual(e["log"], [])
        bild = os.environ.get("RV_TEST_BILD") or os.path.join(self.ordner, "fenster.png")
        subprocess.run(["import", "-window", "root", bild], check=True)
        # Nothing the viewer printed names the link's token.
        self.protokoll.seek(0)
        self.assertNotIn("geheim", self.protokoll.read() + zweiter.stdout + zweiter.stderr)


if __name__ == "__main__":
    unittest.main(verbosity=2)
