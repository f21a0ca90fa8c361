#!/usr/bin/env python3
"""The real window under Xvfb and a session bus (run through xvfb-run and dbus-run-session).

Starts rovena-viewer with a project, and checks from outside: the window's title and size
hints (xprop), what the page holds (RV_TEST_ZUSTAND), commands through the bridge and a playing
video (RV_TEST_SKRIPT), a saved report, a screenshot that is not blank, and that a second
launch with another project hands it to the first window.
"""
import json
import http.server
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import urllib.parse
import zipfile

from fensterhilfe import AUTOMATISIERUNG, lies_json, warte_auf

VIEWER = os.environ["RV_VIEWER"]
DEMO = os.environ["RV_DEMO"]
HIER = os.path.dirname(os.path.abspath(__file__))


def fenster_ids():
    baum = subprocess.run(["xwininfo", "-root", "-tree"], capture_output=True, text=True).stdout
    return [zeile.split()[0] for zeile in baum.splitlines() if zeile.strip().startswith("0x")]


def eigenschaft(fenster, name):
    aus = subprocess.run(["xprop", "-id", fenster, "-notype", name], capture_output=True, text=True).stdout
    return aus.strip()


def fenstername(fenster):
    wert = eigenschaft(fenster, "_NET_WM_NAME")
    try:
        return json.loads(wert.split("=", 1)[1].strip())
    except (IndexError, ValueError):
        return None


def viewer_titel():
    """Titles of the windows that show "Rovena Viewer" (there should be exactly one)."""
    titel = {}
    for fenster in fenster_ids():
        name = fenstername(fenster)
        if name and "Rovena Viewer" in name and "minimum size" in eigenschaft(fenster, "WM_NORMAL_HINTS"):
            titel[fenster] = name
    return titel


