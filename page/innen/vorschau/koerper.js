// The shapes the preview's parts are made of, as vertex data: a tube along the line's path
// (liners, packers, hoses, the robot's body) and a straight rod (ends, arms, chips).

import { v3, kreuz, einheit } from './mathe.js';
import { wdiff } from '../winkel.js';

// Vertex data that grows as parts are added: `d` holds `n` floats, nine per vertex.
export function ausgabe(platz) {
  return { d: new Float32Array(platz || 9 * 4096), n: 0 };
}

export function daten(aus) {
  return aus.d.subarray(0, aus.n);
}

// Room for one more vertex: the array doubles when full.
function platz(aus) {
  if (aus.n + 9 > aus.d.length) {
    const d = new Float32Array(2 * aus.d.length);
    d.set(aus.d);
    aus.d = d;
  }
  return aus.d;
}

export function punkt(aus, p, n, c) {
  const d = platz(aus);
  const o = aus.n;
  d[o] = p[0]; d[o + 1] = p[1]; d[o + 2] = p[2];
  d[o + 3] = n[0]; d[o + 4] = n[1]; d[o + 5] = n[2];
  d[o + 6] = c[0]; d[o + 7] = c[1]; d[o + 8] = c[2];
  aus.n = o + 9;
}

// cos and sin of the ring angles 2π j / N, per segment count
const KREISE = new Map();
function kreis(N) {
  let c = KREISE.get(N);
  if (!c) {
    c = { cs: new Float64Array(N + 1), sn: new Float64Array(N + 1) };
    for (let j = 0; j <= N; j++) {
      c.cs[j] = Math.cos((2 * Math.PI * j) / N);
      c.sn[j] = Math.sin((2 * Math.PI * j) / N);
    }
    KREISE.set(N, c);
  }
  return c;
}

// Point j of a ring (six floats each: position, normal) as one vertex in colour c.
function ringPunkt(aus, R, j, c) {
  const d = platz(aus);
  const o = aus.n;
  const i = 6 * j;
  d[o] = R[i]; d[o + 1] = R[i + 1]; d[o + 2] = R[i + 2];
  d[o + 3] = R[i + 3]; d[o + 4] = R[i + 4]; d[o + 5] = R[i + 5];
  d[o + 6] = c[0]; d[o + 7] = c[1]; d[o + 8] = c[2];
  aus.n = o + 9;
}

// A tube following the path from `von` to `bis`; `radFn(s)` its radius, `col` a colour or a
// shading function (s, w). Options: N segments, ring step ds, openings left out (st, a, rr),
// tief: lowered along the frame's `oben` (a hose on the sole).
export function rohrStueck(k, aus, von, bis, radFn, col, opt) {
  const o = opt || {};
  const N = o.N || 24;
  const ds = o.ds || 0.04;
  const tief = o.tief || 0;
  const loecher = o.loecher || [];
  const a = Math.max(0, von);
  const e = Math.min(k.L, bis);
  if (!(e - a >= 0.004)) return;
  const st = [a];
  for (let j = Math.ceil(a / ds); j * ds < e - 0.001; j++) if (j * ds > a + 0.001) st.push(j * ds);
  st.push(e);
  const ton = typeof col === 'function' ? col : null;
  const { cs, sn } = kreis(N);
  let A = new Float64Array(6 * (N + 1));
  let B = new Float64Array(6 * (N + 1));
  let oben = null;
  for (let i = 0; i < st.length; i++) {
    const s = st[i];
    const ax = k.fr(s, oben);
    oben = ax.oben;
    const p = k.pt(s);
    const r = radFn(s);
    const ob = ax.oben;
    const re = ax.rechts;
    for (let j = 0; j <= N; j++) {
      const q = 6 * j;
      for (let x = 0; x < 3; x++) {
        const d = ob[x] * cs[j] + re[x] * sn[j];
        B[q + x] = p[x] - ob[x] * tief + d * r;
        B[q + 3 + x] = d;
      }
    }
    if (i > 0) {
      const sm = (st[i - 1] + s) / 2;
      const rm = radFn(sm);
      for (let j = 0; j < N; j++) {
        const w = (2 * Math.PI * (j + 0.5)) / N;
        let offen = false;
        for (const l of loecher) {
          if (Math.hypot(sm - l.st, wdiff(w, l.a) * rm) < l.rr) { offen = true; break; }
        }
        if (offen) continue;
        const f = ton ? ton(sm, w) : col;
        ringPunkt(aus, A, j, f); ringPunkt(aus, B, j, f); ringPunkt(aus, B, j + 1, f);
        ringPunkt(aus, A, j, f); ringPunkt(aus, B, j + 1, f); ringPunkt(aus, A, j + 1, f);
      }
    }
    const t = A;
    A = B;
    B = t;
  }
}

// A straight rod from p0 to p1 with closed ends.
export function stab(aus, p0, p1, rad, col, N) {
  const n = N || 8;
  const t = einheit([p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]]);
  const ref = Math.abs(t[2]) > 0.9 ? [1, 0, 0] : [0, 0, 1];
  const u = einheit(kreuz(t, ref));
  const v = kreuz(t, u);
  for (let j = 0; j < n; j++) {
    const w0 = (2 * Math.PI * j) / n;
    const w1 = (2 * Math.PI * (j + 1)) / n;
    const d0 = v3(v3([0, 0, 0], u, Math.cos(w0)), v, Math.sin(w0));
    const d1 = v3(v3([0, 0, 0], u, Math.cos(w1)), v, Math.sin(w1));
    const a0 = v3(p0, d0, rad);
    const a1 = v3(p0, d1, rad);
    const b0 = v3(p1, d0, rad);
    const b1 = v3(p1, d1, rad);
    punkt(aus, a0, d0, col); punkt(aus, b0, d0, col); punkt(aus, b1, d1, col);
    punkt(aus, a0, d0, col); punkt(aus, b1, d1, col); punkt(aus, a1, d1, col);
    punkt(aus, p0, t, col); punkt(aus, a1, t, col); punkt(aus, a0, t, col);
    punkt(aus, p1, t, col); punkt(aus, b0, t, col); punkt(aus, b1, t, col);
  }
}
