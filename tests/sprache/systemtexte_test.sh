#!/bin/sh
# The system's error texts follow the user's language: with a German locale (built here with
# localedef, so the machine need not have it) rv3d-packen and rovena-dienst name a missing file
# in German, and in English under the C locale.
set -eu
build="$1"
ort=$(mktemp -d)
dienst=""
trap '[ -n "$dienst" ] && kill "$dienst" 2>/dev/null; rm -rf "$ort"' EXIT
localedef -i de_DE -f UTF-8 "$ort/de_DE.UTF-8"
mkdir "$ort/projekt"
echo '{}' > "$ort/projekt/project.json"

pruefe() {  # was erwartet text
  case "$3" in
    *"$2"*) echo "ok: $1: $3" ;;
    *) echo "FEHLER: $1: erwartet „$2“ in: $3"; exit 1 ;;
  esac
}

for sprache in de C; do
  if [ "$sprache" = de ]; then
    set -- env LOCPATH="$ort" LANG=de_DE.UTF-8 LC_ALL= LANGUAGE=
    erwartet="Datei oder Verzeichnis nicht gefunden"
  else
    set -- env LANG=C LC_ALL= LANGUAGE=
    erwartet="No such file or directory"
  fi

  text=$("$@" "$build/rv3d-packen" "$ort/projekt" "$ort/fehlt/ziel.rv3d" 2>&1 || true)
  pruefe "rv3d-packen ($sprache)" "Zieldatei nicht anlegbar: $ort/fehlt/ziel.rv3d: $erwartet" "$text"

  "$@" "$build/rovena-dienst" "$ort/fehlt.rv3d" > "$ort/adresse" 2>/dev/null &
  dienst=$!
  for _ in $(seq 100); do [ -s "$ort/adresse" ] && break; sleep 0.1; done
  text=$(curl -s "$(head -n1 "$ort/adresse")rv/index")
  pruefe "rovena-dienst ($sprache)" "{\"fehler\":\"Datei kann nicht geöffnet werden: $erwartet\"}" "$text"
  kill "$dienst"
  wait "$dienst" 2>/dev/null || true
  dienst=""
done
