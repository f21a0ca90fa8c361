#!/usr/bin/env python3
"""Portal benchmark: nginx on loopback as the Auftragsplaner, a project of 10,000 entries with
a 1 GiB video, opened by rovena-dienst from a rovena: link.

    python3 bench/portal/portal-bench.py BUILD

Prints, each against its anchor:
  - requests and bytes at open against the least an open can cost (size, tail, directory);
  - open time against opening the same file locally (goal: at most 2x);
  - throughput of 4 MiB ranges through /rv/ against curl fetching the same ranges straight
    from nginx, over https as the Auftragsplaner speaks it (goal: at least 0.7x) and over
    plain http, which only a portal on this machine may use; beside each the host's CPU time
    per GB and the whole machine's for both paths, since the ratio swings with what else
    runs, and over http the same for 32 MiB ranges, which shows what each range costs beyond
    its bytes;
  - the host's peak RSS while 64 such ranges run at once, at the start and at the end of the
    video (goal: bounded by the ranges in flight, no growth with the position or the bytes read).
The data is made once in BUILD/bench/daten/. The short mode (RV_BENCH_KURZ=1) has a video of
256 MiB, the least for 64 ranges at the end of it, and opens once instead of five times.
"""
import contextlib
import json
import os
import statistics
import struct
import subprocess
import sys
import tempfile
import time
import urllib.parse
import urllib.request
import zipfile

MIB = 1 << 20
BEREICH = 4 * MIB
KURZ = os.environ.get("RV_BENCH_KURZ") == "1"
VIDEO_MIB = 256 if KURZ else 1024
OEFFNUNGEN = 1 if KURZ else 5
HIER = os.path.dirname(os.path.abspath(__file__))
NGINX = os.path.join(HIER, "..", "..", "tests", "portal", "portal_nginx.py")


def daten(ordner):
    pfad = os.path.join(ordner, f"portal-10000-{VIDEO_MIB}.rv3d")
    if os.path.exists(pfad):
        return pfad
    os.makedirs(ordner, exist_ok=True)
    block = os.urandom(MIB)
    with zipfile.ZipFile(pfad + ".neu", "w", zipfile.ZIP_STORED) as z:
        z.writestr("project.json", b'{"name":"Bench"}')
        for i in range(9_998):
            z.writestr(f"fotos/haltung-{i // 100:03d}/bild-{i:05d}.jpg", b"j" * (1000 + i % 500))
        with z.open("video/haltung.mp4", "w", force_zip64=True) as w:
            for i in range(VIDEO_MIB):
                w.write(block[i:] + block[:i])
    os.rename(pfad + ".neu", pfad)
    return pfad


def verzeichnis(pfad):
    """Size, directory size and whether a ZIP64 end record is there (from the end record)."""
    groesse = os.path.getsize(pfad)
    with open(pfad, "rb") as f:
        f.seek(max(0, groesse - 65578))
        ende = f.read()
    pos = ende.rfind(b"PK\x05\x06")
    verz = struct.unpack_from("<I", ende, pos + 12)[0]
    zip64 = pos >= 20 and ende[pos - 20:pos - 16] == b"PK\x06\x07"
    return groesse, verz, zip64


