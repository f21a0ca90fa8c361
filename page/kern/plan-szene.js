// Building the plan: one array of lit, coloured triangles (nine floats per vertex: position,
// normal, colour) from the project, the selected line and the view settings, uploaded whole.
// A selection change alone rebuilds only the two lines it touches (see auswahlZeichnen).

import { add, cross, mul, sub } from './plan-mathe.js';
import { bahnAchsen, bahnPunkt, markerPos, pointAt, rohrBahn, uhrStunde } from './plan-geometrie.js';
import { rohrZustand } from './wechsel.js';
import { KIND, rohrFarben } from './farben.js';
import { linienDatenVergessen, planLinienDaten } from './plan-linien.js';
import { ANS } from './einstellungen.js';
import { P, sel } from './zustand.js';
import { ersetzeLinien, ladeNetz, redraw } from './plan-render.js';
import { hat, rufe } from './vertrag.js';

// The array the sinks write into, reused between builds: a large site has hundreds of
// millions of floats. netzBauen counts the scene's vertices first and sizes it once, so that
// it is neither grown and copied along the way nor much larger than the scene; the measures
// module says what its hulls add. Only the floors may still grow it, by a quarter at a time.
export let netzDaten = new Float32Array(1 << 18);
export let netzN = 0;

function netzPlatz(k) {
  if (netzN + k <= netzDaten.length) return;
  const d = new Float32Array(Math.max(netzN + k, netzDaten.length + (netzDaten.length >> 2)));
  d.set(netzDaten.subarray(0, netzN));
  netzDaten = d;
}

// Room for n floats in the emptied array. It stays as large as the largest scene of the
// project, so that switching modes back and forth writes into the same memory; another
// project gets an array sized for its own scene.
let netzFuer = null;

function netzReserve(n, p) {
  const behalten = n <= netzDaten.length && (p === netzFuer || netzDaten.length <= 2 * Math.max(n, 1 << 18));
  if (!behalten) netzDaten = new Float32Array(Math.max(n, 1 << 18));
  netzFuer = p;
}

function netzV9(px, py, pz, nx, ny, nz, r, g, b) {
  if (netzN + 9 > netzDaten.length) netzPlatz(9);
  const d = netzDaten;
  let i = netzN;
  d[i++] = px; d[i++] = py; d[i++] = pz;
  d[i++] = nx; d[i++] = ny; d[i++] = nz;
  d[i++] = r; d[i++] = g; d[i++] = b;
  netzN = i;
}

// One vertex; the sink that modules get as `v`.
export function netzV(p, n, c) {
  netzV9(p[0], p[1], p[2], n[0], n[1], n[2], c[0], c[1], c[2]);
}

// Room for k more vertices that the caller writes itself, nine floats each, into d from
// index i on: the sink that modules get as `platz`. The block is valid until the next call.
const block = { d: null, i: 0 };

export function netzBlock(k) {
  const f = 9 * k;
  if (netzN + f > netzDaten.length) netzPlatz(f);
  block.d = netzDaten;
  block.i = netzN;
  netzN += f;
  return block;
}

// cos and sin of 2πk / n for k = 0 … n, per n; the scene needs only a few n.
const KREIS_TAFELN = new Map();

function kreisTafel(n) {
  let t = KREIS_TAFELN.get(n);
  if (!t) {
    t = { c: new Float64Array(n + 1), s: new Float64Array(n + 1) };
    for (let k = 0; k <= n; k++) {
      t.c[k] = Math.cos(2 * Math.PI * k / n);
      t.s[k] = Math.sin(2 * Math.PI * k / n);
    }
    KREIS_TAFELN.set(n, t);
  }
  return t;
}

