#!/usr/bin/env python3
"""The real window under Xvfb and a session bus: the page's dialogs as the application's own,
and a quiet terminal (run through xvfb-run and dbus-run-session).
"""
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from fensterhilfe import beende  # noqa: E402
from fenster_test import (AUTOMATISIERUNG, DEMO, HIER, VIEWER, eigenschaft, fenster_ids, fenstername, lies_json,  # noqa: E402
                          schliesse_mit_taste, viewer_titel, warte_auf)


def deutsches_gebietsschema(ordner):
    """A de_DE.UTF-8 locale built into `ordner`, for LOCPATH; the system need not have it."""
    subprocess.run(["localedef", "-i", "de_DE", "-f", "UTF-8", os.path.join(ordner, "de_DE.UTF-8")],
                   check=True, capture_output=True)
    return {"LOCPATH": ordner, "LANG": "de_DE.UTF-8", "LANGUAGE": "", "LC_ALL": ""}


class Fensterlauf(unittest.TestCase):
    """One viewer run in a folder of its own; its standard error is kept apart from stdout."""

    def starte(self, argumente, skript, **umgebung):
        self.ordner = tempfile.mkdtemp(prefix="rv-dialoge-")
        self.addCleanup(shutil.rmtree, self.ordner, True)
        self.ergebnis = os.path.join(self.ordner, "ergebnis.json")
        self.zustand = os.path.join(self.ordner, "zustand.json")
        self.fehlerdatei = os.path.join(self.ordner, "stderr.txt")
        env = {k: v for k, v in os.environ.items() if k not in ("RV_TEST_KONSOLE", "RV_ALLE_MELDUNGEN")}
        env.update(HOME=self.ordner, RV_TEST_SKRIPT=os.path.join(HIER, skript), RV_TEST_ERGEBNIS=self.ergebnis,
                   RV_TEST_ZUSTAND=self.zustand, **umgebung)
        self.umgebung = env
        with open(self.fehlerdatei, "w") as fehler:
            self.viewer = subprocess.Popen([VIEWER, AUTOMATISIERUNG, *argumente], env=env, cwd=self.ordner,
                                           stdout=subprocess.DEVNULL, stderr=fehler)
        self.addCleanup(self.beende)

    def beende(self):
        beende(self.viewer, 10)

    def stderr(self):
        with open(self.fehlerdatei, encoding="utf-8", errors="replace") as datei:
            return datei.read()

    def hauptfenster(self):
        """The main window: the one with the viewer's minimum size (dialogs have hints too)."""
        def finde():
            return next((f for f in viewer_titel()
                         if "minimum size: 700 by 500" in eigenschaft(f, "WM_NORMAL_HINTS")), None)
        return warte_auf(finde, 60, "Hauptfenster")


class SeitenDialoge(Fensterlauf):
    def neuer_dialog(self, gesehen):
        """The next dialog over the main window: a window of its own, transient for it."""
        haupt = self.hauptfenster()

        def finde():
            for fenster in fenster_ids():
                if fenster in gesehen or fenster == haupt:
                    continue
                if haupt_id(eigenschaft(fenster, "WM_TRANSIENT_FOR")) == int(haupt, 16):
                    return fenster
            return None
        dialog = warte_auf(finde, 90, "Dialog über dem Fenster")
        gesehen.add(dialog)
        return dialog

    def test_meldung_fragen_und_eingabe_als_eigene_dialoge(self):
        gebiet = tempfile.mkdtemp(prefix="rv-gebiet-")
        self.addCleanup(shutil.rmtree, gebiet, True)
        self.starte(["gibt-es-nicht.rv3d"], "dialoge_pruefung.js", **deutsches_gebietsschema(gebiet))
        gesehen = set()
        for taste in ("Return", "Return", "Escape", "Return"):  # alert, confirm, confirm, prompt
            dialog = self.neuer_dialog(gesehen)
            self.assertEqual(fenstername(dialog), "Rovena Viewer")
            if taste == "Return" and os.environ.get("RV_TEST_DIALOGBILD") and len(gesehen) == 1:
                subprocess.run(["import", "-window", "root", os.environ["RV_TEST_DIALOGBILD"]], check=True)
            self.assertTrue(schliesse_mit_taste(dialog, taste), f"der Dialog schließt nicht auf {taste}")

        e = warte_auf(lambda: lies_json(self.ergebnis), 30, "Ergebnis des Seitenskripts")
        # The open failed with the system's error text in the user's language.
        self.assertRegex(e["fehler"] or "", r"FEHLER: Datei kann nicht geöffnet werden: "
                                            r"Datei oder Verzeichnis nicht gefunden$")
        self.assertEqual((e["ja"], e["nein"], e["eingabe"]), (True, False, "Vorgabe"))
        self.assertIsNone(self.viewer.poll())


def haupt_id(wert):
    """The window id in an xprop WM_TRANSIENT_FOR line, or None."""
    teile = wert.split("#")
    try:
        return int(teile[1].strip(), 16) if len(teile) == 2 else None
    except ValueError:
        return None


def nachkommen(wurzel):
    """Process ids below `wurzel` with their command names."""
    kinder = {}
    for eintrag in os.listdir("/proc"):
        if not eintrag.isdigit():
            continue
        try:
            with open(f"/proc/{eintrag}/stat") as datei:
                stat = datei.read()
        except OSError:
            continue
        name = stat[stat.index("(") + 1:stat.rindex(")")]
        eltern = int(stat[stat.rindex(")") + 2:].split()[1])
        kinder.setdefault(eltern, []).append((int(eintrag), name))
    gefunden, offen = [], [wurzel]
    while offen:
        for pid, name in kinder.get(offen.pop(), []):
            gefunden.append((pid, name))
            offen.append(pid)
    return gefunden


class RuhigesTerminal(Fensterlauf):
    def test_nichts_auf_dem_terminal_ausser_wenn_etwas_schiefgeht(self):
        projekt = os.path.join(tempfile.gettempdir(), f"rv-ruhe-{os.getpid()}.rv3d")
        shutil.copy(DEMO, projekt)
        self.addCleanup(os.remove, projekt)
        self.starte([projekt], "ruhe_pruefung.js")
        e = warte_auf(lambda: lies_json(self.ergebnis), 90, "Video gespielt")
        self.assertGreater(e.get("zeit", 0), 0.5, e)
        # A second launch hands over and leaves the terminal quiet as well.
        zweiter = subprocess.run([VIEWER, projekt], env=self.umgebung, capture_output=True, text=True, timeout=30)
        self.assertEqual((zweiter.returncode, zweiter.stdout, zweiter.stderr), (0, "", ""))
        self.assertEqual(self.stderr(), "", "Meldungen auf dem Terminal bei einem Lauf ohne Fehler")

        # When the page's process dies, the viewer says so, although that process cannot.
        seite = [pid for pid, name in nachkommen(self.viewer.pid) if name.startswith("WebKitWebProces")]
        self.assertTrue(seite, nachkommen(self.viewer.pid))
        for pid in seite:
            os.kill(pid, signal.SIGKILL)
        meldung = warte_auf(lambda: self.stderr(), 30, "Meldung über das Ende der Seite")
        self.assertEqual(meldung, "Rovena Viewer: Der Prozess der Seite ist unerwartet beendet worden (Absturz). "
                                  "Das Fenster bitte schließen und neu öffnen.\n")


if __name__ == "__main__":
    unittest.main(verbosity=2)
