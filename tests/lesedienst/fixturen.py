#!/usr/bin/env python3
"""Writes project containers with real ZIP writers (Python's zipfile, Info-ZIP zip, 7-Zip and,
when given, rv3d-packen) into OUT, and OUT/erwartet.json: for each container the entry table as
Python's zipfile reports it (name, size, data offset; a later header of the same name wins).

usage: fixturen.py OUT [--packen PATH-TO-rv3d-packen]
"""
import json
import os
import shutil
import struct
import subprocess
import sys
import zipfile


def ordner_fuellen(ordner):
    dateien = {
        "manifest.json": b'{"format":"rv3d","formatVersion":"0.3","dateien":[]}',
        "project.json": json.dumps({"name": "Fixture", "leitungen": []}).encode(),
        "video/haltung 1.mp4": os.urandom(200_000),
        "fotos/schacht ä.JPG": os.urandom(5_000),
        "dokumente/bericht.pdf": b"%PDF-1.4\n" + os.urandom(3_000),
        "leer.txt": b"",
    }
    for name, inhalt in dateien.items():
        pfad = os.path.join(ordner, name)
        os.makedirs(os.path.dirname(pfad), exist_ok=True)
        with open(pfad, "wb") as f:
            f.write(inhalt)
    return sorted(dateien)


def roher_name(info):
    """The name's bytes as stored: zipfile decodes names without the UTF-8 flag as CP437."""
    if info.flag_bits & 0x800:
        return info.filename.encode("utf-8")
    return info.filename.encode("cp437")


def tabelle(pfad):
    """The directory as zipfile sees it, in directory order, data offsets from the local
    headers, names decoded as UTF-8 whatever the flag says."""
    tab = []
    with zipfile.ZipFile(pfad) as z, open(pfad, "rb") as f:
        for info in z.infolist():
            f.seek(info.header_offset)
            kopf = f.read(30)
            n, x = struct.unpack("<HH", kopf[26:30])
            tab.append({
                "name": roher_name(info).decode("utf-8", errors="replace"),
                "groesse": info.file_size,
                "offset": info.header_offset + 30 + n + x,
                "methode": info.compress_type,
            })
    return tab


def mit_zipfile(quelle, namen, ziel, zip64, kommentar):
    with zipfile.ZipFile(ziel, "w", zipfile.ZIP_STORED) as z:
        for name in namen:
            with open(os.path.join(quelle, name), "rb") as q, z.open(name, "w", force_zip64=zip64) as w:
                shutil.copyfileobj(q, w)
        z.comment = kommentar


def main():
    aus = sys.argv[1]
    packen = sys.argv[sys.argv.index("--packen") + 1] if "--packen" in sys.argv else None
    os.makedirs(aus, exist_ok=True)
    quelle = os.path.join(aus, "ordner")
    shutil.rmtree(quelle, ignore_errors=True)
    os.makedirs(quelle)
    namen = ordner_fuellen(quelle)

    erzeugt = []
    def neu(name):
        pfad = os.path.join(aus, name)
        if os.path.exists(pfad):
            os.remove(pfad)
        erzeugt.append(name)
        return pfad

    mit_zipfile(quelle, namen, neu("zipfile.rv3d"), False, b"")
    mit_zipfile(quelle, namen, neu("zipfile-zip64.rv3d"), True, b"Projekt 4711 " * 100)
    mit_zipfile(quelle, namen, neu("zipfile-kommentar-max.rv3d"), False, b"k" * 65535)
    subprocess.run(["zip", "-q", "-0", "-r", neu("infozip.rv3d")] + namen, cwd=quelle, check=True)
    # Info-ZIP with its folder entries and deflate: a real compressed entry refuses the file
    subprocess.run(["zip", "-q", "-r", neu("infozip-deflate.rv3d"), "."], cwd=quelle, check=True)
    subprocess.run(["7z", "a", "-bd", "-bso0", "-tzip", "-mx0", neu("7z.rv3d")] + namen, cwd=quelle, check=True)
    if packen:
        subprocess.run([packen, quelle, neu("packen.rv3d")], check=True)
        subprocess.run([packen, quelle, neu("packen-zip64.rv3d"), "--zip64", "--kommentar", "65535"], check=True)

    erwartet = {name: tabelle(os.path.join(aus, name)) for name in erzeugt}
    with open(os.path.join(aus, "erwartet.json"), "w", encoding="utf-8") as f:
        json.dump(erwartet, f, ensure_ascii=False, indent=1)


if __name__ == "__main__":
    main()
