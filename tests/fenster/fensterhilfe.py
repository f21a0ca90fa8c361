"""Helpers of the window tests: waiting for a condition, reading a report file."""
import json
import time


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
