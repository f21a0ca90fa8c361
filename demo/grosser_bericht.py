"""The demo's large report: about 300 pages of text and a photo each, some tens of MB, so that
the PDF viewer has to read it by ranges. It is written twice by ghostscript: in its default
layout (cross-reference table at the end) and linearised ("fast web view").

The pages are written straight as PDF (fast: the photos are JPEG files embedded as they are)
and ghostscript rewrites it; the two runs go in parallel. The header of every page names the
document's title.
"""
import os
import subprocess
import sys

SEITEN = 300
A4 = (595, 842)
A3_QUER = (1191, 842)  # page 2, the network overview: a page of another size
RAND = 56
CODES = [("BAB", "Riss längs"), ("BAJ", "Verschobene Verbindung"), ("BBA", "Wurzeleinwuchs"),
         ("BAF", "Oberflächenschaden"), ("BCA", "Anschluss, seitlich"), ("BDB", "Bemerkung")]


def seitentext(n, seiten=SEITEN):
    """The lines of text on page n (1-based), top to bottom; also what a test expects to find."""
    if n == 2:
        return [f"Übersicht Kanalnetz Gießen-Nord, Haltungen H001 bis H{seiten:03d}",
                "Befahrung März 2026, Blick vom Hauptsammler", f"Seite {n} von {seiten}"]
    zeilen = [f"Haltung H{n:03d}: Schacht {n} bis Schacht {n + 1}",
              f"DN {150 + 50 * (n % 4)} · {'Steinzeug' if n % 3 else 'Beton'} · Länge {20 + n % 17},{n % 10}0 m"]
    for k in range(4):
        code, text = CODES[(n + k) % len(CODES)]
        zeilen.append(f"Station {3 * k + n % 3},{(7 * n + k) % 100:02d} m · {code} · {text}")
    zeilen += [f"Foto {n}: Blick in Fließrichtung", f"Seite {n} von {seiten}"]
    return zeilen


def pdf_text(s):
    roh = s.encode("cp1252")
    return b"(" + roh.replace(b"\\", b"\\\\").replace(b"(", b"\\(").replace(b")", b"\\)") + b")"


def jpeg_masse(daten):
    """Width and height from a JPEG's start-of-frame segment."""
    i = 2
    while i + 9 < len(daten):
        marke, laenge = daten[i + 1], int.from_bytes(daten[i + 2:i + 4], "big")
        if 0xC0 <= marke <= 0xC3:
            return int.from_bytes(daten[i + 7:i + 9], "big"), int.from_bytes(daten[i + 5:i + 7], "big")
        i += 2 + laenge
    raise ValueError("kein JPEG-Bildkopf")


