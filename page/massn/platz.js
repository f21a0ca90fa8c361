// Where a measure's label goes on the stage: beside the measure's point, or at its stored
// offset, and in the view of all lines clear of the labels placed before it. Pure.

import { mZahl } from './massnahmen.js';

// A position in the layout's own unit, 1/64 px, where a left or top would put the box too.
// Kept in that unit, the box's edges come out exact, so its size reads the same wherever
// it is moved.
export function mLayoutEinheit(v) {
  return String(Math.round(v * 64) / 64);
}

// Taken boxes in a coarse grid over the stage, so that each label is checked only against
// its neighbours: `boxen` holds left, right, top, bottom of each taken box one after the
// other, each cell the indices of the boxes that reach into it. Boxes reaching beyond the
// stage are filed in its border cells.
const M_ZELLE = 64;

export function mGitter(W, H) {
  const nx = Math.max(1, Math.ceil(W / M_ZELLE));
  const ny = Math.max(1, Math.ceil(H / M_ZELLE));
  return { nx, ny, zellen: new Array(nx * ny).fill(null), boxen: [] };
}

function mZelle(v, n) {
  return Math.min(n - 1, Math.max(0, Math.floor(v / M_ZELLE)));
}

function mBoxFrei(g, l, r, o, u) {
  const B = g.boxen;
  const x1 = mZelle(r, g.nx);
  const y1 = mZelle(u, g.ny);
  for (let y = mZelle(o, g.ny); y <= y1; y++) {
    for (let x = mZelle(l, g.nx); x <= x1; x++) {
      const zelle = g.zellen[y * g.nx + x];
      if (!zelle) continue;
      for (let n = 0; n < zelle.length; n++) {
        const j = zelle[n];
        if (B[j] < r && l < B[j + 1] && B[j + 2] < u && o < B[j + 3]) return false;
      }
    }
  }
  return true;
}

function mBoxBelegen(g, l, r, o, u) {
  const j = g.boxen.length;
  g.boxen.push(l, r, o, u);
  const x1 = mZelle(r, g.nx);
  const y1 = mZelle(u, g.ny);
  for (let y = mZelle(o, g.ny); y <= y1; y++) {
    for (let x = mZelle(l, g.nx); x <= x1; x++) {
      const z = y * g.nx + x;
      if (g.zellen[z]) g.zellen[z].push(j);
      else g.zellen[z] = [j];
    }
  }
}

// The vertical shifts tried, in this order, for a label that finds its place taken.
const M_AUSWEICHEN = Object.freeze([-30, 30, -60, 60, -90, 90]);

// Whether the user (or the project) put the measure's label at a place of its own.
export function mGespeichert(m) {
  return Boolean(m.labelOffset) && typeof m.labelOffset === 'object';
}

// Where a label goes: {links, oben} in CSS pixels of the stage, or null when it stays hidden
// (only in the view of all lines, when no free place is left for a label without stored offset).
// Boxes are compared widened by 3 px left and right and 2 px above and below.
export function mLabelPlatz(s, W, H, gesamt, gitter) {
  const { m, i, x, y, w, h } = s;
  const gespeichert = mGespeichert(m);
  const dx = gespeichert ? mZahl(m.labelOffset.x) : 46;
  const dy = gespeichert ? mZahl(m.labelOffset.y) : -40 - (i % 4) * 26;
  const links = Math.max(4, Math.min(x + dx, W - w - 4));
  let oben = Math.max(52, Math.min(y + dy, H - h - 4));
  const l = links - 3;
  const r = links + w + 3;
  if (gesamt && !gespeichert && !mBoxFrei(gitter, l, r, oben - 2, oben + h + 2)) {
    const basis = oben;
    oben = null;
    for (const d of M_AUSWEICHEN) {
      const o = basis + d;
      if (o >= 52 && o + h <= H - 4 && mBoxFrei(gitter, l, r, o - 2, o + h + 2)) {
        oben = o;
        break;
      }
    }
    if (oben === null) return null;
  }
  mBoxBelegen(gitter, l, r, oben - 2, oben + h + 2);
  return { links, oben };
}
