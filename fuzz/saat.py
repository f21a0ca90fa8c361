#!/usr/bin/env python3
"""Seed inputs for the fuzz targets: small containers written with Python's zipfile (plain,
ZIP64, with comment, duplicate names, an empty archive), Range values with an entry size, and
portal links, good ones and the tricks the link rules refuse.

usage: saat.py OUT-verzeichnis OUT-range OUT-link
"""
import os
import struct
import sys
import zipfile
import warnings


def container(pfad, zip64=False, kommentar=b"", doppelt=False, leer=False):
    with zipfile.ZipFile(pfad, "w", zipfile.ZIP_STORED) as z:
        if not leer:
            for name, inhalt in [("manifest.json", b'{"format":"rv3d"}'), ("video/a.mp4", b"v" * 40), ("ä.jpg", b"")]:
                with z.open(name, "w", force_zip64=zip64) as w:
                    w.write(inhalt)
            if doppelt:
                with warnings.catch_warnings():
                    warnings.simplefilter("ignore")
                    z.writestr("manifest.json", b"{}")
        z.comment = kommentar


def main():
    verzeichnis, bereich, links = sys.argv[1], sys.argv[2], sys.argv[3]
    os.makedirs(verzeichnis, exist_ok=True)
    os.makedirs(bereich, exist_ok=True)
    os.makedirs(links, exist_ok=True)
    for i, link in enumerate([
            "rovena://oeffnen?url=https%3A%2F%2Fa.portal.example%2Fapi%2Frv3d%2Fp.rv3d%3Ftoken%3Dx&name=Haus+12.rv3d",
            "rovena://oeffnen?name=%C3%84&url=http://127.0.0.1:8080/api/rv3d/a%20b.rv3d&url=https://evil.example/",
            "rovena://oeffnen/?url=https://portal.example@evil.example/api/rv3d/x#frag",
            "rovena://oeffnen?url=https://x.portal.example:0443/api/rv3d/%2e%2E/geheim",
            "rovena://oeffnen?url=http://[::1]/api/rv3d/x&name=",
            "https://LOCALHOST:65535/api/rv3d//./x?q=%zz#f",
            "http://localhost/api/rv3d/a\\b"]):
        with open(os.path.join(links, f"saat{i}"), "w", encoding="utf-8") as f:
            f.write(link)
    container(os.path.join(verzeichnis, "schlicht.zip"))
    container(os.path.join(verzeichnis, "zip64.zip"), zip64=True)
    container(os.path.join(verzeichnis, "kommentar.zip"), kommentar=b"Projekt")
    container(os.path.join(verzeichnis, "doppelt.zip"), doppelt=True)
    container(os.path.join(verzeichnis, "leer.zip"), leer=True)
    for i, (g, wert) in enumerate([(300, b"bytes=0-"), (300, b"bytes=-500"), (10485760, b"bytes=0-9,20-29"),
                                   (300, b"bytes=+10-+19"), (0, b"bytes=-0"), (100000000, b"bytes=0-99999999"),
                                   (300, b"  bytes= 5 - 2 "), (2**63 + 5, b"bytes=18446744073709551615-"),
                                   (300, b"/e/a%2Fb%FF%zz+c.JPG?x")]):
        with open(os.path.join(bereich, f"saat{i}"), "wb") as f:
            f.write(struct.pack("<Q", g) + wert)


if __name__ == "__main__":
    main()
