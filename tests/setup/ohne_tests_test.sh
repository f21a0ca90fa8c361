#!/bin/sh
# scripts/demo installs only what building and running need: without GoogleTest and the other
# test tools the project still configures, with the viewer, the serve mode, the packer and
# the demo project, and without the test programs.
set -eu
quelle="$1"
ort=$(mktemp -d)
trap 'rm -rf "$ort"' EXIT
cmake -S "$quelle" -B "$ort" -G Ninja -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON > "$ort/konfiguration.txt" 2>&1 || {
  cat "$ort/konfiguration.txt"; exit 1; }
ziele=$(ninja -C "$ort" -t targets all)
for ziel in rovena-viewer rovena-dienst rv3d-packen demo-projekt; do
  echo "$ziele" | grep -q "^$ziel: " || { echo "Ziel fehlt ohne Testwerkzeuge: $ziel"; exit 1; }
done
if echo "$ziele" | grep -q -- "-tests: "; then
  echo "Testprogramme trotz fehlendem GoogleTest:"; echo "$ziele" | grep -- "-tests: "; exit 1
fi
echo ok