// Side surface of a cylinder from a to b, smooth shaded, without caps. Written with plain
// numbers: a large site has tens of thousands of these.
export function netzCyl(a, b, r, col, sides = 14) {
  let tx = b[0] - a[0];
  let ty = b[1] - a[1];
  let tz = b[2] - a[2];
  const tl = Math.hypot(tx, ty, tz);
  if (tl > 0) { tx /= tl; ty /= tl; tz /= tl; }
  const gross = Math.abs(tz) > 0.9;
  // u = unit(t × reference) with reference (1, 0, 0) or (0, 0, 1)
  let ux = gross ? 0 : ty;
  let uy = gross ? tz : -tx;
  let uz = gross ? -ty : 0;
  const ul = Math.hypot(ux, uy, uz);
  if (ul > 0) { ux /= ul; uy /= ul; uz /= ul; }
  const wx = ty * uz - tz * uy;
  const wy = tz * ux - tx * uz;
  const wz = tx * uy - ty * ux;
  const [cr, cg, cb] = col;
  const { c, s } = kreisTafel(sides);
  for (let k = 0; k < sides; k++) {
    const nax = ux * c[k] + wx * s[k];
    const nay = uy * c[k] + wy * s[k];
    const naz = uz * c[k] + wz * s[k];
    const nbx = ux * c[k + 1] + wx * s[k + 1];
    const nby = uy * c[k + 1] + wy * s[k + 1];
    const nbz = uz * c[k + 1] + wz * s[k + 1];
    netzV9(a[0] + nax * r, a[1] + nay * r, a[2] + naz * r, nax, nay, naz, cr, cg, cb);
    netzV9(b[0] + nax * r, b[1] + nay * r, b[2] + naz * r, nax, nay, naz, cr, cg, cb);
    netzV9(b[0] + nbx * r, b[1] + nby * r, b[2] + nbz * r, nbx, nby, nbz, cr, cg, cb);
    netzV9(a[0] + nax * r, a[1] + nay * r, a[2] + naz * r, nax, nay, naz, cr, cg, cb);
    netzV9(b[0] + nbx * r, b[1] + nby * r, b[2] + nbz * r, nbx, nby, nbz, cr, cg, cb);
    netzV9(a[0] + nbx * r, a[1] + nby * r, a[2] + nbz * r, nbx, nby, nbz, cr, cg, cb);
  }
}

export function netzLine(points, r, col) {
  for (let i = 0; i + 1 < points.length; i++) netzCyl(points[i], points[i + 1], r, col, 6);
}

// A ball's unit directions d(a, b) = (sin θ cos φ, sin θ sin φ, cos θ), θ = πa / n,
// φ = 2πb / n, in the order its vertices are written: per quad (i, j) the triangles
// (i, j) (i + 1, j) (i + 1, j + 1) and (i, j) (i + 1, j + 1) (i, j + 1). Per n, made once:
// a site shows tens of thousands of balls.
const KUGEL_TAFELN = new Map();

function kugelTafel(n) {
  let t = KUGEL_TAFELN.get(n);
  if (!t) {
    const d = (a, b) => {
      const th = Math.PI * a / n;
      const ph = 2 * Math.PI * b / n;
      return [Math.sin(th) * Math.cos(ph), Math.sin(th) * Math.sin(ph), Math.cos(th)];
    };
    const folge = [];
    for (let i = 0; i < n; i++) {
      for (let j = 0; j < n; j++) {
        folge.push(d(i, j), d(i + 1, j), d(i + 1, j + 1), d(i, j), d(i + 1, j + 1), d(i, j + 1));
      }
    }
    t = Float64Array.from(folge.flat());
    KUGEL_TAFELN.set(n, t);
  }
  return t;
}

export function netzBall(m, r, col, n = 10) {
  const t = kugelTafel(n);
  netzPlatz(t.length * 3);
  const d = netzDaten;
  const [mx, my, mz] = m;
  const [cr, cg, cb] = col;
  let i = netzN;
  for (let k = 0; k < t.length; k += 3) {
    const x = t[k], y = t[k + 1], z = t[k + 2];
    d[i] = mx + x * r; d[i + 1] = my + y * r; d[i + 2] = mz + z * r;
    d[i + 3] = x; d[i + 4] = y; d[i + 5] = z;
    d[i + 6] = cr; d[i + 7] = cg; d[i + 8] = cb;
    i += 9;
  }
  netzN = i;
}

