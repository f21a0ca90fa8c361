// What the GPU's buffer holds of the scene: the packing without the units not held, the ranges
// a frame draws mapped onto the packed buffer, the budget for units held beyond a frame's need,
// and the nearest depth of a box that decides a unit's level of detail.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { VORHALTEN_ECKEN, abbilden, auslegen, neuGehalten, segmente } from '../../../page/kern/plan-vorhalten.js';
import { naechsteTiefe } from '../../../page/kern/plan-sicht.js';
import { look, mm, persp } from '../../../page/kern/plan-mathe.js';

// n vertices whose first float is their index in the scene.
function szene(n) {
  const d = new Float32Array(9 * n);
  for (let i = 0; i < n; i++) d[9 * i] = i;
  return d;
}
const erste = (d) => Array.from({ length: d.length / 9 }, (_, i) => d[9 * i]);

test('the buffer holds the parts of no unit first, then the units laid out or appended', () => {
  const u = [{ netz: [2, 5] }, { netz: [5, 6] }, { netz: [8, 10] }];
  const faelle = [
    // [what, units laid out, units appended after, what the buffer holds in order]
    ['all laid out', u, [], [0, 1, 6, 7, 2, 3, 4, 5, 8, 9]],
    ['none', [], [], [0, 1, 6, 7]],
    ['the middle one', [u[1]], [], [0, 1, 6, 7, 5]],
    ['the last one laid out, the first appended', [u[2]], [u[0]], [0, 1, 6, 7, 8, 9, 2, 3, 4]],
  ];
  for (const [was, gelegt, dazu, soll] of faelle) {
    const l = auslegen(szene(10), u, gelegt, 10);
    const puffer = Array.from(erste(l.daten));
    for (const x of dazu) {
      l.platz.set(x, puffer.length);
      for (let i = x.netz[0]; i < x.netz[1]; i++) puffer.push(i);
    }
    assert.deepEqual(puffer, soll, was);
    // every range drawn from what is held lands on the same vertices
    const { segmente: segs } = segmente(10, u, l.platz);
    const gezeichnet = [[0, 2], ...[...l.platz.keys()].map((x) => x.netz).sort((a, b) => a[0] - b[0]), [6, 8]]
      .sort((a, b) => a[0] - b[0]).reduce((z, b) => (z.length && z[z.length - 1][1] === b[0] ? (z[z.length - 1][1] = b[1], z) : [...z, b.slice()]), []);
    const imPuffer = abbilden(gezeichnet, segs).flatMap(([a, e]) => puffer.slice(a, e));
    assert.deepEqual(imPuffer, gezeichnet.flatMap(([a, e]) => Array.from({ length: e - a }, (_, k) => a + k)), was + ': the ranges drawn');
  }
});

test('units held beyond the frame\'s need stay within the budget', () => {
  const gross = { netz: [0, VORHALTEN_ECKEN] };
  const klein = { netz: [VORHALTEN_ECKEN, VORHALTEN_ECKEN + 10] };
  const noch = { netz: [VORHALTEN_ECKEN + 10, VORHALTEN_ECKEN + 20] };
  const menge = (s) => [...s].sort((a, b) => a.netz[0] - b.netz[0]);
  const faelle = [
    // [what, needed now, a wider view's, held before, held after]
    ['the earlier one kept while it fits', [klein], [klein], [noch], [klein, noch]],
    ['a wider view\'s units held along', [klein], [klein, noch], [], [klein, noch]],
    ['over the budget only what the frame needs', [klein], [klein], [gross], [klein]],
    ['a wider view much larger than the need is left out', [klein], [gross, klein], [], [klein]],
    ['what the frame needs, even beyond the budget', [gross, klein], [gross, klein], [], [gross, klein]],
  ];
  for (const [was, noetig, vorrat, vorher, soll] of faelle) {
    assert.deepEqual(menge(neuGehalten(noetig, vorrat, new Set(vorher))), soll, was);
  }
});

test('the nearest depth of a box is that of its nearest corner', () => {
  const M = mm(persp(0.8, 1.5, 0.05, 2000), look([3, -20, 5], [0, 0, 0], [0, 0, 1]));
  const w = (p) => M[3] * p[0] + M[7] * p[1] + M[11] * p[2] + M[15];
  for (const [lo, hi] of [[[-1, -1, -1], [1, 1, 1]], [[2, 5, 0], [9, 6, 0.5]], [[-4, -30, 0], [-3, -25, 1]]]) {
    const ecken = [0, 1, 2, 3, 4, 5, 6, 7].map((k) => [k & 1 ? hi[0] : lo[0], k & 2 ? hi[1] : lo[1], k & 4 ? hi[2] : lo[2]]);
    assert.ok(Math.abs(naechsteTiefe(lo, hi, M) - Math.min(...ecken.map(w))) < 1e-9, JSON.stringify([lo, hi]));
  }
});
