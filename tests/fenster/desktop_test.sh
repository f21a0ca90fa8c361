#!/bin/sh
# The desktop integration, installed into a scratch prefix: the desktop entry offers the
# viewer for .rv3d files and rovena: links, and the MIME database recognises *.rv3d.
set -eu
build="$1"
ziel=$(mktemp -d)
trap 'rm -rf "$ziel"' EXIT
cmake --install "$build" --prefix "$ziel" --component desktop >/dev/null

eintrag="$ziel/share/applications/de.rovena.Viewer.desktop"
grep -qx 'Exec=rovena-viewer %U' "$eintrag"
grep -qx 'MimeType=application/x-rv3d;x-scheme-handler/rovena;' "$eintrag"
grep -qx 'Icon=de.rovena.Viewer' "$eintrag"
test -s "$ziel/share/icons/hicolor/scalable/apps/de.rovena.Viewer.svg"

# The install refreshed the MIME database of the prefix.
grep -q '^[0-9]*:application/x-rv3d:\*\.rv3d' "$ziel/share/mime/globs2"
printf 'PK\003\004' > "$ziel/Projekt.rv3d"
if command -v gio >/dev/null; then
  typ=$(XDG_DATA_HOME="$ziel/share" XDG_DATA_DIRS="$ziel/share:/usr/share" \
        gio info -a standard::content-type "$ziel/Projekt.rv3d" | sed -n 's/.*standard::content-type: //p')
  test "$typ" = "application/x-rv3d" || { echo "Inhaltstyp: $typ"; exit 1; }
fi
echo ok
