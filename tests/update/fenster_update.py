#!/usr/bin/env python3
"""The update end to end in the real window (run through xvfb-run and dbus-run-session).

The viewer is installed with `cmake --install` into a scratch prefix. A newer build of the
same program (rovena-viewer-naechste, only its version differs) is installed into a second
prefix and packed and signed by the package target's script with this build folder's key,
the key the installed viewer was built with. A loopback server publishes the manifest and the
package. The installed viewer, started with a project, shows the notice; a real mouse click
on "Jetzt installieren" downloads and verifies (download-only mode: nothing changes), or
installs and restarts into the new version with the project open again.
"""
import filecmp
import hashlib
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

BUILD = os.environ["RV_BUILD"]
DEMO = os.environ["RV_DEMO"]
NAECHSTE = os.environ["RV_NAECHSTE"]
NAECHSTE_VERSION = os.environ["RV_NAECHSTE_VERSION"]
VERSION = os.environ["RV_VERSION"]
ORDNER_REL = os.environ["RV_ANWENDUNGSORDNER"]
HIER = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HIER, "..", "fenster"))
from fensterhilfe import AUTOMATISIERUNG, lies_json, warte_auf  # noqa: E402
import veroeffentlichung  # noqa: E402
NOTIZEN = "Neu in dieser Fassung:\n- Haltungen <schneller> & \"sicherer\""


def baumabbild(ordner):
    """Every file's path, kind, mode and content hash below `ordner`."""
    bild = {}
    for wurzel, ordner_namen, dateien in os.walk(ordner):
        for name in ordner_namen + dateien:
            pfad = os.path.join(wurzel, name)
            st = os.lstat(pfad)
            inhalt = ""
            if os.path.islink(pfad):
                inhalt = os.readlink(pfad)
            elif os.path.isfile(pfad):
                with open(pfad, "rb") as d:
                    inhalt = hashlib.sha256(d.read()).hexdigest()
            bild[os.path.relpath(pfad, ordner)] = (st.st_mode, inhalt)
    return bild


