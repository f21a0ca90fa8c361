// The hulls in the plan's mode "Sanierung": a coloured tube round each measure's stretch of
// pipe with a ring at either end, nested by length, written straight into the scene's array.

import { bahnAchsen, bahnPunkt, jetzt, rohrBahn, wirksameWechsel } from '../vertrag.js';
import { mGesamt } from './ansicht.js';
import { massnahmenVon } from './lesen.js';
import { hexFarbe, mPunkt, mZahl } from './massnahmen.js';
import { offeneStationen } from './pruefliste.js';

const HUELLE_SEGMENTE = 16;
const HUELLE_TAFEL = (() => {
  const c = new Float64Array(HUELLE_SEGMENTE + 1);
  const s = new Float64Array(HUELLE_SEGMENTE + 1);
  for (let k = 0; k <= HUELLE_SEGMENTE; k++) {
    c[k] = Math.cos(2 * Math.PI * k / HUELLE_SEGMENTE);
    s[k] = Math.sin(2 * Math.PI * k / HUELLE_SEGMENTE);
  }
  return { c, s };
})();

// The hull radius a line's measures start from: outside the widest pipe along the line, or
// round the bare axis when the plan draws no tubes.
function huellenBasis(l) {
  let dn = Number(l.dn) || 150;
  for (const w of wirksameWechsel(l)) {
    if (w.typ === 'dn') dn = Math.max(dn, Number(w.wert) || 0);
  }
  const r0 = dn / 2000;
  return jetzt.ANS.rohre ? r0 + Math.max(0.008, 0.13 * r0) : 0.03;
}

// A damage of class A or B that no measure covers: a red ring outside all hulls, 0.12 m wide.
const OFFEN_FARBE = [1, 0.16, 0.2];

// The bands of a line's hulls as this build draws them: per measure its hull and the two
// rings at its ends, for the lines the view shows; and on every line the rings of its
// uncovered damages, which no measure of any view covers.
function huellenBaender(l) {
  const liste = mGesamt() || jetzt.P.leitungen[jetzt.sel] === l ? massnahmenVon(l) : [];
  const offen = offeneStationen(l);
  if (!liste.length && !offen.length) return [];
  const bahn = rohrBahn(l);
  const basis = huellenBasis(l);
  // Long measures innermost; equal lengths keep their execution order (the sort is stable).
  const rang = liste.slice().sort((a, b) => (mZahl(b.bis) - mZahl(b.von)) - (mZahl(a.bis) - mZahl(a.von)));
  const baender = [];
  rang.forEach((m, k) => {
    let a = mZahl(m.von);
    let b = mZahl(m.bis);
    if (mPunkt(m)) {
      a = Math.max(0, a - 0.1);
      b = Math.min(bahn.L, b + 0.1);
    }
    const farbe = hexFarbe(m.farbe);
    const rad = basis + 0.012 + k * 0.016;
    baender.push({ bahn, a, b, rad, farbe });
    baender.push({ bahn, a, b: Math.min(b, a + 0.05), rad: rad + 0.014, farbe });
    baender.push({ bahn, a: Math.max(a, b - 0.05), b, rad: rad + 0.014, farbe });
  });
  const aussen = basis + 0.012 + liste.length * 0.016 + 0.03;
  for (const s of offen) {
    baender.push({ bahn, a: Math.max(0, s - 0.06), b: Math.min(bahn.L, s + 0.06), rad: aussen, farbe: OFFEN_FARBE });
  }
  return baender;
}

// Six vertices per quad, HUELLE_SEGMENTE quads between two consecutive rings.
const RING_ECKEN = 6 * HUELLE_SEGMENTE;

// The vertices massnNetz adds for a line, so that the scene sizes its array for them.
export function massnEcken(l) {
  let n = 0;
  for (const { a, b } of huellenBaender(l)) n += Math.max(0, bandStationen(a, b).length - 1) * RING_ECKEN;
  return n;
}

export function massnNetz(l, v, platz) {
  const ring = huellenRing();
  for (const band of huellenBaender(l)) huellenBand(band, ring, platz);
}

// Scratch space of two rings (points and normals), reused for every band.
function huellenRing() {
  const n = (HUELLE_SEGMENTE + 1) * 3;
  return { pa: new Float64Array(n), na: new Float64Array(n), pb: new Float64Array(n), nb: new Float64Array(n) };
}

// Ring stations of a band: both ends and every multiple of 0.25 m inside.
function bandStationen(a, b) {
  const st = [a];
  for (let s = Math.ceil(a / 0.25 - 1e-9) * 0.25; s < b; s += 0.25) {
    if (s > a) st.push(s);
  }
  if (b > a) st.push(b);
  return st;
}

// Writes point k of a ring (points pp, normals nn) with the colour at d[i], gives the next i.
function ecke(d, i, pp, nn, k, r, g, b) {
  const j = 3 * k;
  d[i] = pp[j]; d[i + 1] = pp[j + 1]; d[i + 2] = pp[j + 2];
  d[i + 3] = nn[j]; d[i + 4] = nn[j + 1]; d[i + 5] = nn[j + 2];
  d[i + 6] = r; d[i + 7] = g; d[i + 8] = b;
  return i + 9;
}

// A hull has millions of vertices on a large site: each ring gap's are written straight
// into the scene's array rather than one call per vertex.
function huellenBand({ bahn, a, b, rad, farbe }, ring, platz) {
  const stationen = bandStationen(a, b);
  if (stationen.length < 2) return;
  const { c: cs, s: sn } = HUELLE_TAFEL;
  const [fr, fg, fb] = farbe;
  let oben = null;
  let { pa, na, pb, nb } = ring;
  for (let q = 0; q < stationen.length; q++) {
    const s = stationen[q];
    const c = bahnPunkt(bahn, s);
    const ax = bahnAchsen(bahn, s, oben);
    oben = ax.oben;
    const [ox, oy, oz] = ax.oben;
    const [rx, ry, rz] = ax.rechts;
    for (let k = 0; k <= HUELLE_SEGMENTE; k++) {
      const j = 3 * k;
      const nx = ox * cs[k] + rx * sn[k];
      const ny = oy * cs[k] + ry * sn[k];
      const nz = oz * cs[k] + rz * sn[k];
      nb[j] = nx; nb[j + 1] = ny; nb[j + 2] = nz;
      pb[j] = c[0] + nx * rad; pb[j + 1] = c[1] + ny * rad; pb[j + 2] = c[2] + nz * rad;
    }
    if (q > 0) {
      const { d, i: i0 } = platz(RING_ECKEN);
      let i = i0;
      for (let k = 0; k < HUELLE_SEGMENTE; k++) {
        // A, D: points k, k + 1 of the earlier ring; B, C: those of the later ring.
        i = ecke(d, i, pa, na, k, fr, fg, fb);
        i = ecke(d, i, pb, nb, k, fr, fg, fb);
        i = ecke(d, i, pb, nb, k + 1, fr, fg, fb);
        i = ecke(d, i, pa, na, k, fr, fg, fb);
        i = ecke(d, i, pb, nb, k + 1, fr, fg, fb);
        i = ecke(d, i, pa, na, k + 1, fr, fg, fb);
      }
    }
    [pa, pb] = [pb, pa];
    [na, nb] = [nb, na];
  }
}
