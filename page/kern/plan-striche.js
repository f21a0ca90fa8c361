// Stand-ins for what is thinner than a pixel on screen: a line (its tube and all it carries)
// as its axis drawn with lines, a manhole as its rings and posts drawn with lines. They are
// built with the scene, nine floats per vertex like it, two vertices per segment. A frame
// draws a unit's stand-in instead of its triangles where the whole unit is that thin (level of
// detail, chosen per frame, no rebuild); plan-render.js draws them.

import { aussenRadius } from './plan-rohr.js';
import { rohrFarben } from './farben.js';
import { rohrZustand } from './wechsel.js';
import { planLinienDaten } from './plan-linien.js';

// A line whose tube is thinner than this on screen (its diameter, canvas pixels) is drawn as
// its axis; a manhole narrower than SCHACHT_PIXEL as lines.
export const ROHR_PIXEL = 1;
export const SCHACHT_PIXEL = 2;

// Straight up: lines have no surface to light; this lights them as a pipe's crown is lit.
const OBEN = [0, 0, 1];

export const striche = { daten: new Float32Array(9 * 4096), n: 0 };

// The units of the last build: { netz: [a, e) of the scene's vertices, strich: [a, e) of the
// stand-ins', lo, hi: the box, breite: the width in metres that decides, schwelle: pixels }.
export let einheiten = [];

export function stricheLeeren() {
  striche.n = 0;
  einheiten = [];
}

function punkt(p, c) {
  if ((striche.n + 1) * 9 > striche.daten.length) {
    const d = new Float32Array(striche.daten.length * 2);
    d.set(striche.daten);
    striche.daten = d;
  }
  const d = striche.daten;
  const i = striche.n * 9;
  d[i] = p[0]; d[i + 1] = p[1]; d[i + 2] = p[2];
  d[i + 3] = OBEN[0]; d[i + 4] = OBEN[1]; d[i + 5] = OBEN[2];
  d[i + 6] = c[0]; d[i + 7] = c[1]; d[i + 8] = c[2];
  striche.n++;
}

function box(punkte, rand) {
  const lo = [Infinity, Infinity, Infinity];
  const hi = [-Infinity, -Infinity, -Infinity];
  for (const p of punkte) {
    for (let k = 0; k < 3; k++) {
      const x = Number(p[k]) || 0;
      if (x - rand < lo[k]) lo[k] = x - rand;
      if (x + rand > hi[k]) hi[k] = x + rand;
    }
  }
  return { lo, hi };
}

// A line whose triangles are netz: its axis, segment by segment in the colour of the tube in
// force at the segment's middle (brightness as the tube's), or of the thin axis with tubes off.
export function strichLinie(line, netz, hell, rohre, achsFarbe) {
  const a = striche.n;
  const pts = line.achse;
  const daten = planLinienDaten(line);
  let breite = 2 * aussenRadius((Number(line.dn) || 150) / 2000);
  for (const w of daten.wirksame) {
    const dn = w.typ === 'dn' ? Number(w.wert) : 0;
    if (dn > 0) breite = Math.max(breite, 2 * aussenRadius(dn / 2000));
  }
  let laenge = 0;
  const gesamt = pts.reduce((s, p, i) => (i ? s + Math.hypot(p[0] - pts[i - 1][0], p[1] - pts[i - 1][1], p[2] - pts[i - 1][2]) : 0), 0) || 1;
  const L = Number(line.inspektionslaenge) > 0 ? Number(line.inspektionslaenge) : gesamt;
  for (let i = 0; i + 1 < pts.length; i++) {
    const l = Math.hypot(pts[i + 1][0] - pts[i][0], pts[i + 1][1] - pts[i][1], pts[i + 1][2] - pts[i][2]);
    let c = achsFarbe;
    if (rohre) {
      const aussen = rohrFarben(rohrZustand(line, (laenge + l / 2) / gesamt * L, daten.wirksame).material)[0];
      c = [aussen[0] * hell, aussen[1] * hell, aussen[2] * hell];
    }
    punkt(pts[i], c);
    punkt(pts[i + 1], c);
    laenge += l;
  }
  // arrows, branches and revision openings stand up to about half a metre off the axis
  const { lo, hi } = box([...pts, ...(line.abzweige || []).flatMap((z) => (z && Array.isArray(z.spitze) ? [z.spitze] : []))], breite / 2 + 0.5);
  einheiten.push({ netz, strich: [a, striche.n], lo, hi, breite: rohre ? breite : 0.07, schwelle: ROHR_PIXEL });
}

// A manhole whose triangles are netz: its two rings of 32 segments and its 8 posts.
export function strichSchacht(s, netz, oben, unten, col) {
  const a = striche.n;
  const m = s.mitte;
  const r = Number(s.radius) || 0;
  const ring = (z, k) => [m[0] + r * Math.cos(k * Math.PI / 16), m[1] + r * Math.sin(k * Math.PI / 16), z];
  for (const z of [oben, unten]) {
    for (let k = 0; k < 32; k++) { punkt(ring(z, k), col); punkt(ring(z, k + 1), col); }
  }
  for (let k = 0; k < 32; k += 4) { punkt(ring(unten, k), col); punkt(ring(oben, k), col); }
  const { lo, hi } = box([[m[0], m[1], oben], [m[0], m[1], unten]], r + 0.03);
  einheiten.push({ netz, strich: [a, striche.n], lo, hi, breite: 2 * r, schwelle: SCHACHT_PIXEL });
}
