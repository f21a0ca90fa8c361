// The colour of the pipe wall quad by quad: the material's colour, darker on the sole, a grain
// of noise, bright rings at full metres, and over it the first observation mark that covers
// the quad.

import { wdiff } from './winkel.js';

export function materialfarbe(material) {
  const m = material == null ? '' : String(material).toLowerCase();
  if (m.includes('guss') || m === 'gg') return [0.36, 0.37, 0.39];
  if (m.includes('steinzeug')) return [0.72, 0.47, 0.29];
  if (m.includes('beton')) return [0.62, 0.62, 0.59];
  if (m.includes('pvc') || m.includes('kunststoff') || m.includes('pe') || m.includes('pp')) return [0.85, 0.59, 0.32];
  return [0.68, 0.64, 0.57];
}

const LOCH = [0.03, 0.04, 0.05];

// The marks that can touch the quads of one ring step (start station s, length ds), in list
// order, each with its distance d from the step's middle. A full ring covers every quad of
// the step, so no later mark is ever reached.
export function ringMarken(marks, s, ds) {
  const out = [];
  for (const mk of marks) {
    const d = s + ds / 2 - mk.st;
    if (Math.abs(d) > 0.25) continue;
    if (mk.art !== 'loch' && Math.abs(d) > Math.max(0.03, 0.75 * ds)) continue;
    out.push({ mk, d });
    if (mk.art === 'voll') break;
  }
  return out;
}

// The colour the first of a ring step's marks gives the quad at angle w (local radius r), or
// null when none covers it.
export function markeBei(treffer, w, r) {
  for (const { mk, d } of treffer) {
    if (mk.art === 'loch') {
      const e = Math.hypot(d, wdiff(w, mk.a0) * r);
      if (e < mk.rr) return LOCH;
      if (e < mk.rr + 0.018) return mk.col;
    } else if (mk.art === 'voll') {
      return mk.col;
    } else if (mk.art === 'punkt') {
      if (Math.abs(wdiff(w, mk.a0)) < 0.3) return mk.col;
    } else {
      const span = (mk.a1 - mk.a0 + 2 * Math.PI) % (2 * Math.PI);
      const rel = (w - mk.a0 + 4 * Math.PI) % (2 * Math.PI);
      if (rel <= span) return mk.col;
    }
  }
  return null;
}

export function aufSohle(w) {
  return Math.abs(wdiff(w, Math.PI)) < 0.45;
}

// Whether a ring step of start station s and length ds crosses a full metre.
export function vollerMeter(s, ds) {
  // a hair of tolerance: j × ds lands a hair below a whole metre in floating point
  return Math.floor(s + ds + 1e-9) !== Math.floor(s + 1e-9) && s > 0.01;
}

// The factor on the material colour of quad (j, k): noise from an integer hash (the same on
// every build), darker on the sole, brighter on a full metre.
export function wandFaktor(j, k, sohle, meterRing) {
  const H = (Math.imul(j, 73856093) ^ Math.imul(k, 19349663)) >>> 0;
  let f = 1 + (H % 100) / 1250 - 0.04;
  if (sohle) f *= 0.78;
  if (meterRing) f *= 1.45;
  return f;
}

// The colour of one wall quad: material, sole, per-quad noise, full-metre rings, then the
// first mark that covers the quad.
export function wandfarbe(basis, marks, s, w, r, ds, j, k) {
  const mk = markeBei(ringMarken(marks, s, ds), w, r);
  if (mk) return mk;
  const f = wandFaktor(j, k, aufSohle(w), vollerMeter(s, ds));
  return [basis[0] * f, basis[1] * f, basis[2] * f];
}