def inhalt(n, seiten, breite, hoehe, bild, kopf):
    """The page's drawing operations: header bar, text lines, the photo, the footer line."""
    z = seitentext(n, seiten)
    ops = [b"0.11 0.2 0.3 rg 0 %d %d 44 re f" % (hoehe - 44, breite),
           b"BT 1 1 1 rg /F2 10 Tf %d %d Td " % (RAND, hoehe - 28)
           + pdf_text("Kanalservice Mittelhessen GmbH · " + kopf) + b" Tj ET",
           b"BT 0 0 0 rg /F2 17 Tf %d %d Td " % (RAND, hoehe - 80) + pdf_text(z[0]) + b" Tj ET"]
    y = hoehe - 104
    for zeile in z[1:-1]:
        ops.append(b"BT 0.2 0.2 0.2 rg /F1 10 Tf %d %d Td " % (RAND, y) + pdf_text(zeile) + b" Tj ET")
        y -= 16
    bild_b = breite - 2 * RAND
    bild_h = min(bild_b * bild[1] // bild[0], y - 80)
    bild_b = bild_h * bild[0] // bild[1]
    ops.append(b"q %d 0 0 %d %d %d cm /Im0 Do Q" % (bild_b, bild_h, RAND, y - 10 - bild_h))
    ops.append(b"0.4 w %d 40 m %d 40 l S" % (RAND, breite - RAND))
    ops.append(b"BT 0 0 0 rg /F1 8 Tf %d 26 Td " % (breite - RAND - 60) + pdf_text(z[-1]) + b" Tj ET")
    return b"\n".join(ops)


def schreibe_pdf(ziel, bilder, kopf):
    """One page per photo, `kopf` in every page's header; page 2 is an A3 landscape overview."""
    objekte = []

    def neu(daten=None):
        objekte.append(daten)
        return len(objekte)

    normal = neu(b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>")
    fett = neu(b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold /Encoding /WinAnsiEncoding >>")
    baum = neu()
    kinder = []
    for n, pfad in enumerate(bilder, 1):
        with open(pfad, "rb") as f:
            jpeg = f.read()
        b, h = jpeg_masse(jpeg)
        bild = neu(b"<< /Type /XObject /Subtype /Image /Width %d /Height %d /ColorSpace /DeviceRGB "
                   b"/BitsPerComponent 8 /Filter /DCTDecode /Length %d >>\nstream\n" % (b, h, len(jpeg))
                   + jpeg + b"\nendstream")
        breite, hoehe = A3_QUER if n == 2 else A4
        ops = inhalt(n, len(bilder), breite, hoehe, (b, h), kopf)
        strom = neu(b"<< /Length %d >>\nstream\n" % len(ops) + ops + b"\nendstream")
        kinder.append(neu(b"<< /Type /Page /Parent %d 0 R /MediaBox [0 0 %d %d] /Resources << /Font << /F1 %d 0 R "
                          b"/F2 %d 0 R >> /XObject << /Im0 %d 0 R >> >> /Contents %d 0 R >>"
                          % (baum, breite, hoehe, normal, fett, bild, strom)))
    objekte[baum - 1] = b"<< /Type /Pages /Count %d /Kids [%s] >>" % (
        len(kinder), b" ".join(b"%d 0 R" % k for k in kinder))
    katalog = neu(b"<< /Type /Catalog /Pages %d 0 R >>" % baum)
    with open(ziel, "wb") as f:
        f.write(b"%PDF-1.4\n%\xe2\xe3\xcf\xd3\n")
        stellen = []
        for i, o in enumerate(objekte, 1):
            stellen.append(f.tell())
            f.write(b"%d 0 obj\n" % i + o + b"\nendobj\n")
        xref = f.tell()
        f.write(b"xref\n0 %d\n0000000000 65535 f \n" % (len(objekte) + 1))
        f.write(b"".join(b"%010d 00000 n \n" % s for s in stellen))
        f.write(b"trailer\n<< /Size %d /Root %d 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objekte) + 1, katalog, xref))


def fotos(arbeit, phasen, seiten):
    """One distinct photo per page: the pipe views of the demo's videos, looped, with camera
    grain (which also keeps ghostscript from sharing one image between pages) and a number."""
    ordner = os.path.join(arbeit, "gross-fotos")
    os.makedirs(ordner)
    liste = os.path.join(arbeit, "gross-phasen.txt")
    with open(liste, "w", encoding="utf-8") as f:
        f.writelines(f"file '{p}'\n" for p in phasen)
    r = subprocess.run(["ffmpeg", "-v", "error", "-y", "-f", "concat", "-safe", "0", "-stream_loop", "-1",
                        "-i", liste, "-vf", "noise=alls=14:allf=t,format=yuvj420p", "-frames:v", str(seiten),
                        "-q:v", "3", os.path.join(ordner, "%03d.jpg")], capture_output=True, text=True)
    if r.returncode != 0:
        sys.exit(f"erzeuge_demo: ffmpeg scheiterte für den großen Bericht: {r.stderr.strip()[-2000:]}")
    return [os.path.join(ordner, f"{n:03d}.jpg") for n in range(1, seiten + 1)]


def schreibe_grosse_berichte(ziel, arbeit, phasen):
    """Writes doc/gesamtbericht.pdf and doc/gesamtbericht-linear.pdf; returns their records."""
    bilder = fotos(arbeit, phasen, SEITEN)
    arten = [("gesamtbericht", "Gesamtbericht Kanalnetz Gießen-Nord", [], "Gesamtbericht_Kanalnetz.pdf"),
             ("gesamtbericht-linear", "Gesamtbericht Kanalnetz Gießen-Nord (für schnelle Webanzeige)",
              ["-dFastWebView=true"], "Gesamtbericht_Kanalnetz_linearisiert.pdf")]
    laeufe = []
    for id_, titel, schalter, _ in arten:
        roh = os.path.join(arbeit, id_ + "-roh.pdf")
        schreibe_pdf(roh, bilder, titel)
        laeufe.append(subprocess.Popen(["gs", "-q", "-dBATCH", "-dNOPAUSE", "-dSAFER", "-sDEVICE=pdfwrite", *schalter,
                                        "-sOutputFile=" + os.path.join(ziel, f"doc/{id_}.pdf"), roh],
                                       stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True))
    for lauf, (id_, _, _, _) in zip(laeufe, arten):
        _, fehler = lauf.communicate()
        if lauf.returncode != 0:
            sys.exit(f"erzeuge_demo: ghostscript scheiterte für {id_}: {fehler.strip()[-2000:]}")
    return [{"id": id_, "titel": titel, "datei": f"doc/{id_}.pdf", "original": original,
             "groesse": os.path.getsize(os.path.join(ziel, f"doc/{id_}.pdf"))}
            for id_, titel, _, original in arten]
