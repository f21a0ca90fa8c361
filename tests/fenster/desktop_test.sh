#!/bin/sh
# The programs and the desktop integration, installed into a scratch prefix (component by
# component, so that a user's build/install_manifest.txt stays): the desktop entry offers the
# viewer, by its installed path, for .rv3d files and rovena: links; the install refreshed the
# MIME and desktop databases, so both resolve at once.
set -eu
build="$1"
ziel=$(mktemp -d)
trap 'rm -rf "$ziel"' EXIT
for teil in Unspecified anwendung; do
  cmake --install "$build" --prefix "$ziel" --component "$teil" >/dev/null
done
cmake --install "$build" --prefix "$ziel" --component desktop >/dev/null 2>&1
for programm in rovena-viewer rovena-dienst rv3d-packen; do
  test -x "$ziel/bin/$programm" || { echo "nicht installiert: $programm"; exit 1; }
done
"$ziel/bin/rv3d-packen" --hilfe | grep -q '^Aufruf: rv3d-packen' || { echo "installiertes rv3d-packen läuft nicht"; exit 1; }

eintrag="$ziel/share/applications/de.rovena.Viewer.desktop"
grep -qx "Exec=\"$ziel/bin/rovena-viewer\" %U" "$eintrag" || { grep Exec "$eintrag"; exit 1; }
grep -qx 'MimeType=application/x-rv3d;x-scheme-handler/rovena;' "$eintrag"
grep -qx 'Icon=de.rovena.Viewer' "$eintrag"
test -s "$ziel/share/icons/hicolor/scalable/apps/de.rovena.Viewer.svg"
desktop-file-validate "$eintrag"

# The install refreshed the MIME database of the prefix.
grep -q '^[0-9]*:application/x-rv3d:\*\.rv3d' "$ziel/share/mime/globs2"
printf 'PK\003\004' > "$ziel/Projekt.rv3d"
if command -v gio >/dev/null; then
  typ=$(XDG_DATA_HOME="$ziel/share" XDG_DATA_DIRS="$ziel/share:/usr/share" \
        gio info -a standard::content-type "$ziel/Projekt.rv3d" | sed -n 's/.*standard::content-type: //p')
  test "$typ" = "application/x-rv3d" || { echo "Inhaltstyp: $typ"; exit 1; }
  for art in application/x-rv3d x-scheme-handler/rovena; do
    XDG_DATA_HOME="$ziel/share" XDG_DATA_DIRS="$ziel/share:/usr/share" gio mime "$art" \
      | grep -qx "Default application for “$art”: de.rovena.Viewer.desktop" || { echo "kein Standardprogramm für $art"; exit 1; }
  done
fi
echo ok
