#!/usr/bin/env python3
"""nginx from Debian as the Auftragsplaner's file server, for tests and the benchmark.

    portal_nginx.py WURZEL [--tls]

Serves the files of WURZEL under /api/rv3d/ on 127.0.0.1 at a free port (ranges, 206,
keep-alive: nginx's own). With --tls it speaks https with a server certificate for 127.0.0.1
and localhost, signed by a CA made here for this run only. While a file named "gesperrt"
exists in the run folder, every request is answered 403 (a link that expired meanwhile).
/api/rv3d/nach-http?port=N redirects to http://127.0.0.1:N/api/rv3d/p.rv3d.

Prints one JSON line once nginx answers: {"port", "ca" (the CA's certificate or null),
"ordner" (the run folder), "zugriffe" (access log: one line per request, "range status bytes"),
"sperre" (the path of the 403 switch)}. Runs until stdin closes or SIGTERM; then stops nginx
and removes the run folder.
"""
import ctypes
import json
import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time


def freier_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def zertifikate(ordner):
    """A CA and a server certificate it signed, for 127.0.0.1 and localhost (EC keys: fast)."""
    def ossl(*args):
        subprocess.run(["openssl", *args], check=True, capture_output=True, cwd=ordner)
    ossl("req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes",
         "-keyout", "ca.key", "-out", "ca.pem", "-days", "2", "-subj", "/CN=Rovena Test-CA")
    ossl("req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes",
         "-keyout", "server.key", "-out", "server.csr", "-subj", "/CN=127.0.0.1")
    with open(os.path.join(ordner, "san.ext"), "w") as f:
        f.write("subjectAltName=IP:127.0.0.1,DNS:localhost\n")
    ossl("x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial",
         "-out", "server.pem", "-days", "2", "-extfile", "san.ext")
    return os.path.join(ordner, "ca.pem")


def konfiguration(ordner, wurzel, port, tls):
    ssl = ""
    if tls:
        ssl = f"""
        ssl_certificate {ordner}/server.pem;
        ssl_certificate_key {ordner}/server.key;"""
    return f"""
daemon off;
master_process off;
worker_processes 1;
error_log {ordner}/fehler.log warn;
pid {ordner}/nginx.pid;
events {{ worker_connections 1024; }}
http {{
    log_format rv '$http_range $status $body_bytes_sent';
    access_log {ordner}/zugriffe.log rv;
    client_body_temp_path {ordner}/tmp-body;
    proxy_temp_path {ordner}/tmp-proxy;
    fastcgi_temp_path {ordner}/tmp-fastcgi;
    uwsgi_temp_path {ordner}/tmp-uwsgi;
    scgi_temp_path {ordner}/tmp-scgi;
    types {{ }}
    default_type application/octet-stream;
    sendfile on;
    keepalive_requests 100000;
    server {{
        listen 127.0.0.1:{port}{" ssl" if tls else ""};{ssl}
        # a redirect to plain http, to the port named in the query
        location = /api/rv3d/nach-http {{
            return 302 http://127.0.0.1:$arg_port/api/rv3d/p.rv3d;
        }}
        location /api/rv3d/ {{
            if (-f {ordner}/gesperrt) {{ return 403; }}
            alias {wurzel}/;
        }}
    }}
}}
"""


def elternlos_beenden():
    """nginx ends with this script, even when the script is killed."""
    libc = ctypes.CDLL("libc.so.6", use_errno=True)
    libc.prctl(1, signal.SIGTERM)  # PR_SET_PDEATHSIG


def main():
    wurzel = os.path.abspath(sys.argv[1])
    tls = "--tls" in sys.argv[2:]
    ordner = tempfile.mkdtemp(prefix="rv-portal-")
    nginx = None
    try:
        ca = zertifikate(ordner) if tls else None
        for _ in range(20):
            port = freier_port()
            with open(os.path.join(ordner, "nginx.conf"), "w") as f:
                f.write(konfiguration(ordner, wurzel, port, tls))
            nginx = subprocess.Popen(["/usr/sbin/nginx", "-p", ordner, "-c", f"{ordner}/nginx.conf"],
                                     stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                     preexec_fn=elternlos_beenden)
            bereit = False
            for _ in range(200):
                if nginx.poll() is not None:
                    break
                try:
                    socket.create_connection(("127.0.0.1", port), timeout=0.2).close()
                    bereit = True
                    break
                except OSError:
                    time.sleep(0.02)
            if bereit:
                break
            if nginx.poll() is None:
                nginx.kill()
            nginx.wait()
            nginx = None  # the port was taken meanwhile: another one
        if nginx is None:
            sys.exit("nginx startet nicht")
        print(json.dumps({"port": port, "ca": ca, "ordner": ordner,
                          "zugriffe": os.path.join(ordner, "zugriffe.log"),
                          "sperre": os.path.join(ordner, "gesperrt")}), flush=True)

        ende = threading.Event()
        signal.signal(signal.SIGTERM, lambda *_: ende.set())
        threading.Thread(target=lambda: (sys.stdin.read(), ende.set()), daemon=True).start()
        while not ende.is_set() and nginx.poll() is None:
            ende.wait(0.2)
    finally:
        if nginx is not None and nginx.poll() is None:
            nginx.terminate()
            try:
                nginx.wait(5)
            except subprocess.TimeoutExpired:
                nginx.kill()
        shutil.rmtree(ordner, ignore_errors=True)


if __name__ == "__main__":
    main()
