// Placing things on a line: stations, clock positions, the rounded path and its axes,
// revision openings and the material colours, imported straight from the page core.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { bahnAchsen, bahnPunkt, istRevi, markerPos, pointAt, rohrBahn } from '../../../page/kern/plan-geometrie.js';
import { dot } from '../../../page/kern/plan-mathe.js';
import { rohrFarben } from '../../../page/kern/farben.js';
import { ANS } from '../../../page/kern/einstellungen.js';

function nahe(ist, soll, text) {
  assert.equal(ist.length, soll.length, text);
  for (let i = 0; i < soll.length; i++) assert.ok(Math.abs(ist[i] - soll[i]) < 1e-6, `${text}: ${JSON.stringify(ist)} statt ${JSON.stringify(soll)}`);
}

test('pointAt places stations in proportion to the axis and clamps them to the ends', () => {
  const knick = { achse: [[0, 0, 0], [10, 0, 0], [10, 5, 0]], inspektionslaenge: 30 };
  const ohneL = { achse: [[0, 0, 0], [10, 0, 0], [10, 5, 0]] };
  const nullSegment = { achse: [[0, 0, 0], [0, 0, 0], [4, 0, 0]], inspektionslaenge: 4 };
  const punkt = { achse: [[1, 1, 1], [1, 1, 1]], inspektionslaenge: 2 };
  const faelle = [
    [knick, 10, [5, 0, 0], 'station scaled from 30 m onto a 15 m axis'],
    [knick, 25, [10, 2.5, 0], 'second segment'],
    [knick, 40, [10, 5, 0], 'past the end'],
    [knick, -3, [0, 0, 0], 'before the start'],
    [ohneL, 12, [10, 2, 0], 'axis length stands in for a missing inspection length'],
    [nullSegment, 0, [0, 0, 0], 'zero-length segment at the start'],
    [nullSegment, 2, [2, 0, 0], 'after a zero-length segment'],
    [punkt, 1, [1, 1, 1], 'an axis of zero length gives its point, not NaN'],
  ];
  const ist = faelle.map(([l, s]) => pointAt(l, s));
  faelle.forEach((f, i) => nahe(ist[i], f[2], f[3]));
});

test('markerPos puts clock positions on the wall seen in inspection direction', () => {
  const ost = { achse: [[0, 0, 0], [10, 0, 0]], inspektionslaenge: 10 };
  const senkrecht = { achse: [[0, 0, 0], [0, 0, 5]], inspektionslaenge: 5 };
  const r = 0.1 * 1.05;
  const s60 = Math.sin(Math.PI / 3) * r;
  const faelle = [
    [ost, { station: 5, uhr: [12] }, [5, 0, r], '12 o\'clock is the crown'],
    [ost, { station: 5, uhr: [0] }, [5, 0, r], '0 is placed as 12'],
    [ost, { station: 5, uhr: [3] }, [5, -r, 0], '3 o\'clock is on the right (south when looking east)'],
    [ost, { station: 5, uhr: [6] }, [5, 0, -r], '6 o\'clock is the invert'],
    [ost, { station: 5, uhr: [9] }, [5, r, 0], '9 o\'clock is on the left'],
    [ost, { station: 5, uhr: [2, 4] }, [5, -s60, r / 2], 'a range is placed at its first value'],
    [ost, { station: 5, uhr: [15] }, [5, -r, 0], 'hours taken modulo 12'],
    [ost, { station: 5 }, [5, 0, 0], 'without a clock position on the axis'],
    [ost, { station: 12, uhr: [12] }, [10, 0, r], 'past the end at the end'],
    [senkrecht, { station: 2.5, uhr: [3] }, [0, 0, 2.5], 'a vertical stretch keeps the point on the axis'],
  ];
  const ist = faelle.map(([l, e]) => markerPos(l, e, 0.1));
  faelle.forEach((f, i) => nahe(ist[i], f[2], f[3]));
});

