// The rehabilitation plan checked against the damages, against hand-worked cases: edges of
// ranges, point measures with their 0.10 m tolerance, a line without measures, a project
// without measures, measures that cover nothing.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { abdeckung, massnahmenText, sanierungspruefung, schaedenText } from '../../../page/massn/sanierungspruefung.js';

const achse = [[0, 0, 0], [20, 0, 0]];
const f = (station, klasse, code = 'BAB') => ({ station, code, text: 'Riss', klasse });
const m = (id, leitung, von, bis, reihenfolge = 1) => ({ id, leitung, typ: 'Kurzliner', von, bis, farbe: '#e85a60', reihenfolge });

const P = {
  leitungen: [
    { id: 'H1', achse, inspektionslaenge: 20, feststellungen: [
      f(2.0, 'A'),      // on the start of 2,0–5,0: covered
      f(5.0, 'B'),      // on its end: covered
      f(5.01, 'A'),     // just beyond: uncovered
      f(9.9, 'B'),      // 0,10 m before the point measure at 10,0: covered
      f(9.89, 'A'),     // 0,11 m before it: uncovered
      f(10.12, ' b '),  // 0,10 m beyond the point measure's end 10,02: covered
      f(12, 'C'),       // class C is no severe damage
      f(15, undefined, 'BCA'),
      { code: 'BAB', klasse: 'A' },   // without station: cannot be placed
    ] },
    { id: 'H2', achse, inspektionslaenge: 20, feststellungen: [f(1, 'A'), f(3, 'c')] },
    { id: 'H3', achse, inspektionslaenge: 20, feststellungen: [f(3.5, 'C')] },
  ],
  massnahmen: [
    m('M3', 'H1', 17, 19, 3),       // covers nothing
    m('M1', 'H1', 2, 5, 1),
    m('M2', 'H1', 10, 10.02, 2),    // a point measure
    m('M4', 'H3', 3, 4),            // covers a class C observation: not without observation
    m('M5', 'XX', 0, 20),           // no such line: counted nowhere
    m('M6', 'H1', 18, 18.5, 0),     // covers nothing, first in the execution order
  ],
};

test('damages of class A and B without a measure, measures that cover no observation', () => {
  const r = sanierungspruefung(P);
  assert.deepEqual(r.schaeden.map((s) => s.leitung + ' ' + s.station + ' ' + s.klasse), ['H1 5.01 A', 'H1 9.89 A', 'H2 1 A']);
  assert.deepEqual(r.schaeden.map((s) => [s.l, s.e]), [[0, 2], [0, 4], [1, 0]]);
  assert.deepEqual(r.massnahmen.map((x) => x.id), ['M6', 'M3']);
  assert.deepEqual(r.massnahmen.map((x) => [x.m, x.l]), [[5, 0], [0, 0]]);
});

test('a project without measures leaves every severe damage uncovered', () => {
  const r = sanierungspruefung({ leitungen: P.leitungen });
  assert.equal(r.schaeden.length, 7);
  assert.deepEqual(r.massnahmen, []);
  assert.deepEqual(sanierungspruefung(null), { schaeden: [], massnahmen: [] });
});

test('the stretch a measure covers', () => {
  const faelle = [
    [{ von: 2, bis: 5 }, [2, 5]],
    [{ von: 5, bis: 2 }, [2, 5]],
    [{ von: 10, bis: 10.02 }, [9.9, 10.12]],
    [{ von: 4 }, [3.9, 4.1]],
    [{ bis: 4 }, null],
  ];
  for (const [mm, soll] of faelle) {
    const b = abdeckung(mm);
    if (soll === null) assert.equal(b, null);
    else soll.forEach((x, i) => assert.ok(Math.abs(b[i] - x) < 1e-6, JSON.stringify(mm) + ' ' + b));
  }
});

test('the counts as texts', () => {
  assert.deepEqual([schaedenText(2), schaedenText(1), schaedenText(0)],
    ['2 schwere Schäden ohne Maßnahme', '1 schwerer Schaden ohne Maßnahme', '0 schwere Schäden ohne Maßnahme']);
  assert.deepEqual([massnahmenText(1), massnahmenText(3)], ['1 Maßnahme ohne Schaden', '3 Maßnahmen ohne Schaden']);
});
