#!/usr/bin/env bash
# rovena-dienst end to end with curl: a real project file, the real server process.
# Aufruf: ende_zu_ende.sh ROVENA-DIENST RV3D-PACKEN|"" ARBEITSORDNER
set -uo pipefail
DIENST=$1
PACKEN=$2
ARBEIT=$3
rm -rf "$ARBEIT"
mkdir -p "$ARBEIT/projekt/video" "$ARBEIT/projekt/foto" "$ARBEIT/projekt/doc"
cd "$ARBEIT"

fehler=0
pruefe() {  # pruefe NAME ERWARTET TATSÄCHLICH
    if [ "$2" != "$3" ]; then
        echo "FEHLER $1: erwartet [$2], bekommen [$3]"
        fehler=$((fehler + 1))
    else
        echo "ok     $1"
    fi
}
enthaelt() {  # enthaelt NAME NADEL HEUHAUFEN
    case "$3" in
        *"$2"*) echo "ok     $1" ;;
        *) echo "FEHLER $1: [$2] fehlt in [$3]"; fehler=$((fehler + 1)) ;;
    esac
}
kopfwert() {  # kopfwert DATEI NAME → value of the header field, CR removed
    grep -i "^$2:" "$1" | head -1 | cut -d' ' -f2- | tr -d '\r'
}

# The project: a 10 MiB video, a photo with an upper-case ending, a PDF, an empty entry,
# a name with a space, and (with rv3d-packen) a sparse 5 GiB entry past the 4 GiB mark.
head -c 10485760 /dev/urandom > "projekt/video/kanal 1.mp4"
head -c 3000 /dev/urandom > projekt/foto/Bild.JPG
printf '%%PDF-1.4\n%%%%EOF\n' > projekt/doc/bericht.pdf
: > projekt/leer.txt
printf '{"name":"Testprojekt","leitungen":[]}' > projekt/project.json
if [ -n "$PACKEN" ]; then
    "$PACKEN" projekt test.rv3d --sparse video/gross.mp4:5 > /dev/null || { echo "rv3d-packen versagt"; exit 1; }
else
    (cd projekt && printf '{"format":"rv3d","formatVersion":"0.3","dateien":[]}' > manifest.json &&
        zip -0 -q -r ../test.rv3d manifest.json project.json video foto doc leer.txt) || exit 1
fi

PIDS=()
aufraeumen() { for p in "${PIDS[@]}"; do kill -KILL "$p" 2>/dev/null; done; }
trap aufraeumen EXIT

starte() {  # starte AUSGABE ARGUMENTE… → sets PID and BASIS
    local aus=$1
    shift
    "$DIENST" "$@" > "$aus" 2> "$aus.err" &
    PID=$!
    PIDS+=("$PID")
    for _ in $(seq 100); do
        [ -s "$aus" ] && break
        sleep 0.05
    done
    BASIS=$(head -1 "$aus")
}

starte adresse.txt --port 0 test.rv3d
case "$BASIS" in
    http://127.0.0.1:[0-9]*/) echo "ok     erste Zeile ist die Adresse: $BASIS" ;;
    *) echo "FEHLER erste Zeile: [$BASIS]"; cat adresse.txt.err; exit 1 ;;
