// The official 3D buildings' pure part under node: triangulation of faces, the vertices of
// buildings and ground disk, the position check and the summary box's texts.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import * as g from '../../../page/gebaeude3d/rein.js';

const flaeche2d = ([a, b, c], u = 0, v = 1) => ((b[u] - a[u]) * (c[v] - a[v]) - (b[v] - a[v]) * (c[u] - a[u])) / 2;
const mitte = (t) => [0, 1, 2].map((k) => (t[0][k] + t[1][k] + t[2][k]) / 3);

// The L-shaped roof at height 5: 6 × 2 along x, 2 × 4 up y at the west end; area 20.
const L_DACH = [[0, 0, 5], [6, 0, 5], [6, 2, 5], [2, 2, 5], [2, 6, 5], [0, 6, 5]];
const imL = ([x, y]) => (x >= 0 && x <= 6 && y >= 0 && y <= 2) || (x >= 0 && x <= 2 && y >= 0 && y <= 6);
// An arrowhead of area 4 with its dent at (2, 1).
const DART = [[2, 1, 0], [4, 0, 0], [2, 3, 0], [0, 0, 0]];

test('faces become triangles in their dominant plane', () => {
  const faelle = [
    // [what, ring, triangles, area in the plane (u, v), plane]
    ['wall in the plane x = 0', [[0, 0, 0], [0, 4, 0], [0, 4, 3], [0, 0, 3]], 2, 12, [1, 2]],
    ['wall in the plane y = 3, clockwise', [[0, 3, 0], [0, 3, 2.5], [5, 3, 2.5], [5, 3, 0]], 2, 12.5, [0, 2]],
    ['concave L roof', L_DACH, 4, 20, [0, 1]],
    ['concave L roof, clockwise', L_DACH.slice().reverse(), 4, 20, [0, 1]],
    // the dent first: its corner is no ear, the scan goes on from the next
    ['concave quad, reflex corner first', DART, 2, 4, [0, 1]],
    ['concave quad, convex corner first', [DART[3], ...DART.slice(0, 3)], 2, 4, [0, 1]],
    ['collinear points on an edge', [[0, 0, 0], [1, 0, 0], [2, 0, 0], [2, 1, 0], [1, 1, 0], [0, 1, 0]], 4, 2, [0, 1]],
    ['sloping roof plane', [[0, 0, 3], [8, 0, 3], [8, 2, 4.5], [0, 2, 4.5]], 2, 16, [0, 1]],
    ['triangle', [[0, 0, 0], [1, 0, 0], [0, 1, 0]], 1, 0.5, [0, 1]],
    ['two points', [[0, 0, 0], [1, 0, 0]], 0, 0, [0, 1]],
    ['no ring', undefined, 0, 0, [0, 1]],
    ['unusable points are left out', [[0, 0, 0], null, [4, 0, 0], ['x', 1, 0], [4, 4, 0], [0, 4, 0]], 2, 16, [0, 1]],
  ];
  for (const [was, ring, n, flaeche, [u, v]] of faelle) {
    const d = g.geb3dDreiecke(ring);
    assert.equal(d.length, n, was);
    const summe = d.reduce((s, t) => s + Math.abs(flaeche2d(t, u, v)), 0);
    assert.ok(Math.abs(summe - flaeche) < 1e-9, `${was}: area ${summe} instead of ${flaeche}`);
    // every triangle is made of the face's own points
    for (const t of d) for (const p of t) assert.ok(ring.some((q) => JSON.stringify(q) === JSON.stringify(p)), was);
  }
});

test('the concave L roof: every triangle inside the outline, none flipped', () => {
  for (const ring of [L_DACH, L_DACH.slice().reverse()]) {
    const d = g.geb3dDreiecke(ring);
    for (const t of d) {
      assert.ok(imL(mitte(t)), 'triangle outside the L: ' + JSON.stringify(t));
      assert.ok(flaeche2d(t) > 0, 'counter-clockwise in the plane');
    }
  }
});

test('a concave quad: both triangles inside, none flipped, whichever corner comes first', () => {
  for (let k = 0; k < 4; k++) {
    const ring = [...DART.slice(k), ...DART.slice(0, k)];
    for (const r of [ring, ring.slice().reverse()]) {
      for (const t of g.geb3dDreiecke(r)) {
        const [x, y] = mitte(t);
        // inside the arrowhead: above both lower edges, below both upper ones
        assert.ok(y > x / 2 - 1e-9 && y > 2 - x / 2 - 1e-9 && y < 1.5 * x && y < 3 - 1.5 * (x - 2) + 1e-9,
          'triangle outside: ' + JSON.stringify(t));
        assert.ok(flaeche2d(t) > 0, 'counter-clockwise in the plane');
      }
    }
  }
});

