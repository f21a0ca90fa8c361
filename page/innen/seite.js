// The page as the interior view uses it: its elements, the selected line, the inspection
// video (the side panel's, moved into the view while it is open).

import { jetzt, meterText } from '../vertrag.js';

export const video = document.getElementById('video');

export function el(id) {
  return document.getElementById(id);
}

export function linie() {
  const P = jetzt.P;
  return P && Array.isArray(P.leitungen) ? P.leitungen[jetzt.sel] || null : null;
}

export function meter(m) {
  return meterText(m);
}

// "Rohr folgt dem Video" (shown only for a coupled line; without the box the pipe follows).
export function folgt() {
  const c = el('ifolgen');
  return !c || c.checked;
}

// Writes a text or markup only when it differs from what the element shows: the preview
// rewrites its caption and the display in every frame, and an unchanged text written again
// would still cost the page a new layout.
export function schreibe(e, feld, wert) {
  if (e._geschrieben === wert) return;
  e._geschrieben = wert;
  e[feld] = wert;
}

// Elements where the arrow keys and Escape belong to the element itself.
export function eingabeFokus() {
  const a = document.activeElement;
  return !!a && (a.tagName === 'INPUT' || a.tagName === 'SELECT' || a.tagName === 'TEXTAREA' || a.isContentEditable);
}
