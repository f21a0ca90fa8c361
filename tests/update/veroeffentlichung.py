"""The release host of the update window tests on loopback: the manifest and the files of a
release folder, as a real release host serves them."""
import http.server
import os
import threading


class Veroeffentlichung(http.server.BaseHTTPRequestHandler):
    """The release host: the manifest and the files of the release folder."""
    zustand = None

    def do_GET(self):
        z = self.zustand
        if self.path == "/latest-viewer.json":
            self.sende(z["manifest"].encode(), "application/json")
            return
        name = self.path.rsplit("/", 1)[-1]
        pfad = os.path.join(z["ordner"], name)
        if not self.path.startswith("/pakete/") or not os.path.isfile(pfad):
            self.send_error(404)
            return
        with open(pfad, "rb") as d:
            self.sende(d.read(), "application/octet-stream")
        z["geladen"] += 1
        if z.get("danach"):
            z["manifest"] = z.pop("danach")

    def sende(self, daten, typ):
        self.send_response(200)
        self.send_header("Content-Type", typ)
        self.send_header("Content-Length", str(len(daten)))
        self.end_headers()
        self.wfile.write(daten)

    def log_message(self, *args):
        pass


def starte(zustand):
    """Serves `zustand` ({"ordner", "manifest", "geladen"}) on a free port; the server and its
    address."""
    Veroeffentlichung.zustand = zustand
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Veroeffentlichung)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server, f"http://127.0.0.1:{server.server_address[1]}"
