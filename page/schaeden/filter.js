// The class filter: which observations the mode "Schäden" shows and in which colour, its
// switch in the toolbar, and the class badges and fading in the observation list.

import { esc, jetzt, KIND, neuZeichnen, redraw } from '../vertrag.js';
import { SK, SK_KNOPF, SK_NEUTRAL, skHexMisch, skKlasse } from './klassen.js';

export function skSichtbar(e) {
  const k = skKlasse(e);
  const sk = jetzt.ANS.sk;
  return k ? !!sk[k] : !!sk.beob;
}

function skAlle() {
  const sk = jetzt.ANS.sk;
  return sk.A && sk.B && sk.C && sk.beob;
}

export function schadenFarbe(e) {
  if (!skSichtbar(e)) return null;
  const k = skKlasse(e);
  if (k) return SK[k].rgb.slice();
  const c = KIND[e.code];
  if (c) return c.map((x) => x * 0.8 + 0.1);
  return SK_NEUTRAL.slice();
}

export function skFilterEl() {
  let f = document.getElementById('skFilter');
  if (f) return f;
  const schaden = document.querySelector('[data-modus="schaden"]');
  if (!schaden) return null;
  f = document.createElement('span');
  f.id = 'skFilter';
  f.hidden = true;
  schaden.after(f);
  f.addEventListener('click', (ev) => {
    const b = ev.target.closest('[data-sk]');
    if (b) skKlick(b.dataset.sk);
  });
  return f;
}

// The page never changes a project's observations, so their classes are counted once per
// project and not on every refresh of the toolbar.
let skGezaehlt = { p: null, n: null };

// Forgets the count when another project opens.
export function skZaehlungVergessen() {
  skGezaehlt = { p: null, n: null };
}

function skZaehlen() {
  const { P } = jetzt;
  if (skGezaehlt.p === P) return skGezaehlt.n;
  const n = { A: 0, B: 0, C: 0 };
  for (const l of (P && P.leitungen) || []) {
    for (const e of l.feststellungen || []) {
      const k = skKlasse(e);
      if (k) n[k]++;
    }
  }
  skGezaehlt = { p: P, n };
  return n;
}

export function skLeiste() {
  const f = skFilterEl();
  if (!f) return;
  const { ANS, P } = jetzt;
  if (!P || ANS.modus !== 'schaden') { f.hidden = true; return; }
  const n = skZaehlen();
  const alle = skAlle();
  let h = '<button type="button" data-sk="alle" class="' + (alle ? 'active' : '') +
    '" title="Alle Feststellungen zeigen, auch Beobachtungen ohne Schadensklasse">Alle Feststellungen</button>';
  for (const k of Object.keys(SK)) {
    const an = !alle && ANS.sk[k];
    const stil = an ? ' style="background:' + skHexMisch(SK[k].farbe, 0.35, SK_KNOPF) +
      ';border-color:' + SK[k].farbe + '"' : '';
    h += '<button type="button" data-sk="' + k + '" class="' + (an ? 'active' : '') + '"' + stil +
      ' title="Schadensklasse ' + k + ': ' + esc(SK[k].name) + '"><span class="skPunkt" style="background:' +
      SK[k].farbe + '"></span>' + esc(SK[k].name) + ' (' + n[k] + ')</button>';
  }
  if (n.A + n.B + n.C === 0) {
    h += '<span class="skHinweis" title="Die Schadensklassen kommen aus der Kummert-XML (Feld HZ011). ' +
      'Projektdateien aus älteren Studio-Fassungen enthalten sie noch nicht.">Keine Schadensklassen in dieser Projektdatei</span>';
  }
  f.innerHTML = h;
  f.hidden = false;
}

// Only two kinds of filter state are reachable: "all", or a non-empty set of classes
// without the observations that have no class.
function skKlick(was) {
  const s = jetzt.ANS.sk;
  if (was === 'alle') {
    s.A = s.B = s.C = s.beob = true;
  } else if (SK[was]) {
    if (skAlle()) {
      s.A = s.B = s.C = s.beob = false;
      s[was] = true;
    } else {
      s[was] = !s[was];
      s.beob = false;
      if (!s.A && !s.B && !s.C) s.A = s.B = s.C = s.beob = true;
    }
  } else {
    return;
  }
  skLeiste();
  if (jetzt.P) neuZeichnen();
  else redraw();
  skListe();
}

// From row `ab` on (rows appended to the list), or all rows.
export function skListe(ab = 0) {
  const liste = document.getElementById('events');
  const { ANS, P, sel } = jetzt;
  if (!liste || !P) return;
  const l = P.leitungen[sel];
  if (!l) return;
  const obs = l.feststellungen || [];
  const zeilen = liste.children;
  for (let j = ab; j < zeilen.length; j++) {
    const zeile = zeilen[j];
    const b = zeile.querySelector('button[data-e]');
    if (!b) continue;
    const e = obs[Number(b.dataset.e)];
    if (!e) continue;
    const k = skKlasse(e);
    if (k && !b.querySelector('.skBadge')) {
      const badge = document.createElement('span');
      badge.className = 'skBadge';
      badge.textContent = k;
      badge.style.background = SK[k].farbe;
      badge.title = 'Schadensklasse ' + k + ': ' + SK[k].name;
      b.prepend(badge);
    }
    const blass = ANS.modus === 'schaden' && !skSichtbar(e);
    zeile.classList.toggle('skBlass', blass);
  }
}