esac
PORT=${BASIS#http://127.0.0.1:}
PORT=${PORT%/}
# Every listening socket on the port is bound to 127.0.0.1 (0100007F in /proc/net/tcp).
python3 - "$PORT" <<'PY' || fehler=$((fehler + 1))
import sys
port = "%04X" % int(sys.argv[1])
lauschend = []
for datei in ("/proc/net/tcp", "/proc/net/tcp6"):
    for zeile in open(datei).read().splitlines()[1:]:
        teile = zeile.split()
        adresse, p = teile[1].rsplit(":", 1)
        if p == port and teile[3] == "0A":
            lauschend.append(adresse)
assert lauschend == ["0100007F"], lauschend
print("ok     lauscht nur auf 127.0.0.1")
PY

# The index.
status=$(curl -s -o index.json -w '%{http_code}' "${BASIS}rv/index")
pruefe "index Status" 200 "$status"
python3 - "$ARBEIT/index.json" "$ARBEIT/test.rv3d" <<'PY' || fehler=$((fehler + 1))
import json, os, sys, zipfile
index = json.load(open(sys.argv[1]))
namen = {i.filename: i.file_size for i in zipfile.ZipFile(sys.argv[2]).infolist()}
assert {n: e["groesse"] for n, e in index["eintraege"].items()} == namen, (index, namen)
assert index["groesse"] == os.path.getsize(sys.argv[2])
assert index["kennung"].endswith("test.rv3d") and index["name"]
print("ok     index nennt jeden Eintrag mit seiner Größe")
PY

# A whole entry and its bytes.
status=$(curl -s -D kopf.txt -o bild.jpg -w '%{http_code}' "${BASIS}rv/e/foto%2FBild.JPG")
pruefe "ganzer Eintrag Status" 200 "$status"
cmp -s bild.jpg projekt/foto/Bild.JPG && echo "ok     ganzer Eintrag bytegleich" || { echo "FEHLER ganzer Eintrag"; fehler=$((fehler + 1)); }
pruefe "Bild Content-Type" "image/jpeg" "$(kopfwert kopf.txt Content-Type)"
pruefe "Bild Content-Length" 3000 "$(kopfwert kopf.txt Content-Length)"
pruefe "Cache-Control" "no-store" "$(kopfwert kopf.txt Cache-Control)"
pruefe "CORS" "*" "$(kopfwert kopf.txt Access-Control-Allow-Origin)"
curl -s -D kopf.txt -o /dev/null "${BASIS}rv/e/doc/bericht.pdf"
pruefe "PDF mit unkodiertem / als octet-stream" "application/octet-stream" "$(kopfwert kopf.txt Content-Type)"

# Ranges: body bytes against the source file, headers as the endpoint made them.
bereich() {  # bereich NAME RANGE STATUS CONTENT-RANGE LÄNGE [ERSTES-BYTE]
    local status
    status=$(curl -s -D kopf.txt -o teil.bin -w '%{http_code}' -H "Range: $2" "${BASIS}rv/e/video%2Fkanal%201.mp4")
    pruefe "$1 Status" "$3" "$status"
    pruefe "$1 Content-Range" "$4" "$(kopfwert kopf.txt Content-Range)"
    pruefe "$1 Länge" "$5" "$(stat -c %s teil.bin)"
    if [ $# -ge 6 ]; then
        cmp -s teil.bin <(tail -c +$(($6 + 1)) "projekt/video/kanal 1.mp4" | head -c "$5") &&
            echo "ok     $1 Bytes" || { echo "FEHLER $1 Bytes"; fehler=$((fehler + 1)); }
    fi
}
# Answers are streamed: an open range goes to the end, however long.
bereich "bytes=0-" "bytes=0-" 206 "bytes 0-10485759/10485760" 10485760 0
bereich "bytes=4000000-" "bytes=4000000-" 206 "bytes 4000000-10485759/10485760" 6485760 4000000
bereich "bytes=100-199" "bytes=100-199" 206 "bytes 100-199/10485760" 100 100
bereich "Suffix" "bytes=-500" 206 "bytes 10485260-10485759/10485760" 500 10485260
bereich "Plus-Zeichen" "bytes=+10-+19" 206 "bytes 10-19/10485760" 10 10
bereich "nur erster Bereich" "bytes=0-9,20-29" 206 "bytes 0-9/10485760" 10 0
bereich "Ende nach Dateiende" "bytes=10485750-99999999" 206 "bytes 10485750-10485759/10485760" 10 10485750
for unsinn in "bytes=-0" "bytes=5-2" "bytes=abc" "items=0-1" "bytes=10485760-"; do
    bereich "416 bei $unsinn" "$unsinn" 416 "bytes */10485760" 0
done
status=$(curl -s -o /dev/null -w '%{http_code}' -H "Range: bytes=0-" "${BASIS}rv/e/leer.txt")
pruefe "Bereich eines leeren Eintrags" 416 "$status"
if [ -n "$PACKEN" ]; then
    status=$(curl -s -D kopf.txt -o teil.bin -w '%{http_code}' -H "Range: bytes=5368709000-" "${BASIS}rv/e/video%2Fgross.mp4")
    pruefe "Bereich hinter 4 GiB" "206 bytes 5368709000-5368709119/5368709120 120" \
        "$status $(kopfwert kopf.txt Content-Range) $(stat -c %s teil.bin)"
    # The whole 5 GiB entry is answered; curl leaves after the head.
    status=$(curl -s -D kopf.txt -o /dev/null --max-filesize 1000000 -w '%{http_code}' "${BASIS}rv/e/video%2Fgross.mp4")
    pruefe "großer Eintrag ohne Range" "200 5368709120" "$status $(kopfwert kopf.txt Content-Length)"
fi

# HEAD reads nothing and sends no body, OPTIONS answers at once.
curl -s -I -o kopf.txt "${BASIS}rv/e/video%2Fkanal%201.mp4"
pruefe "HEAD Content-Length" 10485760 "$(kopfwert kopf.txt Content-Length)"
status=$(curl -s -X OPTIONS -o /dev/null -w '%{http_code}' "${BASIS}rv/e/egal")
pruefe "OPTIONS" 204 "$status"

# 404s.
status=$(curl -s -o antwort.json -w '%{http_code}' "${BASIS}rv/e/fehlt%2Fnicht.mp4")
pruefe "fehlender Eintrag" "404 {\"fehler\":\"Fehlt in Projektdatei: fehlt/nicht.mp4\"}" "$status $(cat antwort.json)"
status=$(curl -s -o antwort.json -w '%{http_code}' "${BASIS}rv/irgendwas")
pruefe "unbekannte Adresse" '404 {"fehler":"Unbekannte Adresse"}' "$status $(cat antwort.json)"
status=$(curl -s -o antwort.json -w '%{http_code}' "${BASIS}seite/die/es/nicht/gibt.js")
pruefe "unbekanntes Asset" 404 "$status"

# The Host check and a foreign origin.
status=$(curl -s -o antwort.json -w '%{http_code}' -H "Host: evil.example:$PORT" "${BASIS}rv/index")
pruefe "fremder Host" "403 {\"fehler\":\"Zugriff verweigert: unbekannter Host\"}" "$status $(cat antwort.json)"
status=$(curl -s -o /dev/null -w '%{http_code}' -H "Host: localhost:$PORT" "${BASIS}rv/index")
pruefe "localhost als Host" 200 "$status"
status=$(curl -s -o /dev/null -w '%{http_code}' -H "Origin: http://evil.example" "${BASIS}rv/index")
pruefe "fremde Herkunft" 403 "$status"
status=$(curl -s -o /dev/null -w '%{http_code}' -H "Origin: http://127.0.0.1:$PORT" "${BASIS}rv/index")
pruefe "eigene Herkunft" 200 "$status"

# The page at "/" with its policy; the policy's hash belongs to the page's inline script.
status=$(curl -s -D kopf.txt -o index.html -w '%{http_code}' "$BASIS")
pruefe "Seite Status" 200 "$status"
pruefe "Seite Content-Type" "text/html; charset=utf-8" "$(kopfwert kopf.txt Content-Type)"
csp=$(kopfwert kopf.txt Content-Security-Policy)
enthaelt "CSP script-src nennt die Moduldatei" "script-src http://127.0.0.1:$PORT/" "$csp"
enthaelt "CSP Modul unter localhost" "http://localhost:$PORT/massn.js" "$csp"
case "$csp" in
    *"script-src 'self'"*) echo "FEHLER CSP: script-src erlaubt die ganze eigene Herkunft"; fehler=$((fehler + 1)) ;;
    *) echo "ok     CSP: script-src ohne 'self'" ;;