class Dienst:
    def __init__(self, build, projekt, ca=None):
        # Over https the benchmark's own host program, which trusts the benchmark's CA too.
        befehl = ([os.path.join(build, "bench-portal-dienst"), ca, projekt] if ca else
                  [os.path.join(build, "rovena-dienst"), "--port", "0", projekt])
        self.p = subprocess.Popen(befehl, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        self.basis = self.p.stdout.readline().strip().rstrip("/") + "/rv/"

    def rss(self):
        werte = {}
        with open(f"/proc/{self.p.pid}/status") as f:
            for zeile in f:
                name, _, wert = zeile.partition(":")
                werte[name] = wert.strip()
        return int(werte["VmRSS"].split()[0]) * 1024, int(werte["VmHWM"].split()[0]) * 1024

    def cpu_sekunden(self):
        """User and system time of the host so far (all its threads, also those that ended)."""
        with open(f"/proc/{self.p.pid}/stat") as f:
            felder = f.read().rsplit(")", 1)[1].split()
        return (int(felder[11]) + int(felder[12])) / os.sysconf("SC_CLK_TCK")

    def spitze_zuruecksetzen(self):
        with open(f"/proc/{self.p.pid}/clear_refs", "w") as f:
            f.write("5")

    def stop(self):
        self.p.terminate()
        self.p.wait(10)


def oeffnen(build, projekt, ca=None):
    d = Dienst(build, projekt, ca)
    t0 = time.perf_counter()
    with urllib.request.urlopen(d.basis + "index") as a:
        index = json.loads(a.read())
    return d, time.perf_counter() - t0, index


def maschine_sekunden():
    """Busy CPU time of the whole machine so far, all cores (from /proc/stat)."""
    with open("/proc/stat") as f:
        felder = [int(x) for x in f.readline().split()[1:]]
    # user nice system idle iowait irq softirq steal: all but idle and iowait
    return (sum(felder[:8]) - felder[3] - felder[4]) / os.sysconf("SC_CLK_TCK")


def curl_bereiche(urls_und_bereiche, parallel=0, ca=None):
    """Fetches the ranges with one curl process (connections kept alive); seconds taken."""
    with tempfile.NamedTemporaryFile("w", suffix=".curl", delete=False) as k:
        for i, (url, a, b) in enumerate(urls_und_bereiche):
            if i:
                k.write("next\n")
            k.write(f'url = "{url}"\nheader = "Range: bytes={a}-{b}"\noutput = "/dev/null"\nfail\nsilent\n')
            if ca and url.startswith("https:"):
                k.write(f'cacert = "{ca}"\n')
        konfig = k.name
    args = ["curl", "-s", "-K", konfig]
    if parallel:
        args[1:1] = ["--parallel", "--parallel-max", str(parallel)]
    t0 = time.perf_counter()
    subprocess.run(args, check=True, stderr=subprocess.DEVNULL)  # no progress meter in parallel mode
    dauer = time.perf_counter() - t0
    os.unlink(konfig)
    return dauer


def durchsatz_messen(build, link, direkt, art, ziel, ca=None, mit_32=False):
    """Opens the link and measures ranges over the whole video through /rv/ against curl
    straight from nginx, and prints the figures; the host, the number of 4 MiB ranges in the
    video and the video's /rv/ address."""
    d, _, index = oeffnen(build, link, ca)
    e = index["eintraege"]["video/haltung.mp4"]
    ueber_rv = d.basis + "e/" + urllib.parse.quote("video/haltung.mp4", safe="")
    with urllib.request.urlopen(urllib.request.Request(ueber_rv, headers={"Range": "bytes=0-0"})) as a:
        a.read()
    # Until its first read the index gives an entry's local header; after it, where its data begins.
    offset = json.loads(urllib.request.urlopen(d.basis + "index").read())["eintraege"]["video/haltung.mp4"]["offset"]

    def durchsatz(groesse):
        """Each side twice, alternating, the faster run counts: seconds direct and through
        /rv/, the host's CPU seconds and the machine's for either side, and MB moved."""
        n = e["groesse"] // groesse
        t_direkt = t_rv = cpu = m_direkt = m_rv = float("inf")
        for _ in range(2):
            m0 = maschine_sekunden()
            t_direkt = min(t_direkt, curl_bereiche([(direkt, offset + i * groesse, offset + (i + 1) * groesse - 1)
                                                    for i in range(n)], ca=ca))
            m_direkt = min(m_direkt, maschine_sekunden() - m0)
            vorher = d.cpu_sekunden()
            m0 = maschine_sekunden()
            t_rv = min(t_rv, curl_bereiche([(ueber_rv, i * groesse, (i + 1) * groesse - 1) for i in range(n)]))
            m_rv = min(m_rv, maschine_sekunden() - m0)
            cpu = min(cpu, d.cpu_sekunden() - vorher)
        return n, t_direkt, t_rv, cpu, m_direkt, m_rv, n * groesse / 1e6

    n, t_direkt, t_rv, cpu, m_direkt, m_rv, mb = durchsatz(BEREICH)
    print(f"Durchsatz 4-MiB-Bereiche über {art} ({n} Stück): curl direkt von nginx {mb / t_direkt:.0f} MB/s, "
          f"über /rv/ {mb / t_rv:.0f} MB/s: {t_direkt / t_rv:.2f}x ({ziel}); "
          f"Last {os.getloadavg()[0]:.1f} auf {os.cpu_count()} Kernen")
    # Does not depend on what else the machine runs, unlike the ratio above.
    print(f"  Rechenzeit des Hosts über /rv/: {cpu / (mb / 1000):.2f} s je GB")
    # Both paths are bound by the CPU of the machine's cores: their ratio is about the
    # inverse of the machine's CPU per GB (it includes whatever else runs meanwhile).
    print(f"  Rechenzeit der ganzen Maschine je GB: direkt {m_direkt / (mb / 1000):.2f} s (nginx und curl), "
          f"über /rv/ {m_rv / (mb / 1000):.2f} s (nginx, Host und curl): {m_direkt / m_rv:.2f}x")
    if mit_32:
        # What each range costs beyond its bytes (two requests, the first piece before the
        # status) shows against ranges eight times as long.
        n32, t_direkt, t_rv, cpu, _, _, mb = durchsatz(8 * BEREICH)
        print(f"  Zum Vergleich 32-MiB-Bereiche ({n32} Stück): curl direkt {mb / t_direkt:.0f} MB/s, "
              f"über /rv/ {mb / t_rv:.0f} MB/s: {t_direkt / t_rv:.2f}x; Host {cpu / (mb / 1000):.2f} s je GB; "
              f"Last {os.getloadavg()[0]:.1f}")
    return d, n, ueber_rv


def spitze_rss(d, n, ueber_rv, art):
    """The host's peak RSS with 64 ranges at once, at the start and at the end of the video."""
    ruhe, _ = d.rss()
    for wo, start in (("Anfang", 0), ("Ende", n - 64)):
        d.spitze_zuruecksetzen()
        curl_bereiche([(ueber_rv, (start + i) * BEREICH, (start + i + 1) * BEREICH - 1) for i in range(64)],
                      parallel=64)
        _, spitze = d.rss()
        print(f"Spitze RSS über {art} bei 64 gleichzeitigen 4-MiB-Bereichen ({wo} des Videos): "
              f"{spitze / MIB:.0f} MiB, Ruhe {ruhe / MIB:.0f} MiB; Zuwachs {(spitze - ruhe) / MIB:.0f} MiB = "
              f"{(spitze - ruhe) / (64 * BEREICH):.2f}x der Bereiche im Flug (64 x 4 MiB)")


@contextlib.contextmanager
def portal(wurzel, tls):
    """nginx as the portal over WURZEL (https with a CA of this run when tls): its description,
    the project file's address on it and the rovena: link to it."""
    nginx = subprocess.Popen([sys.executable, NGINX, wurzel] + (["--tls"] if tls else []),
                             stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
    try:
        beschreibung = json.loads(nginx.stdout.readline())
        direkt = f"{'https' if tls else 'http'}://127.0.0.1:{beschreibung['port']}/api/rv3d/p.rv3d?token=geheim"
        yield beschreibung, direkt, "rovena://oeffnen?url=" + urllib.parse.quote(direkt, safe="") + "&name=Bench.rv3d"
    finally:
        nginx.stdin.close()
        nginx.wait(10)


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build")
    datei = daten(os.path.join(build, "bench", "daten"))
    wurzel = tempfile.mkdtemp(prefix="rv-portal-bench-")
    os.symlink(datei, os.path.join(wurzel, "p.rv3d"))
    try:
        with portal(wurzel, tls=False) as (beschreibung, direkt, link):
            messe_http(build, datei, beschreibung, direkt, link)
        # The same over https, as the Auftragsplaner speaks it.
        with portal(wurzel, tls=True) as (beschreibung, direkt, link):
            d, n, ueber_rv = durchsatz_messen(build, link, direkt, "https", "Ziel >= 0.7x", ca=beschreibung["ca"])
            spitze_rss(d, n, ueber_rv, "https")
            d.stop()
    finally:
        os.unlink(os.path.join(wurzel, "p.rv3d"))
        os.rmdir(wurzel)


def messe_http(build, datei, beschreibung, direkt, link):
    """Open (requests, bytes, time against the local file), throughput and memory over http."""
    groesse, verz_groesse, zip64 = verzeichnis(datei)
    print(f"Projekt: {groesse / MIB:.0f} MiB, 10.000 Einträge, Verzeichnis {verz_groesse / MIB:.2f} MiB, "
          f"ZIP64-Ende: {'ja' if zip64 else 'nein'}")

    def zugriffe():
        with open(beschreibung["zugriffe"]) as f:
            return [z.split() for z in f.read().splitlines()]

    # Open: requests and bytes, and time against the local file (median of 5 each).
    vorher = len(zugriffe())
    d, _, index = oeffnen(build, link)
    d.stop()
    time.sleep(0.3)  # nginx writes its log line after the answer
    beim_oeffnen = zugriffe()[vorher:]
    n_min = 3 + (1 if zip64 else 0)
    b_min = 1 + min(groesse, 65578) + (56 if zip64 else 0) + verz_groesse
    b_ist = sum(int(z[-1]) for z in beim_oeffnen)
    assert len(index["eintraege"]) == 10_000, len(index["eintraege"])
    print(f"Öffnen: {len(beim_oeffnen)} Anfragen (Minimum {n_min}), {b_ist} Bytes (Minimum {b_min}): "
          f"{len(beim_oeffnen) / n_min:.2f}x und {b_ist / b_min:.3f}x")

    zeiten = {}
    for art, quelle in (("lokal", datei), ("Portal", link)):
        z = []
        for _ in range(OEFFNUNGEN):
            d, dauer, _ = oeffnen(build, quelle)
            d.stop()
            z.append(dauer)
        zeiten[art] = statistics.median(z)
    print(f"Öffnungszeit (Median aus {OEFFNUNGEN}, bis die Index-Antwort da ist): lokal {zeiten['lokal'] * 1000:.1f} ms, "
          f"Portal {zeiten['Portal'] * 1000:.1f} ms: {zeiten['Portal'] / zeiten['lokal']:.2f}x (Ziel <= 2x)")

    # Throughput: ranges over the whole video, one after another on one connection. Both
    # paths read the file from the page cache: it is read once before.
    with open(datei, "rb") as f:
        while f.read(64 * MIB):
            pass
    # Plain http is for a portal on this machine only; there nginx hands the file to the
    # socket without copying it, while the host copies each byte three times (out of the
    # portal's socket, into the piece, into the reader's socket) and delivers it a
    # second time over loopback, so this line has no goal.
    d, n, ueber_rv = durchsatz_messen(build, link, direkt, "http", "nur auf diesem Rechner, ohne Ziel",
                                      mit_32=True)
    spitze_rss(d, n, ueber_rv, "http")
    d.stop()


if __name__ == "__main__":
    main()
