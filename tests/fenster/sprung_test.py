#!/usr/bin/env python3
"""The real window under Xvfb: jumps in a video that has played to its end must end (run
through xvfb-run and dbus-run-session). The web view used to leave every such jump pending
while the video stayed paused: the picture stood still after a click on an observation."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from dialoge_test import Fensterlauf  # noqa: E402
from fensterhilfe import lies_json, warte_auf  # noqa: E402


class SpruengeNachDemEnde(Fensterlauf):
    def test_jeder_sprung_endet(self):
        self.starte([os.environ["RV_DEMO"]], "sprung_pruefung.js")
        e = warte_auf(lambda: lies_json(self.ergebnis), 200, "Ergebnis des Seitenskripts")
        bericht = str(e)
        # Both videos reached their end, so every jump below began where the fault lies.
        self.assertEqual(e["enden"], [True, True], bericht)
        self.assertEqual(len(e["spruenge"]), 7, bericht)
        for s in e["spruenge"]:
            self.assertTrue(s["gesucht"], f"{s['was']} springt nicht: {bericht}")
            self.assertTrue(s["endet"], f"{s['was']} endet nicht: {bericht}")
            self.assertAlmostEqual(s["zeit"], s["ziel"], delta=0.05, msg=bericht)
        self.assertTrue(e["laeuft"], bericht)
        print(bericht)


if __name__ == "__main__":
    unittest.main(verbosity=2)
