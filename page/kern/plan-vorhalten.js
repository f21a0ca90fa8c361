// Which of the scene's triangles the GPU holds: the parts that belong to no unit (building
// outlines, storeys) always, and of the units (lines, manholes; plan-striche.js) those that
// frames drew in full, within a budget. A unit out of view or drawn as its thin stand-in needs
// none of its triangles on the GPU, so a large site seen whole keeps a few megabytes there
// instead of its whole scene. The scene stays whole in the page's memory; the GPU's buffer
// holds a copy of the parts of no unit at its start, then units one after the other: a unit
// that comes into view is appended, and only when the buffer is full is it laid out anew with
// what the view needs (plan-render.js does the uploads).

// Vertices of units held beyond those a frame needs, at most (about 16 MB at nine floats).
export const VORHALTEN_ECKEN = 466000;

const ecken = (einheiten) => einheiten.reduce((s, u) => s + u.netz[1] - u.netz[0], 0);

// The scene's n vertices as segments [a, e) in order, each with where the buffer holds it
// (gpu, a vertex index) or null: the ranges of no unit packed from 0 on, then the units at the
// places given (a Map unit → index). Yields the segments and the vertices of the parts of no unit.
export function segmente(n, einheiten, platz) {
  const sortiert = [...einheiten].sort((x, y) => x.netz[0] - y.netz[0]);
  const aus = [];
  let von = 0;
  let fest = 0;
  for (const u of sortiert) {
    if (u.netz[0] > von) { aus.push({ a: von, e: u.netz[0], gpu: fest }); fest += u.netz[0] - von; }
    aus.push({ a: u.netz[0], e: u.netz[1], gpu: platz.has(u) ? platz.get(u) : null });
    von = u.netz[1];
  }
  if (n > von) { aus.push({ a: von, e: n, gpu: fest }); fest += n - von; }
  return { segmente: aus, fest };
}

// Scene ranges (sorted, each within held segments) as ranges of the buffer, those that
// follow each other there joined.
export function abbilden(bereiche, segs) {
  const aus = [];
  let s = 0;
  for (const [a, e] of bereiche) {
    for (let x = a; x < e;) {
      while (segs[s].e <= x) s++;
      const seg = segs[s];
      const bis = Math.min(e, seg.e);
      const g = seg.gpu + (x - seg.a);
      const letzter = aus[aus.length - 1];
      if (letzter && letzter[1] === g) letzter[1] += bis - x;
      else aus.push([g, g + bis - x]);
      x = bis;
    }
  }
  return aus;
}

// The n vertices of the scene without any of its units, then the units given, copied one
// after the other; with each of these units' place in it.
export function auslegen(daten, alle, einheiten, n) {
  const { segmente: segs, fest } = segmente(n, alle, new Map());
  const aus = new Float32Array(9 * (fest + ecken(einheiten)));
  for (const s of segs) if (s.gpu !== null) aus.set(daten.subarray(9 * s.a, 9 * s.e), 9 * s.gpu);
  const platz = new Map();
  let ende = fest;
  for (const u of einheiten) {
    aus.set(daten.subarray(9 * u.netz[0], 9 * u.netz[1]), 9 * ende);
    platz.set(u, ende);
    ende += u.netz[1] - u.netz[0];
  }
  return { daten: aus, platz, ende };
}

// The units a new layout holds when a frame needs `noetig` drawn in full: with them `vorrat`,
// what a somewhat wider view would need (so that a turning camera rarely has to append), unless
// it is much more; and the ones held before, within the budget or as many again.
export function neuGehalten(noetig, vorrat, vorher) {
  const basis = new Set([...noetig, ...(ecken(vorrat) <= Math.max(VORHALTEN_ECKEN, 4 * ecken(noetig)) ? vorrat : [])]);
  const alle = new Set([...basis, ...vorher]);
  return ecken([...alle]) <= Math.max(VORHALTEN_ECKEN, 2 * ecken([...basis])) ? alle : basis;
}
