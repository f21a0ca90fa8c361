// The tube: the vertices of the pipe seen from inside, ring by ring along the line's path,
// coloured by material, observation marks, diameter and material changes and measures.

import { zahl } from './zahl.js';
import { marken } from './marken.js';
import { aufSohle, markeBei, materialfarbe, ringMarken, vollerMeter, wandFaktor } from './wandfarbe.js';
import { massnBei, massnFarbe } from './massn-wand.js';
import { wdiff } from './winkel.js';

// Ring stations of a path of length L: every 4 cm up to 56 m, at most 1400 steps beyond.
export function ringStationen(L) {
  const ds = Math.max(0.04, L / 1400);
  const schritte = Math.max(1, Math.ceil(L / ds - 1e-9));
  const out = new Float64Array(schritte + 1);
  for (let j = 0; j < schritte; j++) out[j] = Math.min(L, j * ds);
  out[schritte] = L;
  return out;
}

// Marks within reach of a station, in list order; marks sorted by station make this cheap.
function markenBei(sortiert, mid) {
  let lo = 0;
  let hi = sortiert.length;
  while (lo < hi) {
    const h = (lo + hi) >> 1;
    if (sortiert[h].st < mid - 0.26) lo = h + 1;
    else hi = h;
  }
  const out = [];
  for (let i = lo; i < sortiert.length && sortiert[i].st <= mid + 0.26; i++) out.push(sortiert[i]);
  return out.length > 1 ? out.sort((a, b) => a.i - b.i) : out;
}

const N_UMFANG = 40;
// the ring of a change that is only a hint, and of one in force
const WECHSEL_HINWEIS = [1, 0.76, 0.42];
const WECHSEL_FEST = [0.27, 0.89, 0.71];

// The N + 1 points of one ring (the last repeats the first) as position and inward normal,
// six floats each, written into pn.
function ringPunkte(pn, c, ax, r, cs, sn) {
  for (let k = 0; k <= N_UMFANG; k++) {
    for (let a = 0; a < 3; a++) {
      const d = ax.oben[a] * cs[k] + ax.rechts[a] * sn[k];
      pn[6 * k + a] = c[a] + d * r;
      pn[6 * k + 3 + a] = -d;
    }
  }
}

// Writes one vertex (the point at offset i of a ring, then the colour) at o; gives the next
// offset.
function ecke(out, o, pn, i, r, g, b) {
  out[o] = pn[i]; out[o + 1] = pn[i + 1]; out[o + 2] = pn[i + 2];
  out[o + 3] = pn[i + 3]; out[o + 4] = pn[i + 4]; out[o + 5] = pn[i + 5];
  out[o + 6] = r; out[o + 7] = g; out[o + 8] = b;
  return o + 9;
}

// Writes quad k between rings A and B as two triangles, (A k, B k, B k+1) and (A k, B k+1,
// A k+1), in one colour at offset o; gives the next offset.
function quadSchreiben(out, o, pa, pb, k, r, g, b) {
  const i = 6 * k;
  o = ecke(out, o, pa, i, r, g, b);
  o = ecke(out, o, pb, i, r, g, b);
  o = ecke(out, o, pb, i + 6, r, g, b);
  o = ecke(out, o, pa, i, r, g, b);
  o = ecke(out, o, pb, i + 6, r, g, b);
  return ecke(out, o, pa, i + 6, r, g, b);
}

