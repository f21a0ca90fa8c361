#!/usr/bin/env python3
"""The command-line conventions of every program, as a user at a terminal meets them: --help
(German, to standard output, exit 0), --version, an unknown option refused with the usage line
on standard error and exit 2, and a man page that renders without warnings. No display: help
and version must not need one.

  befehlszeile_test.py VERSION HANDBUCHORDNER PROGRAMM…
"""
import os
import subprocess
import sys
import unittest

VERSION = sys.argv[1]
HANDBUCH = sys.argv[2]
PROGRAMME = sys.argv[3:]
del sys.argv[1:]
OHNE_BILDSCHIRM = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}


def lauf(programm, *argumente):
    return subprocess.run([programm, *argumente], capture_output=True, text=True, timeout=60, env=OHNE_BILDSCHIRM)


class Befehlszeile(unittest.TestCase):
    def test_hilfe_version_und_unbekannte_optionen(self):
        for programm in PROGRAMME:
            name = os.path.basename(programm)
            for hilfe in ("--help", "-h"):
                with self.subTest(programm=name, aufruf=hilfe):
                    h = lauf(programm, hilfe)
                    self.assertEqual((h.returncode, h.stderr), (0, ""))
                    self.assertTrue(h.stdout.startswith(f"Aufruf: {name} "), h.stdout)
                    self.assertIn("--version", h.stdout)
            with self.subTest(programm=name, aufruf="--version"):
                v = lauf(programm, "--version")
                self.assertEqual((v.returncode, v.stdout, v.stderr), (0, f"{name} {VERSION}\n", ""))
            usage = lauf(programm, "--help").stdout.splitlines()[0]
            # Unknown options, also next to a project and after a known one, and single-dash ones.
            for argumente in (["--gibts-nicht"], ["-q"], ["projekt.rv3d", "--gibts-nicht"], ["--gapplication-service"]):
                with self.subTest(programm=name, aufruf=argumente):
                    f = lauf(programm, *argumente)
                    self.assertEqual(f.returncode, 2, f.stderr)
                    self.assertEqual(f.stdout, "")
                    zeilen = f.stderr.splitlines()
                    self.assertTrue(zeilen[0].lower().startswith(f"{name}: unbekannte"), f.stderr)
                    self.assertIn(argumente[-1], zeilen[0])
                    self.assertEqual(zeilen[1], usage)

    def test_man_seiten(self):
        for programm in PROGRAMME:
            name = os.path.basename(programm)
            with self.subTest(programm=name):
                seite = os.path.join(HANDBUCH, name + ".1.gz")
                m = subprocess.run(["man", "--warnings", "-E", "UTF-8", "-l", "-Tutf8", "-Z", seite],
                                   capture_output=True, text=True, env=dict(os.environ, MANWIDTH="80", LC_ALL="C.UTF-8"))
                self.assertEqual((m.returncode, m.stderr), (0, ""))
                text = subprocess.run(["man", "-l", seite], capture_output=True, text=True,
                                      env=dict(os.environ, MANWIDTH="80", LC_ALL="C.UTF-8", MAN_KEEP_FORMATTING="")).stdout
                for abschnitt in ("NAME", "ÜBERSICHT", "BESCHREIBUNG", "OPTIONEN", "EXIT-STATUS"):
                    self.assertIn(abschnitt, text)
                self.assertIn(f"Rovena Viewer {VERSION}", text)
                self.assertIn("--version", text)


if __name__ == "__main__":
    unittest.main(verbosity=2)
