// Leaving out the pieces of the plan's vertex buffer that lie outside the camera's view: the
// cut into pieces, and that a piece is left out only when none of its triangles can show.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { STUECK_ECKEN, sichtbareBereiche, stueckeBilden } from '../../../page/kern/plan-sicht.js';
import { look, mm, persp } from '../../../page/kern/plan-mathe.js';

// Vertices at the given positions (normal and colour zero).
function ecken(punkte) {
  const d = new Float32Array(punkte.length * 9);
  punkte.forEach((p, i) => d.set(p, i * 9));
  return d;
}

// The camera at (0, -20, 5) looking at the origin, as the plan's frame sets it up.
const M = mm(persp(0.8, 1.5, 0.05, 2000), look([0, -20, 5], [0, 0, 0], [0, 0, 1]));

function clip(p) {
  return [0, 1, 2, 3].map((r) => M[r] * p[0] + M[4 + r] * p[1] + M[8 + r] * p[2] + M[12 + r]);
}

test('pieces: whole triangles, never across a line\'s range, each with the box of its vertices', () => {
  const n = STUECK_ECKEN * 2 + 30;
  const d = ecken(Array.from({ length: n }, (_, i) => [i, -i, i % 7]));
  const st = stueckeBilden(d, [9, STUECK_ECKEN + 3, n]);
  assert.deepEqual(st.map((s) => [s.a, s.e]), [[0, 9], [9, STUECK_ECKEN + 3], [STUECK_ECKEN + 3, 2 * STUECK_ECKEN + 3], [2 * STUECK_ECKEN + 3, n]]);
  assert.ok(st.every((s) => (s.e - s.a) % 3 === 0 && s.e - s.a <= STUECK_ECKEN));
  assert.deepEqual([st[1].lo, st[1].hi], [[9, -(STUECK_ECKEN + 2), 0], [STUECK_ECKEN + 2, -9, 6]]);
  assert.deepEqual(stueckeBilden(new Float32Array(0), []), []);
});

test('in view, out of view, and skipped ranges', () => {
  // one triangle per case, each its own piece (cut at every third vertex)
  const faelle = [
    ['at the target', [[0, 0, 0], [1, 0, 0], [0, 0, 1]], true],
    ['far left of the view', [[-200, 0, 0], [-199, 0, 0], [-200, 0, 1]], false],
    ['behind the camera', [[0, -40, 5], [1, -40, 5], [0, -40, 6]], false],
    ['beyond the far plane', [[0, 2500, 0], [1, 2500, 0], [0, 2500, 1]], false],
    ['across the left edge', [[-200, 0, 0], [0, 0, 0], [-200, 0, 1]], true],
    ['outside left and below, its box reaching into the view', [[-200, 0, 0], [-199, 0, 0], [0, 0, -200]], true],
    ['a large triangle whose corners all lie outside, around the view', [[-500, 10, -500], [500, 10, -500], [0, 10, 800]], true],
  ];
  const d = ecken(faelle.flatMap((f) => f[1]));
  const st = stueckeBilden(d, faelle.map((f, i) => 3 * i));
  const sicht = sichtbareBereiche(st, M);
  const gezeigt = (i) => sicht.some(([a, e]) => a <= 3 * i && 3 * i + 3 <= e);
  faelle.forEach(([was, , soll], i) => assert.equal(gezeigt(i), soll, was));
  // what is left out lies wholly beyond one plane of the view in clip space
  faelle.forEach(([was, punkte], i) => {
    if (gezeigt(i)) return;
    const c = punkte.map(clip);
    const jenseits = [0, 1, 2].some((k) => c.every((q) => q[k] > q[3]) || c.every((q) => q[k] < -q[3]));
    assert.ok(jenseits, was);
  });
  // neighbouring pieces in view are drawn in one range; a skipped range leaves its pieces out
  const alle = sichtbareBereiche(st, null);
  assert.deepEqual(alle, [[0, 3 * faelle.length]]);
  assert.deepEqual(sichtbareBereiche(st, null, [[3, 9]]), [[0, 3], [9, 3 * faelle.length]]);
  assert.deepEqual(sichtbareBereiche(st, M, [[0, 3]]), [[12, 3 * faelle.length]]);
});
