// The pipe as the preview sees it. `k` is the preview's view of the line (built by
// sanKontext in steuerung.js): path `b` and length `L`, `pt(s)`, `fr(s, oben)`, diameters
// `dnStart`/`dnWechsel`, the connection marks `loecher`, the line's measures `liste` in
// execution order, the progress map `p`, the preview time `zeit`, `hexFarbe` and `meter`.

import { zahl } from '../zahl.js';

// How far the camera stays from the work in a narrow pipe and still shows something.
export function nahAbstand(r) {
  return Math.max(0.18, 3 * r);
}

export function radiusBei(k, s) {
  let dn = k.dnStart;
  for (const w of k.dnWechsel) {
    if (zahl(w.station) > s + 0.0000001) break;
    const v = zahl(w.wert);
    if (v > 0) dn = v;
  }
  return dn / 2000;
}

// Where a connection measure works: the nearest connection mark within 0.35 m, else the
// crown at the measure's station with an assumed opening of 5 cm.
export function abzweigLage(k, st) {
  let best = null;
  for (const mk of k.loecher) {
    if (!best || Math.abs(mk.st - st) < Math.abs(best.st - st)) best = mk;
  }
  if (best && Math.abs(best.st - st) < 0.35) return { st: best.st, a: best.a0, rr: best.rr, bekannt: true };
  return { st, a: 0, rr: 0.05, bekannt: false };
}
