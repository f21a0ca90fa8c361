// Damage classes in the report: counting, the summary text, the worst class, and the symbol
// colour of an observation, the same as the plan's in the mode "Schäden" with every class
// shown. Pure: the class table SK (the damage mode's, page/schaeden/klassen.js) and the code
// colours KIND (the core's) are handed in.

import { SK_NEUTRAL, skKlasse } from '../schaeden/klassen.js';

// The class letter of an observation ("A", "B", "C") or null.
export function klasseVon(e, SK) {
  const k = skKlasse(e);
  return k && Object.hasOwn(SK, k) ? k : null;
}

// Per class letter the number of observations, and `ohne` for those without a class.
export function zaehleKlassen(feststellungen, SK) {
  const n = { ohne: 0 };
  for (const k of Object.keys(SK)) n[k] = 0;
  for (const e of feststellungen || []) {
    const k = klasseVon(e, SK);
    if (k) n[k]++;
    else n.ohne++;
  }
  return n;
}

// "3 × sehr stark, 1 × mittel", the classes in their order, those with none left out.
export function klassenText(n, SK) {
  const teile = Object.keys(SK).filter((k) => n[k] > 0).map((k) => `${n[k]} × ${SK[k].name}`);
  return teile.length ? teile.join(', ') : 'keine Schäden mit Schadensklasse';
}

// The worst class that occurs (the table's order is from worst to least), or null.
export function schlimmsteKlasse(n, SK) {
  return Object.keys(SK).find((k) => n[k] > 0) || null;
}

function cssFarbe(rgb) {
  return 'rgb(' + rgb.map((c) => Math.round(Math.min(1, Math.max(0, c)) * 255)).join(',') + ')';
}

// The colour of an observation's symbol as CSS: its class colour; without a class the code's
// colour, paler; otherwise the neutral one.
export function symbolFarbe(e, SK, KIND) {
  const k = klasseVon(e, SK);
  if (k) return SK[k].farbe;
  const c = KIND && e && Object.hasOwn(KIND, e.code) ? KIND[e.code] : null;
  return cssFarbe(c ? c.map((x) => x * 0.8 + 0.1) : SK_NEUTRAL);
}
