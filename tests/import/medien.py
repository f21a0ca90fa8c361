"""Media for the import tests, made at test time: short H.264 and MPEG-2 videos with ffmpeg,
a JPEG photo and a one-page PDF, in the layout an inspection export delivers them."""
import os
import shutil
import subprocess

FIXTUREN = os.environ["RV_IMPORT_FIXTUREN"]


def ffmpeg(*argumente):
    subprocess.run(["ffmpeg", "-hide_banner", "-loglevel", "error", "-y", *argumente], check=True)


def video(ziel, sekunden=12, mpeg2=False):
    os.makedirs(os.path.dirname(ziel), exist_ok=True)
    codec = ["-c:v", "mpeg2video", "-q:v", "8"] if mpeg2 else ["-c:v", "libx264", "-pix_fmt", "yuv420p",
                                                              "-movflags", "+faststart"]
    ffmpeg("-f", "lavfi", "-i", f"testsrc=size=320x240:rate=25:duration={sekunden}", *codec, ziel)


def foto(ziel):
    os.makedirs(os.path.dirname(ziel), exist_ok=True)
    ffmpeg("-f", "lavfi", "-i", "testsrc=size=160x120", "-frames:v", "1", ziel)


def pdf(ziel, text="Inspektionsbericht"):
    """A valid one-page PDF with its cross-reference table."""
    inhalt = f"BT /F1 24 Tf 72 720 Td ({text}) Tj ET".encode()
    objekte = [b"<< /Type /Catalog /Pages 2 0 R >>",
               b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
               b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R "
               b"/Resources << /Font << /F1 5 0 R >> >> >>",
               b"<< /Length %d >>\nstream\n" % len(inhalt) + inhalt + b"\nendstream",
               b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"]
    daten = b"%PDF-1.4\n"
    stellen = []
    for i, o in enumerate(objekte, 1):
        stellen.append(len(daten))
        daten += b"%d 0 obj\n" % i + o + b"\nendobj\n"
    xref = len(daten)
    daten += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objekte) + 1)
    daten += b"".join(b"%010d 00000 n \n" % s for s in stellen)
    daten += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objekte) + 1, xref)
    os.makedirs(os.path.dirname(ziel), exist_ok=True)
    with open(ziel, "wb") as datei:
        datei.write(daten)


def dwa_export(ordner):
    """The DWA fixture with its media: line S1-S2's video as H.264, S2-S3's as MPEG-2 (the
    XML names it as "Videos\\S3-S2.MPG"), one photo in other case than the XML writes it, one
    report of line S1-S2 and one of the project."""
    shutil.copy(os.path.join(FIXTUREN, "dwa_2010.xml"), os.path.join(ordner, "export.xml"))
    video(os.path.join(ordner, "Video", "s1-s2.mp4"))
    video(os.path.join(ordner, "Video", "S3-S2.MPG"), sekunden=4, mpeg2=True)
    foto(os.path.join(ordner, "Fotos", "foto_s1s2_0250.jpg"))
    pdf(os.path.join(ordner, "Berichte", "Zustandsbericht S1-S2.pdf"))
    pdf(os.path.join(ordner, "Berichte", "Lageplan.pdf"), "Lageplan")
    return os.path.join(ordner, "export.xml")


def isybau_exporte(ordner):
    """The ISYBAU fixtures as exports: {name: (list of XML files, lines, lines with a video)}.
    The 2013 export's film is MPEG-2, as older exports deliver it."""
    exporte = {}
    for name, dateien, leitungen, videos in (("2006", ["isybau2006_stamm.xml", "isybau2006_zustand.xml"], ["K1K2"], []),
                                             ("2013", ["isybau2013.xml"], ["119043"], ["119043"]),
                                             ("2017", ["isybau2017.xml"], ["S\u00fcd-Nord"], [])):
        ziel = os.path.join(ordner, "isybau" + name)
        os.makedirs(ziel)
        for d in dateien:
            shutil.copy(os.path.join(FIXTUREN, d), ziel)
        exporte[name] = ([os.path.join(ziel, d) for d in dateien], leitungen, videos)
    video(os.path.join(ordner, "isybau2013", "MPEG", "119043-H.mpg"), sekunden=6, mpeg2=True)
    return exporte
