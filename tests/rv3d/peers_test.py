"""The packer's containers, with and without ZIP64, are read correctly by real ZIP tools,
and the manifest's digests equal sha256sum of the entries those tools extract."""
import glob
import json
import os
import subprocess
import unittest

import gemeinsam as g
import leser


def lauf(*befehl, **kw):
    return subprocess.run(list(befehl), capture_output=True, text=True, **kw)


class Peers(g.MitOrdner):
    VARIANTEN = [
        ("gespeichert", []),
        ("zip64", ["--zip64"]),
        ("langer Kommentar", ["--kommentar", "65535"]),
        ("lokales Extra länger", ["--extra-abweichend", "fotos/Straße ö.jpg", "--zip64"]),
        ("deflate", ["--deflate", "dokumente/bericht.txt"]),
    ]

    def test_werkzeuge_lesen_den_container(self):
        for titel, schalter in self.VARIANTEN:
            with self.subTest(titel):
                ziel = self.ziel(titel.replace(" ", "_") + ".rv3d")
                g.packe(self.ordner, ziel, *schalter)
                for befehl in (["python3", "-m", "zipfile", "-t", ziel], ["unzip", "-t", ziel]):
                    r = lauf(*befehl)
                    self.assertEqual(r.returncode, 0, f"{befehl[0]}: {r.stdout}{r.stderr}")
                r = lauf("zipinfo", "-1", ziel)
                self.assertEqual(r.returncode, 0, r.stderr)
                namen = r.stdout.splitlines()
                # manifest first, then byte-wise name order
                self.assertEqual(namen, ["manifest.json"] + sorted(self.dateien, key=lambda n: n.encode()))
                self.assertEqual(leser.hat_zip64_locator(ziel), "--zip64" in schalter)
                r = lauf("zipinfo", ziel)
                methoden = {z.split()[-1]: z.split()[5] for z in r.stdout.splitlines()[2:-1]}
                for name in self.dateien:
                    if " " in name:
                        continue
                    self.assertEqual(methoden[name], "defN" if name in schalter else "stor", name)

    def test_digests_gleich_sha256sum_der_ausgepackten(self):
        for titel, schalter in self.VARIANTEN[:2]:
            with self.subTest(titel):
                ziel = self.ziel(f"digest-{titel}.rv3d")
                g.packe(self.ordner, ziel, *schalter)
                aus = self.ziel(f"ausgepackt-{titel}")
                r = lauf("unzip", "-q", "-o", ziel, "-d", aus)
                self.assertEqual(r.returncode, 0, r.stderr)
                with open(os.path.join(aus, "manifest.json"), encoding="utf-8") as f:
                    manifest = json.load(f)
                self.assertEqual(manifest["format"], "rv3d")
                self.assertEqual(manifest["formatVersion"], "0.3")
                self.assertEqual(manifest["blockGroesse"], g.BLOCK)
                self.assertEqual([d["pfad"] for d in manifest["dateien"]],
                                 sorted(self.dateien, key=lambda n: n.encode()))
                for d in manifest["dateien"]:
                    datei = os.path.join(aus, d["pfad"])
                    self.assertEqual(d["groesse"], os.path.getsize(datei), d["pfad"])
                    if "sha256" in d:
                        self.assertNotIn("bloecke", d)
                        self.assertLessEqual(d["groesse"], g.BLOCK)
                        summe = lauf("sha256sum", datei).stdout.split()[0]
                        self.assertEqual(d["sha256"], summe, d["pfad"])
                        continue
                    self.assertGreater(d["groesse"], g.BLOCK)
                    teile = datei + ".teil-"
                    self.assertEqual(lauf("split", "-b", str(g.BLOCK), "-d", "-a", "4", datei, teile).returncode, 0)
                    summen = [lauf("sha256sum", t).stdout.split()[0] for t in sorted(glob.glob(teile + "*"))]
                    self.assertEqual(d["bloecke"], summen, d["pfad"])


if __name__ == "__main__":
    g.packer_aus_argv()
    unittest.main()
