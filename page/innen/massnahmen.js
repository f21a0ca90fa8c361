// The line's planned measures as the interior view reads them from the measures module: none
// without that module. On the wall only with "Sanierungsmaßnahmen zeigen" ticked and no
// preview shown (the preview draws the measures itself).

import { vonModul } from '../vertrag.js';
import { I, SAN } from './zustand.js';

// The line's measures in execution order.
export function sanListe(l) {
  const massnahmenVon = vonModul('massnahmenVon');
  if (!l || !massnahmenVon) return [];
  const liste = massnahmenVon(l);
  return Array.isArray(liste) ? liste : [];
}

// A measure's range as the measures module writes it ("bei 4,20 m").
export function sanBereich(m, l) {
  const mBereich = vonModul('mBereich');
  return mBereich ? mBereich(m, l) : '';
}

// The colour of a measure as the measures module reads it.
export function hexFarbe(h) {
  const f = vonModul('hexFarbe');
  return f ? f(h) : [0.9, 0.4, 0.4];
}

export function massnSichtbar(l) {
  if (I.massnAus || SAN.modus !== 'vorher') return [];
  return sanListe(l);
}

// What of the visible measures the tube's colours depend on: a new key builds the tube anew.
export function massnKennung(l) {
  return JSON.stringify(massnSichtbar(l).map((m) => [m.von, m.bis, m.farbe]));
}

// A colour for markup: only "#" and six hexadecimal digits pass, as the pipe draws it.
function cssFarbe(h) {
  return /^#[0-9a-f]{6}$/i.test(String(h)) ? String(h) : '#e66666';
}

export function quadrat(m) {
  return '<span style="color:' + cssFarbe(m.farbe) + '">■</span>';
}
