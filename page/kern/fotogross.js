// Large photo view: one photo at a time over the 3D stage, with stepping and closing.
// Callers hand over the whole list ({url, text, frei}); the view does not know where the
// photos come from. An item's url is read only when that item is shown, so callers may
// compute it lazily (e.g. an object URL made only for this one viewing, flagged `frei`).

import { fehlerText } from './hilfen.js';
import { log } from './protokoll.js';
import { urlHalter } from './objekt-url.js';

const FG = {
  liste: [],
  i: -1,               // −1 while closed
  bild: urlHalter(),   // the address shown now
  offenSeit: 0,        // when the view was last opened (page clock, ms)
};

function fgEl(id) { return document.getElementById(id); }

function fgZeige(index) {
  const n = FG.liste.length;
  FG.i = ((index % n) + n) % n;
  FG.bild.freigeben();
  const item = FG.liste[FG.i] || {};
  // An address made only now (e.g. an object URL of an entry) may fail; the view still
  // shows the caption and the user can step on or close it.
  let url = '';
  try {
    url = item.url;
  } catch (err) {
    log(fehlerText(err), 'err');
  }
  FG.bild.setze(url, item.frei);
  const box = fgEl('fotoGross');
  const img = fgEl('fgBild');
  if (url) img.src = url; else img.removeAttribute('src');
  fgEl('fgText').textContent = String(item.text == null ? '' : item.text) +
    (n > 1 ? ' (' + (FG.i + 1) + ' von ' + n + ')' : '');
  fgEl('fgZurueck').hidden = n < 2;
  fgEl('fgWeiter').hidden = n < 2;
  if (box.hidden) FG.offenSeit = performance.now();
  box.hidden = false;
}

export function zeigeBilder(liste, index) {
  if (!Array.isArray(liste) || liste.length === 0 || !(index >= 0)) return;
  if (!fgEl('fotoGross')) return;
  FG.liste = liste.slice();
  fgZeige(Math.floor(index));
}

export function fgBlaettern(schritt) {
  if (FG.i < 0 || FG.liste.length === 0) return;
  fgZeige(FG.i + schritt);
}

export function schliesseFotoGross() {
  FG.bild.freigeben();
  FG.liste = [];
  FG.i = -1;
  const box = fgEl('fotoGross');
  if (!box) return;
  box.hidden = true;
  fgEl('fgBild').removeAttribute('src');
}

export function fgVerdrahten() {
  const box = fgEl('fotoGross');
  if (!box) return;
  fgEl('fgZurueck').addEventListener('click', () => fgBlaettern(-1));
  fgEl('fgWeiter').addEventListener('click', () => fgBlaettern(1));
  fgEl('fgZu').addEventListener('click', schliesseFotoGross);
  // Only the dark background closes, and not within 600 ms of opening: the tap that
  // opened the view (e.g. on a thumbnail under it) must not close it at once.
  box.addEventListener('click', (ev) => {
    if (ev.target === box && performance.now() - FG.offenSeit > 600) schliesseFotoGross();
  });
  // The view lies over everything else: its Escape is taken here, so that an overlay under it
  // (the observation table, measuring) stays as it is.
  document.addEventListener('keydown', (ev) => {
    if (ev.key !== 'Escape' || FG.i < 0 || ev.defaultPrevented) return;
    ev.preventDefault();
    schliesseFotoGross();
  });
}