// The tube's vertices: nine floats per vertex (position, inward normal, colour). `h` holds
// the plan's path and change helpers (rohrBahn, bahnPunkt, bahnAchsen, rohrZustand,
// alleWechsel, wirksameWechsel, KIND); `massn` the visible measures as wall entries. The
// vertices go into the front of `vorrat` when it is long enough, else into a new array.
//
// Everything that is the same for a whole ring step (the change ring, the material, the
// marks within reach, the measures over it) is decided once per step; only the angle tests
// run per quad.
export function netzDaten(l, h, massn, vorrat) {
  const b = h.rohrBahn(l);
  const L = b.L;
  const N = N_UMFANG;
  const stationen = ringStationen(L);
  const marks = marken(l, h.KIND).sort((a, b2) => a.st - b2.st || a.i - b2.i);
  const wechsel = h.alleWechsel(l).filter((w) => Number.isFinite(zahl(w.station)));
  const stWechsel = wechsel.map((w) => zahl(w.station));
  const wirksame = h.wirksameWechsel(l);
  const cs = new Float64Array(N + 1);
  const sn = new Float64Array(N + 1);
  for (let k = 0; k <= N; k++) {
    cs[k] = Math.cos((2 * Math.PI * k) / N);
    sn[k] = Math.sin((2 * Math.PI * k) / N);
  }
  // per segment: its middle angle, whether it lies on the sole, its angular distance from it
  const wk = new Float64Array(N);
  const sohle = new Uint8Array(N);
  const vk = new Float64Array(N);
  for (let k = 0; k < N; k++) {
    wk[k] = (2 * Math.PI * (k + 0.5)) / N;
    sohle[k] = aufSohle(wk[k]) ? 1 : 0;
    vk[k] = Math.abs(wdiff(wk[k], Math.PI));
  }
  const farben = new Map();
  const materialVon = (m) => {
    if (!farben.has(m)) farben.set(m, materialfarbe(m));
    return farben.get(m);
  };
  const laenge = (stationen.length - 1) * N * 6 * 9;
  const out = vorrat && vorrat.length >= laenge ? vorrat.subarray(0, laenge) : new Float32Array(laenge);
  // the previous and the current ring's points; Float32 like the output, whose values they are
  let pa = new Float32Array(6 * (N + 1));
  let pb = new Float32Array(6 * (N + 1));
  let oben = null;
  let vorher = 0;
  let o = 0;
  for (let j = 0; j < stationen.length; j++) {
    const s = stationen[j];
    const ax = h.bahnAchsen(b, s, oben);
    oben = ax.oben;
    ringPunkte(pb, h.bahnPunkt(b, s), ax, h.rohrZustand(l, s, wirksame).dn / 2000, cs, sn);
    if (j > 0) {
      const sA = vorher;
      const mid = (sA + s) / 2;
      const ds = s - sA;
      let fest = null;
      for (let i = 0; i < wechsel.length; i++) {
        if (stWechsel[i] >= sA - 0.02 && stWechsel[i] < s + 0.02) {
          fest = wechsel[i].status === 'vorschlag' ? WECHSEL_HINWEIS : WECHSEL_FEST;
          break;
        }
      }
      let treffer = null;
      let bei = null;
      let basis = null;
      let r = 0;
      let meterRing = false;
      if (!fest) {
        bei = massnBei(massn, mid);
        fest = bei.ende;
      }
      if (!fest) {
        const zustand = h.rohrZustand(l, mid, wirksame);
        basis = materialVon(zustand.material);
        r = zustand.dn / 2000;
        treffer = ringMarken(markenBei(marks, mid), sA, ds);
        meterRing = vollerMeter(sA, ds);
      }
      for (let k = 0; k < N; k++) {
        let cr;
        let cg;
        let cb;
        if (fest) {
          cr = fest[0]; cg = fest[1]; cb = fest[2];
        } else {
          let c = treffer.length ? markeBei(treffer, wk[k], r) : null;
          if (c) {
            cr = c[0]; cg = c[1]; cb = c[2];
          } else {
            const f = wandFaktor(j, k, sohle[k] === 1, meterRing);
            cr = basis[0] * f; cg = basis[1] * f; cb = basis[2] * f;
          }
          if (bei.hier.length) {
            c = massnFarbe([cr, cg, cb], bei, vk[k]);
            cr = c[0]; cg = c[1]; cb = c[2];
          }
        }
        o = quadSchreiben(out, o, pa, pb, k, cr, cg, cb);
      }
    }
    const t = pa;
    pa = pb;
    pb = t;
    vorher = s;
  }
  return { b, daten: out };
}
