#!/usr/bin/env python3
"""Update download benchmark: a package from a loopback server (nginx), downloaded and verified by the
host (bench-update-laden, the code of rv_update_installieren in download-only mode) against
its anchor, `curl` into a file followed by `minisign -V` on that file. Prints both times, their
ratio (goal <= 1.2) and the host's peak RSS for two package sizes (goal: flat).

    update_bench.py HELFER GEHEIMER_SCHLUESSEL OEFFENTLICHER_SCHLUESSEL ORDNER [MB ...]

The short mode (RV_BENCH_KURZ=1) runs each once.
"""
import json
import os
import statistics
import socket
import subprocess
import sys
import time

WIEDERHOLUNGEN = 1 if os.environ.get("RV_BENCH_KURZ") == "1" else 3


def paket(ordner, mb):
    """A package of incompressible bytes, made once."""
    pfad = os.path.join(ordner, f"paket-{mb}mb.bin")
    if not os.path.exists(pfad) or os.path.getsize(pfad) != mb << 20:
        with open(pfad + ".teil", "wb") as d:
            for _ in range(mb):
                d.write(os.urandom(1 << 20))
        os.replace(pfad + ".teil", pfad)
    return pfad


def signiere(pfad, schluessel, alt):
    sig = pfad + (".alt" if alt else "") + ".minisig"
    subprocess.run(["minisign", "-S", "-q"] + (["-l"] if alt else []) +
                   ["-s", schluessel, "-m", pfad, "-x", sig, "-t", "bench"], check=True, stdout=subprocess.DEVNULL)
    with open(sig) as d:
        return sig, d.read()


def freier_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def starte_nginx(ordner):
    """nginx from Debian serving the folder on a free loopback port (sendfile, like a release host)."""
    ordner = os.path.abspath(ordner)
    lauf = os.path.join(ordner, "nginx")
    os.makedirs(lauf, exist_ok=True)
    port = freier_port()
    with open(os.path.join(lauf, "nginx.conf"), "w") as d:
        d.write(f"""daemon off; master_process off; worker_processes 1;
error_log {lauf}/fehler.log warn; pid {lauf}/nginx.pid;
events {{ worker_connections 64; }}
http {{
    access_log off; sendfile on; types {{ }} default_type application/octet-stream;
    client_body_temp_path {lauf}/t1; proxy_temp_path {lauf}/t2; fastcgi_temp_path {lauf}/t3;
    uwsgi_temp_path {lauf}/t4; scgi_temp_path {lauf}/t5;
    server {{ listen 127.0.0.1:{port}; root {ordner}; }}
}}
""")
    nginx = subprocess.Popen(["nginx", "-c", os.path.join(lauf, "nginx.conf"), "-p", lauf, "-e", f"{lauf}/fehler.log"])
    for _ in range(100):
        try:
            socket.create_connection(("127.0.0.1", port), 0.2).close()
            return nginx, port
        except OSError:
            time.sleep(0.05)
    raise RuntimeError("nginx antwortet nicht")


def main():
    helfer, geheim, oeffentlich, ordner = sys.argv[1:5]
    groessen = [int(a) for a in sys.argv[5:]] or [50, 200]
    os.makedirs(ordner, exist_ok=True)
    nginx, port = starte_nginx(ordner)
    basis = f"http://127.0.0.1:{port}/"
    with open(oeffentlich) as d:
        schluesselzeile = d.read().splitlines()[1]

    print(f"Update-Download über {basis} ({WIEDERHOLUNGEN} Läufe, Median)")
    rss = {}
    for alt in (False, True):
        form = "legacy (Ed)" if alt else "pre-hashed (ED)"
        for mb in groessen:
            pfad = paket(ordner, mb)
            sigdatei, sig = signiere(pfad, geheim, alt)
            name = os.path.basename(pfad)
            with open(os.path.join(ordner, "latest-viewer.json"), "w") as d:
                json.dump({"version": "999.0.0", "url": basis + name, "signature": sig}, d)
            umgebung = dict(os.environ, RV_UPDATE_URL=basis + "latest-viewer.json")
            wirt, spitzen = [], []
            for _ in range(WIEDERHOLUNGEN):
                aus = subprocess.run([helfer], env=umgebung, capture_output=True, text=True, check=True).stdout
                e = json.loads(aus)
                assert e["geladen"] == mb << 20, e
                wirt.append(e["sekunden"])
                spitzen.append(e["rss_kib"])
            anker = []
            kopie = os.path.join(ordner, "curl.bin")
            for _ in range(WIEDERHOLUNGEN):
                anfang = time.monotonic()
                subprocess.run(["curl", "-sS", "-o", kopie, basis + name], check=True)
                subprocess.run(["minisign", "-V", "-q", "-P", schluesselzeile, "-m", kopie, "-x", sigdatei], check=True)
                anker.append(time.monotonic() - anfang)
            os.remove(kopie)
            w, a = statistics.median(wirt), statistics.median(anker)
            rss[(alt, mb)] = max(spitzen)
            print(f"  {form:16} {mb:4} MB: Wirt {w:6.3f} s, curl + minisign -V {a:6.3f} s, "
                  f"Verhältnis {w / a:4.2f} (Ziel <= 1,2), Spitzen-RSS {rss[(alt, mb)] / 1024:6.1f} MiB")
        klein, gross = groessen[0], groessen[-1]
        print(f"  {form:16} RSS {gross} MB / {klein} MB: {rss[(alt, gross)] / rss[(alt, klein)]:4.2f} (Ziel: flach, 1,0)")
    nginx.terminate()
    nginx.wait()


if __name__ == "__main__":
    main()
