// The position check: how well the site plan's own building outlines match the official
// footprints. Pure.

import { geb3dEcken } from './aufbau.js';
import { ringPunkte } from './ohr.js';

const LAGE_WEITE = 3;         // corners farther from every footprint belong to no building

function abstandZurStrecke(px, py, ax, ay, bx, by) {
  const dx = bx - ax, dy = by - ay;
  const ll = dx * dx + dy * dy;
  let t = ll > 0 ? ((px - ax) * dx + (py - ay) * dy) / ll : 0;
  t = t < 0 ? 0 : t > 1 ? 1 : t;
  const ex = px - (ax + t * dx), ey = py - (ay + t * dy);
  return Math.sqrt(ex * ex + ey * ey);
}

// The plan's corners are filed in square cells, so that a footprint edge is measured only
// against the corners of the cells within 3 m of it.
const LAGE_ZELLE = 8;
const zelle = (ix, iy) => (ix + 0x8000) * 0x10000 + (iy + 0x8000);

// Position check: how far the corners of the site plan's own building outlines lie from
// the official footprints (the bottom edges of the walls), counting the corners within
// 3 m. null when there is nothing to compare. `fuss` are the footprint edges from
// geb3dEcken when they are at hand already.
export function geb3dLagekontrolle(projekt, fuss) {
  const ecken = [];
  for (const umriss of (projekt && Array.isArray(projekt.gebaeude) ? projekt.gebaeude : [])) {
    const pts = ringPunkte(umriss);
    // an outline closed by repeating its first point has that corner once
    const n = pts.length > 1 && Math.abs(pts[0][0] - pts[pts.length - 1][0]) < 0.01 &&
      Math.abs(pts[0][1] - pts[pts.length - 1][1]) < 0.01 ? pts.length - 1 : pts.length;
    for (let i = 0; i < n; i++) ecken.push(pts[i][0], pts[i][1]);
  }
  if (ecken.length === 0) return null;
  const kanten = fuss || geb3dEcken(projekt).fuss;
  if (kanten.length === 0) return null;
  const lage = {
    ecken: Float64Array.from(ecken),
    zellen: new Map(),
    // only edges that reach within 3 m of the corners' box can be near one
    box: [Infinity, Infinity, -Infinity, -Infinity],
    abstand: new Float64Array(ecken.length / 2).fill(Infinity),
  };
  for (let c = 0; c < ecken.length; c += 2) {
    const key = zelle(Math.floor(ecken[c] / LAGE_ZELLE), Math.floor(ecken[c + 1] / LAGE_ZELLE));
    const liste = lage.zellen.get(key);
    if (liste) liste.push(c); else lage.zellen.set(key, [c]);
    lage.box[0] = Math.min(lage.box[0], ecken[c] - LAGE_WEITE);
    lage.box[1] = Math.min(lage.box[1], ecken[c + 1] - LAGE_WEITE);
    lage.box[2] = Math.max(lage.box[2], ecken[c] + LAGE_WEITE);
    lage.box[3] = Math.max(lage.box[3], ecken[c + 1] + LAGE_WEITE);
  }
  kantenMessen(kanten, lage);
  const nah = Array.from(lage.abstand).filter((d) => d <= LAGE_WEITE);
  if (nah.length === 0) return { ecken: 0, gesamt: lage.abstand.length };
  return {
    ecken: nah.length,
    gesamt: lage.abstand.length,
    mittel: nah.reduce((s, d) => s + d, 0) / nah.length,
    max: Math.max(...nah),
  };
}

// Measures the footprint edges near the corners' box against the corners nearby, keeping
// each corner's least distance.
function kantenMessen(kanten, lage) {
  const [bx0, by0, bx1, by1] = lage.box;
  for (let i = 0; i < kanten.length; i += 4) {
    const ax = kanten[i], ay = kanten[i + 1], ex = kanten[i + 2], ey = kanten[i + 3];
    if (Math.max(ax, ex) < bx0 || Math.min(ax, ex) > bx1 || Math.max(ay, ey) < by0 || Math.min(ay, ey) > by1) continue;
    kanteMessen(ax, ay, ex, ey, lage);
  }
}

function kanteMessen(ax, ay, ex, ey, lage) {
  const { ecken, zellen, abstand } = lage;
  const x0 = Math.floor((Math.min(ax, ex) - LAGE_WEITE) / LAGE_ZELLE), x1 = Math.floor((Math.max(ax, ex) + LAGE_WEITE) / LAGE_ZELLE);
  const y0 = Math.floor((Math.min(ay, ey) - LAGE_WEITE) / LAGE_ZELLE), y1 = Math.floor((Math.max(ay, ey) + LAGE_WEITE) / LAGE_ZELLE);
  // A long edge spans more cells than there are corners: then all corners are measured,
  // which changes no distance within 3 m.
  if ((x1 - x0 + 1) * (y1 - y0 + 1) > abstand.length) {
    for (let c = 0; c < ecken.length; c += 2) {
      const d = abstandZurStrecke(ecken[c], ecken[c + 1], ax, ay, ex, ey);
      if (d < abstand[c / 2]) abstand[c / 2] = d;
    }
    return;
  }
  for (let x = x0; x <= x1; x++) {
    for (let y = y0; y <= y1; y++) {
      const liste = zellen.get(zelle(x, y));
      if (!liste) continue;
      for (let k = 0; k < liste.length; k++) {
        const c = liste[k];
        const d = abstandZurStrecke(ecken[c], ecken[c + 1], ax, ay, ex, ey);
        if (d < abstand[c / 2]) abstand[c / 2] = d;
      }
    }
  }
}
