// The vertices of a project's official buildings and of the ground disk under them, and the
// buildings' footprint edges for the position check, found on one walk through the faces. Pure.

import { DREI, ohrIndizes, ringLesen, X, Y, Z } from './ohr.js';

const FARBE = {
  dachHaupt: [0.86, 0.36, 0.28],
  dach: [0.62, 0.42, 0.38],
  wandHaupt: [0.95, 0.91, 0.82],
  wand: [0.78, 0.78, 0.76],
  boden: [0.42, 0.55, 0.4],
};
const SCHEIBE_TEILE = 64;
const SCHEIBE_Z = -0.02;
const LAGE_HOEHE = 0.3;       // footprint edges lie this close above the building's lowest point
const LAGE_KANTE = 0.05;      // shorter footprint edges are noise

// The buildings of a project: the records of `umgebung.gebaeude3d` that are objects.
export function geb3dListe(projekt) {
  const u = projekt && projekt.umgebung;
  const g = u && typeof u === 'object' ? u.gebaeude3d : undefined;
  return Array.isArray(g) ? g.filter((b) => b && typeof b === 'object') : [];
}

// The wall edges of the building at hand (six numbers each), grown as needed and kept, as the
// scratch space of the ear clipping.
let KANTEN = new Float64Array(6 * 64);

// The ground disk: radius from the fetched area (three quarters of it, 60 m when missing,
// kept between 30 and 120 m) round the mean of all line axis points.
export function geb3dScheibe(projekt) {
  const u = projekt && projekt.umgebung && typeof projekt.umgebung === 'object' ? projekt.umgebung : {};
  let r = Number(u.radius);
  if (!Number.isFinite(r) || r === 0) r = 60;
  const radius = Math.min(120, Math.max(30, 0.75 * r));
  let sx = 0, sy = 0, k = 0;
  const leitungen = projekt && Array.isArray(projekt.leitungen) ? projekt.leitungen : [];
  for (const l of leitungen) {
    for (const p of (l && Array.isArray(l.achse) ? l.achse : [])) {
      if (!Array.isArray(p)) continue;
      const x = Number(p[0]), y = Number(p[1]);
      if (!Number.isFinite(x) || !Number.isFinite(y)) continue;
      sx += x; sy += y; k++;
    }
  }
  return { radius, mitte: k ? [sx / k, sy / k] : [0, 0] };
}

// All vertices (nine floats: position, normal, colour) of the buildings and then of the
// ground disk, handed piece by piece to `ziel`: `ziel.anfang(floats)` once with the most
// floats to come, then `ziel.teil(stueck, vorher)` with each filled piece of a kept block and
// the floats handed over before it. Gives `haeuser`, the vertices of the buildings, `anzahl`,
// all vertices, the ground disk and `fuss`, the footprint edges for the position check
// (ax, ay, ex, ey each), found on the same walk through the faces. Everything is read from
// the project once: a neighbourhood has tens of thousands of faces. The kept block spares
// the page an array of all vertices: fresh memory costs a page fault per 4 KB written, and
// the vertices of a town fill thousands of pages.
//
// Each long loop sits in a function of its own: the engine compiles a hot loop while it
// runs, and code after it in the same function, not run yet, would throw that work away.
export function geb3dAufbau(projekt, ziel) {
  const liste = geb3dListe(projekt);
  const grenze = obergrenzen(liste);
  const fuss = { kanten: new Float64Array(4 * grenze.wandKanten), anzahl: 0 };
  AB.ziel = ziel;
  AB.vorher = 0;
  if (grenze.dreiecke > 0) ziel.anfang((grenze.dreiecke + SCHEIBE_TEILE) * 27);
  let o = 0;
  for (let b = 0; b < liste.length; b++) o = hausSchreiben(liste[b], o, fuss);
  const kanten = fuss.kanten.subarray(0, 4 * fuss.anzahl);
  const haeuser = (AB.vorher + o) / 9;
  const scheibe = haeuser > 0 ? geb3dScheibe(projekt) : null;
  if (scheibe) abgeben(scheibeSchreiben(scheibe, platz(o, SCHEIBE_TEILE)));
  AB.ziel = null;
  return { haeuser, anzahl: AB.vorher / 9, scheibe, fuss: kanten };
}

// The same with all vertices in one array `daten`.
export function geb3dEcken(projekt) {
  let daten = new Float32Array(0);
  const e = geb3dAufbau(projekt, {
    anfang: (floats) => { daten = new Float32Array(floats); },
    teil: (stueck, vorher) => daten.set(stueck, vorher),
  });
  return { ...e, daten: daten.subarray(0, e.anzahl * 9) };
}

// The walk's kept block of vertices, where its pieces go, and how many floats went there.
const AB = { block: new Float32Array(0), ziel: null, vorher: 0 };
// 16,384 triangles (1.8 MB) a piece: with a quarter of that, the GPU process spent about
// 200 ms more CPU on the same upload of a town; larger pieces saved nothing more.
const BLOCK_DREIECKE = 16384;

// Hands the block's first o floats over; gives the offset to write on at: 0.
function abgeben(o) {
  if (o > 0) AB.ziel.teil(AB.block.subarray(0, o), AB.vorher);
  AB.vorher += o;
  return 0;
}

// Room in the block for k more triangles after float o: hands the block over when it is
// too full, and grows it for a face larger than it; gives the offset to write on at.
function platz(o, k) {
  if (o + 27 * k <= AB.block.length) return o;
  o = abgeben(o);
  if (27 * k > AB.block.length) AB.block = new Float32Array(27 * Math.max(k, BLOCK_DREIECKE));
  return o;
}