test('a self-intersecting face keeps the triangles found before the scan ran dry', () => {
  // Two lobes of opposite turn: the right one's corners are all reflex once the left one
  // sets the orientation.
  const ring = [[0, 0], [6, 6], [6, 4], [6, 2], [6, 0], [0, 6]].map(([x, y]) => [x, y, 0]);
  assert.equal(g.geb3dDreiecke(ring).length, 1);
  // a figure eight with a point on the crossing finds nothing at all
  assert.equal(g.geb3dDreiecke([[0, 0], [3, 3], [6, 0], [6, 6], [3, 3], [0, 6]].map(([x, y]) => [x, y, 0])).length, 0);
});

const ACHSEN = [{ achse: [[0, 0, -1], [10, 0, -1]] }, { achse: [[10, 0, -1], [10, 20, -2]] }];

function haus(id, haupt, x0 = 0) {
  return {
    id, hauptgebaeude: haupt, hoehe: 7.5,
    flaechen: [
      { art: 'wand', ring: [[x0, 0, 0], [x0 + 10, 0, 0], [x0 + 10, 0, 4], [x0, 0, 4]] },
      { art: 'wand', ring: [[x0 + 10, 0, 0], [x0 + 10, 8, 0], [x0 + 10, 8, 4], [x0 + 10, 0, 4]] },
      { art: 'wand', ring: [[x0 + 10, 8, 0], [x0, 8, 0], [x0, 8, 4], [x0 + 10, 8, 4]] },
      { art: 'giebel', ring: [[x0, 8, 0], [x0, 0, 0], [x0, 0, 4], [x0, 8, 4]] },
      { art: 'dach', ring: L_DACH.map(([x, y]) => [x0 + x, y, 7.5]) },
    ],
  };
}

test('vertices: buildings first with colour by kind and building, then the ground disk of 64 triangles', () => {
  const P = { leitungen: ACHSEN, umgebung: { radius: 40, gebaeude3d: [haus('A', true), haus('B', false, 20), 'kein Gebäude'] } };
  const e = g.geb3dEcken(P);
  // per house four walls of two triangles and the L roof of four
  assert.equal(e.haeuser, 2 * (4 * 2 + 4) * 3);
  assert.equal(e.anzahl, e.haeuser + 64 * 3);
  assert.equal(e.daten.length, e.anzahl * 9);
  const ecke = (i) => Array.from(e.daten.subarray(i * 9, i * 9 + 9));
  const farbe = (i) => ecke(i).slice(6).map((x) => Math.round(x * 100) / 100);
  assert.deepEqual(farbe(0), [0.95, 0.91, 0.82]);            // wall of the main building
  assert.deepEqual(farbe(4 * 6), [0.86, 0.36, 0.28]);        // its roof (after four walls)
  assert.deepEqual(farbe(3 * 6), [0.95, 0.91, 0.82]);        // "giebel" counts as a wall
  assert.deepEqual(farbe(36), [0.78, 0.78, 0.76]);           // wall of the other building
  assert.deepEqual(farbe(36 + 4 * 6), [0.62, 0.42, 0.38]);   // its roof
  for (let i = 0; i < e.anzahl; i++) {
    const v = ecke(i);
    assert.ok(Math.abs(Math.hypot(v[3], v[4], v[5]) - 1) < 1e-6, 'unit normal at vertex ' + i);
  }
  assert.deepEqual(ecke(0).slice(3, 6).map(Math.abs), [0, 1, 0]);   // the south wall faces along y
  // the roof of the second building, lying flat: its normal points straight up or down
  assert.deepEqual(ecke(36 + 4 * 6).slice(3, 6).map(Math.abs), [0, 0, 1]);
  // a sloping roof plane: rising 1.5 m over 2 m, its normal leans by 3 : 4
  const schraeg = g.geb3dEcken({ umgebung: { gebaeude3d: [{ id: 'S', flaechen: [{ art: 'dach', ring: [[0, 0, 3], [8, 0, 3], [8, 2, 4.5], [0, 2, 4.5]] }] }] } });
  const n = Array.from(schraeg.daten.subarray(3, 6));
  const soll = n[2] > 0 ? [0, -0.6, 0.8] : [0, 0.6, -0.8];
  assert.ok(n.every((x, k) => Math.abs(x - soll[k]) < 1e-6), 'sloping normal ' + n);
  const boden = ecke(e.haeuser);
  assert.deepEqual(boden.slice(2, 9).map((x) => Math.round(x * 100) / 100), [-0.02, 0, 0, 1, 0.42, 0.55, 0.4]);
  // centre: mean of all axis points; rim at 0.75 × 40 = 30 m from it
  assert.ok(Math.abs(boden[0] - 7.5) < 1e-5 && Math.abs(boden[1] - 5) < 1e-5);
  const rand = ecke(e.haeuser + 1);
  assert.ok(Math.abs(Math.hypot(rand[0] - 7.5, rand[1] - 5) - 30) < 1e-4);
});

