// The condition report's pure parts without a browser: number texts, classes, the line
// graphic's geometry, page breaking, and the blocks' markup with the core's own helpers.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { datumText, meterText, stationText, uhrText, videozeitText, zahlText } from '../../../page/bericht/zahlen.js';
import { klassenText, schlimmsteKlasse, symbolFarbe, zaehleKlassen } from '../../../page/bericht/klassen.js';
import { G, grafikFormen, stationAufAchse, stationsTeilung, uhrSpannen, xVon, yVon } from '../../../page/bericht/grafik.js';
import { umbrechen } from '../../../page/bericht/umbruch.js';
import { leitungsEnden, kopfFelder, uebersicht } from '../../../page/bericht/inhalt.js';
import { leitungsBloecke, projektBloecke } from '../../../page/bericht/markup.js';
import { SK } from '../../../page/schaeden/klassen.js';
import { esc } from '../../../page/kern/hilfen.js';
import { dnText, materialText, wechselText, wirksameWechsel } from '../../../page/kern/wechsel.js';
import { mBereich, massnahmenVon } from '../../../page/massn/massnahmen.js';

const KIND = { BAB: [0.97, 0.44, 0.44] };
const H = { SK, KIND, dnText, materialText, wechselText, wirksameWechsel, massnahmenVon, mBereich,
  richtungText: (l) => (l.fliessrichtung === 'mit' ? 'in Fließrichtung' : 'unbekannt') };

test('German numbers, stations, clock positions, times and dates', () => {
  const faelle = [
    [zahlText(1234.5, 2), '1.234,50'], [zahlText('7', 0), '7'], [zahlText(undefined, 2), '–'], [zahlText('x', 2), '–'],
    [stationText(0), '0,00'], [stationText(2.345), '2,35'], [meterText(10.85), '10,85 m'], [meterText(null), '–'],
    [uhrText([11, 1]), '11–1'], [uhrText([0]), '12'], [uhrText(undefined), '–'], [uhrText([]), '–'],
    [videozeitText({ xmlZeit: '00:01:12' }), '00:01:12'], [videozeitText({}), '–'],
    [datumText('2026-03-10'), '10.03.2026'], [datumText('2026-03-10T08:00:00Z'), '10.03.2026'],
    [datumText(new Date(2027, 0, 5)), '05.01.2027'], [datumText('gestern'), 'gestern'],
  ];
  assert.deepEqual(faelle.map(([ist]) => ist), faelle.map(([, soll]) => soll));
});

test('classes: counts, summary, worst class and the plan\'s symbol colours', () => {
  const obs = [{ klasse: 'A' }, { klasse: ' b ' }, { klasse: 'a' }, { klasse: 'D', code: 'BAB' }, {}, null];
  const n = zaehleKlassen(obs, SK);
  assert.deepEqual(n, { A: 2, B: 1, C: 0, ohne: 3 });
  assert.equal(klassenText(n, SK), '2 × sehr stark, 1 × mittel');
  assert.equal(klassenText(zaehleKlassen([{}], SK), SK), 'keine Schäden mit Schadensklasse');
  assert.equal(schlimmsteKlasse(n, SK), 'A');
  assert.equal(schlimmsteKlasse({ A: 0, B: 0, C: 2 }, SK), 'C');
  assert.equal(schlimmsteKlasse({ A: 0, B: 0, C: 0 }, SK), null);
  // as the damage mode: class colour, else the code's colour paler, else neutral
  assert.equal(symbolFarbe({ klasse: 'c' }, SK, KIND), '#3fbf6f');
  assert.equal(symbolFarbe({ code: 'BAB' }, SK, KIND), 'rgb(223,115,115)');
  assert.equal(symbolFarbe({ code: 'XYZ' }, SK, KIND), 'rgb(140,158,179)');
});

