// Which of the scene's triangles the GPU holds: the parts that belong to no unit (building
// outlines, storeys) always, and of the units (lines, manholes; plan-striche.js) those that a
// frame has drawn in full, as long as they fit the budget. A unit out of view or drawn as its
// thin stand-in needs none of its triangles on the GPU, so a large site seen whole keeps a few
// megabytes there instead of its whole scene. The scene stays whole in the page's memory; the
// GPU's buffer is a copy of its held ranges, in the scene's order, packed one after the other.

// Vertices of units kept beyond those the frame needs, at most (about 16 MB at nine floats).
export const VORHALTEN_ECKEN = 466000;

// The ranges [a, e) of n scene vertices that are not held, sorted: those of the units not held.
export function nichtGehalten(einheiten, gehalten) {
  return einheiten.filter((u) => !gehalten.has(u)).map((u) => u.netz).sort((x, y) => x[0] - y[0]);
}

// The scene's vertices (nine floats each) without the ranges not held, packed.
export function packen(daten, weg) {
  const n = daten.length / 9 - weg.reduce((s, [a, e]) => s + e - a, 0);
  const aus = new Float32Array(9 * n);
  let von = 0;
  let nach = 0;
  for (const [a, e] of [...weg, [daten.length / 9, daten.length / 9]]) {
    aus.set(daten.subarray(9 * von, 9 * a), nach);
    nach += 9 * (a - von);
    von = e;
  }
  return aus;
}

// Scene ranges (sorted, none overlapping a range not held) as ranges of the packed buffer.
export function imGepackten(bereiche, weg) {
  const aus = [];
  let w = 0;
  let versatz = 0;
  for (const [a, e] of bereiche) {
    while (w < weg.length && weg[w][1] <= a) versatz += weg[w][1] - weg[w][0], w++;
    aus.push([a - versatz, e - versatz]);
  }
  return aus;
}

// The units held after a frame that needs `noetig` drawn in full: those and, within the budget,
// the ones held before, so that turning back and forth does not upload again and again.
export function neuGehalten(noetig, vorher) {
  const alle = new Set([...vorher, ...noetig]);
  const ecken = (menge) => [...menge].reduce((s, u) => s + u.netz[1] - u.netz[0], 0);
  return ecken(alle) <= Math.max(VORHALTEN_ECKEN, ecken(noetig)) ? alle : new Set(noetig);
}
