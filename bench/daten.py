#!/usr/bin/env python3
"""Writes the benchmark containers with Python's zipfile (stored), once:
  index-100000.zip  100,000 small entries (P1)
  bereich-1g.rv3d   one entry of 1 GiB of varied bytes (P2)

usage: daten.py OUT
"""
import os
import sys
import zipfile


def main():
    aus = sys.argv[1]
    os.makedirs(aus, exist_ok=True)
    index = os.path.join(aus, "index-100000.zip")
    if not os.path.exists(index):
        with zipfile.ZipFile(index + ".neu", "w", zipfile.ZIP_STORED) as z:
            for i in range(100_000):
                z.writestr(f"fotos/haltung-{i // 100:04d}/bild-{i:06d}.jpg", b"j" * (i % 200))
        os.rename(index + ".neu", index)
    bereich = os.path.join(aus, "bereich-1g.rv3d")
    if not os.path.exists(bereich):
        block = os.urandom(1 << 20)
        with zipfile.ZipFile(bereich + ".neu", "w", zipfile.ZIP_STORED) as z:
            with z.open("video/haltung.mp4", "w", force_zip64=True) as w:
                for i in range(1024):
                    w.write(block[i:] + block[:i])
        os.rename(bereich + ".neu", bereich)


if __name__ == "__main__":
    main()
