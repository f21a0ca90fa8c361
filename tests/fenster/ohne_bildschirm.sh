#!/bin/sh
# Without a display the window cannot be built: the start fails with the German message
# and a non-zero status instead of a crash or a silent exit.
viewer="$1"
# X11 only: a Wayland compositor would be found through its default socket name.
fehler=$(env -u DISPLAY -u WAYLAND_DISPLAY GDK_BACKEND=x11 "$viewer" /gibt/es/nicht.rv3d 2>&1 >/dev/null)
status=$?
if [ "$status" -eq 0 ]; then
  echo "Status 0 trotz fehlendem Bildschirm"; exit 1
fi
case "$fehler" in
  *"Rovena Viewer konnte nicht gestartet werden: "*) echo "ok: $fehler" ;;
  *) echo "unerwartete Meldung: $fehler"; exit 1 ;;
esac
