// The pure parts of the small feature modules under node: an observation's damage class, the
// photos of the surroundings that have a place in the plan and their place texts, and the
// storeys that count with the outline their frame follows.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { skHexMisch, skKlasse } from '../../../page/schaeden/klassen.js';
import { uAlle, uBezugText, uPlatzierte } from '../../../page/umgebung/fotos.js';
import { geschossListe, geschossPunkt, geschossUmriss } from '../../../page/geschosse/haeuser.js';
import { meterText } from '../../../page/kern/hilfen.js';

test('damage classes: written in any case and with spaces; anything else has none', () => {
  const faelle = [['A', 'A'], [' b ', 'B'], ['c', 'C'], ['D', null], ['', null], [null, null], [undefined, null], [1, null], ['AB', null]];
  for (const [klasse, soll] of faelle) assert.equal(skKlasse({ klasse }), soll, String(klasse));
  assert.equal(skKlasse(null), null);
  // a class colour mixed into the toolbar's button colour, as the filter's active buttons show it
  assert.equal(skHexMisch('#e5484d', 0.35, '#192b40'), '#603545');
  assert.equal(skHexMisch('#ffffff', 1, '#000000'), '#ffffff');
});

test('photos of the surroundings: records, placed ones in list order, place texts', () => {
  const P = {
    umgebungsfotos: [
      { id: 'a', punkt: [1, 2, 3], bezug: { art: 'schacht', name: 'S 4' } },
      null,
      { id: 'b', punkt: [1, 2], bezug: { art: 'frei' } },
      { id: 'c', punkt: ['1', '2', '0.5'], bezug: { art: 'leitung', leitung: 'GL 01', station: 12.5 } },
      'kein Satz',
      { id: 'd', punkt: [0, 0, NaN] },
      { id: 'e', punkt: [0, 0, 0], bezug: { art: 'leitung', leitung: 'GL 02', station: '' } },
      { id: 'f', punkt: [0, 0, 0] },
    ],
  };
  assert.deepEqual(uAlle(P).map((r) => r.id), ['a', 'b', 'c', 'd', 'e', 'f']);
  assert.deepEqual(uPlatzierte(P).map((r) => r.id), ['a', 'c', 'e', 'f']);
  assert.deepEqual(uAlle({}), []);
  assert.deepEqual(uAlle(null), []);
  assert.deepEqual(uAlle(P).map((r) => uBezugText(r, meterText)), [
    'an Schacht S 4', 'noch nicht im Plan', 'an Leitung GL 01 bei 12,50 m', 'noch nicht im Plan', 'an Leitung GL 02', 'frei im Plan',
  ]);
});

test('storeys: only entries with an outline and storeys count; the outline closed once, its corners', () => {
  const quadrat = [[0, 0], [4, 0], [4, 2], [0, 2]];
  const P = {
    gebaeude: [quadrat, [...quadrat, [0.005, 0]]],
    geschosse: [
      { gebaeude: 0, name: '4', stockwerke: [{ name: 'EG', boden: 0, lichteHoehe: 2.5 }] },
      { gebaeude: 1, stockwerke: [] },
      { gebaeude: 5, stockwerke: [{ name: 'EG' }] },
      { gebaeude: '1', stockwerke: [{ name: 'EG' }] },
      null,
      { gebaeude: 1, name: 'Garage', stockwerke: [{ name: 'KG', boden: -2, lichteHoehe: 2 }] },
    ],
  };
  assert.deepEqual(geschossListe(P).map((g) => g.name), ['4', 'Garage']);
  assert.deepEqual(geschossListe({ geschosse: [{ gebaeude: 0, stockwerke: [{}] }] }), []);
  const offen = geschossUmriss(quadrat);
  assert.deepEqual(offen.ring, [...quadrat, [0, 0]]);
  assert.deepEqual(offen.ecken, quadrat);
  // an outline that ends within a centimetre of its start is closed already
  const zu = geschossUmriss(P.gebaeude[1]);
  assert.equal(zu.ring.length, 5);
  assert.deepEqual(zu.ecken, quadrat);
  assert.deepEqual(geschossUmriss([[1, 1], 'x', [3, 1]]).ecken, [[1, 1], [3, 1]]);
  assert.deepEqual(geschossUmriss([]), { ring: [], ecken: [] });
  assert.deepEqual(geschossPunkt(P, P.geschosse[0]), [2, 1]);
});