function aussenRadius(r) {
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
function rohrEcken(b, wirksame, schnitt) {
  const grenzen = rohrGrenzen(b, wirksame);
  let n = 0;
  for (let q = 0; q + 1 < grenzen.length; q++) {
    const luecken = ringStationen(b, grenzen[q], grenzen[q + 1]).length - 1;
    n += luecken * (40 + (schnitt ? 2 : 0)) * 6 + 40 * 6;
  }
  return n;
}

// The hollow tube of one line, in sections between the changes in force.
function rohrNetz(line, hell, ans) {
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
  netzPlatz(54);
  const d = netzDaten;
  let i = netzN;
  ia *= 3; ib *= 3; ic *= 3; id *= 3; ja *= 3; jb *= 3; jc *= 3; jd *= 3;
  i = schreibeEcke(d, i, pa, ia, na, ja, col);
  i = schreibeEcke(d, i, pb, ib, nb, jb, col);
  i = schreibeEcke(d, i, pc, ic, nc, jc, col);
  i = schreibeEcke(d, i, pa, ia, na, ja, col);
  i = schreibeEcke(d, i, pc, ic, nc, jc, col);
  i = schreibeEcke(d, i, pd, id, nd, jd, col);
  netzN = i;
}

function flussPfeile(line, b, h, col) {
  const richtung = line.fliessrichtung;
  if (richtung !== 'mit' && richtung !== 'gegen') return;
  const n = Math.max(1, Math.round(b.L / 6));
  for (let q = 0; q < n; q++) {
    const s = b.L * (q + 0.5) / n;
    const a = bahnAchsen(b, s, null);
    const d = richtung === 'mit' ? a.f : mul(a.f, -1);
    const m = add(bahnPunkt(b, s), mul(a.oben, h + 0.12));
    const basis = sub(m, mul(d, 0.28));
    const spitze = add(m, mul(d, 0.28));
    netzCyl(sub(basis, mul(d, 0.3)), basis, 0.025, col, 6);
    const quer = cross(d, a.oben);
    for (let k = 0; k < 10; k++) {
      const wa = 2 * Math.PI * k / 10;
      const wb = 2 * Math.PI * (k + 1) / 10;
      const na = add(mul(a.oben, Math.cos(wa)), mul(quer, Math.sin(wa)));
      const nb = add(mul(a.oben, Math.cos(wb)), mul(quer, Math.sin(wb)));
      netzV(add(basis, mul(na, 0.09)), na, col);
      netzV(add(basis, mul(nb, 0.09)), nb, col);
      netzV(spitze, d, col);
    }
  }
}

function reviNetz(line, b, f, istSel, rohre) {
  const s = Number(f.station) || 0;
  const a = bahnAchsen(b, s, null);
  const c = bahnPunkt(b, s);
  const rho = rohrZustand(line, s, planLinienDaten(line).wirksame).dn / 2000;
  const aussen = rohre ? aussenRadius(rho) : 0.03;
  const rs = Math.max(0.04, 0.8 * rho);
  const kopf = add(c, mul(a.oben, aussen + 0.13));
  const deckel = add(kopf, mul(a.oben, 0.03));
  const schaft = istSel ? [1, 0.84, 0.25] : [0.85, 0.7, 0.22];
  const rand = istSel ? [1, 0.93, 0.55] : [0.9, 0.8, 0.45];
  netzCyl(add(c, mul(a.oben, 0.6 * aussen)), kopf, rs, schaft, 12);
  netzCyl(kopf, deckel, 1.3 * rs, rand, 12);
  const randPunkt = (q) => {
    const w = 2 * Math.PI * q / 12;
    return add(deckel, mul(add(mul(a.f, Math.cos(w)), mul(a.rechts, Math.sin(w))), 1.3 * rs));
  };
  for (let q = 0; q < 12; q++) {
    netzV(deckel, a.oben, rand);
    netzV(randPunkt(q), a.oben, rand);
    netzV(randPunkt(q + 1), a.oben, rand);
  }
}

function schachtNetz(s) {
  const m = s.mitte;
  if (!Array.isArray(m)) return;
  const r = Number(s.radius) || 0;
  const oben = Number(m[2]) || 0;
  const unten = Number.isFinite(Number(s.sohle)) ? Number(s.sohle) : oben;
  const col = [0.7, 0.78, 0.85];
  for (const z of [oben, unten]) {
    const ring = [];
    for (let k = 0; k <= 32; k++) {
      const w = k * Math.PI / 16;
      ring.push([m[0] + r * Math.cos(w), m[1] + r * Math.sin(w), z]);
    }
    netzLine(ring, 0.025, col);
  }
  for (let k = 0; k < 8; k++) {
    const w = k * Math.PI / 4;
    const x = m[0] + r * Math.cos(w);
    const y = m[1] + r * Math.sin(w);
    netzCyl([x, y, unten], [x, y, oben], 0.015, col, 5);
  }
}

function gueltigeAbzweige(line) {
  return (Array.isArray(line.abzweige) ? line.abzweige : []).filter((z) => z && Array.isArray(z.basis) && Array.isArray(z.spitze));
}

function flussPfeilZahl(line, b) {
  const richtung = line.fliessrichtung;
  return richtung === 'mit' || richtung === 'gegen' ? Math.max(1, Math.round(b.L / 6)) : 0;
}

// The damage symbols of a line: its observations with their colours (null draws none),
// asked of the damage-class module once per observation and build.
function schadenSymbole(line) {
  const feststellungen = Array.isArray(line.feststellungen) ? line.feststellungen.filter((f) => f && typeof f === 'object') : [];
  const modul = hat('schadenFarbe');
  return feststellungen.map((f) => ({ f, col: modul ? rufe('schadenFarbe', f) : KIND[f.code] }));
}

function mitSymbolen(ans) {
  return ans.modus === 'schaden' && ans.symbole;
}

// The vertices leitungNetz writes for a line, with what the measures module says it adds.
function leitungEcken(line, istSel, ans, symbole) {
  const b = rohrBahn(line);
  const daten = planLinienDaten(line);
  let n = ans.rohre ? rohrEcken(b, daten.wirksame, ans.schnitt) : Math.max(0, line.achse.length - 1) * 36;
  if (ans.schrift) n += flussPfeilZahl(line, b) * (36 + 30);
  n += gueltigeAbzweige(line).length * 84;
  n += daten.wechsel.length * 384;
  n += daten.revi.length * (2 * 72 + 36);
  if (symbole) {
    const ball = istSel ? 384 : 216;
    for (const { col } of symbole) if (col) n += ball;
  }
  if (ans.modus === 'sanierung') n += Number(rufe('massnEcken', line)) || 0;
  return n;
}

function leitungNetz(line, i, selIndex, ans, symbole = mitSymbolen(ans) ? schadenSymbole(line) : null) {
  const istSel = i === selIndex;
  const dn = Number(line.dn) || 150;
  const r = dn / 2000;
  const ra = aussenRadius(r);
  const b = rohrBahn(line);
  if (ans.rohre) {
    rohrNetz(line, istSel ? 1.25 : 0.82, ans);
  } else {
    netzLine(line.achse, istSel ? 0.035 : 0.02, istSel ? [0.33, 0.91, 0.82] : [0.4, 0.56, 0.71]);
  }
  const h = ans.rohre ? ra : 0.03;
  if (ans.schrift) flussPfeile(line, b, h, istSel ? [1, 1, 1] : [0.75, 0.82, 0.9]);
  for (const z of gueltigeAbzweige(line)) {
    netzCyl(z.basis, z.spitze, ans.rohre ? 0.8 * r : 0.015, [0.34, 0.85, 0.94], 14);
  }
  const markR = (ans.rohre ? ra : 0.03) * (istSel ? 1.5 : 1.25);
  const daten = planLinienDaten(line);
  for (const w of daten.wechsel) {
    netzBall(pointAt(line, w.station), markR, w.status === 'vorschlag' ? [1, 0.76, 0.42] : [0.27, 0.89, 0.71], 8);
  }
  for (const f of daten.revi) reviNetz(line, b, f, istSel, ans.rohre);
  if (ans.modus === 'sanierung') rufe('massnNetz', line, netzV, netzBlock);
  if (symbole) {
    for (const { f, col } of symbole) {
      if (!col) continue;
      const groesse = r * (uhrStunde(f) !== null ? 0.9 : 1.9) * (istSel ? 1 : 0.6) * (f.klasse ? 1.15 : 1);
      netzBall(markerPos(line, f, h), groesse, col, istSel ? 8 : 6);
    }
  }
}

// Vertex range [start, end) of each line in the last netzBauen, by index in p.leitungen.
export let linienBereiche = [];

// Counts the builds: data handed over from netzDaten stays valid until the next one.
let netzStand = 0;

// The vertices the last netzBauen counted before it built: all but the floors.
export let netzGezaehlt = 0;

// The vertices of the site around the lines: building outlines and manholes.
function umfeldEcken(p) {
  let n = 0;
  for (const umriss of Array.isArray(p.gebaeude) ? p.gebaeude : []) {
    if (Array.isArray(umriss)) n += Math.max(0, umriss.length - 1) * 36;
  }
  for (const s of Array.isArray(p.schaechte) ? p.schaechte : []) {
    if (s && Array.isArray(s.mitte)) n += 2 * 32 * 36 + 8 * 30;
  }
  return n;
}

// The scene of a project with a selected line and view settings, into netzDaten[0, netzN).
export function netzBauen(p, selIndex, ans) {
  netzStand++;
  netzN = 0;
  netzGezaehlt = 0;
  linienDatenVergessen();
  linienBereiche = [];
  if (!p) return;
  const symbole = p.leitungen.map((line) => (mitSymbolen(ans) ? schadenSymbole(line) : null));
  let ecken = umfeldEcken(p);
  p.leitungen.forEach((line, i) => { ecken += leitungEcken(line, i === selIndex, ans, symbole[i]); });
  netzGezaehlt = ecken;
  netzReserve(9 * ecken, p);
  for (const umriss of Array.isArray(p.gebaeude) ? p.gebaeude : []) {
    if (Array.isArray(umriss)) netzLine(umriss, 0.05, [0.55, 0.63, 0.72]);
  }
  for (const s of Array.isArray(p.schaechte) ? p.schaechte : []) if (s) schachtNetz(s);
  rufe('geschossNetz', netzLine, netzCyl);
  p.leitungen.forEach((line, i) => {
    const start = netzN / 9;
    leitungNetz(line, i, selIndex, ans, symbole[i]);
    linienBereiche.push([start, netzN / 9]);
  });
}

// What the uploaded scene was built from: the project, the selected line and the settings.
let gebaut = null;

function ansSchluessel() {
  return JSON.stringify(ANS);
}

// Builds the open project's scene and hands it to the renderer.
export function buildMesh() {
  netzBauen(P, sel, ANS);
  gebaut = { p: P, sel, ans: ansSchluessel() };
  const stand = netzStand;
  ladeNetz(netzDaten.subarray(0, netzN), linienBereiche, () => stand === netzStand);
}

// The lines with the given indices as they look with the current selection, one after the
// other, built into an array of their own that is kept for the next selection (the scene's
// array stays as uploaded).
let linienDaten = new Float32Array(1 << 16);
let linienStand = 0;

function linienNetz(indizes) {
  const szene = { daten: netzDaten, n: netzN };
  linienStand++;
  const symbole = indizes.map((i) => (mitSymbolen(ANS) ? schadenSymbole(P.leitungen[i]) : null));
  let ecken = 0;
  indizes.forEach((i, k) => { ecken += leitungEcken(P.leitungen[i], i === sel, ANS, symbole[k]); });
  if (linienDaten.length < 9 * ecken) linienDaten = new Float32Array(9 * ecken);
  netzDaten = linienDaten;
  netzN = 0;
  try {
    indizes.forEach((i, k) => leitungNetz(P.leitungen[i], i, sel, ANS, symbole[k]));
    linienDaten = netzDaten;
    return netzDaten.subarray(0, netzN);
  } finally {
    netzDaten = szene.daten;
    netzN = szene.n;
  }
}

// After a selection change: the selection changes only the colours and sizes of the line
// that was selected when the scene was built and of the one selected now, so only these two
// are built again and drawn in place of theirs. Anything else changed since the build (the
// project, a setting) rebuilds the whole scene.
export function auswahlZeichnen() {
  if (!gebaut || gebaut.p !== P || !P || gebaut.ans !== ansSchluessel()) {
    neuZeichnen();
    return;
  }
  const indizes = sel === gebaut.sel ? [] : [gebaut.sel, sel].filter((i) => i >= 0 && i < linienBereiche.length);
  const stand = linienStand + 1;
  ersetzeLinien(indizes, linienNetz(indizes), () => stand === linienStand);
  redraw();
}

// After any change that the plan shows: rebuild the scene and draw a frame.
export function neuZeichnen() {
  buildMesh();
  redraw();
}