esac
enthaelt "CSP frame-ancestors" "frame-ancestors 'none'" "$csp"
python3 - "$ARBEIT/index.html" "$csp" <<'PY' || fehler=$((fehler + 1))
import base64, hashlib, re, sys
html = open(sys.argv[1], encoding="utf-8").read()
skripte = [m.group(2) for m in re.finditer(r"<script(\s[^>]*)?>(.*?)</script>", html, re.S)
           if not (m.group(1) and "src=" in m.group(1))]
assert skripte, "kein Inline-Skript"
for s in skripte:
    h = base64.b64encode(hashlib.sha256(s.encode()).digest()).decode()
    assert f"'sha256-{h}'" in sys.argv[2], h
print("ok     jedes Inline-Skript der Seite ist in der CSP")
PY
curl -s -D kopf.txt -o /dev/null "${BASIS}index.html"
pruefe "/index.html hat die CSP" "$csp" "$(kopfwert kopf.txt Content-Security-Policy)"
for js in massn.js pdfjs/pdf.min.js pdfjs/pdf.worker.min.js; do
    curl -s -D kopf.txt -o /dev/null "${BASIS}$js"
    pruefe "$js als JavaScript" "text/javascript; charset=utf-8" "$(kopfwert kopf.txt Content-Type)"
