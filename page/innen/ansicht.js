// Showing and leaving the view: the pipe's WebGL started, the video moved into the view and
// back to the side panel, the frame loop started.

import { log, redraw } from '../vertrag.js';
import { I, ablauf } from './zustand.js';
import { el, video } from './seite.js';
import { knoepfe } from './kamera.js';
import { G, starteGl } from './gl.js';
import { uebernimmLeitung } from './uebernahme.js';
import { takt } from './takt.js';
import { sanVergiss } from './vorschau/steuerung.js';

// Shows the built surface over the window; without WebGL says so and shows nothing.
export function zeigeAnsicht() {
  let ok = false;
  try {
    ok = starteGl();
  } catch (err) {
    if (log) log('FEHLER: ' + (err instanceof Error ? err.message : String(err)), 'err');
  }
  if (!ok) {
    alert('3D-Darstellung (WebGL) ist auf diesem Gerät nicht verfügbar.');
    return;
  }
  I.offen = true;
  el('innen').classList.add('offen');
  if (video) el('ivideohost').append(video);
  I.netz = null;
  uebernimmLeitung();
  I.zuletzt = performance.now();
  if (!ablauf.schleife) {
    ablauf.schleife = true;
    requestAnimationFrame(takt);
  }
}

export function schliesse() {
  if (!I.offen) return;
  I.offen = false;
  I.fahrt = 0;
  // Closed, the view holds nothing of the project: after a hand-over the project shown
  // before would stay in memory beside the new one until the next opening.
  I.projekt = null;
  I.netz = null;
  I.bahn = null;
  sanVergiss();
  // The pipe's drawing buffer (the window's size, multisampled) is given back while the view
  // is closed; the first frame after opening sizes it again.
  if (G) {
    G.c.width = 1;
    G.c.height = 1;
  }
  knoepfe();
  el('innen').classList.remove('offen');
  const box = el('videobox');
  if (video && box) box.insertBefore(video, el('vinfo'));
  if (redraw) redraw();
}