test('vertices: many faces and one larger than the writing block come out whole and in order', () => {
  // a round roof of 4500 corners and 4000 small walls
  const rund = Array.from({ length: 4500 }, (_, i) => [10 * Math.cos(i / 4500 * 2 * Math.PI), 10 * Math.sin(i / 4500 * 2 * Math.PI), 6]);
  const waende = Array.from({ length: 4000 }, (_, i) => ({ art: 'wand', ring: [[i, 0, 0], [i + 1, 0, 0], [i + 1, 0, 3], [i, 0, 3]] }));
  const P = { leitungen: ACHSEN, umgebung: { gebaeude3d: [
    { id: 'A', flaechen: waende.slice(0, 2000) }, { id: 'B', flaechen: [{ art: 'dach', ring: rund }] }, { id: 'C', flaechen: waende.slice(2000) },
  ] } };
  const e = g.geb3dEcken(P);
  const soll = [...waende.slice(0, 2000), { ring: rund }, ...waende.slice(2000)].flatMap((f) => g.geb3dDreiecke(f.ring).flat());
  assert.equal(e.haeuser, 3 * (4498 + 4000 * 2));
  assert.equal(soll.length, e.haeuser);
  for (let i = 0; i < e.haeuser; i++) {
    const ist = e.daten.subarray(9 * i, 9 * i + 3);
    if (soll[i].some((x, k) => Math.fround(x) !== ist[k])) assert.fail(`vertex ${i}: ${Array.from(ist)} instead of ${soll[i]}`);
  }
});

test('no buildings: no vertices, no ground disk', () => {
  for (const P of [{}, { umgebung: null }, { umgebung: { gebaeude3d: {} } }, { umgebung: { gebaeude3d: [] } },
    { umgebung: { gebaeude3d: [{ id: 'leer', flaechen: [] }] } }]) {
    const e = g.geb3dEcken({ leitungen: ACHSEN, ...P });
    assert.equal(e.anzahl, 0, JSON.stringify(P));
  }
  assert.equal(g.geb3dListe({ umgebung: { gebaeude3d: 'viele' } }).length, 0);
});

test('ground disk radius: three quarters of the fetched radius, 60 when missing, between 30 and 120 m', () => {
  for (const [radius, soll] of [[20, 30], [400, 120], [undefined, 45], [0, 45], [100, 75], ['80', 60], [-50, 30]]) {
    assert.equal(g.geb3dScheibe({ leitungen: ACHSEN, umgebung: { radius } }).radius, soll, String(radius));
  }
  assert.deepEqual(g.geb3dScheibe({ leitungen: [], umgebung: {} }).mitte, [0, 0]);
});