test('bahnPunkt rounds bends with a quadratic curve and is straight elsewhere', () => {
  const bahn = { achse: [[0, 0, 0], [4, 0, 0], [4, 4, 0]], inspektionslaenge: 8 };
  const kurz = { achse: [[0, 0, 0], [0.5, 0, 0], [0.5, 2, 0]], inspektionslaenge: 2.5 };
  const faelle = [
    [bahn, 2, [2, 0, 0], 'straight stretch'],
    [bahn, 4, [3.92, 0.08, 0], 'middle of the bend (corner radius 0.32)'],
    [bahn, 3.68, [3.68, 0, 0], 'the bend starts 0.32 m before the corner'],
    [bahn, 4.32, [4, 0.32, 0], 'and ends 0.32 m after it'],
    [bahn, 99, [4, 4, 0], 'past the end'],
    [kurz, 0.5, [0.465, 0.035, 0], 'radius 0.28 × the shorter segment (0.14 m)'],
  ];
  const ist = faelle.map(([l, s]) => bahnPunkt(rohrBahn(l), s));
  faelle.forEach((f, i) => nahe(ist[i], f[2], f[3]));
});

test('bahnAchsen carries the previous up through a vertical stretch instead of twisting', () => {
  const r = (() => {
    // east, straight up, then east again: the vertical stretch has no "up" of its own
    const b = rohrBahn({ achse: [[0, 0, 0], [3, 0, 0], [3, 0, 3], [6, 0, 3]], inspektionslaenge: 9 });
    let oben = null;
    let minDot = 1;
    let mitte = null;
    for (let s = 0; s <= 9; s += 0.05) {
      const a = bahnAchsen(b, s, oben);
      if (oben) minDot = Math.min(minDot, dot(oben, a.oben));
      oben = a.oben;
      if (Math.abs(s - 4.5) < 0.02) mitte = a;
    }
    const start = bahnAchsen(rohrBahn({ achse: [[0, 0, 0], [0, 0, 3], [3, 0, 3]], inspektionslaenge: 6 }), 0.5, null);
    const gerade = bahnAchsen(rohrBahn({ achse: [[0, 0, 0], [10, 0, 0]], inspektionslaenge: 10 }), 5, null);
    return { minDot, mitte, start, gerade };
  })();
  assert.ok(r.minDot > 0.9, 'consecutive rings turn by at most a little: ' + r.minDot);
  nahe(r.mitte.f, [0, 0, 1], 'vertical direction');
  nahe(r.mitte.oben, [-1, 0, 0], 'up on the vertical stretch is the up carried in from the bend');
  nahe(r.start.oben, [0, 1, 0], 'a line that starts vertically uses north as up');
  nahe(r.gerade.f, [1, 0, 0], 'direction east');
  nahe(r.gerade.oben, [0, 0, 1], 'up');
  nahe(r.gerade.rechts, [0, -1, 0], 'right is south when looking east');
});

test('istRevi recognises the spellings of revision and cleaning openings', () => {
  const faelle = [
    ['Revisionsöffnung', true], ['Revisions-Öffnung', true], ['Reinigungsoeffnung', true],
    ['REVISIONSÖFFNUNG bei 3 m', true], ['Revi. Öffnung', true], ['Revi - - oeffnung', true],
    ['Reinigungs - Öffnung', true], ['Revisionsoeffnung DN 100', true],
    ['Revision', false], ['Öffnung im Scheitel', false], ['Reinigung Öffnung', false],
    ['Revisionsschacht', false], ['Reinigungs.öffnung', false], [undefined, false],
  ];
  const ist = faelle.map(([t]) => istRevi(t === undefined ? {} : { code: 'BDB', text: t }));
  faelle.forEach(([t, soll], i) => assert.equal(ist[i], soll, String(t)));
});

test('rohrFarben picks the material group in both colour schemes', () => {
  const faelle = [
    ['Steinzeug', 0.27, 0.64], ['Beton', 0.56, 0.53], ['PVC-U', 0.26, 0.77], ['Kunststoff', 0.26, 0.77],
    ['PE', 0.26, 0.77], ['PP', 0.26, 0.77], ['Grauguss', 0.55, 0.25], ['gg', 0.55, 0.25],
    ['Unbekannt', 0.46, 0.59], [undefined, 0.46, 0.59], ['Steinzeug mit PVC-Stutzen', 0.27, 0.64],
  ];
  const vorher = ANS.real;
  const ist = faelle.map(([m]) => {
    ANS.real = false;
    const t = rohrFarben(m);
    ANS.real = true;
    return [t, rohrFarben(m)];
  });
  ANS.real = vorher;
  faelle.forEach(([m, technisch, realistisch], i) => {
    assert.equal(ist[i][0][0][0], technisch, 'technisch ' + m);
    assert.equal(ist[i][1][0][0], realistisch, 'realistisch ' + m);
    assert.equal(ist[i][0].length, 2, 'outer and inner wall');
  });
});
