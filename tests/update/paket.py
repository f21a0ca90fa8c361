#!/usr/bin/env python3
"""Writes an update package for the tests: a gzip-compressed tar archive.

    paket.py ZIEL.tar.gz ORDNER            the folder's content, as the package target packs it
    paket.py ZIEL.tar.gz --glieder JSON    members as given, also hostile ones:
        [{"name": "../x", "art": "datei"|"ordner"|"link"|"hardlink", "inhalt": "...", "ziel": "...", "modus": 493}]
"""
import io
import json
import sys
import tarfile


def aus_ordner(ziel, ordner):
    with tarfile.open(ziel, "w:gz", format=tarfile.PAX_FORMAT) as tar:
        tar.add(ordner, arcname=".")


def aus_gliedern(ziel, glieder):
    with tarfile.open(ziel, "w:gz", format=tarfile.PAX_FORMAT) as tar:
        for g in glieder:
            info = tarfile.TarInfo(g["name"])
            info.mode = g.get("modus", 0o644)
            daten = None
            art = g.get("art", "datei")
            if art == "datei":
                daten = g.get("inhalt", "").encode()
                info.size = len(daten)
            elif art == "ordner":
                info.type = tarfile.DIRTYPE
                info.mode = g.get("modus", 0o755)
            elif art == "link":
                info.type = tarfile.SYMTYPE
                info.linkname = g["ziel"]
            elif art == "hardlink":
                info.type = tarfile.LNKTYPE
                info.linkname = g["ziel"]
            elif art == "fifo":
                info.type = tarfile.FIFOTYPE
            tar.addfile(info, io.BytesIO(daten) if daten is not None else None)


if __name__ == "__main__":
    if sys.argv[2] == "--glieder":
        aus_gliedern(sys.argv[1], json.loads(sys.argv[3]))
    else:
        aus_ordner(sys.argv[1], sys.argv[2])
