// The marks of a line's observations on the pipe wall: where each sits (station, clock
// position or range, or a connection's opening) and in which colour. Pure functions of the
// project records; the colours by code come from the caller (the plan's KIND).

import { zahl } from './zahl.js';
import { winkel } from './winkel.js';

// Observations that only record where the inspection began or ended, or a remark: neither
// listed nor marked in the pipe.
const OHNE_MARKE = new Set(['BCD', 'BCE', 'BDC', 'BDE']);

export function gelistet(e) {
  return !!e && !OHNE_MARKE.has(e.code);
}

export const ROSA = [0.91, 0.64, 0.82];

// Where an observation sits on the wall, from its text first, then from its clock field.
function uhrArt(e) {
  const text = e.text == null ? '' : String(e.text);
  const bereich = /(\d{1,2})\s*-\s*(\d{1,2})\s*Uhr/.exec(text);
  if (bereich) {
    const h1 = Number(bereich[1]);
    const h2 = Number(bereich[2]);
    return { art: h1 % 12 === h2 % 12 ? 'voll' : 'bogen', a0: winkel(h1), a1: winkel(h2) };
  }
  const eine = /(\d{1,2})\s*Uhr/.exec(text);
  if (eine) return { art: 'punkt', a0: winkel(Number(eine[1])), a1: winkel(Number(eine[1])) };
  const uhr = Array.isArray(e.uhr) ? e.uhr.map(zahl) : [];
  if (uhr.length >= 2 && Number.isFinite(uhr[0]) && Number.isFinite(uhr[1]) && winkel(uhr[0]) !== winkel(uhr[1])) {
    return { art: 'bogen', a0: winkel(uhr[0]), a1: winkel(uhr[1]) };
  }
  if (uhr.length >= 1 && Number.isFinite(uhr[0]) && winkel(uhr[0]) !== 0) {
    return { art: 'punkt', a0: winkel(uhr[0]), a1: winkel(uhr[0]) };
  }
  return { art: 'voll', a0: 0, a1: 0 };
}

// The connection's diameter in millimetres from the number `wert1` starts with.
function anschlussDn(e) {
  const m = /^\s*(\d+(?:[.,]\d+)?)/.exec(e.wert1 == null ? '' : String(e.wert1));
  const d = m ? Number(m[1].replace(',', '.')) : 0;
  return d > 0 ? d : 100;
}

// One mark per listed observation with a readable station, in list order; `i` is its index
// in the line's observations. An observation without a station has no place on the wall.
export function marken(l, kind) {
  const farben = kind || {};
  const liste = l && Array.isArray(l.feststellungen) ? l.feststellungen : [];
  const rohrR = (zahl(l.dn) || 150) / 2000;
  const out = [];
  liste.forEach((e, i) => {
    if (!gelistet(e)) return;
    const st = zahl(e.station);
    if (!Number.isFinite(st)) return;
    const lage = uhrArt(e);
    const col = Array.isArray(farben[e.code]) ? farben[e.code] : ROSA;
    const mk = { i, st, col, art: lage.art, a0: lage.a0, a1: lage.a1 };
    if (e.code === 'BCA') {
      mk.art = 'loch';
      mk.rr = Math.min(0.9 * rohrR, anschlussDn(e) / 2000);
    }
    out.push(mk);
  });
  return out;
}
