// The heads-up display over the pipe: where the camera is, the diameter and material there,
// the view's direction against the flow, the changes just passed and ahead, and the planned
// measures here and next.

import { esc, rohrZustand, alleWechsel, wechselText } from '../vertrag.js';
import { zahl } from './zahl.js';
import { laengeVon } from './anker.js';
import { I } from './zustand.js';
import { el, meter, schreibe } from './seite.js';
import { massnSichtbar, quadrat, sanBereich } from './massnahmen.js';

export function zeigeHud(l) {
  const z = rohrZustand(l, I.m);
  let kopf = '<b>' + esc(meter(I.m)) + '</b> von ' + esc(meter(laengeVon(l))) + ' · <b>DN ' + esc(z.dn) + ' · ' +
    esc(z.material) + '</b>';
  if (l.fliessrichtung === 'mit') kopf += ' · Blick in Fließrichtung';
  else if (l.fliessrichtung === 'gegen') kopf += ' · Blick gegen Fließrichtung';
  const zeilen = [kopf];
  const wechsel = alleWechsel(l).filter((w) => Number.isFinite(zahl(w.station)));
  const wert = (w) => wechselText(w).replace(/ \?$/, '');
  let zuletzt = null;
  let naechster = null;
  for (const w of wechsel) {
    if (zahl(w.station) <= I.m + 0.005) zuletzt = w;
    else if (!naechster) naechster = w;
  }
  if (zuletzt && I.m - zahl(zuletzt.station) < 1) {
    const frage = zuletzt.status === 'vorschlag';
    zeilen.push('<span class="' + (frage ? 'warn' : 'ok') + '">' + (frage ? 'Möglicher Wechsel (unbestätigt) bei ' : 'Wechsel bei ') +
      esc(meter(zahl(zuletzt.station))) + ': ' + esc(wert(zuletzt)) + '</span>');
  }
  if (naechster) {
    const frage = naechster.status === 'vorschlag';
    zeilen.push('<span class="' + (frage ? 'warn' : 'ok') + '">in ' + esc(meter(zahl(naechster.station) - I.m)) +
      (frage ? ': möglicher Wechsel auf ' : ': Wechsel auf ') + esc(wert(naechster)) + '</span>');
  }
  const massn = massnSichtbar(l);
  for (const m of massn) {
    if (I.m >= zahl(m.von) - 0.1 && I.m <= zahl(m.bis) + 0.1) {
      zeilen.push(quadrat(m) + ' Geplant: ' + esc(m.typ) + ' · ' + esc(sanBereich(m, l)));
    }
  }
  let vorn = null;
  for (const m of massn) {
    const von = zahl(m.von);
    if (von > I.m + 0.1 && (!vorn || von < zahl(vorn.von))) vorn = m;
  }
  if (vorn) zeilen.push(quadrat(vorn) + ' in ' + esc(meter(zahl(vorn.von) - I.m)) + ': ' + esc(vorn.typ));
  schreibe(el('ihud'), 'innerHTML', zeilen.join('<br>'));
}
