// What the GPU's buffer holds of the scene: the packing without the units not held, the ranges
// a frame draws mapped onto the packed buffer, the budget for units held beyond a frame's need,
// and the nearest depth of a box that decides a unit's level of detail.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { VORHALTEN_ECKEN, imGepackten, neuGehalten, nichtGehalten, packen } from '../../../page/kern/plan-vorhalten.js';
import { naechsteTiefe } from '../../../page/kern/plan-sicht.js';
import { look, mm, persp } from '../../../page/kern/plan-mathe.js';

// n vertices whose first float is their index in the scene.
function szene(n) {
  const d = new Float32Array(9 * n);
  for (let i = 0; i < n; i++) d[9 * i] = i;
  return d;
}
const erste = (d) => Array.from({ length: d.length / 9 }, (_, i) => d[9 * i]);

test('packing leaves out the units not held and keeps the rest in order', () => {
  const u = [{ netz: [2, 5] }, { netz: [5, 6] }, { netz: [8, 10] }];
  const faelle = [
    ['all held', new Set(u), [0, 1, 2, 3, 4, 5, 6, 7, 8, 9]],
    ['none held', new Set(), [0, 1, 6, 7]],
    ['the middle one held', new Set([u[1]]), [0, 1, 5, 6, 7]],
    ['the last one held', new Set([u[2]]), [0, 1, 6, 7, 8, 9]],
  ];
  for (const [was, gehalten, soll] of faelle) {
    const weg = nichtGehalten(u, gehalten);
    const gepackt = packen(szene(10), weg);
    assert.deepEqual(erste(gepackt), soll, was);
    // every range drawn (none inside what is left out) lands on the same vertices
    const gezeichnet = [[0, 2], ...[...gehalten].map((x) => x.netz).sort((a, b) => a[0] - b[0]), [6, 8]];
    for (const [[a, e], [ga, ge]] of gezeichnet.map((b, i) => [b, imGepackten(gezeichnet, weg)[i]])) {
      assert.deepEqual(erste(gepackt).slice(ga, ge), Array.from({ length: e - a }, (_, k) => a + k), `${was}: [${a}, ${e})`);
    }
  }
});

test('units held beyond the frame\'s need stay within the budget', () => {
  const gross = { netz: [0, VORHALTEN_ECKEN] };
  const klein = { netz: [VORHALTEN_ECKEN, VORHALTEN_ECKEN + 10] };
  const noch = { netz: [VORHALTEN_ECKEN + 10, VORHALTEN_ECKEN + 20] };
  assert.deepEqual([...neuGehalten([klein], new Set([noch]))], [noch, klein], 'the earlier one kept while it fits');
  assert.deepEqual([...neuGehalten([klein], new Set([gross]))], [klein], 'over the budget only what the frame needs');
  assert.deepEqual([...neuGehalten([gross, klein], new Set())], [gross, klein], 'what the frame needs, even beyond the budget');
});

test('the nearest depth of a box is that of its nearest corner', () => {
  const M = mm(persp(0.8, 1.5, 0.05, 2000), look([3, -20, 5], [0, 0, 0], [0, 0, 1]));
  const w = (p) => M[3] * p[0] + M[7] * p[1] + M[11] * p[2] + M[15];
  for (const [lo, hi] of [[[-1, -1, -1], [1, 1, 1]], [[2, 5, 0], [9, 6, 0.5]], [[-4, -30, 0], [-3, -25, 1]]]) {
    const ecken = [0, 1, 2, 3, 4, 5, 6, 7].map((k) => [k & 1 ? hi[0] : lo[0], k & 2 ? hi[1] : lo[1], k & 4 ? hi[2] : lo[2]]);
    assert.ok(Math.abs(naechsteTiefe(lo, hi, M) - Math.min(...ecken.map(w))) < 1e-9, JSON.stringify([lo, hi]));
  }
});
