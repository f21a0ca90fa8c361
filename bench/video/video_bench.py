#!/usr/bin/env python3
"""Video benchmark: one command, figures and ratios against their anchors.

    python3 bench/video/video_bench.py BUILD [--nur-dienst]

1. The real window (Xvfb, session bus) plays a 4 GB H.264 video for about 60 s and seeks to
   five places: the host's peak RSS above its idle RSS (goal ≤ 16 MiB) and the time from a
   seek until the video plays again (goal ≤ 0.5 s).
2. Serve mode's throughput for a whole entry (no Range) and an open range (bytes=0-) of the
   1 GiB video, against nginx from Debian serving the same bytes from a plain file (goal ≥ 0.8×).
The videos are made once in BUILD/videos and BUILD/bench-video (ffmpeg -stream_loop -c copy).
The short mode (RV_BENCH_KURZ=1) plays the tests' 1 GiB video for a few seconds with two seeks
and measures each throughput once.
"""
import json
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time

BAU = os.path.abspath(sys.argv[1])
HIER = os.path.dirname(os.path.abspath(__file__))
QUELLE = os.path.dirname(os.path.dirname(HIER))
sys.path.insert(0, os.path.join(QUELLE, "tests", "fenster"))
from prozesse import rss  # noqa: E402
VIDEOS = os.path.join(BAU, "videos")
VIER = os.path.join(BAU, "bench-video")
MiB = 1 << 20
KURZ = os.environ.get("RV_BENCH_KURZ") == "1"


def lies_json(pfad):
    try:
        with open(pfad, encoding="utf-8") as datei:
            return json.load(datei)
    except (OSError, ValueError):
        return None


def vorbereiten():
    subprocess.run(["python3", os.path.join(QUELLE, "tests", "video", "videos.py"), VIDEOS,
                    os.path.join(BAU, "rv3d-packen")], check=True)
    if KURZ:
        return os.path.join(VIDEOS, "videos.rv3d")
    projekt = os.path.join(VIER, "vier-gb.rv3d")
    if os.path.exists(projekt):
        return projekt
    ordner = os.path.join(VIER, "projekt")
    os.makedirs(os.path.join(ordner, "video"), exist_ok=True)
    video = os.path.join(ordner, "video", "vier.mp4")
    subprocess.run(["ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-stream_loop", "3", "-i",
                    os.path.join(VIDEOS, "gross.mp4"), "-c", "copy", video], check=True)
    with open(os.path.join(VIDEOS, "projekt", "project.json"), encoding="utf-8") as datei:
        p = json.load(datei)
    p["leitungen"] = p["leitungen"][:1]
    p["leitungen"][0]["videos"] = [{"pfad": "video/vier.mp4"}]
    with open(os.path.join(ordner, "project.json"), "w", encoding="utf-8") as datei:
        json.dump(p, datei)
    subprocess.run([os.path.join(BAU, "rv3d-packen"), ordner, projekt], check=True, stdout=subprocess.DEVNULL)
    return projekt