test('graphic geometry: stations left to right, 12–3–6–9–12 top to bottom', () => {
  assert.equal(xVon(0, 10), G.links);
  assert.equal(xVon(10, 10), G.breite - G.rechts);
  assert.equal(xVon(25, 10), G.breite - G.rechts);      // beyond the end: at the end
  assert.equal(xVon(-1, 10), G.links);
  assert.equal(yVon(12), G.oben);
  assert.equal(yVon(0), G.oben);
  assert.equal(yVon(6), G.oben + G.band / 2);
  assert.equal(yVon(12, true), G.oben + G.band);
  const spannen = [
    [[11, 1], [[11, 12], [0, 1]]],   // across the crown: two spans
    [[2, 4], [[2, 4]]],
    [[9, 12], [[9, 12]]],
    [[9, 0], [[9, 12]]],
    [[0, 3], [[0, 3]]],
    [[3], []],                       // a point: no span, a dot
    [undefined, [[0, 12]]],          // the whole cross-section
    [[5, 5], []],
  ];
  assert.deepEqual(spannen.map(([u]) => uhrSpannen(u)), spannen.map(([, s]) => s));
  assert.deepEqual(stationsTeilung(10.85), [0, 2, 4, 6, 8, 10.85]);
  assert.deepEqual(stationsTeilung(4), [0, 0.5, 1, 1.5, 2, 2.5, 3, 3.5, 4]);
  // a bent axis of 10 m inspected over 12.5 m: the point beside the second leg at 2 m of it
  const achse = [[0, 0, 0], [6, 0, 0], [6, 4, 0]];
  assert.ok(Math.abs(stationAufAchse(achse, 12.5, [6.3, 2, 0]) - 10) < 1e-9);
  assert.equal(stationAufAchse(achse, 12.5, [-3, 0, 0]), 0);
});

test('graphic shapes: symbols in class colour, branches, changes and the manholes', () => {
  const l = {
    id: 'L', achse: [[0, 0, 0], [20, 0, 0]], inspektionslaenge: 20, dn: 150,
    abzweige: [{ basis: [5, 0, 0], spitze: [5, 1, 0] }],
    feststellungen: [
      { station: 2, code: 'BAB', uhr: [11, 1], klasse: 'A' },
      { station: 8, code: 'AEC', text: 'Querschnittsänderung', wert1: '200' },
      { station: 12, code: 'BCA', uhr: [3] },
    ],
  };
  const f = grafikFormen(l, { start: 'S1', ende: null }, H);
  const mit = (k) => f.filter((s) => s.klasse && s.klasse.split(' ').includes(k));
  const spannen = mit('gSpanne');
  assert.equal(spannen.length, 2);
  assert.ok(spannen.every((s) => s.farbe === SK.A.farbe && Math.abs(s.x + s.b / 2 - xVon(2, 20)) < 1e-9));
  assert.deepEqual(mit('gPunkt').map((s) => s.y), [yVon(11), yVon(3)]);
  assert.equal(mit('gQuerschnitt').length, 1);                 // the AEC without clock position
  assert.deepEqual(mit('gAbzweig').map((s) => s.x1), [xVon(5, 20)]);
  assert.deepEqual(mit('gWechselText').map((s) => s.text), ['DN 200']);
  assert.deepEqual(mit('gEnde').map((s) => s.text), ['Schacht S1', 'Ende (20,00 m)']);
  assert.deepEqual(mit('gNummer').map((s) => s.text), ['1', '2', '3']);
});

test('page breaking', () => {
  const b = (hoehe, mehr = {}) => ({ hoehe, ...mehr });
  const faelle = [
    ['fills sheets in order', [b(40), b(40), b(40)], [[0, 1], [2]]],
    ['a new sheet where asked', [b(10), b(10, { neuesBlatt: true }), b(10)], [[0], [1, 2]]],
    ['a heading goes with its first row', [b(60), b(20, { haftet: true }), b(30)], [[0], [1, 2]]],
    ['a row opening a sheet repeats its header', [b(50, { kopf: true, kopfHoehe: 10 }), b(50, { kopf: true, kopfHoehe: 10 })],
      [['k0', 0], ['k1', 1]]],
    ['a block higher than a sheet gets one of its own', [b(10), b(150), b(10)], [[0], [1], [2]]],
  ];
  for (const [was, bloecke, soll] of faelle) {
    const ist = umbrechen(bloecke, 100).map((s) => s.map((t) => (t.kopf != null ? 'k' + t.kopf : t.block)));
    assert.deepEqual(ist, soll, was);
  }
});

