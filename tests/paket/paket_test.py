#!/usr/bin/env python3
"""The Debian package on this machine, as a user meets it (run as root through xvfb-run and
dbus-run-session): build it, check it with lintian, the AppStream and desktop validators and
its own file list, install it with apt-get, open the demo in the installed /usr/bin/rovena-viewer,
see that the desktop opens .rv3d files with it, let its update notice fetch a newer package
for the package manager (and nothing of the installation change), then purge it and find
nothing of it left.

It changes the system: only as root (skipped otherwise), one at a time on the machine.
"""
import fcntl
import hashlib
import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

BUILD = os.environ["RV_BUILD"]
DEB = os.environ["RV_DEB"]
DEMO = os.environ["RV_DEMO"]
VERSION = os.environ["RV_VERSION"]
TESTSCHLUESSEL = os.environ.get("RV_TESTSCHLUESSEL", "")
PLATTFORM_DEB = os.environ["RV_PLATTFORM_DEB"]
HIER = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HIER, "..", "fenster"))
from fensterhilfe import AUTOMATISIERUNG, lies_json, warte_auf  # noqa: E402
sys.path.insert(0, os.path.join(HIER, "..", "update"))
import veroeffentlichung  # noqa: E402

PAKET = "rovena-viewer"
NEUE_VERSION = "99.1.0"
APT = ["apt-get", "-y", "-q", "-o", "DPkg::Lock::Timeout=900"]
# What the package must hold, below /usr.
ERWARTET = [
    "/usr/bin/rovena-viewer", "/usr/lib/rovena-viewer/rovena-viewer", "/usr/bin/rovena-dienst", "/usr/bin/rv3d-packen",
    "/usr/bin/rv3d-import",
    "/usr/share/applications/de.rovena.Viewer.desktop", "/usr/share/mime/packages/de.rovena.Viewer.xml",
    "/usr/share/icons/hicolor/scalable/apps/de.rovena.Viewer.svg", "/usr/share/metainfo/de.rovena.Viewer.metainfo.xml",
    "/usr/share/man/man1/rovena-viewer.1.gz", "/usr/share/man/man1/rovena-dienst.1.gz",
    "/usr/share/man/man1/rv3d-packen.1.gz", "/usr/share/man/man1/rv3d-import.1.gz",
    "/usr/share/doc/rovena-viewer/copyright",
    "/usr/share/doc/rovena-viewer/changelog.gz",
]


def lauf(befehl, **mehr):
    return subprocess.run(befehl, capture_output=True, text=True, **mehr)


def installiert():
    return "install ok installed" in lauf(["dpkg-query", "-W", "-f=${Status}", PAKET]).stdout


def entferne():
    subprocess.run(APT + ["purge", PAKET], check=True, stdout=subprocess.DEVNULL,
                   env=dict(os.environ, DEBIAN_FRONTEND="noninteractive"))