def fenster(projekt):
    ordner = tempfile.mkdtemp(prefix="rv-video-bench-")
    zustand = os.path.join(ordner, "zustand.json")
    ergebnis = os.path.join(ordner, "ergebnis.json")
    skript = os.path.join(ordner, "video_bench.js")
    with open(os.path.join(HIER, "video_bench.js"), encoding="utf-8") as ein, open(skript, "w", encoding="utf-8") as aus:
        aus.write(f"const KURZ = {'true' if KURZ else 'false'};\n" + ein.read())
    umgebung = dict(os.environ, HOME=ordner, RV_TEST_ZUSTAND=zustand, RV_TEST_ERGEBNIS=ergebnis,
                    RV_TEST_SKRIPT=skript)
    viewer = subprocess.Popen([os.path.join(BAU, "rovena-viewer"), "--automatisierung", projekt], env=umgebung, cwd=ordner,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        def zeile(text):
            z = lies_json(zustand)
            return z and any(text in l for l in (z.get("zustand") or {}).get("log", []))
        ende = time.monotonic() + 120
        while not zeile("Benchmark: Leerlauf") and time.monotonic() < ende:
            time.sleep(0.1)
        time.sleep(2)
        leerlauf = rss(viewer.pid)
        spitze = leerlauf
        ende = time.monotonic() + 300
        while not os.path.exists(ergebnis) and time.monotonic() < ende:
            spitze = max(spitze, rss(viewer.pid))
            time.sleep(0.1)
        e = lies_json(ergebnis)
    finally:
        viewer.terminate()
        viewer.wait(10)
        shutil.rmtree(ordner, ignore_errors=True)
    return leerlauf, spitze, e


def freier_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def durchsatz(adresse, *kopf):
    """Best of three (one in the short mode), MB/s."""
    beste = 0.0
    for _ in range(1 if KURZ else 3):
        aus = subprocess.run(["curl", "-sS", "-o", "/dev/null", "-w", "%{http_code} %{size_download} %{time_total}",
                              *kopf, adresse], capture_output=True, text=True, check=True).stdout.split()
        if aus[0] not in ("200", "206") or int(aus[1]) < 1 << 30:
            raise SystemExit(f"{adresse}: Status {aus[0]}, {aus[1]} Bytes")
        beste = max(beste, int(aus[1]) / float(aus[2]) / 1e6)
    return beste


def serve_modus():
    video = os.path.join(VIDEOS, "gross.mp4")
    dienst = subprocess.Popen([os.path.join(BAU, "rovena-dienst"), os.path.join(VIDEOS, "videos.rv3d")],
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    ordner = tempfile.mkdtemp(prefix="rv-nginx-")
    os.chmod(ordner, 0o755)  # nginx's workers run as another user
    port = freier_port()
    os.link(video, os.path.join(ordner, "gross.mp4"))
    with open(os.path.join(ordner, "nginx.conf"), "w", encoding="utf-8") as datei:
        datei.write(f"""daemon off; worker_processes 1; pid {ordner}/nginx.pid; error_log {ordner}/error.log;
events {{}}
http {{ access_log off; sendfile on; tcp_nopush on;
  server {{ listen 127.0.0.1:{port}; root {ordner}; }} }}
""")
    nginx = subprocess.Popen(["nginx", "-c", os.path.join(ordner, "nginx.conf"), "-p", ordner],
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        basis = dienst.stdout.readline().strip()
        time.sleep(0.5)
        wir = basis + "rv/e/video%2Fgross.mp4"
        anker = f"http://127.0.0.1:{port}/gross.mp4"
        subprocess.run(["cat", video], stdout=subprocess.DEVNULL, check=True)  # both read from the page cache
        return {
            "ganz": (durchsatz(wir), durchsatz(anker)),
            "offen": (durchsatz(wir, "-H", "Range: bytes=0-"), durchsatz(anker, "-H", "Range: bytes=0-")),
        }
    finally:
        dienst.terminate()
        nginx.terminate()
        dienst.wait(10)
        nginx.wait(10)
        shutil.rmtree(ordner, ignore_errors=True)


def main():
    if sys.argv[2:] == ["--nur-dienst"]:
        vorbereiten()
        drucke_dienst(serve_modus())
        return
    if "RV_BENCH_IM_XVFB" not in os.environ:
        os.execvpe("xvfb-run", ["xvfb-run", "-a", "-s", "-screen 0 1600x1000x24", "dbus-run-session", "--",
                                sys.executable, *sys.argv], dict(os.environ, RV_BENCH_IM_XVFB="1"))
    projekt = vorbereiten()
    if not KURZ:
        print(f"Video: {os.path.getsize(os.path.join(VIER, 'projekt', 'video', 'vier.mp4')) / 1e9:.2f} GB H.264")
    leerlauf, spitze, e = fenster(projekt)
    if not e or e.get("fehler") is not None or not e.get("spruenge"):
        raise SystemExit(f"Die Wiedergabe im Fenster ist gescheitert: {e!r}")
    ueber = (spitze - leerlauf) / MiB
    print(f"Fenster, Wiedergabe und {len(e['spruenge'])} Sprünge (Dauer {e and e['dauer']:.0f} s, Videofehler {e and e['fehler']}):")
    print(f"  RSS des Hosts im Leerlauf {leerlauf / MiB:.1f} MiB, Spitze {spitze / MiB:.1f} MiB:"
          f" {ueber:.1f} MiB darüber (Ziel ≤ 16 MiB, {ueber / 16:.2f}× des Ziels)")
    for s in (e or {}).get("spruenge", []):
        t = s["sekunden"]
        print(f"  Sprung nach {s['stelle']:>5} s: spielt wieder nach "
              + (f"{t:.2f} s (Ziel ≤ 0,5 s, {t / 0.5:.2f}× des Ziels)" if t is not None else "— (nicht erreicht)"))
    drucke_dienst(serve_modus())


def drucke_dienst(d):
    print("Dienstmodus, 1 GiB-Eintrag, gegen nginx (sendfile) mit denselben Bytes:")
    for art, text in (("ganz", "ganzer Eintrag (ohne Range)"), ("offen", "offener Bereich (bytes=0-)")):
        wir, anker = d[art]
        print(f"  {text}: {wir:.0f} MB/s gegen {anker:.0f} MB/s = {wir / anker:.2f}× (Ziel ≥ 0,8×)")


if __name__ == "__main__":
    main()