test('line ends: named fields first, else the manhole over the axis end', () => {
  const P = { schaechte: [{ name: 'S1', mitte: [0.3, 0, 0], radius: 0.5 }, { name: 'S2', mitte: [30, 0, 0], radius: 0.5 }] };
  const l = { achse: [[0, 0, -2], [20, 0, -2]] };
  assert.deepEqual(leitungsEnden(P, l), { start: 'S1', ende: null });
  assert.deepEqual(leitungsEnden(P, { ...l, bisSchacht: 'S9' }), { start: 'S1', ende: 'S9' });
  assert.deepEqual(leitungsEnden({}, l), { start: null, ende: null });
});

const FEIND = '<img src=x onerror="globalThis.boese=1">&amp;"\'';

test('hostile texts come out as text in every block', () => {
  const P = {
    name: FEIND, schaechte: [{ name: FEIND, mitte: [0, 0, 0], radius: 0.5 }],
    leitungen: [{
      id: FEIND, achse: [[0, 0, 0], [10, 0, 0]], inspektionslaenge: 10, dn: FEIND, material: FEIND,
      fliessrichtung: 'mit', richtungQuelle: FEIND, richtungHinweis: FEIND, inspektionsdatum: FEIND,
      videos: [{ pfad: 'v.mp4', quelleOriginal: FEIND }],
      feststellungen: [{ station: 1, code: FEIND, text: FEIND, klasse: FEIND, foto: 'f.jpg', xmlZeit: FEIND, uhr: [3] }],
    }],
    massnahmen: [{ id: 'm', leitung: FEIND, typ: FEIND, von: 1, bis: 2, farbe: FEIND, kommentar: FEIND, reihenfolge: 1 },
      { id: 'n', leitung: FEIND, typ: 'T', von: 3, bis: 4, farbe: 'red;background-image:url(http://127.0.0.1:9/x)', reihenfolge: 2 }],
  };
  const fotos = [];
  const html = leitungsBloecke(P, P.leitungen[0], H, esc, fotos).concat(
    projektBloecke(P, H, esc, { file: { name: FEIND }, kennung: FEIND }, '1.0', new Date(2027, 0, 5))).map((b) => b.html).join('');
  assert.ok(!html.includes('<img'), 'no element from the project');
  assert.ok(!/onerror="/.test(html));
  assert.ok(!html.includes('url('), 'a colour cannot name an address');
  assert.ok(html.includes(esc(FEIND)));
  assert.equal(fotos.length, 1);
});

test('header fields and the overview of lines', () => {
  const l = { id: 'GL 01', achse: [[0, 0, 0], [10, 0, 0]], inspektionslaenge: 10.85, dn: 125, material: 'STZ',
    fliessrichtung: 'mit', videos: [{ pfad: 'videos/GL01.mp4' }],
    feststellungen: [{ station: 9.1, code: 'AEC', text: 'Querschnittsänderung', wert1: '150' }, { station: 2, code: 'BAB', klasse: 'B' }] };
  const P = { name: 'Kanal Nord', leitungen: [l, { id: 'GL 02', achse: [[0, 0, 0], [1, 0, 0]], inspektionslaenge: 1 }],
    massnahmen: [{ leitung: 'GL 01', typ: 'Kurzliner', von: 1, bis: 2 }] };
  assert.deepEqual(kopfFelder(P, l, H), [
    ['Projekt', 'Kanal Nord'], ['Leitung', 'GL 01'], ['Nennweite', 'DN 125 → 150'], ['Material', 'Steinzeug'],
    ['Inspektionslänge', '10,85 m'], ['Richtung', 'in Fließrichtung'], ['Video', 'videos/GL01.mp4'],
  ]);
  const u = uebersicht(P, H);
  assert.deepEqual(u.map((z) => [z.id, z.laenge, z.anzahl.B, z.schlimmsteName, z.massnahmen]),
    [['GL 01', '10,85 m', 1, 'mittel', '1'], ['GL 02', '1,00 m', 0, '–', '0']]);
});
