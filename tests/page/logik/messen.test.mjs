// Measuring in the plan: the ray under a tap, what it hits, and the figures between two points
// with their German texts, on known coordinates.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { invertiere, naechsterAufStrecke, strahl } from '../../../page/messen/strahl.js';
import { strahlFlaeche, triff } from '../../../page/messen/treffer.js';
import { achsStrecke, messTexte, messung, promilleText } from '../../../page/messen/masse.js';
import { look, mm, persp } from '../../../page/kern/plan-mathe.js';

const nahe = (a, b, eps = 1e-6) => a.every((x, i) => Math.abs(x - b[i]) < eps);

// A camera 30 m above (5, 0, 0), looking straight down with north up, on a 800 × 600 canvas.
const B = 800;
const H = 600;
const M = mm(persp(0.8, B / H, 0.05, 2000), look([5, -0.001, 30], [5, 0, 0], [0, 0, 1]));
function project(p) {
  const x = M[0] * p[0] + M[4] * p[1] + M[8] * p[2] + M[12];
  const y = M[1] * p[0] + M[5] * p[1] + M[9] * p[2] + M[13];
  const w = M[3] * p[0] + M[7] * p[1] + M[11] * p[2] + M[15];
  return [(x / w * 0.5 + 0.5) * B, (1 - (y / w * 0.5 + 0.5)) * H, w];
}
const sichtAuf = (p, dx = 0, dy = 0) => {
  const q = project(p);
  return { project, px: q[0] + dx, py: q[1] + dy, tol: 24, ray: strahl(M, q[0] + dx, q[1] + dy, B, H) };
};

const P = {
  leitungen: [
    { id: 'H1', achse: [[0, 0, -2], [10, 0, -2.05], [10, 6, -2.08]], inspektionslaenge: 16 },
    { id: 'H2', achse: [[0, 8, -1.5], [4, 8, -1.5]], inspektionslaenge: 4 },
  ],
  schaechte: [{ name: 'S1', mitte: [0, 0, 0], radius: 0.5, sohle: -2.1 }],
  gebaeude: [[[14, -4, 0], [20, -4, 0], [20, 4, 0], [14, 4, 0], [14, -4, 0]]],
};

test('the inverse matrix and the ray under a projected point', () => {
  const inv = invertiere(M);
  const I = mm(M, inv);
  I.forEach((x, i) => assert.ok(Math.abs(x - (i % 5 === 0 ? 1 : 0)) < 1e-9, 'element ' + i));
  assert.equal(invertiere(new Array(16).fill(0)), null);
  const ziel = [3, 2, -2];
  const q = project(ziel);
  const r = strahl(M, q[0], q[1], B, H);
  // the point lies on the ray
  const s = (ziel[2] - r.o[2]) / r.d[2];
  assert.ok(nahe([r.o[0] + r.d[0] * s, r.o[1] + r.d[1] * s], ziel.slice(0, 2), 1e-4));
  assert.equal(naechsterAufStrecke(r, [0, 2, -2], [6, 2, -2]).toFixed(4), '0.5000');
});

test('a tap hits a pipe, a manhole, an outline, or nothing', () => {
  const rohr = triff(P, sichtAuf([5, 0, -2.025], 0, 3));
  assert.equal(rohr.art, 'leitung');
  assert.equal(rohr.id, 'H1');
  assert.ok(Math.abs(rohr.achsMeter - 5) < 0.05 && Math.abs(rohr.p[1]) < 1e-9, JSON.stringify(rohr));
  // beyond the bend: the distance along the axis counts the first segment whole
  const zweiter = triff(P, sichtAuf([10, 3, -2.065]));
  assert.ok(Math.abs(zweiter.achsMeter - 13.0001) < 0.01, JSON.stringify(zweiter));
  // a tap on the manhole's ring snaps to its cover's centre
  const schacht = triff(P, sichtAuf([0.45, 0.2, 0]));
  assert.deepEqual([schacht.art, schacht.name, schacht.p], ['schacht', 'S1', [0, 0, 0]]);
  const haus = triff(P, sichtAuf([20, 1, 0], 4, 0));
  assert.equal(haus.art, 'gebaeude');
  assert.ok(nahe(haus.p, [20, haus.p[1], 0], 1e-6));
  // far from everything, and no official buildings: no ground either
  assert.equal(triff(P, sichtAuf([5, 4, 0])), null);
});

test('with official buildings a tap lands on a roof, else on the ground disk at height 0', () => {
  const dach = { art: 'dach', ring: [[6, 3, 5], [9, 3, 5], [9, 6, 5], [6, 6, 5]] };
  const Q = { ...P, umgebung: { gebaeude3d: [{ id: 'DE1', flaechen: [dach] }] } };
  const roof = triff(Q, sichtAuf([7.5, 4.5, 5]));
  assert.deepEqual([roof.art, roof.id], ['gebaeude3d', 'DE1']);
  assert.ok(nahe(roof.p, [7.5, 4.5, 5], 1e-4), JSON.stringify(roof.p));
  const boden = triff(Q, sichtAuf([5, 4, 0]));
  assert.equal(boden.art, 'boden');
  assert.ok(nahe(boden.p, [5, 4, 0], 1e-4));
  // a ray beside a polygon's plane point misses it
  assert.equal(strahlFlaeche({ o: [0, 0, 10], d: [0, 0, -1] }, dach.ring), null);
});

test('distances, height difference, length along the line and slope', () => {
  const a = { art: 'leitung', l: 0, p: [2, 0, -2.01], achsMeter: 2 };
  const b = { art: 'leitung', l: 0, p: [10, 4, -2.0666], achsMeter: 14 };
  const r = messung(P, a, b);
  assert.ok(Math.abs(r.gerade - Math.hypot(8, 4, 0.0566)) < 1e-9);
  assert.ok(Math.abs(r.waagerecht - Math.hypot(8, 4)) < 1e-9);
  assert.ok(Math.abs(r.entlang - 12) < 1e-3, String(r.entlang));
  // 5,66 cm over 12 m of horizontal pipe
  assert.ok(Math.abs(r.gefaelle - 0.0566 / 12 * 1000) < 0.01, String(r.gefaelle));
  assert.deepEqual(messTexte(r), ['Abstand 8,94 m', 'waagerecht 8,94 m', 'Höhenunterschied 0,06 m', 'entlang der Leitung 12,00 m', 'Gefälle 4,7 ‰']);
  // points of two lines, or of a manhole: no length along a line
  const s = { art: 'schacht', name: 'S1', p: [0, 0, 0] };
  assert.deepEqual(messTexte(messung(P, s, a)), ['Abstand 2,84 m', 'waagerecht 2,00 m', 'Höhenunterschied 2,01 m']);
  assert.equal(messTexte(messung(P, a, { ...b, l: 1 })).length, 3);
  // a vertical stretch has no slope
  assert.equal(messung({ leitungen: [{ achse: [[0, 0, 0], [0, 0, -3]] }] }, { art: 'leitung', l: 0, p: [0, 0, 0], achsMeter: 0 },
    { art: 'leitung', l: 0, p: [0, 0, -3], achsMeter: 3 }).gefaelle, undefined);
  assert.deepEqual(achsStrecke([[0, 0, 0], [3, 4, 0], [3, 4, 12]], 2, 11), { laenge: 9, waagerecht: 3 });
  assert.equal(promilleText(8.5), '8,5 ‰');
  assert.equal(messTexte({ gerade: 1234.567, waagerecht: 0, hoehe: -1 })[0], 'Abstand 1.234,57 m');
});
