// The camera in the pipe: its station (the metre slider and field), the drive buttons.

import { zahl } from './zahl.js';
import { laengeVon, zeitFuer } from './anker.js';
import { I, ablauf } from './zustand.js';
import { el, folgt, linie } from './seite.js';
import { zeigeHud } from './hud.js';
import { springeVideo } from './zeitsync.js';

// Places the camera at station m (clamped to the line); with opt.video the video follows.
export function setzeMeter(m, opt) {
  const l = linie();
  // before the first opening there is no surface to show the camera on
  if (!l || !ablauf.gebaut) return;
  const L = laengeVon(l);
  let x = zahl(m);
  if (!Number.isFinite(x)) x = 0;
  I.m = x < 0 ? 0 : x > L ? L : x;
  el('imeter').value = String(I.m);
  const zahlFeld = el('imzahl');
  if (document.activeElement !== zahlFeld) zahlFeld.value = I.m.toFixed(2);
  zeigeHud(l);
  if (opt && opt.video && folgt()) {
    const t = zeitFuer(l, I.m, false);
    if (t !== undefined) springeVideo(t);
  }
  I.schmutzig = true;
}

export function knoepfe() {
  el('ivor').classList.toggle('an', I.fahrt === 1);
  el('iback').classList.toggle('an', I.fahrt === -1);
}

// The camera's drive to a chosen observation ends.
export function halteAn() {
  I.ziel = null;
}
