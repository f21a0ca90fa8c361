// The rehabilitation preview in the page: the line's measures played as a schematic
// animation in the pipe. The course and the geometry are the pure functions beside this file;
// this is their view of the line, the controls, the caption and the frame's step.

import { jetzt, rohrBahn, bahnPunkt, bahnAchsen, wirksameWechsel, KIND } from '../../vertrag.js';
import { zahl } from '../zahl.js';
import { marken } from '../marken.js';
import { I, SAN, SITZ, SAN_BILD, ablauf } from '../zustand.js';
import { el, linie, meter, schreibe, video } from '../seite.js';
import { hexFarbe, sanBereich, sanListe } from '../massnahmen.js';
import { knoepfe, setzeMeter } from '../kamera.js';
import { fortschrittVon, sanBeginne, sanNaechste, sanVoran, sanSpringe } from './verlauf.js';
import { ausgabe, daten } from './koerper.js';
import { sanBild } from './bild.js';

let sanK = null;
// the moving parts' vertex data, kept from frame to frame: a fresh array per frame costs the
// page more in garbage collection than filling it
let sanAus = null;

// The preview's view of the line for the pure functions; the path and marks are kept per line.
export function sanKontext(l) {
  if (!sanK || sanK.l !== l || sanK.projekt !== jetzt.P) {
    const b = I.netz && I.netz.leitung === l && I.bahn ? I.bahn : rohrBahn(l);
    sanK = {
      l, projekt: jetzt.P, b, L: b.L,
      pt: (s) => bahnPunkt(b, s),
      fr: (s, oben) => bahnAchsen(b, s, oben),
      dnStart: zahl(l.dn) || 150,
      dnWechsel: wirksameWechsel(l).filter((w) => w.typ === 'dn'),
      loecher: marken(l, KIND).filter((mk) => mk.art === 'loch'),
      hexFarbe, meter,
    };
  }
  sanK.liste = sanListe(l);
  sanK.p = SAN.p;
  sanK.zeit = SAN.zeit;
  return sanK;
}

export function sanAktiv(liste) {
  return SAN.aktiv == null ? null : liste.find((m) => String(m.id) === SAN.aktiv) || null;
}

// Refreshes the controls and the caption from the state.
export function sanAnzeige() {
  if (!ablauf.gebaut) return;
  const liste = sanListe(linie());
  const leer = liste.length === 0;
  const spielt = SAN.modus === 'spielt';
  el('svor').classList.toggle('an', SAN.modus === 'vorher');
  el('snach').classList.toggle('an', SAN.modus === 'nachher');
  for (const id of ['salle', 'seine', 'snach', 'swahl']) el(id).disabled = leer;
  el('spause').disabled = !spielt;
  el('sschritt').disabled = !spielt;
  el('spause').textContent = SAN.pause ? '▶ Weiter' : '⏸ Pause';
  el('skeine').hidden = !leer;
  el('isan').hidden = SAN.modus === 'vorher';
  schreibe(el('isantext'), 'textContent', SAN.text);
}

// "Vorher" or "Nachher": the line as inspected or with all measures carried out.
export function sanSetze(modus) {
  SAN.queue = [];
  SAN.aktiv = null;
  SAN.pause = false;
  I.dynAus = null;
  const liste = sanListe(linie());
  SAN.p = new Map(modus === 'nachher' ? liste.map((m) => [String(m.id), 1]) : []);
  SAN.modus = modus === 'nachher' ? 'nachher' : 'vorher';
  SAN.text = SAN.modus === 'nachher' ? 'Nachher: So sieht die Leitung aus, wenn alle geplanten Maßnahmen ausgeführt sind.' : '';
  sanAnzeige();
  setzeMeter(I.m);
}

// Plays the measures `ids`, those in `schonFertig` counted as done.
export function sanStart(ids, schonFertig) {
  sanBeginne(SAN, ids, schonFertig);
  I.fahrt = 0;
  I.ziel = null;
  knoepfe();
  I.yaw = 0;
  I.pitch = 0;
  if (video) video.pause();
  sanWeiter();
  sanAnzeige();
}

// The queue used up: the line as carried out, the camera set again for the display.
function sanEnde() {
  I.dynAus = null;
  sanAnzeige();
  setzeMeter(I.m);
}

function sanWeiter() {
  if (!sanNaechste(SAN)) sanEnde();
}

// "⏸ Pause" / "▶ Weiter".
export function sanPauseUm() {
  if (SAN.modus !== 'spielt') return;
  SAN.pause = !SAN.pause;
  sanAnzeige();
}

// "⏭ Schritt".
export function sanSchritt() {
  const spielteVorher = SAN.modus === 'spielt';
  if (!sanSpringe(SAN, sanListe(linie()))) return;
  if (spielteVorher && SAN.modus !== 'spielt') sanEnde();
  sanAnzeige();
  I.schmutzig = true;
}

// First step of every frame: plays the preview and tells whether it leads the camera.
export function sanTakt(dt) {
  if (SAN.modus !== 'spielt') return false;
  const l = linie();
  const liste = sanListe(l);
  const r = sanVoran(SAN, liste, dt);
  if (SAN.modus !== 'spielt') {
    sanEnde();
    return false;
  }
  if (!r || !r.m) return !!r;
  if (!sanAus) sanAus = ausgabe();
  sanAus.n = 0;
  const bild = sanBild(sanKontext(l), r.m, r.t, sanAus);
  I.dynAus = daten(sanAus);
  SAN.text = 'Maßnahme ' + (liste.indexOf(r.m) + 1) + ' von ' + liste.length + ' · ' + (r.m.typ ?? '') + ' ' +
    sanBereich(r.m, l) + ': ' + bild.text;
  schreibe(el('isantext'), 'textContent', SAN.text);
  if (!SAN.pause || SAN.kamNeu) {
    setzeMeter(bild.cam);
    SAN.kamNeu = false;
  }
  I.schmutzig = true;
  return true;
}

// Moving the metre slider by hand pauses a playing preview.
export function sanPausiere() {
  if (SAN.modus !== 'spielt' || SAN.pause) return;
  SAN.pause = true;
  sanAnzeige();
}

// A line taken over: its measures in the selector, the preview back to "Vorher".
export function sanUebernimm(l) {
  const liste = sanListe(l);
  el('swahl').replaceChildren(...liste.map((m, i) => {
    const o = document.createElement('option');
    o.value = String(m.id);
    o.textContent = (i + 1) + '. ' + (m.typ ?? '') + ' ' + sanBereich(m, l);
    return o;
  }));
  sanSetze('vorher');
}

// The view closed: the preview's view of the line and the sitting liners' bookkeeping let go
// of the line and its project (the next opening starts at "Vorher" and builds them anew).
export function sanVergiss() {
  sanK = null;
  SITZ.leitung = null;
  SITZ.projekt = null;
}

// For automation: the preview's state and what the last frame drew of it.
export function sanInfo() {
  const liste = sanListe(linie());
  return {
    modus: SAN.modus, aktiv: SAN.aktiv, pause: SAN.pause, text: SAN.text,
    fortschritt: liste.map((m) => ({ typ: m.typ, p: Math.round(fortschrittVon(SAN.p, m) * 1000) / 1000 })),
    bewegteEcken: SAN_BILD.bewegt,
    sitzendeEcken: SAN_BILD.sitzend,
    sitzBauten: SITZ.bauten,
  };
}