class UpdateImFenster(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.ordner = tempfile.mkdtemp(prefix="rv-update-fenster-")
        t = cls.ordner
        subprocess.run(["cmake", "--install", BUILD, "--prefix", os.path.join(t, "alt")], check=True,
                       stdout=subprocess.DEVNULL)
        subprocess.run(["cmake", "--install", BUILD, "--prefix", os.path.join(t, "neu"), "--component", "anwendung"],
                       check=True, stdout=subprocess.DEVNULL)
        cls.anwendung = os.path.join(t, "alt", ORDNER_REL)
        cls.neues_programm = os.path.join(t, "neu", ORDNER_REL, "rovena-viewer")
        shutil.copy(NAECHSTE, cls.neues_programm)

        cls.zustand_server = {"ordner": os.path.join(t, "release"), "geladen": 0}
        cls.server, basis = veroeffentlichung.starte(cls.zustand_server)

        # The release, as the package target makes it.
        with open(os.path.join(t, "notizen.txt"), "w", encoding="utf-8") as d:
            d.write(NOTIZEN + "\n")
        subprocess.run(["cmake", f"-DORDNER={os.path.join(t, 'neu', ORDNER_REL)}", f"-DVERSION={NAECHSTE_VERSION}",
                        f"-DSCHLUESSEL={os.environ['RV_TESTSCHLUESSEL']}", f"-DADRESSE={basis}/pakete",
                        f"-DPLATTFORM={os.environ['RV_PLATTFORM']}", f"-DZIEL={cls.zustand_server['ordner']}",
                        f"-DNOTIZEN={os.path.join(t, 'notizen.txt')}", "-P", os.environ["RV_PAKET_BAUEN"]],
                       check=True, stdout=subprocess.DEVNULL)
        with open(os.path.join(cls.zustand_server["ordner"], "latest-viewer.json"), encoding="utf-8") as d:
            cls.zustand_server["manifest"] = d.read()
        paket = [n for n in os.listdir(cls.zustand_server["ordner"]) if n.endswith(".tar.gz")][0]
        cls.paketgroesse = os.path.getsize(os.path.join(cls.zustand_server["ordner"], paket))

        cls.projekt = os.path.join(t, "Kanal Süd.rv3d")
        shutil.copy(DEMO, cls.projekt)
        cls.zustand = os.path.join(t, "zustand.json")
        cls.ergebnis = os.path.join(t, "ergebnis.json")
        cls.umgebung = dict(os.environ, RV_UPDATE_URL=basis + "/latest-viewer.json", RV_TEST_ZUSTAND=cls.zustand,
                            RV_TEST_SKRIPT=os.path.join(HIER, "update_pruefung.js"), RV_TEST_ERGEBNIS=cls.ergebnis,
                            HOME=t)
        cls.viewer = None

    @classmethod
    def tearDownClass(cls):
        cls.beende()
        cls.server.shutdown()
        if os.environ.get("RV_TEST_BEHALTEN"):
            print("Testordner:", cls.ordner, file=sys.stderr)
        else:
            shutil.rmtree(cls.ordner, ignore_errors=True)

    @classmethod
    def beende(cls):
        if cls.viewer and cls.viewer.poll() is None:
            cls.viewer.terminate()
            try:
                cls.viewer.wait(10)
            except subprocess.TimeoutExpired:
                cls.viewer.kill()
        cls.viewer = None

    def starte(self, **mehr):
        for datei in (self.zustand, self.ergebnis):
            if os.path.exists(datei):
                os.remove(datei)
        protokoll = open(os.path.join(self.ordner, "viewer.log"), "a")
        programm = os.path.join(self.ordner, "alt", "bin", "rovena-viewer")
        type(self).viewer = subprocess.Popen([programm, AUTOMATISIERUNG, self.projekt], env=dict(self.umgebung, **mehr),
                                             cwd=self.ordner, stdout=protokoll, stderr=subprocess.STDOUT)

    def hinweis(self):
        e = warte_auf(lambda: lies_json(self.ergebnis), 90, "Ergebnis der Update-Prüfung in der Seite")
        self.assertIsNotNone(e.get("hinweis"), e)
        return e

    def fensterposition(self):
        fenster = warte_auf(lambda: subprocess.run(["xdotool", "search", "--name", "Rovena Viewer"],
                                                   capture_output=True, text=True).stdout.split(), 30, "Fenster")
        info = subprocess.run(["xwininfo", "-id", fenster[-1]], capture_output=True, text=True).stdout
        werte = dict(z.strip().split(":", 1) for z in info.splitlines() if ":" in z)
        return int(werte["Absolute upper-left X"]), int(werte["Absolute upper-left Y"]), int(werte["Height"])

    def bildschirmpunkt(self, e, x):
        links, oben, hoehe = self.fensterposition()
        h = e["hinweis"]
        return links + round(x), oben + hoehe - h["innenHoehe"] + round(h["knopf"]["y"])

    def fensterbild(self, name, e=None):
        """A screenshot; with a notice, taken once the window shows its install button."""
        bild = os.path.join(self.ordner, name)

        def aufgenommen():
            subprocess.run(["import", "-window", "root", bild], check=True)
            if e is None:
                return True
            x, y = self.bildschirmpunkt(e, e["hinweis"]["knopf"]["links"])
            farbe = subprocess.run(["convert", bild, "-format", f"%[fx:int(255*p{{{x},{y}}}.r)],"
                                    f"%[fx:int(255*p{{{x},{y}}}.g)],%[fx:int(255*p{{{x},{y}}}.b)]", "info:"],
                                   capture_output=True, text=True).stdout
            r, g, b = (int(v) for v in farbe.split(","))
            return abs(r - 0x1f) < 12 and abs(g - 0x8f) < 12 and abs(b - 0x78) < 12
        warte_auf(aufgenommen, 20, "der Hinweis im Fenster")
        ziel = os.environ.get("RV_TEST_BILD")
        if ziel:
            shutil.copy(bild, os.path.join(ziel, name) if os.path.isdir(ziel) else ziel)
        return bild

    def klicke_installieren(self, e):
        """A real mouse click on the notice's install button."""
        x, y = self.bildschirmpunkt(e, e["hinweis"]["knopf"]["x"])
        subprocess.run(["xdotool", "mousemove", str(x), str(y), "click", "1"], check=True)

    def update_zustand(self, bedingung):
        def pruefe():
            z = lies_json(self.zustand)
            return z if z and bedingung(z) else None
        return pruefe

    def test_1_nur_laden_prueft_und_aendert_nichts(self):
        vorher = baumabbild(os.path.join(self.ordner, "alt"))
        self.starte(RV_UPDATE_NUR_LADEN="1")
        e = self.hinweis()
        h = e["hinweis"]
        self.assertEqual(h["titel"], f"Neue Fassung verfügbar: {NAECHSTE_VERSION}")
        self.assertIn(f"Installiert ist {VERSION}. Jetzt herunterladen und installieren?", h["text"])
        self.assertEqual(h["notizen"], NOTIZEN)
        self.assertEqual((h["farbe"], h["hintergrund"], h["rand"]),
                         ("rgb(238, 245, 250)", "rgb(19, 34, 50)", "rgb(76, 225, 194)"))
        self.assertEqual((round(h["abstandRechts"]), round(h["abstandUnten"])), (16, 16))
        self.assertLessEqual(h["breite"], 360)
        self.assertEqual(h["knopf"]["text"], "Jetzt installieren")
        self.fensterbild("update-hinweis.png", e)

        self.klicke_installieren(e)
        z = warte_auf(self.update_zustand(lambda z: z["update"].get("ergebnis")), 60, "Antwort der Installation")
        self.assertEqual(z["update"]["ergebnis"], {"geladen": self.paketgroesse, "geprueft": True, "installiert": False})
        self.assertEqual(z["update"]["knoepfe"], [{"text": "Später", "aus": True},
                                                  {"text": "Geladen und geprüft (Test)", "aus": True}])
        self.fensterbild("update-nur-laden.png")
        time.sleep(1)
        self.assertIsNone(self.viewer.poll(), "download-only mode must not restart or end the program")
        self.assertEqual(baumabbild(os.path.join(self.ordner, "alt")), vorher)
        self.beende()

    def test_2_installiert_und_startet_mit_dem_projekt_neu(self):
        # Once the package is fetched, the release host offers an even newer version: the
        # restarted program's notice then tells which version is installed.
        self.zustand_server["danach"] = json.dumps(
            {"version": "99.0.0", "url": "http://127.0.0.1:1/nie", "signature": "x"})
        self.starte()
        e = self.hinweis()
        pid = self.viewer.pid
        alte_kennung = os.stat(os.path.join(self.anwendung, "rovena-viewer")).st_ino
        os.remove(self.ergebnis)
        self.klicke_installieren(e)

        nachher = warte_auf(lambda: lies_json(self.ergebnis), 120, "Seite des neu gestarteten Programms")
        self.assertEqual(nachher["hinweis"]["titel"], "Neue Fassung verfügbar: 99.0.0", nachher)
        self.assertIn(f"Installiert ist {NAECHSTE_VERSION}.", nachher["hinweis"]["text"])
        z = warte_auf(self.update_zustand(lambda z: z.get("kennung") == self.projekt), 60, "Projekt wieder offen")
        self.assertEqual(z["name"], os.path.basename(self.projekt))
        self.assertGreater(z["eintraege"], 0)
        self.fensterbild("update-neu-gestartet.png", nachher)

        # The same process, now running the new program from the same place.
        self.assertIsNone(self.viewer.poll())
        self.assertEqual(self.viewer.pid, pid)
        programm = os.path.join(self.anwendung, "rovena-viewer")
        self.assertEqual(os.readlink(f"/proc/{pid}/exe"), programm)
        self.assertNotEqual(os.stat(programm).st_ino, alte_kennung)
        self.assertTrue(filecmp.cmp(programm, self.neues_programm, shallow=False))
        with open(f"/proc/{pid}/cmdline", "rb") as d:
            # argv[0] may differ; the rest is the command line the old process was given
            self.assertEqual([a.decode() for a in d.read().split(b"\0")[1:-1]], [AUTOMATISIERUNG, self.projekt])
        self.assertEqual(sorted(os.listdir(os.path.dirname(self.anwendung))), ["rovena-viewer"],
                         "nothing of the old version or the package is left beside the installation")
        self.assertEqual(self.zustand_server["geladen"], 2)
        self.beende()


if __name__ == "__main__":
    unittest.main(verbosity=2)
