"""A small, independent reader of the .rv3d container layout for the tests.

It walks a file the way the viewer's readers do (end record search, ZIP64 locator,
central directory, local headers) and answers the error number the file should produce,
so that each fault switch of rv3d-packen can be checked for the fault it promises.
"""
import json
import struct

FENSTER = 65536 + 22 + 20


class Fehler(Exception):
    def __init__(self, nummer, name=""):
        super().__init__(f"Fehler {nummer} {name}".strip())
        self.nummer = nummer
        self.name = name


def index(pfad):
    """Entry table {name: (size, data offset, method)} and the ZIP64 flag, or Fehler."""
    with open(pfad, "rb") as f:
        f.seek(0, 2)
        s = f.tell()
        if s < 22:
            raise Fehler(1)
        t = min(s, FENSTER)
        f.seek(s - t)
        schwanz = f.read(t)
        pos = -1
        for i in range(t - 22, -1, -1):
            if schwanz[i:i + 4] == b"PK\x05\x06":
                pos = i
                break
        if pos < 0:
            raise Fehler(1)
        anzahl, groesse, offset = struct.unpack_from("<HII", schwanz, pos + 10)
        zip64 = False
        if pos >= 20 and schwanz[pos - 20:pos - 16] == b"PK\x06\x07":
            (satz,) = struct.unpack_from("<Q", schwanz, pos - 20 + 8)
            f.seek(satz)
            z = f.read(56)
            if len(z) < 56 or z[:4] != b"PK\x06\x06":
                raise Fehler(2)
            anzahl, groesse, offset = struct.unpack_from("<QQQ", z, 32)
            zip64 = True
        if offset + groesse > s:
            raise Fehler(3)
        f.seek(offset)
        vz = f.read(groesse)
        eintraege = {}
        reihe = []
        p = 0
        for _ in range(anzahl):
            if p + 46 > len(vz) or vz[p:p + 4] != b"PK\x01\x02":
                raise Fehler(4)
            methode = struct.unpack_from("<H", vz, p + 10)[0]
            gepackt, groesse_e, n, x, c = struct.unpack_from("<IIHHH", vz, p + 20)
            lokal = struct.unpack_from("<I", vz, p + 42)[0]
            if p + 46 + n + x + c > len(vz):
                raise Fehler(4)
            name = vz[p + 46:p + 46 + n].decode("utf-8", "replace")
            extra = vz[p + 46 + n:p + 46 + n + x]
            q = 0
            while q + 4 <= len(extra):
                kid, klen = struct.unpack_from("<HH", extra, q)
                if kid == 1:
                    werte = extra[q + 4:q + 4 + klen]
                    w = 0
                    if groesse_e == 0xFFFFFFFF:
                        groesse_e = struct.unpack_from("<Q", werte, w)[0]
                        w += 8
                    if gepackt == 0xFFFFFFFF:
                        gepackt = struct.unpack_from("<Q", werte, w)[0]
                        w += 8
                    if lokal == 0xFFFFFFFF:
                        lokal = struct.unpack_from("<Q", werte, w)[0]
                q += 4 + klen
            reihe.append((name, methode, groesse_e, lokal))
            p += 46 + n + x + c
        for name, methode, groesse_e, lokal in reihe:
            f.seek(lokal)
            k = f.read(30)
            if len(k) < 30 or k[:4] != b"PK\x03\x04":
                raise Fehler(5, name)
            n, x = struct.unpack_from("<HH", k, 26)
            daten = lokal + 30 + n + x
            if methode != 0:
                raise Fehler(6, name)
            if daten + groesse_e > s:
                raise Fehler(7, name)
            eintraege[name] = (groesse_e, daten, methode)
        return eintraege, zip64


def lies(pfad, eintraege, name):
    groesse, daten, _ = eintraege[name]
    with open(pfad, "rb") as f:
        f.seek(daten)
        return f.read(groesse)


def oeffne(pfad):
    """Indexing plus the reading of the two fixed entries; returns (table, manifest, zip64)."""
    eintraege, zip64 = index(pfad)
    if "manifest.json" not in eintraege:
        raise Fehler(8, "manifest.json")
    manifest = json.loads(lies(pfad, eintraege, "manifest.json"))
    if manifest.get("format") != "rv3d":
        raise Fehler(9)
    version = manifest.get("formatVersion")
    if version is not None:
        kopf = str(version).split(".")[0]
        if kopf.isdigit() and int(kopf) > 0:
            raise Fehler(10)
    if "project.json" not in eintraege:
        raise Fehler(8, "project.json")
    json.loads(lies(pfad, eintraege, "project.json"))
    return eintraege, manifest, zip64


def hat_zip64_locator(pfad):
    """Whether a ZIP64 locator sits right before the end record (no further checks)."""
    with open(pfad, "rb") as f:
        f.seek(0, 2)
        s = f.tell()
        t = min(s, FENSTER)
        f.seek(s - t)
        schwanz = f.read(t)
    pos = schwanz.rfind(b"PK\x05\x06", 0, t - 22 + 4)
    return pos >= 20 and schwanz[pos - 20:pos - 16] == b"PK\x06\x07"
