"""Each fault switch of rv3d-packen yields exactly the fault it promises, checked with an
independent reader of the container layout; valid variants keep every entry's bytes."""
import json
import os
import signal
import subprocess
import sys
import time
import unittest

import gemeinsam as g
import leser

FOTO = "fotos/Straße ö.jpg"
TEXT = "dokumente/bericht.txt"


class Schalter(g.MitOrdner):
    def oeffne(self, *schalter):
        ziel = self.ziel("schalter.rv3d")
        g.packe(self.ordner, ziel, *schalter)
        return ziel, leser.oeffne(ziel)

    def test_fehler_der_schalter(self):
        # (switches, error number, entry the error names)
        faelle = [
            ([], None, ""),
            (["--zip64"], None, ""),
            (["--kopf-kaputt", FOTO], 5, FOTO),
            (["--kopf-kaputt", "manifest.json", "--deflate", TEXT], 5, "manifest.json"),
            (["--deflate", TEXT], 6, TEXT),
            (["--deflate", "leer.txt", "--zip64"], 6, "leer.txt"),
            (["--zu-lang", FOTO], 7, FOTO),
            (["--zu-lang", "project.json", "--zip64"], 7, "project.json"),
            (["--verzeichnis-kaputt"], 4, ""),
            (["--zip64-kaputt"], 2, ""),
            (["--zip64", "--zip64-kaputt"], 2, ""),
            (["--verzeichnis-versetzt", "1000000"], 3, ""),
            (["--zip64", "--verzeichnis-versetzt", "1000000"], 3, ""),
            (["--abschneiden", "10"], 1, ""),
            (["--abschneiden", "100000"], 1, ""),
            (["--kommentar", "65535"], None, ""),
            (["--anhang", "65556"], None, ""),
            (["--anhang", "65557"], 1, ""),
            (["--kommentar", "100", "--anhang", "65457"], 1, ""),
            (["--ohne", "project.json"], 8, "project.json"),
            (["--ohne", "manifest.json"], 8, "manifest.json"),
            (["--format", "zip"], 9, ""),
            (["--format-version", "1.0"], 10, ""),
            (["--format-version", "0.9"], None, ""),
            (["--ohne-format-version"], None, ""),
            (["--extra-abweichend", FOTO], None, ""),
            (["--doppelt", FOTO], None, ""),
        ]
        for schalter, nummer, name in faelle:
            with self.subTest(" ".join(schalter)):
                ziel = self.ziel("fall.rv3d")
                g.packe(self.ordner, ziel, *schalter)
                if nummer is None:
                    leser.oeffne(ziel)
                    continue
                with self.assertRaises(leser.Fehler) as f:
                    leser.oeffne(ziel)
                self.assertEqual((f.exception.nummer, f.exception.name), (nummer, name))

    def test_gueltige_varianten_behalten_die_bytes(self):
        for schalter in ([], ["--zip64"], ["--extra-abweichend", FOTO], ["--kommentar", "65535", "--zip64"]):
            with self.subTest(" ".join(schalter)):
                ziel, (eintraege, manifest, _) = self.oeffne(*schalter)
                for name, inhalt in self.dateien.items():
                    self.assertEqual(leser.lies(ziel, eintraege, name), inhalt, name)
                for d in manifest["dateien"]:
                    self.assertEqual({k: v for k, v in d.items() if k not in ("pfad", "groesse")},
                                     g.soll_digests(self.dateien[d["pfad"]]), d["pfad"])

    def test_extra_abweichend_nur_im_lokalen_kopf(self):
        ziel, (eintraege, _, _) = self.oeffne("--extra-abweichend", FOTO)
        _, daten, _ = eintraege[FOTO]
        name = FOTO.encode()
        with open(ziel, "rb") as f:
            f.seek(daten - 28 - len(name) - 30)  # a 28-byte padding block in the local header
            kopf = f.read(30 + len(name))
        self.assertEqual((kopf[:4], kopf[30:]), (b"PK\x03\x04", name))
        self.assertEqual(int.from_bytes(kopf[28:30], "little"), 28)
        r = subprocess.run(["zipinfo", "-v", ziel, FOTO], capture_output=True, text=True)
        self.assertIn("length of extra field:                          0 bytes", r.stdout)

    def test_doppelt_der_spaetere_gewinnt(self):
        ziel, (eintraege, manifest, _) = self.oeffne("--doppelt", FOTO)
        r = subprocess.run(["zipinfo", "-1", ziel], capture_output=True, text=True)
        self.assertEqual(r.stdout.splitlines().count(FOTO), 2)
        spaeter = self.dateien[FOTO] + b"ZWEITE"
        self.assertEqual(leser.lies(ziel, eintraege, FOTO), spaeter)
        eintrag = next(d for d in manifest["dateien"] if d["pfad"] == FOTO)
        self.assertEqual((eintrag["groesse"], eintrag["sha256"]), (len(spaeter), g.sha(spaeter)))
        self.assertEqual(subprocess.run(["unzip", "-tq", ziel], capture_output=True).returncode, 0)

    def test_deflate_ist_echtes_deflate(self):
        ziel, _ = self.ziel("d.rv3d"), None
        g.packe(self.ordner, ziel, "--deflate", TEXT)
        r = subprocess.run(["unzip", "-p", ziel, TEXT], capture_output=True)
        self.assertEqual(r.stdout, self.dateien[TEXT])
        r = subprocess.run(["zipinfo", ziel, TEXT], capture_output=True, text=True)
        felder = r.stdout.split()
        self.assertEqual(felder[5], "defN")
        self.assertLess(os.path.getsize(ziel), sum(map(len, self.dateien.values())))

    def test_manifest_schalter(self):
        block = 4096
        ziel, (eintraege, manifest, _) = self.oeffne(
            "--block-groesse", str(block), "--digest-gross", "project.json",
            "--groesse-falsch", FOTO, "--block-kaputt", TEXT + ":2", "--format-version", "0.4")
        self.assertEqual(manifest["blockGroesse"], block)
        self.assertEqual(manifest["formatVersion"], 0.4)
        d = {e["pfad"]: e for e in manifest["dateien"]}
        self.assertEqual(d["project.json"]["sha256"], g.sha(self.dateien["project.json"]).upper())
        self.assertEqual(d[FOTO]["groesse"], len(self.dateien[FOTO]) + 1)
        self.assertEqual(d[FOTO]["sha256"], g.sha(self.dateien[FOTO]))
        # the manifest describes the intact text; in the file only block 2 differs from it
        text = self.dateien[TEXT]
        self.assertEqual(d[TEXT]["bloecke"], g.soll_digests(text, block)["bloecke"])
        gelesen = leser.lies(ziel, eintraege, TEXT)
        ist = g.soll_digests(gelesen, block)["bloecke"]
        self.assertEqual([i for i, (a, b) in enumerate(zip(ist, d[TEXT]["bloecke"])) if a != b], [1])
        self.assertEqual(sum(a != b for a, b in zip(gelesen, text)), 1)
        self.assertNotEqual(subprocess.run(["unzip", "-tq", ziel], capture_output=True).returncode, 0)
        self.assertEqual(len(d["videos/L1.mp4"]["bloecke"]), -(-len(self.dateien["videos/L1.mp4"]) // block))

    def test_blockgrenze(self):
        _, (_, manifest, _) = self.oeffne()
        d = {e["pfad"]: e for e in manifest["dateien"]}
        self.assertIn("sha256", d["videos/genau.mp4"])
        self.assertEqual(len(d["videos/L1.mp4"]["bloecke"]), 2)
        self.assertIn("sha256", d["leer.txt"])

    def test_fehlschlag_laesst_ziel_unberuehrt(self):
        ziel = self.ziel("bleibt.rv3d")
        g.packe(self.ordner, ziel)
        with open(ziel, "rb") as f:
            vorher = f.read()
        for schalter, text in [(["--block-kaputt", FOTO + ":9"], "keinen Block 9"),
                               (["--ohne", "gibtsnicht.txt"], "kein solcher Eintrag: gibtsnicht.txt"),
                               (["--kommentar", "65536"], "65535"),
                               (["--sparse", "project.json:5"], "gibt es schon")]:
            with self.subTest(" ".join(schalter)):
                r = g.packe(self.ordner, ziel, *schalter, erwartet_ok=False)
                self.assertNotEqual(r.returncode, 0)
                self.assertIn(text, r.stderr)
                with open(ziel, "rb") as f:
                    self.assertEqual(f.read(), vorher)
                self.assertEqual([n for n in os.listdir(self.tmp) if ".teil-" in n], [])

    def test_ziel_im_ordner_wird_nicht_mitgepackt(self):
        ordner = self.ziel("selbst")
        g.projekt_ordner(ordner)
        ziel = os.path.join(ordner, "projekt.rv3d")
        g.packe(ordner, ziel)
        g.packe(ordner, ziel)
        eintraege, _ = leser.index(ziel)
        self.assertEqual(sorted(eintraege), sorted(["manifest.json", *self.dateien]))

    def test_ungueltiger_dateiname(self):
        ordner = self.ziel("ungueltig")
        os.makedirs(ordner)
        with open(os.path.join(os.fsencode(ordner), b"foto-\xff.jpg"), "wb") as f:
            f.write(b"x")
        r = g.packe(ordner, self.ziel("ungueltig.rv3d"), erwartet_ok=False)
        self.assertEqual(r.returncode, 1)
        self.assertIn("kein gültiges UTF-8", r.stderr)
        self.assertFalse(os.path.exists(self.ziel("ungueltig.rv3d")))

    def test_abbruch_hinterlaesst_nichts(self):
        ordner = self.ziel("abbruch")
        os.makedirs(ordner)
        with open(os.path.join(ordner, "project.json"), "w") as f:
            f.write("{}")
        with open(os.path.join(ordner, "gross.mp4"), "wb") as f:
            f.truncate(384 << 20)  # read as real zeros, so the packer writes for a while
        ausgabe = self.ziel("abbruch-ziel")
        os.makedirs(ausgabe)
        prozess = subprocess.Popen([g.PACKER, ordner, os.path.join(ausgabe, "a.rv3d")],
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            while not os.listdir(ausgabe) and prozess.poll() is None:
                time.sleep(0.01)
            self.assertIsNone(prozess.poll(), "der Packer schrieb schneller als erwartet")
            prozess.send_signal(signal.SIGTERM)
            self.assertEqual(prozess.wait(timeout=60), -signal.SIGTERM)
        finally:
            if prozess.poll() is None:
                prozess.kill()
        self.assertEqual(os.listdir(ausgabe), [])

    def test_speicher_bleibt_bei_einem_block(self):
        ordner = self.ziel("speicher")
        os.makedirs(ordner)
        with open(os.path.join(ordner, "gross.mp4"), "wb") as f:
            f.truncate(256 << 20)
        # the peak memory of the packer alone, measured in a process of its own
        messung = ("import resource, subprocess, sys; r = subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL);"
                   "print(r.returncode, resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)")
        r = subprocess.run([sys.executable, "-c", messung, g.PACKER, ordner, self.ziel("speicher.rv3d"),
                            "--deflate", "gross.mp4"], capture_output=True, text=True)
        rc, kib = map(int, r.stdout.split())
        self.assertEqual(rc, 0)
        self.assertLess(kib, 64 * 1024, "mehr als 64 MiB für eine Datei von 256 MiB")

    def test_gleiche_eingabe_gleiches_manifest(self):
        _, (_, m1, _) = self.oeffne()
        _, (_, m2, _) = self.oeffne()
        self.assertEqual(json.dumps(m1), json.dumps(m2))


if __name__ == "__main__":
    g.packer_aus_argv()
    unittest.main()
