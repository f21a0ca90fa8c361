"""Helpers of the window tests: entering the test automation mode, waiting for a condition,
reading a report file."""
import json
import subprocess
import time

# The switch that puts the window into its test automation mode: only then does it read the
# RV_TEST_… variables, RV_UPDATE_URL and RV_UPDATE_NUR_LADEN. Every window a test starts as the
# first launch passes it; a later launch's switch is ignored, like any option of a hand-over.
AUTOMATISIERUNG = "--automatisierung"


def warte_auf(bedingung, sekunden, was):
    ende = time.monotonic() + sekunden
    letzter = None
    while time.monotonic() < ende:
        letzter = bedingung()
        if letzter:
            return letzter
        time.sleep(0.2)
    raise AssertionError(f"{was}: nach {sekunden} s nicht erreicht (zuletzt {letzter!r})")


def lies_json(pfad):
    try:
        with open(pfad, encoding="utf-8") as datei:
            return json.load(datei)
    except (OSError, ValueError):
        return None


def beende(fenster, frist=15):
    """Ends a window the test started: asked first, killed after `frist` seconds."""
    if fenster.poll() is not None:
        return
    fenster.terminate()
    try:
        fenster.wait(frist)
    except subprocess.TimeoutExpired:
        fenster.kill()
        fenster.wait()