// Triangles of all faces together, at most (a face of n points gives at most n − 2), and
// edges of all walls: so that each array is made once at its size.
function obergrenzen(liste) {
  let dreiecke = 0, wandKanten = 0;
  for (let b = 0; b < liste.length; b++) {
    const flaechen = liste[b].flaechen;
    if (!Array.isArray(flaechen)) continue;
    for (let k = 0; k < flaechen.length; k++) {
      const f = flaechen[k];
      if (!f || typeof f !== 'object' || !Array.isArray(f.ring)) continue;
      if (f.ring.length > 2) dreiecke += f.ring.length - 2;
      if (f.art === 'wand') wandKanten += f.ring.length;
    }
  }
  return { dreiecke, wandKanten };
}

// One building's faces as triangles into the block from float o on, its footprint edges
// after those in `fuss`; gives the offset after its vertices.
function hausSchreiben(haus, o, fuss) {
  const flaechen = haus.flaechen;
  if (!Array.isArray(flaechen)) return o;
  const haupt = haus.hauptgebaeude === true;
  let zmin = Infinity, kanten = 0;
  for (let k = 0; k < flaechen.length; k++) {
    const f = flaechen[k];
    if (!f || typeof f !== 'object') continue;
    const n = ringLesen(f.ring);
    for (let i = 0; i < n; i++) if (Z[i] < zmin) zmin = Z[i];
    if (f.art === 'wand') kanten = kantenMerken(n, kanten);
    if (n < 3) continue;
    const farbe = f.art === 'dach' ? (haupt ? FARBE.dachHaupt : FARBE.dach) : (haupt ? FARBE.wandHaupt : FARBE.wand);
    o = dreieckeSchreiben(ohrIndizes(n), farbe[0], farbe[1], farbe[2], platz(o, n - 2));
  }
  fussKantenFinden(kanten, zmin + LAGE_HOEHE, fuss);
  return o;
}

// The k triangles in DREI as vertices with the triangle's unit normal and the colour into the
// block from float o on; gives the offset after them.
function dreieckeSchreiben(k, r, g, b, o) {
  const px = X, py = Y, pz = Z, drei = DREI, daten = AB.block;
  for (let t = 0; t < 3 * k; t += 3) {
    const a = drei[t], e = drei[t + 1], c = drei[t + 2];
    const ux = px[e] - px[a], uy = py[e] - py[a], uz = pz[e] - pz[a];
    const vx = px[c] - px[a], vy = py[c] - py[a], vz = pz[c] - pz[a];
    let nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
    const l = Math.sqrt(nx * nx + ny * ny + nz * nz);
    if (l > 0) { nx /= l; ny /= l; nz /= l; }
    for (let j = 0; j < 3; j++) {
      const q = drei[t + j];
      daten[o] = px[q]; daten[o + 1] = py[q]; daten[o + 2] = pz[q];
      daten[o + 3] = nx; daten[o + 4] = ny; daten[o + 5] = nz;
      daten[o + 6] = r; daten[o + 7] = g; daten[o + 8] = b;
      o += 9;
    }
  }
  return o;
}

// Keeps the edges of the wall in X, Y, Z after the building's first `kanten` ones; gives
// their new number.
function kantenMerken(n, kanten) {
  if (KANTEN.length < 6 * (kanten + n)) {
    const mehr = new Float64Array(12 * (kanten + n));
    mehr.set(KANTEN.subarray(0, 6 * kanten));
    KANTEN = mehr;
  }
  const px = X, py = Y, pz = Z, ka = KANTEN;
  for (let i = 0, o = 6 * kanten; i < n; i++, o += 6) {
    const e = i + 1 === n ? 0 : i + 1;
    ka[o] = px[i]; ka[o + 1] = py[i]; ka[o + 2] = pz[i];
    ka[o + 3] = px[e]; ka[o + 4] = py[e]; ka[o + 5] = pz[e];
  }
  return kanten + n;
}

// Of the building's wall edges, the footprint ones: both ends below `hoehe` (close above the
// building's lowest point), longer than the noise.
function fussKantenFinden(kanten, hoehe, fuss) {
  const ka = KANTEN, aus = fuss.kanten;
  let m = 4 * fuss.anzahl;
  for (let o = 0; o < 6 * kanten; o += 6) {
    if (!(ka[o + 2] < hoehe && ka[o + 5] < hoehe)) continue;
    const dx = ka[o + 3] - ka[o], dy = ka[o + 4] - ka[o + 1];
    if (dx * dx + dy * dy <= LAGE_KANTE * LAGE_KANTE) continue;
    aus[m] = ka[o]; aus[m + 1] = ka[o + 1]; aus[m + 2] = ka[o + 3]; aus[m + 3] = ka[o + 4];
    m += 4;
  }
  fuss.anzahl = m / 4;
}

function scheibeSchreiben(scheibe, o) {
  const daten = AB.block;
  const [mx, my] = scheibe.mitte;
  const r = scheibe.radius;
  const [br, bg, bb] = FARBE.boden;
  for (let i = 0; i < SCHEIBE_TEILE; i++) {
    const w0 = (i / SCHEIBE_TEILE) * 2 * Math.PI, w1 = ((i + 1) / SCHEIBE_TEILE) * 2 * Math.PI;
    const rand = [mx, my, mx + r * Math.cos(w0), my + r * Math.sin(w0), mx + r * Math.cos(w1), my + r * Math.sin(w1)];
    for (let j = 0; j < 6; j += 2) {
      daten[o] = rand[j]; daten[o + 1] = rand[j + 1]; daten[o + 2] = SCHEIBE_Z;
      daten[o + 3] = 0; daten[o + 4] = 0; daten[o + 5] = 1;
      daten[o + 6] = br; daten[o + 7] = bg; daten[o + 8] = bb;
      o += 9;
    }
  }
  return o;
}