done
curl -s -o fonts.bin "${BASIS}pdfjs/standard_fonts/LiberationSans-Regular.ttf"
pruefe "Schriftgröße" "$(stat -c %s "$RV_PDFJS/standard_fonts/LiberationSans-Regular.ttf")" "$(stat -c %s fonts.bin)"

# SIGTERM ends it cleanly and at once.
kill -TERM "$PID"
for _ in $(seq 100); do kill -0 "$PID" 2>/dev/null || break; sleep 0.05; done
if kill -0 "$PID" 2>/dev/null; then
    echo "FEHLER läuft 5 s nach SIGTERM noch"; fehler=$((fehler + 1))
else
    wait "$PID"
    pruefe "Ende nach SIGTERM" 0 "$?"
fi
curl -s -o /dev/null "${BASIS}rv/index" && { echo "FEHLER Port nach Ende noch offen"; fehler=$((fehler + 1)); }

# Without a project: 204; the chosen port is kept; SIGINT ends it too.
FREI=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
starte ohne.txt --port "$FREI"
pruefe "gewählter Port" "http://127.0.0.1:$FREI/" "$BASIS"
status=$(curl -s -D kopf.txt -o antwort.bin -w '%{http_code}' "${BASIS}rv/index")
pruefe "ohne Projekt" "204 0" "$status $(stat -c %s antwort.bin)"
pruefe "ohne Projekt CORS" "*" "$(kopfwert kopf.txt Access-Control-Allow-Origin)"
starte belegt.txt --port "$FREI"
wait "$PID"
pruefe "belegter Port Exit" 1 "$?"
enthaelt "belegter Port Meldung" "Port $FREI auf 127.0.0.1" "$(cat belegt.txt.err)"
kill -INT "${PIDS[-2]}"
wait "${PIDS[-2]}"
pruefe "Ende nach SIGINT" 0 "$?"

# A project that cannot be opened: every request answers the open's message.
starte kaputt.txt kein-solches-projekt.rv3d
status=$(curl -s -o antwort.json -w '%{http_code}' "${BASIS}rv/index")
pruefe "fehlende Projektdatei Status" 500 "$status"
enthaelt "fehlende Projektdatei Text" '{"fehler":"' "$(cat antwort.json)"
kill -TERM "$PID"; wait "$PID"

# Usage errors: German text on stderr, no address, exit 2.
for falsch in "--port abc" "--port" "--unbekannt" "a.rv3d b.rv3d"; do
    # shellcheck disable=SC2086
    "$DIENST" $falsch > aus.txt 2> err.txt
    code=$?
    pruefe "Aufruf '$falsch' Exit" 2 "$code"
    pruefe "Aufruf '$falsch' keine Adresse" "" "$(cat aus.txt)"
    enthaelt "Aufruf '$falsch' Meldung" "Aufruf: rovena-dienst" "$(cat err.txt)"
done

echo "$fehler Fehler"
[ "$fehler" -eq 0 ]
