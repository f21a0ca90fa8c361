// The measures module's pure logic, without a browser: the module's reading functions with a
// project of the test's own and the core's metre text.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import * as M from '../../../page/massn/massnahmen.js';
import { meterText } from '../../../page/kern/hilfen.js';

function modul(P) {
  return {
    mBereich: (m, l) => M.mBereich(m, l, meterText),
    massnahmenVon: (l) => M.massnahmenVon(P, l),
    mSummen: M.mSummen,
    hexFarbe: M.hexFarbe,
  };
}

const LINIE = { id: 'L1', inspektionslaenge: 10.85 };

test('range texts', () => {
  const m = modul({ leitungen: [LINIE], massnahmen: [] });
  const faelle = [
    [{ von: 0, bis: 10.85 }, 'gesamte Leitung (0,00–10,85 m)'],
    [{ von: 0.004, bis: 10.846 }, 'gesamte Leitung (0,00–10,85 m)'],   // within 5 mm at both ends
    [{ von: 0.006, bis: 10.85 }, '0,01–10,85 m'],
    [{ von: 0, bis: 10.84 }, '0,00–10,84 m'],
    [{ von: 0.2, bis: 0.23 }, 'bei 0,20 m'],                            // shorter than 5 cm: a point
    [{ von: 8.4, bis: 8.4 }, 'bei 8,40 m'],
    [{ von: 1.2, bis: 3.45 }, '1,20–3,45 m'],
    [{ von: 1.2, bis: 1.25 }, '1,20–1,25 m'],                           // exactly 5 cm spans a range
  ];
  for (const [mm, text] of faelle) assert.equal(m.mBereich(mm, LINIE), text, JSON.stringify(mm));
});

test('measures of a line: only its own, in execution order, missing positions first, ties as stored', () => {
  const massnahmen = [
    { id: 'a', leitung: 'L1', reihenfolge: 2 },
    { id: 'b', leitung: 'L2', reihenfolge: 1 },
    { id: 'c', leitung: 'L1', reihenfolge: 1 },
    { id: 'd', leitung: 'L1' },
    { id: 'e', leitung: 'L1', reihenfolge: 2 },
    null,
    { id: 'f', leitung: 'weg', reihenfolge: 1 },
    { id: 'g', leitung: 7, reihenfolge: 1 },
  ];
  const m = modul({ leitungen: [LINIE, { id: 'L2' }, { id: 7 }], massnahmen });
  const ids = (l) => Array.from(m.massnahmenVon(l), (x) => x.id);
  assert.deepEqual(ids(LINIE), ['d', 'c', 'a', 'e']);
  assert.deepEqual(ids({ id: 'L2' }), ['b']);
  assert.deepEqual(ids({ id: 7 }), ['g']);
  assert.deepEqual(ids({ id: 'L3' }), []);
  // a changed list is read again
  massnahmen.push({ id: 'h', leitung: 'L2', reihenfolge: 0 });
  assert.deepEqual(ids({ id: 'L2' }), ['h', 'b']);
  assert.deepEqual(modul({ leitungen: [LINIE] }).massnahmenVon(LINIE).length, 0);
});

test('sums per procedure: by summed length, then count; point-only procedures have no length', () => {
  const m = modul({ leitungen: [], massnahmen: [] });
  const s = m.mSummen([
    { typ: 'Fräsarbeiten', von: 2, bis: 2, farbe: '#ffb347' },
    { typ: 'Kurzliner', von: 1, bis: 1.6, farbe: '#e85a60' },
    { typ: 'Streckenliner', von: 0, bis: 12.5, farbe: '#4c8dff' },
    { typ: 'Fräsarbeiten', von: 3, bis: 3.01, farbe: '#000000' },
    { typ: 'Kurzliner', von: 4, bis: 4.6, farbe: '#ffffff' },
    { typ: 'Sonstige Maßnahme', von: 5, bis: 5, farbe: '#e9a3d2' },
    { von: 1, bis: 2, farbe: '#123456' },
  ]);
  assert.deepEqual(JSON.parse(JSON.stringify(s)).map((g) => [g.typ, g.farbe, g.anzahl, Math.round(g.laenge * 100) / 100, g.nurPunkte]), [
    ['Streckenliner', '#4c8dff', 1, 12.5, false],
    ['Kurzliner', '#e85a60', 2, 1.2, false],
    ['', '#123456', 1, 1, false],
    ['Fräsarbeiten', '#ffb347', 2, 0, true],
    ['Sonstige Maßnahme', '#e9a3d2', 1, 0, true],
  ]);
});

test('colours', () => {
  const m = modul({ leitungen: [], massnahmen: [] });
  const faelle = [
    ['#4c8dff', [0x4c / 255, 0x8d / 255, 1]],
    ['#FFB347', [1, 0xb3 / 255, 0x47 / 255]],
    ['#fff', [0.9, 0.4, 0.4]],
    ['4c8dff', [0.9, 0.4, 0.4]],
    ['#4c8dffaa', [0.9, 0.4, 0.4]],
    ['#4c8dfg', [0.9, 0.4, 0.4]],
    [undefined, [0.9, 0.4, 0.4]],
  ];
  for (const [h, rgb] of faelle) assert.deepEqual(Array.from(m.hexFarbe(h)), rgb, String(h));
});

test('label places: beside the point or at the stored offset, inside the stage, clear of others in the view of all lines', async () => {
  const { mGitter, mLabelPlatz } = await import('../../../page/massn/platz.js');
  const W = 800, H = 600;
  const label = (x, y, mehr = {}) => ({ m: {}, i: 0, x, y, w: 100, h: 20, ...mehr });
  const faelle = [
    // [what, labels placed one after the other, view of all lines, their places]
    ['beside the point, the rows of a line stepped up', [label(200, 300), label(200, 300, { i: 1 })], false,
      [{ links: 246, oben: 260 }, { links: 246, oben: 234 }]],
    ['kept inside the stage', [label(790, 20), label(-50, 700)], false, [{ links: 696, oben: 52 }, { links: 4, oben: 576 }]],
    ['at the stored offset', [label(200, 300, { m: { labelOffset: { x: -120, y: 15 } } })], false, [{ links: 80, oben: 315 }]],
    ['overlapping labels of one line stay where they are', [label(200, 300), label(200, 300, { i: 4 })], false,
      [{ links: 246, oben: 260 }, { links: 246, oben: 260 }]],
    ['in the view of all lines the second moves up, then down', [label(200, 300), label(200, 300), label(200, 300)], true,
      [{ links: 246, oben: 260 }, { links: 246, oben: 230 }, { links: 246, oben: 290 }]],
    ['a label without a free place stays hidden', Array.from({ length: 8 }, () => label(200, 300)), true,
      [260, 230, 290, 200, 320, 170, 350].map((oben) => ({ links: 246, oben })).concat([null])],
    ['a stored offset takes its place even when it is taken', [label(200, 300), label(0, 0, { m: { labelOffset: { x: 246, y: 260 } } })], true,
      [{ links: 246, oben: 260 }, { links: 246, oben: 260 }]],
  ];
  for (const [was, labels, gesamt, plaetze] of faelle) {
    const gitter = mGitter(W, H);
    assert.deepEqual(labels.map((s) => mLabelPlatz(s, W, H, gesamt, gitter)), plaetze, was);
  }
});
