// Taking over the selected line: the line selector, the metre scale, the anchors, the bar,
// the preview's measures, the camera near the start, the coupling and the video's notes.

import { jetzt } from '../vertrag.js';
import { ersterVideo, gespeicherteAnker, laengeVon } from './anker.js';
import { I, ablauf } from './zustand.js';
import { el, linie } from './seite.js';
import { knoepfe, setzeMeter } from './kamera.js';
import { zeigeLeiste } from './leiste.js';
import { detailLeer } from './detail.js';
import { videoHinweis, zeigeSync } from './zeitsync.js';
import { sanUebernimm } from './vorschau/steuerung.js';

export function uebernimmLeitung() {
  const l = linie();
  if (!l || !ablauf.gebaut) return;
  const P = jetzt.P;
  I.projekt = P;
  const wahl = el('ileitung');
  wahl.replaceChildren(...P.leitungen.map((x, i) => {
    const o = document.createElement('option');
    o.value = String(i);
    o.textContent = (x.id ?? '') + ' · DN ' + (x.dn ?? '') + ' · ' + (x.inspektionslaenge ?? '') + ' m' + (ersterVideo(x) ? ' · 📹' : '');
    o.selected = i === jetzt.sel;
    return o;
  }));
  el('ititel').textContent = 'Innenansicht';
  const L = laengeVon(l);
  for (const id of ['imeter', 'imzahl']) el(id).max = String(L);
  I.anker = gespeicherteAnker(l).map((a) => ({ ...a }));
  I.gewaehlt = null;
  I.ziel = null;
  I.fahrt = 0;
  I.yaw = 0;
  I.pitch = 0;
  knoepfe();
  zeigeLeiste(l);
  detailLeer();
  sanUebernimm(l);
  setzeMeter(Math.min(0.5, L));
  zeigeSync();
  videoHinweis();
}