class DebianPaket(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if os.geteuid() != 0 or not shutil.which("apt-get"):
            print("übersprungen: installiert ein Systempaket und braucht dafür root und apt-get")
            sys.exit(77)
        # Another run of this test (another build folder) waits for this one.
        cls.sperre = open("/tmp/rovena-viewer-paket-test.lock", "w")
        fcntl.flock(cls.sperre, fcntl.LOCK_EX)
        if installiert():
            print("Hinweis: rovena-viewer war als Paket installiert (Rest eines abgebrochenen Laufs?) und wird "
                  "vorher entfernt", file=sys.stderr)
            entferne()
        cls.ordner = tempfile.mkdtemp(prefix="rv-paket-")
        cls.viewer = None

    @classmethod
    def tearDownClass(cls):
        if cls.viewer and cls.viewer.poll() is None:
            cls.viewer.kill()
            cls.viewer.wait()
        if installiert():
            entferne()
        if os.environ.get("RV_TEST_BEHALTEN"):
            print("Testordner:", cls.ordner, file=sys.stderr)
        else:
            shutil.rmtree(cls.ordner, ignore_errors=True)
        cls.sperre.close()

    def test_bauen_pruefen_installieren_starten_entfernen(self):
        self.baue_und_pruefe()
        vorher = {p for p in self.paketdateien_im_archiv() if os.path.lexists(p)}
        self.installiere()
        dateien = lauf(["dpkg", "-L", PAKET]).stdout.split("\n")
        dateien = [d for d in dateien if d and d != "/."]
        for pfad in ERWARTET:
            self.assertIn(pfad, dateien)
            self.assertTrue(os.path.lexists(pfad), pfad)
        self.programme_und_desktop()
        self.fenster_und_update()
        self.assertEqual(lauf(["dpkg", "--verify", PAKET]).stdout, "", "the installed files must be as dpkg put them")

        entferne()
        self.assertFalse(installiert())
        übrig = [p for p in dateien if os.path.lexists(p) and p not in vorher]
        self.assertEqual(übrig, [], "nothing of the package is left after purge")
        self.assertEqual(self.desktop_standard(), "", "the desktop no longer names the viewer for .rv3d files")

    def baue_und_pruefe(self):
        subprocess.run(["cmake", "--build", BUILD, "--target", "deb"], check=True, stdout=subprocess.DEVNULL)
        self.assertTrue(os.path.isfile(DEB), DEB)
        self.assertEqual(os.path.basename(DEB), f"{PAKET}_{VERSION}_{lauf(['dpkg', '--print-architecture']).stdout.strip()}.deb")

        # lintian: no errors; its warnings go to the log for the release notes.
        l = lauf(["lintian", "--fail-on", "error", DEB])
        print("lintian:", l.stdout.strip() or "keine Befunde", file=sys.stderr)
        self.assertEqual(l.returncode, 0, l.stdout + l.stderr)

        felder = {}
        for zeile in lauf(["dpkg-deb", "-f", DEB]).stdout.splitlines():
            if ":" in zeile and not zeile.startswith(" "):
                name, wert = zeile.split(":", 1)
                felder[name] = wert.strip()
        abhaengig = [d.strip().split(" ")[0] for d in felder["Depends"].split(",")]
        for noetig in ("gstreamer1.0-libav", "gstreamer1.0-plugins-good", "libwebkitgtk-6.0-4", "libgtk-4-1",
                       "libcurl4", "libsodium23", "libxml2"):
            self.assertIn(noetig, abhaengig)
        self.assertEqual(felder["Version"], VERSION)
        # The desktop's databases are the triggers' business: no maintainer scripts.
        steuerung = lauf(["sh", "-c", f"dpkg-deb --ctrl-tarfile '{DEB}' | tar -t"]).stdout.split()
        self.assertEqual(sorted(n.lstrip("./") for n in steuerung if n.strip("./")), ["control", "md5sums"])

        inhalt = self.paketdateien_im_archiv()
        self.assertTrue(all(p == "/usr" or p.startswith("/usr/") for p in inhalt), inhalt)
        self.assertNotIn("/usr/lib/rovena-viewer/ANWENDUNGSORDNER", inhalt,
                         "a package install must not look like a self-updating folder")
        for pfad in ERWARTET:
            self.assertIn(pfad, inhalt)

        auspack = os.path.join(self.ordner, "paketbaum")
        subprocess.run(["dpkg-deb", "-x", DEB, auspack], check=True)
        a = lauf(["appstreamcli", "validate", "--no-net", auspack + "/usr/share/metainfo/de.rovena.Viewer.metainfo.xml"])
        self.assertEqual(a.returncode, 0, a.stdout + a.stderr)
        d = lauf(["desktop-file-validate", auspack + "/usr/share/applications/de.rovena.Viewer.desktop"])
        self.assertEqual((d.returncode, d.stdout + d.stderr), (0, ""))
        with open(auspack + "/usr/share/metainfo/de.rovena.Viewer.metainfo.xml", encoding="utf-8") as m:
            self.assertIn(f'<release version="{VERSION}"', m.read())

    def paketdateien_im_archiv(self):
        namen = lauf(["dpkg-deb", "-c", DEB]).stdout.splitlines()
        # "drwxr-xr-x root/root 0 2027-01-05 01:38 ./usr/bin/" and "… ./usr/bin/x -> ziel"
        pfade = [z.split(None, 5)[5].split(" -> ")[0] for z in namen]
        return [p[1:].rstrip("/") for p in pfade if p.strip("./")]

    def installiere(self):
        i = lauf(APT + ["install", os.path.abspath(DEB)], env=dict(os.environ, DEBIAN_FRONTEND="noninteractive"))
        self.assertEqual(i.returncode, 0, i.stdout + i.stderr)
        self.assertTrue(installiert())

    def desktop_standard(self):
        # A fresh home, so that only what the system knows answers.
        heim = tempfile.mkdtemp(dir=self.ordner)
        umgebung = {k: v for k, v in os.environ.items() if not k.startswith("XDG_")}
        return lauf(["xdg-mime", "query", "default", "application/x-rv3d"], env=dict(umgebung, HOME=heim)).stdout.strip()

    def programme_und_desktop(self):
        self.assertEqual(os.readlink("/usr/bin/rovena-viewer"), "../lib/rovena-viewer/rovena-viewer")
        for programm in ("rovena-viewer", "rovena-dienst", "rv3d-packen", "rv3d-import"):
            v = lauf([f"/usr/bin/{programm}", "--version"])
            self.assertEqual((v.returncode, v.stdout), (0, f"{programm} {VERSION}\n"))
            self.assertEqual(lauf(["man", "-w", programm]).stdout.strip(), f"/usr/share/man/man1/{programm}.1.gz")
        self.assertEqual(self.desktop_standard(), "de.rovena.Viewer.desktop")
        self.assertEqual(lauf(["xdg-mime", "query", "filetype", DEMO]).stdout.strip(), "application/x-rv3d")

    def fenster_und_update(self):
        # The release host offers a newer version, signed with the key this build trusts.
        freigabe = os.path.join(self.ordner, "freigabe")
        os.makedirs(freigabe)
        paket = os.path.join(freigabe, "neu.deb")
        shutil.copy(DEB, paket)
        signatur = ""
        if TESTSCHLUESSEL:
            subprocess.run(["minisign", "-S", "-q", "-s", TESTSCHLUESSEL, "-m", paket, "-x", paket + ".minisig"],
                           check=True, stdin=subprocess.DEVNULL)
            with open(paket + ".minisig", encoding="utf-8") as s:
                signatur = s.read()
        freigabe_zustand = {"ordner": freigabe, "geladen": 0}
        server, basis = veroeffentlichung.starte(freigabe_zustand)
        with open(paket, "rb") as d:
            inhalt = d.read()
        freigabe_zustand["manifest"] = json.dumps({"version": NEUE_VERSION, "platforms": {
            PLATTFORM_DEB: {"url": basis + "/pakete/neu.deb", "signature": signatur},
            PLATTFORM_DEB.rsplit("-", 1)[0] + "-tar": {"url": basis + "/pakete/nie.tar.gz", "signature": "x"},
        }})

        projekt = os.path.join(self.ordner, "Kanal Nord.rv3d")
        shutil.copy(DEMO, projekt)
        zustand = os.path.join(self.ordner, "zustand.json")
        ergebnis = os.path.join(self.ordner, "ergebnis.json")
        downloads = os.path.join(self.ordner, "Downloads")
        os.makedirs(downloads)
        heim = tempfile.mkdtemp(dir=self.ordner)
        protokoll = open(os.path.join(self.ordner, "viewer.log"), "w")
        type(self).viewer = subprocess.Popen(
            ["/usr/bin/rovena-viewer", AUTOMATISIERUNG, projekt], cwd=self.ordner, stdout=protokoll,
            stderr=subprocess.STDOUT,
            env=dict(os.environ, HOME=heim, RV_TEST_ZUSTAND=zustand, RV_UPDATE_URL=basis + "/latest-viewer.json",
                     RV_TEST_SKRIPT=os.path.join(HIER, "paket_pruefung.js"), RV_TEST_ERGEBNIS=ergebnis,
                     RV_TEST_SPEICHERN_ORDNER=downloads))
        try:
            z = warte_auf(lambda: (lambda z: z if z and z.get("kennung") == projekt else None)(lies_json(zustand)),
                          90, "das Projekt im Fenster des installierten Programms")
            self.assertEqual(z["name"], os.path.basename(projekt))
            self.assertGreater(z["eintraege"], 0)
            self.fensterbild("paket-fenster.png")

            e = warte_auf(lambda: lies_json(ergebnis), 180, "Update-Hinweis des Paketprogramms")
            if not TESTSCHLUESSEL:
                return  # a maker's key: this build folder cannot sign a package the program trusts
            self.assertIsNone(e["fehler"], e)
            self.assertTrue(e["gefunden"]["paketverwaltung"], e)
            self.assertIn(f"Installiert ist {VERSION} über die Paketverwaltung", e["text"])
            self.assertEqual(e["vorher"], [{"text": "Später", "aus": False}, {"text": "Paket herunterladen", "aus": False}])
            name = f"{PAKET}_{NEUE_VERSION}_{lauf(['dpkg', '--print-architecture']).stdout.strip()}.deb"
            gespeichert = os.path.join(downloads, name)
            self.assertIsNone(e["fehlerzeile"], e)
            self.assertEqual(e["antwort"], {"geladen": len(inhalt), "geprueft": True,
                                            "installiert": False, "datei": gespeichert})
            self.assertEqual(e["nachher"], [{"text": "Später", "aus": False}, {"text": "Heruntergeladen", "aus": True}])
            self.assertIn(f"sudo apt install {gespeichert}", e["ort"])
            with open(gespeichert, "rb") as d:
                self.assertEqual(hashlib.sha256(d.read()).digest(), hashlib.sha256(inhalt).digest())
            self.assertEqual(os.listdir(downloads), [name])
            self.assertEqual(freigabe_zustand["geladen"], 1)
            self.assertIsNone(self.viewer.poll(), "the package's program must not restart itself")
            self.fensterbild("paket-update.png")
        finally:
            server.shutdown()
            server.server_close()
            if self.viewer.poll() is None:
                self.viewer.terminate()
                self.viewer.wait(20)
            protokoll.close()

    def fensterbild(self, name):
        bild = os.path.join(self.ordner, name)
        subprocess.run(["import", "-window", "root", bild], check=True)
        ziel = os.environ.get("RV_TEST_BILD")
        if ziel:
            shutil.copy(bild, os.path.join(ziel, name) if os.path.isdir(ziel) else ziel)


if __name__ == "__main__":
    unittest.main(verbosity=2)
