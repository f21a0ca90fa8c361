// The plan's vertex array and the drawing primitives that write into it: nine floats per
// vertex (position, normal, colour), lit, coloured triangles. The scene (plan-szene.js), the
// tubes (plan-rohr.js) and the modules' hooks all write through these sinks.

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

export function kugelTafel(n) {
  let t = KUGEL_TAFELN.get(n);
  if (!t) {
    const { punkte, folge } = kugelGitter(n);
    t = new Float64Array(3 * folge.length);
    folge.forEach((k, i) => t.set(punkte.subarray(3 * k, 3 * k + 3), 3 * i));
    KUGEL_TAFELN.set(n, t);
  }
  return t;
}

// The same ball as its (n + 1)² distinct directions d(i, j), at index i (n + 1) + j, and the
// order in which its vertices take them: for a GPU that draws it indexed, each direction once.
export function kugelGitter(n) {
  const punkte = new Float64Array(3 * (n + 1) * (n + 1));
  for (let i = 0; i <= n; i++) {
    for (let j = 0; j <= n; j++) {
      const th = Math.PI * i / n;
      const ph = 2 * Math.PI * j / n;
      punkte.set([Math.sin(th) * Math.cos(ph), Math.sin(th) * Math.sin(ph), Math.cos(th)], 3 * (i * (n + 1) + j));
    }
  }
  const g = (i, j) => i * (n + 1) + j;
  const folge = [];
  for (let i = 0; i < n; i++) {
    for (let j = 0; j < n; j++) folge.push(g(i, j), g(i + 1, j), g(i + 1, j + 1), g(i, j), g(i + 1, j + 1), g(i, j + 1));
  }
  return { punkte, folge };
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

// Writes into another array from its start: the selection builds two lines into an array of
// their own. Yields what was current, to be given back with netzZurueck.
export function netzUmlenken(daten) {
  const alt = { daten: netzDaten, n: netzN };
  netzDaten = daten;
  netzN = 0;
  return alt;
}

export function netzZurueck(alt) {
  const jetzt = { daten: netzDaten, n: netzN };
  netzDaten = alt.daten;
  netzN = alt.n;
  return jetzt;
}

export function netzNull() {
  netzN = 0;
}

export function netzLeeren(p, floats) {
  netzN = 0;
  netzReserve(floats, p);
}
