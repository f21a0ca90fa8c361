#!/usr/bin/env python3
"""Writes the benchmark containers with Python's zipfile (stored), once:
  index-100000.zip  100,000 small entries (P1)
  bereich-1g.rv3d   one entry of 1 GiB of varied bytes (P2)

usage: daten.py OUT

The short mode (RV_BENCH_KURZ=1) writes index-2000.zip and bereich-64m.rv3d instead.
"""
import os
import sys
import zipfile


KURZ = os.environ.get("RV_BENCH_KURZ") == "1"
EINTRAEGE = 2_000 if KURZ else 100_000
MIB = 64 if KURZ else 1024


def main():
    aus = sys.argv[1]
    os.makedirs(aus, exist_ok=True)
    index = os.path.join(aus, f"index-{EINTRAEGE}.zip")
    if not os.path.exists(index):
        with zipfile.ZipFile(index + ".neu", "w", zipfile.ZIP_STORED) as z:
            for i in range(EINTRAEGE):
                z.writestr(f"fotos/haltung-{i // 100:04d}/bild-{i:06d}.jpg", b"j" * (i % 200))
        os.rename(index + ".neu", index)
    bereich = os.path.join(aus, "bereich-64m.rv3d" if KURZ else "bereich-1g.rv3d")
    if not os.path.exists(bereich):
        block = os.urandom(1 << 20)
        with zipfile.ZipFile(bereich + ".neu", "w", zipfile.ZIP_STORED) as z:
            with z.open("video/haltung.mp4", "w", force_zip64=True) as w:
                for i in range(MIB):
                    w.write(block[i:] + block[:i])
        os.rename(bereich + ".neu", bereich)


if __name__ == "__main__":
    main()