test('position check against the site plan outlines', () => {
  const amtlich = { gebaeude3d: [haus('A', true)] };   // footprint 0..10 × 0..8
  const faelle = [
    ['no outlines', undefined, null],
    // the west face is a "giebel", no footprint: the west corners lie on the south and north walls
    ['outline 5 cm off in x', [[[0.05, 0, 0], [10.05, 0, 0], [10.05, 8, 0], [0.05, 8, 0]]],
      { ecken: 4, gesamt: 4, mittel: 0.025, max: 0.05 }],
    ['one corner 2 m off, one 4 m off', [[[0, 0, 0], [10, 0, 0], [12, 4, 0], [0, 12, 0]]],
      { ecken: 3, gesamt: 4, mittel: 2 / 3, max: 2 }],
    ['all beyond 3 m', [[[30, 30, 0], [40, 30, 0]]], { ecken: 0, gesamt: 2 }],
    // a closed outline (first point repeated within 1 cm) counts that corner once
    ['closed outline', [[[0, 0, 0], [10, 0, 0], [10, 8, 0], [0, 8, 0], [0.004, 0, 0]]],
      { ecken: 4, gesamt: 4, mittel: 0, max: 0 }],
  ];
  for (const [was, gebaeude, soll] of faelle) {
    const r = g.geb3dLagekontrolle({ gebaeude, umgebung: amtlich });
    if (soll === null) { assert.equal(r, null, was); continue; }
    assert.equal(r.ecken, soll.ecken, was);
    assert.equal(r.gesamt, soll.gesamt, was);
    for (const k of ['mittel', 'max']) {
      if (soll[k] === undefined) assert.equal(r[k], undefined, was);
      else assert.ok(Math.abs(r[k] - soll[k]) < 1e-9, `${was}: ${k} ${r[k]}`);
    }
  }
  // a corner on the "giebel" face's bottom edge is 4 m from the nearest wall
  assert.deepEqual(g.geb3dLagekontrolle({ gebaeude: [[[0, 4, 0]]], umgebung: amtlich }), { ecken: 0, gesamt: 1 });
  // no wall at all: nothing to compare with
  const nurDach = { gebaeude3d: [{ id: 'D', flaechen: [{ art: 'dach', ring: L_DACH }] }] };
  assert.equal(g.geb3dLagekontrolle({ gebaeude: [[[0, 0, 0]]], umgebung: nurDach }), null);
});

test('summary box texts', () => {
  const u = {
    gebaeude3d: [haus('DEHE06AL0000Xk2', true), haus('B', false, 20)], radius: 50,
    hoehenbezug: 'Höhen relativ zur Geländeoberkante', quelle: 'HVBG', abgerufen: '2026-03-10',
  };
  const text = (zeilen) => zeilen.map((z) => z.teile.map((t) => (t.umbruch ? '\n' : '') + t.text).join(''));
  const mit = g.geb3dBoxZeilen({ umgebung: u }, { ecken: 7, gesamt: 9, mittel: 0.044, max: 0.126 });
  assert.deepEqual(text(mit), [
    '2 Gebäude im Umkreis von 50 m · Hauptgebäude DEHE06AL0000Xk2, 7,5 m hoch',
    'Lagekontrolle: DXF-Gebäudeumriss ↔ amtlicher Umriss im Mittel 4 cm, höchstens 13 cm (7 von 9 Ecken)',
    'Höhen relativ zur Geländeoberkante\nQuelle: HVBG · abgerufen 10.03.2026',
  ]);
  assert.equal(mit[1].farbe, '#7fe0b0');
  assert.equal(mit[0].teile[0].fett, true);
  assert.equal(mit[2].klein, true);
  assert.equal(g.geb3dBoxZeilen({ umgebung: u }, { ecken: 2, gesamt: 4, mittel: 0.31, max: 1 })[1].farbe, '#ffb86b');
  const keine = g.geb3dBoxZeilen({ umgebung: u }, { ecken: 0, gesamt: 4 });
  assert.equal(text(keine)[1], 'Lagekontrolle: Keine DXF-Gebäudeecke liegt näher als 3 m an einem amtlichen Gebäude – Lage bitte prüfen.');
  assert.equal(keine[1].farbe, '#ffb86b');
  // no check line without a check; no radius names 0 m; no main building, no date
  const ohne = { gebaeude3d: [haus('B', false)], radius: undefined, quelle: 'Q', hoehenbezug: 'H' };
  assert.deepEqual(text(g.geb3dBoxZeilen({ umgebung: ohne }, null)), ['1 Gebäude im Umkreis von 0 m', 'H\nQuelle: Q']);
  assert.equal(text(g.geb3dBoxZeilen({ umgebung: { ...ohne, radius: 12.345 } }, null))[0], '1 Gebäude im Umkreis von 12,35 m');
  // a note instead of the summary when there are no buildings; nothing at all without either
  assert.deepEqual(text(g.geb3dBoxZeilen({ umgebung: { gebaeude3d: [], hinweis: 'Keine LoD2-Daten für dieses Gebiet' } }, null)),
    ['Keine LoD2-Daten für dieses Gebiet']);
  assert.equal(g.geb3dBoxZeilen({ umgebung: { gebaeude3d: [] } }, null), null);
  assert.equal(g.geb3dBoxZeilen({}, null), null);
});

test('the mode cycle', () => {
  assert.deepEqual(['halb', 'voll', 'aus'].map(g.naechsterModus), ['voll', 'aus', 'halb']);
});
