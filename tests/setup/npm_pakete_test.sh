#!/bin/sh
# A plain `cmake -B build` on a checkout without scripts/setup's npm step installs the pinned npm
# packages itself (npm ci from the lock, from npm's cache), again when node_modules was made
# from another lock, and leaves a node_modules that is a link to another checkout's alone.
set -eu
quelle="$1"
ort=$(mktemp -d)
trap 'rm -rf "$ort"' EXIT
# The checkout's files, without its node_modules and build folders.
mkdir "$ort/quelle"
git -C "$quelle" ls-files -z | (cd "$quelle" && tar --null -T - -cf -) | tar -xf - -C "$ort/quelle"
soll=$(sha256sum "$ort/quelle/package-lock.json" | cut -d' ' -f1)
konfiguriere() {
  cmake -S "$ort/quelle" -B "$ort/bau" -G Ninja -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON > "$ort/konfiguration.txt" 2>&1 || {
    cat "$ort/konfiguration.txt"; exit 1; }
}

konfiguriere
test -x "$ort/quelle/node_modules/.bin/esbuild" || { echo "esbuild nicht installiert"; exit 1; }
test "$(cat "$ort/quelle/node_modules/.rv-lock.sha256")" = "$soll" || { echo "Stempel fehlt oder falsch"; exit 1; }

# Installed from another lock: installed again.
echo alt > "$ort/quelle/node_modules/.rv-lock.sha256"
touch "$ort/quelle/node_modules/von-frueher"
konfiguriere
test ! -e "$ort/quelle/node_modules/von-frueher" || { echo "npm ci lief nicht erneut"; exit 1; }
test "$(cat "$ort/quelle/node_modules/.rv-lock.sha256")" = "$soll" || { echo "Stempel nicht erneuert"; exit 1; }

# A link to another checkout's packages is not touched, only warned about.
mv "$ort/quelle/node_modules" "$ort/fremd"
ln -s "$ort/fremd" "$ort/quelle/node_modules"
echo alt > "$ort/fremd/.rv-lock.sha256"
konfiguriere
grep -q "node_modules ist ein Verweis" "$ort/konfiguration.txt" || { echo "keine Warnung"; cat "$ort/konfiguration.txt"; exit 1; }
test "$(cat "$ort/fremd/.rv-lock.sha256")" = alt || { echo "fremdes node_modules verändert"; exit 1; }
echo ok
