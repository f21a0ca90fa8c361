#!/usr/bin/env python3
"""rv3d-import against its anchors, as ratios.

1. A generated DWA-M 150 file (5,000 lines, 100,000 observations, no media): import time and
   peak RSS against `xmllint --noout` parsing the same file. Goals: time ≤ 3 × xmllint's,
   peak RSS ≤ 2 × the file size + 64 MiB.
2. Media (10 GB in videos named by the XML): the import's throughput against `cp` of the same
   files followed by `sha256sum` of the copies. Goal: ≥ 0.9.

    python3 bench/import/import_bench.py BUILD [--kurz] [--ordner DIR]

--kurz: 50 lines / 1,000 observations and 64 MiB of media, one round (CTest runs it so that the
benchmark cannot rot). The data lives in DIR (default: TMPDIR) and is deleted afterwards.
"""
import argparse
import os
import random
import resource
import shutil
import subprocess
import sys
import tempfile
import time

CODES = ["BAB", "BAJ", "BBA", "BBC", "BCA", "BDB", "BAF", "BBF"]


def dwa(pfad, leitungen, feststellungen, videos=()):
    """A DWA-M 150 file as an inspection program writes it, in ISO-8859-1."""
    rng = random.Random(27)
    je = max(2, feststellungen // leitungen)
    with open(pfad, "w", encoding="latin-1") as f:
        f.write('<?xml version="1.0" encoding="ISO-8859-1"?>\n<DATA>\n  <FD><FD001>04-2010</FD001><FD002>B</FD002></FD>\n')
        for n in range(leitungen):
            x, y = 2526000 + (n % 70) * 30.0, 5631000 + (n // 70) * 30.0
            laenge = 25.0
            video = videos[n] if n < len(videos) else f"H{n}.mpg"
            f.write(f"  <HG>\n    <HG001>H{n}</HG001><HG003>S{n}</HG003><HG004>S{n + 1}</HG004>"
                    f"<HG304>STZ</HG304><HG305>DN</HG305><HG306>300</HG306><HG307>300</HG307><HG310>{laenge:.2f}</HG310>\n"
                    "    <GO><GO001>L</GO001><GO002>L</GO002>\n"
                    f"      <GP><GP001>S{n}_Ablauf</GP001><GP002>GK</GP002><GP003>{x:.3f}</GP003><GP004>{y:.3f}</GP004><GP007>128,500</GP007></GP>\n"
                    f"      <GP><GP001>S{n + 1}_Zulauf</GP001><GP002>GK</GP002><GP003>{x + 25:.3f}</GP003><GP004>{y:.3f}</GP004><GP007>128,300</GP007></GP>\n"
                    "    </GO>\n"
                    f"    <HI>\n      <HI101>{'I' if n % 2 else 'G'}</HI101><HI104>07.04.2025</HI104><HI116>{video}</HI116>\n")
            for k in range(je):
                station = laenge * k / (je - 1)
                code = "BCD" if k == 0 else "BCE" if k == je - 1 else rng.choice(CODES)
                s = int(station * 10)
                f.write(f"      <HZ><HZ001>{station:.2f}</HZ001><HZ002>{code}</HZ002><HZ014>B</HZ014><HZ015>A</HZ015>"
                        f"<HZ003>{rng.randint(1, 30)}</HZ003><HZ006>{rng.randint(1, 12):02d}</HZ006><HZ007>00</HZ007>"
                        f"<HZ008>0:{s // 60:02d}:{s % 60:02d}</HZ008><HZ009>H{n}_{k}.jpg</HZ009>"
                        f"<HZ010>Feststellung {k} der Haltung H{n}, Längsriss</HZ010><HZ011>{rng.choice('ABC ')}</HZ011></HZ>\n")
            f.write("    </HI>\n  </HG>\n")
        f.write("</DATA>\n")


def miss(befehl, **kw):
    """Wall time and peak RSS (bytes) of one run of `befehl`."""
    t0 = time.monotonic()
    p = subprocess.Popen(befehl, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, **kw)
    _, status, nutzung = os.wait4(p.pid, 0)
    dauer = time.monotonic() - t0
    fehler = p.stderr.read().decode(errors="replace")
    p.stderr.close()
    p.returncode = os.waitstatus_to_exitcode(status)
    if p.returncode != 0:
        sys.exit(f"import_bench: {befehl[0]} scheiterte ({p.returncode}): {fehler[-2000:]}")
    return dauer, nutzung.ru_maxrss * 1024


def mb(n):
    return f"{n / 1048576:.1f} MiB"


def xml_teil(importer, ordner, leitungen, feststellungen, runden):
    quelle = os.path.join(ordner, "xml")
    os.makedirs(quelle)
    pfad = os.path.join(quelle, "export.xml")
    dwa(pfad, leitungen, feststellungen)
    groesse = os.path.getsize(pfad)
    ziel = os.path.join(ordner, "xml.rv3d")
    xl, im = [], []
    for _ in range(runden):
        xl.append(miss(["xmllint", "--noout", pfad]))
        im.append(miss([importer, ziel, pfad]))
        os.remove(ziel)
    xt, xr = min(t for t, _ in xl), max(r for _, r in xl)
    it, ir = min(t for t, _ in im), max(r for _, r in im)
    grenze = 2 * groesse + (64 << 20)
    print(f"DWA-M 150, {leitungen} Leitungen, {feststellungen} Feststellungen, {mb(groesse)}:")
    print(f"  xmllint --noout {xt:.2f} s, {mb(xr)} · rv3d-import {it:.2f} s, {mb(ir)}")
    print(f"  Zeit: {it / xt:.2f} × xmllint (Ziel ≤ 3) · Spitze RSS: {ir / grenze:.2f} × (2 × Datei + 64 MiB) "
          f"(Ziel ≤ 1; {ir / xr:.2f} × xmllint)")


def medien_teil(importer, ordner, gesamt, dateien):
    quelle = os.path.join(ordner, "medien")
    os.makedirs(quelle)
    namen = [f"H{n}.mp4" for n in range(dateien)]
    block = os.urandom(8 << 20)
    je = gesamt // dateien
    for n, name in enumerate(namen):
        with open(os.path.join(quelle, name), "wb") as f:
            geschrieben = 0
            while geschrieben < je:
                stueck = block[: min(len(block), je - geschrieben)]
                f.write(bytes([n & 255]) + stueck[1:])  # each piece differs a little from the others
                geschrieben += len(stueck)
    pfad = os.path.join(quelle, "export.xml")
    dwa(pfad, dateien, dateien * 3, namen)
    summe = sum(os.path.getsize(os.path.join(quelle, n)) for n in namen)

    kopie = os.path.join(ordner, "kopie")
    os.makedirs(kopie)
    t0 = time.monotonic()
    subprocess.run(["cp", *[os.path.join(quelle, n) for n in namen], kopie], check=True)
    subprocess.run(["sha256sum", *[os.path.join(kopie, n) for n in namen]], check=True, stdout=subprocess.DEVNULL)
    anker = time.monotonic() - t0
    shutil.rmtree(kopie)

    ziel = os.path.join(ordner, "medien.rv3d")
    dauer, rss = miss([importer, ziel, pfad])
    os.remove(ziel)
    print(f"Medien, {dateien} Videos, {summe / 1e9:.2f} GB:")
    print(f"  cp + sha256sum {anker:.1f} s ({summe / anker / 1e6:.0f} MB/s) · rv3d-import {dauer:.1f} s "
          f"({summe / dauer / 1e6:.0f} MB/s), {mb(rss)}")
    print(f"  Durchsatz: {anker / dauer:.2f} × cp + sha256sum (Ziel ≥ 0,9)")


def main():
    a = argparse.ArgumentParser()
    a.add_argument("build")
    a.add_argument("--kurz", action="store_true")
    a.add_argument("--ordner", default=os.environ.get("TMPDIR", "/tmp"))
    args = a.parse_args()
    importer = os.path.join(args.build, "rv3d-import")
    ordner = tempfile.mkdtemp(prefix="rv-import-bench-", dir=args.ordner)
    try:
        if args.kurz:
            xml_teil(importer, ordner, 50, 1000, 1)
            medien_teil(importer, ordner, 64 << 20, 4)
        else:
            xml_teil(importer, ordner, 5000, 100000, 3)
            medien_teil(importer, ordner, 10 * 10**9, 20)
    finally:
        shutil.rmtree(ordner, True)


if __name__ == "__main__":
    main()