class EchtesFenster(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.ordner = tempfile.mkdtemp(prefix="rv-fenster-")
        cls.projekt_a = os.path.join(cls.ordner, "Kanal Nord.rv3d")
        cls.projekt_b = os.path.join(cls.ordner, "Straße 2 (Zweit).rv3d")
        shutil.copy(DEMO, cls.projekt_a)
        shutil.copy(DEMO, cls.projekt_b)
        cls.speicherordner = os.path.join(cls.ordner, "berichte")
        os.mkdir(cls.speicherordner)
        cls.zustand = os.path.join(cls.ordner, "zustand.json")
        cls.ergebnis = os.path.join(cls.ordner, "ergebnis.json")
        umgebung = dict(os.environ)
        umgebung.update(
            RV_TEST_ZUSTAND=cls.zustand,
            RV_TEST_SKRIPT=os.path.join(HIER, "seite_pruefung.js"),
            RV_TEST_ERGEBNIS=cls.ergebnis,
            RV_TEST_SPEICHERN_ORDNER=cls.speicherordner,
            HOME=cls.ordner,  # web storage and caches stay in the test folder
            RV_UPDATE_URL="http://127.0.0.1:1/latest-viewer.json",  # nobody listens: no update offered
        )
        cls.umgebung = umgebung
        cls.protokoll = open(os.path.join(cls.ordner, "viewer.log"), "w")
        cls.viewer = subprocess.Popen([VIEWER, AUTOMATISIERUNG, cls.projekt_a], env=umgebung, cwd=cls.ordner,
                                      stdout=cls.protokoll, stderr=subprocess.STDOUT)

    @classmethod
    def tearDownClass(cls):
        cls.viewer.terminate()
        try:
            cls.viewer.wait(10)
        except subprocess.TimeoutExpired:
            cls.viewer.kill()
        cls.protokoll.close()
        if os.environ.get("RV_TEST_BEHALTEN"):
            print("Testordner:", cls.ordner, file=sys.stderr)
        else:
            shutil.rmtree(cls.ordner, ignore_errors=True)

    def zustand_ist(self, kennung):
        zustand = lies_json(self.zustand)
        return zustand if zustand and zustand.get("kennung") == kennung else None

    def test_1_start_mit_projekt(self):
        titel = warte_auf(lambda: [t for t in viewer_titel().values() if t.startswith("Kanal")], 60, "Fenstertitel")
        self.assertEqual(titel, ["Kanal Nord.rv3d \u2013 Rovena Viewer"])
        fenster = next(iter(viewer_titel()))
        self.assertIn("program specified minimum size: 700 by 500", eigenschaft(fenster, "WM_NORMAL_HINTS"))
        geometrie = subprocess.run(["xwininfo", "-id", fenster], capture_output=True, text=True).stdout
        self.assertIn("Width: 1400", geometrie)
        self.assertIn("Height: 900", geometrie)

        zustand = warte_auf(lambda: self.zustand_ist(self.projekt_a), 60, "Projekt in der Seite")
        self.assertTrue(zustand["bruecke"])
        self.assertEqual(zustand["name"], "Kanal Nord.rv3d")
        with zipfile.ZipFile(self.projekt_a) as z:
            self.assertEqual(zustand["eintraege"], len(z.infolist()))
        self.assertRegex(zustand["basis"], r"^http://127\.0\.0\.1:\d+/[A-Za-z0-9_-]{40,}/$")

    def test_2_bruecke_speichern_und_video(self):
        e = warte_auf(lambda: lies_json(self.ergebnis), 60, "Ergebnis des Seitenskripts")
        self.assertNotIn("fehler", e, e)
        self.assertEqual(e["stand"], {"geladen": 0, "gesamt": 0})
        self.assertEqual(e["standOhneArgumente"], {"geladen": 0, "gesamt": 0})
        self.assertEqual(e["grossKlein"], {"abgelehnt": "Unbekannter Befehl: RV_UPDATE_STAND", "typ": "string"})
        self.assertEqual(e["unbekannt"]["abgelehnt"], "Unbekannter Befehl: rv_gibt_es_nicht")
        self.assertTrue(e["pruefen"]["abgelehnt"].startswith("Die Update-Beschreibung konnte nicht geladen werden: "),
                        e["pruefen"])
        self.assertIn("„eintrag“", e["falscheArgumente"]["abgelehnt"])

        ziel = os.path.join(self.speicherordner, "Bericht_ AK04_.pdf")
        self.assertEqual(e["gespeichert"], {"aufgeloest": ziel})
        with zipfile.ZipFile(self.projekt_a) as z, open(ziel, "rb") as datei:
            self.assertEqual(datei.read(), z.read("doc/bericht-ak04.pdf"))
        self.assertEqual(e["fehlt"]["abgelehnt"], "Fehlt in Projektdatei: doc/fehlt.pdf")
        self.assertEqual(sorted(os.listdir(self.speicherordner)), ["Bericht_ AK04_.pdf"])

        self.assertTrue(e["evalGesperrt"], "Content-Security-Policy fehlt")
        self.assertTrue(e["basisGleich"], e["basis"])
        self.assertEqual(e["indexHttp"], "Kanal Nord.rv3d")
        self.assertEqual(e["indexSchema"], "Kanal Nord.rv3d")
        self.assertEqual(e["nosniff"], {"seite": [200, "nosniff"], "seiteFehlt": [404, "nosniff"]})
        video = e["video"]
        self.assertIsNone(video["fehler"], e)
        self.assertGreater(video["currentTime"], 0.5, e)
        self.assertGreater(video["breite"], 0)

    def test_3_bildschirmfoto_zeigt_laufendes_fenster(self):
        e = warte_auf(lambda: lies_json(self.ergebnis), 60, "Ergebnis des Seitenskripts")
        bilder = [os.path.join(self.ordner, f"fenster{i}.png") for i in (1, 2)]
        subprocess.run(["import", "-window", "root", bilder[0]], check=True)
        time.sleep(1.5)
        subprocess.run(["import", "-window", "root", bilder[1]], check=True)

        farben = subprocess.run(["identify", "-format", "%k", bilder[1]], capture_output=True, text=True, check=True)
        streuung = subprocess.run(["convert", bilder[1], "-format", "%[fx:standard_deviation]", "info:"],
                                  capture_output=True, text=True, check=True)
        self.assertGreater(int(farben.stdout), 500, "zu wenige Farben: leeres Fenster?")
        self.assertGreater(float(streuung.stdout), 0.02, "kaum Kontrast: leeres Fenster?")

        # The looping test video sits in the page's bottom right corner. Between the two shots
        # its pixels must change: the window really repaints, and the video is visible.
        fenster = next(iter(viewer_titel()))
        info = subprocess.run(["xwininfo", "-id", fenster], capture_output=True, text=True).stdout
        werte = dict(z.strip().split(":", 1) for z in info.splitlines() if ":" in z)
        links = int(werte["Absolute upper-left X"])
        oben = int(werte["Absolute upper-left Y"]) + int(werte["Height"]) - e["videoRahmen"]["innenHoehe"]
        r = e["videoRahmen"]
        ausschnitt = f"{r['breite']}x{r['hoehe']}+{links + r['x']}+{oben + r['y']}"
        anders = subprocess.run(["compare", "-metric", "AE", "-fuzz", "3%",
                                 bilder[0] + "[" + ausschnitt + "]", bilder[1] + "[" + ausschnitt + "]", "null:"],
                                capture_output=True, text=True)
        self.assertGreater(float(anders.stderr.split()[0]), r["breite"] * r["hoehe"] * 0.05,
                           "das Video im Fenster bewegt sich nicht")
        if os.environ.get("RV_TEST_BILD"):
            shutil.copy(bilder[1], os.environ["RV_TEST_BILD"])

    def test_4_zweiter_start_uebergibt_an_das_fenster(self):
        warte_auf(lambda: self.zustand_ist(self.projekt_a), 40, "erstes Projekt in der Seite")
        # An unknown option is refused by the second launch itself; nothing reaches the window.
        falsch = subprocess.run([VIEWER, "--irgendwas", os.path.basename(self.projekt_b)], env=self.umgebung,
                                cwd=self.ordner, capture_output=True, text=True, timeout=30)
        self.assertEqual(falsch.returncode, 2, falsch.stderr)
        self.assertTrue(falsch.stderr.startswith("rovena-viewer: Unbekannte Option: --irgendwas\n"), falsch.stderr)
        # The test mode's switch of a later launch is known, and passed over like any option.
        zweiter = subprocess.run([VIEWER, AUTOMATISIERUNG, os.path.basename(self.projekt_b)], env=self.umgebung,
                                 cwd=self.ordner, capture_output=True, text=True, timeout=30)
        self.assertEqual(zweiter.returncode, 0, zweiter.stderr)
        titel = warte_auf(lambda: [t for t in viewer_titel().values() if t.startswith("Straße")], 15, "neuer Titel")
        self.assertEqual(titel, ["Straße 2 (Zweit).rv3d \u2013 Rovena Viewer"])
        self.assertEqual(len(viewer_titel()), 1, "der zweite Start darf kein eigenes Fenster öffnen")
        zustand = warte_auf(lambda: self.zustand_ist(self.projekt_b), 30, "zweites Projekt in der Seite")
        self.assertEqual(zustand["name"], "Straße 2 (Zweit).rv3d")
        self.assertIsNone(self.viewer.poll(), "das erste Fenster läuft weiter")

    def test_5_zweiter_start_mit_urls_wie_vom_desktop(self):
        """The desktop entry passes URLs (%U): a file on another machine is passed over."""
        warte_auf(lambda: self.zustand_ist(self.projekt_b), 60, "zweites Projekt in der Seite")
        url = "file://" + urllib.parse.quote(self.projekt_a)
        zweiter = subprocess.run([VIEWER, "file://fremder-rechner" + urllib.parse.quote(self.projekt_b), url],
                                 env=self.umgebung, cwd="/", capture_output=True, text=True, timeout=30)
        self.assertEqual(zweiter.returncode, 0, zweiter.stderr)
        titel = warte_auf(lambda: [t for t in viewer_titel().values() if t.startswith("Kanal")], 15, "Titel")
        self.assertEqual(titel, ["Kanal Nord.rv3d \u2013 Rovena Viewer"])
        warte_auf(lambda: self.zustand_ist(self.projekt_a), 30, "erstes Projekt wieder in der Seite")

    def test_6_strg_q_beendet_sauber(self):
        fenster = next(iter(viewer_titel()))
        subprocess.run(["xdotool", "windowfocus", "--sync", fenster], check=False)
        subprocess.run(["xdotool", "key", "--clearmodifiers", "ctrl+q"], check=True)
        self.assertEqual(self.viewer.wait(15), 0)


def schliesse_mit_taste(dialog, taste):
    """Presses `taste` in the dialog until it closes; whether it did."""
    # A key can get lost while the dialog is still settling (a completion popup takes the
    # first Escape); press again, but only while this very dialog is still open.
    for _ in range(5):
        if dialog not in fenster_ids():
            return True
        subprocess.run(["xdotool", "windowfocus", "--sync", dialog], check=False)
        subprocess.run(["xdotool", "key", "--clearmodifiers", taste], check=True)
        try:
            warte_auf(lambda: dialog not in fenster_ids(), 4, "Dialog geschlossen")
            return True
        except AssertionError:
            pass
    return False


def fenster_mit_titel(titel):
    for fenster in fenster_ids():
        if fenstername(fenster) == titel:
            return fenster
    return None


class SpeicherDialog(unittest.TestCase):
    """The real save dialog: proposed name, start folder ~/Downloads, saving and cancelling."""

    def setUp(self):
        self.ordner = tempfile.mkdtemp(prefix="rv-dialog-")
        self.projekt = os.path.join(self.ordner, "Projekt.rv3d")
        shutil.copy(DEMO, self.projekt)
        os.mkdir(os.path.join(self.ordner, "Downloads"))
        self.ergebnis = os.path.join(self.ordner, "ergebnis.json")
        self.zustand = os.path.join(self.ordner, "zustand.json")
        umgebung = {k: v for k, v in os.environ.items() if k != "RV_TEST_SPEICHERN_ORDNER"}
        umgebung.update(RV_TEST_SKRIPT=os.path.join(HIER, "dialog_pruefung.js"), RV_TEST_ERGEBNIS=self.ergebnis,
                        RV_TEST_ZUSTAND=self.zustand, HOME=self.ordner)
        umgebung.pop("USERPROFILE", None)
        self.protokoll = open(os.path.join(self.ordner, "viewer.log"), "w")
        self.viewer = subprocess.Popen([VIEWER, AUTOMATISIERUNG, self.projekt], env=umgebung, cwd=self.ordner,
                                       stdout=self.protokoll, stderr=subprocess.STDOUT)

    def tearDown(self):
        self.viewer.terminate()
        try:
            self.viewer.wait(10)
        except subprocess.TimeoutExpired:
            self.viewer.kill()
        self.protokoll.close()
        shutil.rmtree(self.ordner, ignore_errors=True)

    def antworte_dialog(self, taste):
        dialog = warte_auf(lambda: fenster_mit_titel("Bericht speichern"), 60, "Speicherdialog")
        time.sleep(1.0)  # let the dialog finish loading its folder
        # The open dialog freezes nothing: the page still answers the host.
        vorher = os.stat(self.zustand).st_mtime_ns
        warte_auf(lambda: os.stat(self.zustand).st_mtime_ns != vorher, 5, "Seite antwortet bei offenem Dialog")
        if os.environ.get("RV_TEST_DIALOGBILD"):
            subprocess.run(["import", "-window", "root", os.environ["RV_TEST_DIALOGBILD"]], check=True)
        if not schliesse_mit_taste(dialog, taste):
            self.fail(f"der Speicherdialog schließt nicht auf {taste}")

    def test_speichern_und_abbrechen(self):
        self.antworte_dialog("Return")
        self.antworte_dialog("Escape")
        e = warte_auf(lambda: lies_json(self.ergebnis), 30, "Ergebnis des Seitenskripts")
        ziel = os.path.join(self.ordner, "Downloads", "Bericht GL01_.pdf")
        self.assertEqual(e["gespeichert"], {"aufgeloest": ziel})
        with zipfile.ZipFile(self.projekt) as z, open(ziel, "rb") as datei:
            self.assertEqual(datei.read(), z.read("doc/bericht-gl01.pdf"))
        self.assertEqual(e["abgebrochen"], {"aufgeloest": None})
        self.assertEqual(os.listdir(os.path.join(self.ordner, "Downloads")), ["Bericht GL01_.pdf"])
        self.assertIsNone(self.viewer.poll())


class StartOhneProjekt(unittest.TestCase):
    """Started empty; a file handed over while the page is still loading ends up in the page."""

    def test_uebergabe_waehrend_die_seite_laedt(self):
        ordner = tempfile.mkdtemp(prefix="rv-leer-")
        self.addCleanup(shutil.rmtree, ordner, True)
        projekt = os.path.join(ordner, "Spät.rv3d")
        shutil.copy(DEMO, projekt)
        zustand = os.path.join(ordner, "zustand.json")
        umgebung = dict(os.environ, RV_TEST_ZUSTAND=zustand, HOME=ordner)
        viewer = subprocess.Popen([VIEWER, AUTOMATISIERUNG], env=umgebung, cwd=ordner, stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL)
        self.addCleanup(viewer.wait, 10)
        self.addCleanup(viewer.terminate)
        warte_auf(lambda: list(viewer_titel().values()) == ["Rovena Viewer"], 60, "leeres Fenster")
        zweiter = subprocess.run([VIEWER, projekt], env=umgebung, cwd="/", capture_output=True, text=True,
                                 timeout=30)
        self.assertEqual(zweiter.returncode, 0, zweiter.stderr)
        titel = warte_auf(lambda: [t for t in viewer_titel().values() if t.startswith("Spät")], 15, "Titel")
        self.assertEqual(titel, ["Spät.rv3d \u2013 Rovena Viewer"])

        def offen():
            z = lies_json(zustand)
            return z if z and z.get("kennung") == projekt else None
        self.assertEqual(warte_auf(offen, 60, "Projekt in der Seite")["name"], "Spät.rv3d")


class FehlgeschlageneUebergabe(unittest.TestCase):
    """A hand-over that fails to open leaves the shown project usable and named in the title;
    a good one after it replaces the project."""

    def test_altes_projekt_bleibt_lesbar(self):
        ordner = tempfile.mkdtemp(prefix="rv-fehlschlag-")
        self.addCleanup(shutil.rmtree, ordner, True)
        projekt = os.path.join(ordner, "Kanal Nord.rv3d")
        neues = os.path.join(ordner, "Neu.rv3d")
        shutil.copy(DEMO, projekt)
        shutil.copy(DEMO, neues)
        zustand = os.path.join(ordner, "zustand.json")
        ergebnis = os.path.join(ordner, "ergebnis.json")
        umgebung = dict(os.environ, RV_TEST_ZUSTAND=zustand, HOME=ordner, RV_TEST_ERGEBNIS=ergebnis,
                        RV_TEST_SKRIPT=os.path.join(HIER, "uebergabe_pruefung.js"))
        viewer = subprocess.Popen([VIEWER, AUTOMATISIERUNG, projekt], env=umgebung, cwd=ordner, stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL)
        self.addCleanup(viewer.wait, 10)
        self.addCleanup(viewer.terminate)

        def offen(pfad):
            z = lies_json(zustand)
            return z if z and z.get("kennung") == pfad else None
        warte_auf(lambda: offen(projekt), 120, "Projekt in der Seite")

        zweiter = subprocess.run([VIEWER, os.path.join(ordner, "gibt es nicht.rv3d")], env=umgebung, cwd="/",
                                 capture_output=True, text=True, timeout=30)
        self.assertEqual(zweiter.returncode, 0, zweiter.stderr)
        # The page's alert holds the page until it is answered; Return answers it.
        fenster = next(iter(viewer_titel()))
        for _ in range(20):
            if lies_json(ergebnis) or any("] FEHLER: " in z for z in (lies_json(zustand) or {}).get("zustand", {}).get("log", [])):
                break
            time.sleep(1)
            subprocess.run(["xdotool", "windowfocus", "--sync", fenster], check=False)
            subprocess.run(["xdotool", "key", "--clearmodifiers", "Return"], check=False)
        e = warte_auf(lambda: lies_json(ergebnis), 90, "Ergebnis des Seitenskripts")
        self.assertIn("Datei kann nicht geöffnet werden", e["fehlerZeile"] or "", e)
        self.assertEqual(e["kennung"], projekt, "die Seite zeigt weiter das alte Projekt")
        self.assertIsNone(e["video"]["fehler"], e)
        self.assertGreater(e["video"]["currentTime"], 0.9, e)
        self.assertEqual(e["pruefung"], [], e)
        self.assertEqual(list(viewer_titel().values()), ["Kanal Nord.rv3d \u2013 Rovena Viewer"])

        zweiter = subprocess.run([VIEWER, neues], env=umgebung, cwd="/", capture_output=True, text=True, timeout=30)
        self.assertEqual(zweiter.returncode, 0, zweiter.stderr)
        self.assertEqual(warte_auf(lambda: offen(neues), 60, "neues Projekt in der Seite")["name"], "Neu.rv3d")
        self.assertEqual(list(viewer_titel().values()), ["Neu.rv3d \u2013 Rovena Viewer"])


class OhneAutomatisierung(unittest.TestCase):
    """A user's start ignores the test automation's variables, and so does a hand-over that
    carries the switch; only a window started with the switch reports, takes the test's update
    address and shows the sign. One local server is both the test's update address and the
    proxy through which the built-in address is asked, and records both."""

    def setUp(self):
        self.ordner = tempfile.mkdtemp(prefix="rv-ohne-automatik-")
        self.addCleanup(shutil.rmtree, self.ordner, True)
        self.projekte = [os.path.join(self.ordner, name) for name in ("Erster.rv3d", "Zweiter.rv3d")]
        for projekt in self.projekte:
            shutil.copy(DEMO, projekt)
        self.anfragen = []
        anfragen = self.anfragen

        class Zaehler(http.server.BaseHTTPRequestHandler):
            def do_GET(self):
                anfragen.append(("GET", self.path))
                self.send_response(404)
                self.send_header("Content-Length", "0")
                self.end_headers()

            def do_CONNECT(self):
                anfragen.append(("CONNECT", self.path))
                self.send_response(502)
                self.send_header("Content-Length", "0")
                self.end_headers()

            def log_message(self, *_):
                pass

        server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Zaehler)
        threading.Thread(target=server.serve_forever, daemon=True).start()
        self.addCleanup(server.server_close)
        self.addCleanup(server.shutdown)
        self.dateien = {name: os.path.join(self.ordner, name) for name in ("zustand.json", "ergebnis.json")}
        with open(os.path.join(self.ordner, "skript.js"), "w", encoding="utf-8") as datei:
            datei.write("return { lief: true };")
        adresse = f"http://127.0.0.1:{server.server_address[1]}"
        umgebung = {k: v for k, v in os.environ.items() if not k.lower().endswith("_proxy")}
        self.umgebung = dict(
            umgebung, HOME=self.ordner,
            RV_TEST_ZUSTAND=self.dateien["zustand.json"], RV_TEST_SKRIPT=os.path.join(self.ordner, "skript.js"),
            RV_TEST_ERGEBNIS=self.dateien["ergebnis.json"], RV_TEST_SPEICHERN_ORDNER=self.ordner,
            RV_UPDATE_URL=adresse + "/latest-viewer.json",
            # The check at the built-in https address arrives here too, and goes no further.
            https_proxy=adresse)

    def starte(self, *argumente):
        viewer = subprocess.Popen([VIEWER, *argumente], env=self.umgebung, cwd=self.ordner,
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(viewer.wait, 10)
        self.addCleanup(viewer.terminate)
        return viewer

    def schildpunkte(self):
        """Pixels of the sign's colour in the window."""
        fenster = next(iter(viewer_titel()))
        bild = os.path.join(self.ordner, "fenster.png")
        subprocess.run(["import", "-window", fenster, bild], check=True)
        aus = subprocess.run(["convert", bild, "-fill", "black", "+opaque", "#FFD400", "-fill", "white",
                              "-opaque", "#FFD400", "-format", "%[fx:round(mean*w*h)]", "info:"],
                             capture_output=True, text=True, check=True)
        return int(aus.stdout)

    def warte_auf_seite(self, name):
        warte_auf(lambda: [t for t in viewer_titel().values() if t.startswith(name)], 60, "Titel " + name)
        # The page has drawn the project: far more than the empty page's few colours.
        bild = os.path.join(self.ordner, "seite.png")

        def gezeichnet():
            subprocess.run(["import", "-window", "root", bild], check=True)
            farben = subprocess.run(["identify", "-format", "%k", bild], capture_output=True, text=True, check=True)
            return int(farben.stdout) > 500
        warte_auf(gezeichnet, 60, "gezeichnete Seite")

    def test_nur_der_schalter_beim_ersten_start_schaltet_ein(self):
        viewer = self.starte(self.projekte[0])
        self.warte_auf_seite("Erster")
        # A later launch with the switch only hands its project over.
        zweiter = subprocess.run([VIEWER, AUTOMATISIERUNG, self.projekte[1]], env=self.umgebung, cwd="/",
                                 capture_output=True, text=True, timeout=30)
        self.assertEqual(zweiter.returncode, 0, zweiter.stderr)
        self.warte_auf_seite("Zweiter")
        # The page asks for updates seconds after it loaded: by then the script would have run
        # at the load and the state report would be written every 250 ms.
        warte_auf(lambda: self.anfragen, 90, "Update-Prüfung der Seite")
        self.assertEqual([art for art, _ in self.anfragen], ["CONNECT"], "die Update-Prüfung ging an die Testadresse")
        self.assertEqual([n for n, pfad in self.dateien.items() if os.path.exists(pfad)], [])
        self.assertEqual(self.schildpunkte(), 0, "Schild ohne Automatisierung")
        viewer.terminate()
        viewer.wait(10)
        warte_auf(lambda: not viewer_titel(), 30, "Fenster geschlossen")

        # The same start with the switch: everything the variables ask for happens, the sign shows.
        self.starte(AUTOMATISIERUNG, self.projekte[0])
        self.assertEqual(warte_auf(lambda: lies_json(self.dateien["ergebnis.json"]), 90, "Skriptergebnis"),
                         {"lief": True})
        warte_auf(lambda: lies_json(self.dateien["zustand.json"]), 30, "Zustandsbericht")
        self.anfragen.clear()
        warte_auf(lambda: self.anfragen, 60, "Update-Prüfung an der Testadresse")
        self.assertEqual(self.anfragen[0], ("GET", "/latest-viewer.json"))
        self.assertGreater(self.schildpunkte(), 200, "kein Schild im Automatisierungsmodus")


if __name__ == "__main__":
    unittest.main(verbosity=2)
