// The hollow tube of a line: rings along its rounded path, in sections between the diameter
// and material changes in force, with outer and inner walls, end faces, and the cut edges when
// the tube is cut open along its top.

import { cross, mul } from './plan-mathe.js';
import { bahnAchsen, bahnPunkt, rohrBahn } from './plan-geometrie.js';
import { rohrZustand } from './wechsel.js';
import { rohrFarben } from './farben.js';
import { planLinienDaten } from './plan-linien.js';
import { netzBlock } from './plan-netz.js';

export function aussenRadius(r) {
  return r + Math.max(0.008, 0.13 * r);
}

// Ring stations of one tube section: its ends and nine stations through every bend inside it.
function ringStationen(b, s0, s1) {
  const st = [s0, s1];
  for (let i = 1; i + 1 < b.pts.length; i++) {
    const rho = b.rad[i];
    if (rho < 0.000001) continue;
    for (let k = -4; k <= 4; k++) {
      const s = (b.cum[i] + rho * k / 4) / b.G * b.L;
      if (s > s0 && s < s1) st.push(s);
    }
  }
  return ohneDoppelte(st);
}

function ohneDoppelte(zahlen) {
  return zahlen.sort((a, b) => a - b).filter((x, i, a) => i === 0 || x !== a[i - 1]);
}

// The stations where the tube's sections meet: its ends and the changes in force.
function rohrGrenzen(b, wirksame) {
  const stationen = [0, b.L];
  for (const w of wirksame) {
    const s = Number(w.station);
    if (s > 0 && s < b.L) stationen.push(s);
  }
  return ohneDoppelte(stationen);
}

// The vertices rohrNetz writes: per section, two walls of 20 quads between consecutive
// rings (and the two cut edges when cut open), and the two end faces of 20 quads.
export function rohrEcken(b, wirksame, schnitt) {
  const grenzen = rohrGrenzen(b, wirksame);
  let n = 0;
  for (let q = 0; q + 1 < grenzen.length; q++) {
    const luecken = ringStationen(b, grenzen[q], grenzen[q + 1]).length - 1;
    n += luecken * (40 + (schnitt ? 2 : 0)) * 6 + 40 * 6;
  }
  return n;
}

// The hollow tube of one line, in sections between the changes in force.
export function rohrNetz(line, hell, ans) {
  const b = rohrBahn(line);
  const wirksame = planLinienDaten(line).wirksame;
  const w0 = ans.schnitt ? 0.22 * Math.PI : 0;
  const w1 = ans.schnitt ? 1.78 * Math.PI : 2 * Math.PI;
  const grenzen = rohrGrenzen(b, wirksame);
  let oben = null;
  for (let q = 0; q + 1 < grenzen.length; q++) {
    const s0 = grenzen[q];
    const s1 = grenzen[q + 1];
    const z = rohrZustand(line, (s0 + s1) / 2, wirksame);
    const r = z.dn / 2000;
    const ra = aussenRadius(r);
    const [fa, fi] = rohrFarben(z.material);
    const ca = mul(fa, hell);
    const ci = mul(fi, hell);
    const ringe = [];
    for (const s of ringStationen(b, s0, s1)) {
      const R = rohrRing(b, s, oben, w0, w1, r, ra);
      oben = R.oben;
      ringe.push(R);
    }
    rohrWaende(ringe, ca, ci, ans.schnitt);
  }
}

// One ring of the tube: 21 points from angle w0 to w1 (0 is the crown), each with its
// outward normal, on the outer and the inner wall.
function rohrRing(b, s, vorherOben, w0, w1, r, ra) {
  const c = bahnPunkt(b, s);
  const ax = bahnAchsen(b, s, vorherOben);
  // Plain arrays: small typed arrays get a backing store of their own each, which is slow.
  const n = new Array(63).fill(0);
  const o = new Array(63).fill(0);
  const i = new Array(63).fill(0);
  const [ox, oy, oz] = ax.oben;
  const [rx, ry, rz] = ax.rechts;
  for (let k = 0; k <= 20; k++) {
    const w = w0 + (w1 - w0) * k / 20;
    const cw = Math.cos(w);
    const sw = Math.sin(w);
    const nx = ox * cw + rx * sw;
    const ny = oy * cw + ry * sw;
    const nz = oz * cw + rz * sw;
    const j = 3 * k;
    n[j] = nx; n[j + 1] = ny; n[j + 2] = nz;
    o[j] = c[0] + nx * ra; o[j + 1] = c[1] + ny * ra; o[j + 2] = c[2] + nz * ra;
    i[j] = c[0] + nx * r; i[j + 1] = c[1] + ny * r; i[j + 2] = c[2] + nz * r;
  }
  return { f: ax.f, oben: ax.oben, n, o, i };
}

// Outer and inner walls between consecutive rings, the cut edges when the tube is cut
// open, and the end faces at the first and last ring (a change of diameter shows as a step).
function rohrWaende(ringe, ca, ci, schnitt) {
  for (let j = 0; j + 1 < ringe.length; j++) {
    const A = ringe[j];
    const B = ringe[j + 1];
    for (let k = 0; k < 20; k++) {
      ringQuad(A.o, k, A.n, k, A.o, k + 1, A.n, k + 1, B.o, k + 1, B.n, k + 1, B.o, k, B.n, k, ca);
      ringQuad(B.i, k, B.n, k, B.i, k + 1, B.n, k + 1, A.i, k + 1, A.n, k + 1, A.i, k, A.n, k, ci);
    }
    if (schnitt) {
      for (const k of [0, 20]) {
        const na = cross(A.f, [A.n[3 * k], A.n[3 * k + 1], A.n[3 * k + 2]]);
        const nb = cross(B.f, [B.n[3 * k], B.n[3 * k + 1], B.n[3 * k + 2]]);
        ringQuad(A.o, k, na, 0, B.o, k, nb, 0, B.i, k, nb, 0, A.i, k, na, 0, ci);
      }
    }
  }
  for (const R of [ringe[0], ringe[ringe.length - 1]]) {
    const f = R.f;
    for (let k = 0; k < 20; k++) ringQuad(R.o, k, f, 0, R.o, k + 1, f, 0, R.i, k + 1, f, 0, R.i, k, f, 0, ca);
  }
}

// Writes one vertex into d at float index i from position p (at point pi) and normal n (at
// point ni); yields the next index.
function schreibeEcke(d, i, p, pi, n, ni, c) {
  d[i] = p[pi]; d[i + 1] = p[pi + 1]; d[i + 2] = p[pi + 2];
  d[i + 3] = n[ni]; d[i + 4] = n[ni + 1]; d[i + 5] = n[ni + 2];
  d[i + 6] = c[0]; d[i + 7] = c[1]; d[i + 8] = c[2];
  return i + 9;
}

// A quad of ring points given as (array, point index) pairs of positions and normals, as
// the triangles (a, b, c) and (a, c, d).
function ringQuad(pa, ia, na, ja, pb, ib, nb, jb, pc, ic, nc, jc, pd, id, nd, jd, col) {
  const platz = netzBlock(6);
  const d = platz.d;
  let i = platz.i;
  ia *= 3; ib *= 3; ic *= 3; id *= 3; ja *= 3; jb *= 3; jc *= 3; jd *= 3;
  i = schreibeEcke(d, i, pa, ia, na, ja, col);
  i = schreibeEcke(d, i, pb, ib, nb, jb, col);
  i = schreibeEcke(d, i, pc, ic, nc, jc, col);
  i = schreibeEcke(d, i, pa, ia, na, ja, col);
  i = schreibeEcke(d, i, pc, ic, nc, jc, col);
  schreibeEcke(d, i, pd, id, nd, jd, col);
}
