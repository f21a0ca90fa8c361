// The table of all observations: its flat index, the filters that combine, sorting and the
// rows in view, imported straight from the module's pure files.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { feststellungsIndex, klasseVon, uhrText, zahlText } from '../../../page/feststellungen/index.js';
import { ALLE_KLASSEN, filtere, suchWorte, trefferText } from '../../../page/feststellungen/filter.js';
import { sortiere } from '../../../page/feststellungen/sortierung.js';
import { scrollFuer, zeilenFenster } from '../../../page/feststellungen/zeilenfenster.js';

const achse = [[0, 0, 0], [20, 0, 0]];
const video = (status) => [{ pfad: 'v.mp4', synchronisation: { status } }];
const P = {
  leitungen: [
    { id: 'H1', achse, inspektionslaenge: 20, videos: video('vorschlag_xml_zeit'), feststellungen: [
      { station: 0, code: 'BCD', text: 'Inspektionsbeginn', xmlZeitSek: 0 },
      { station: 2.3, code: 'BAB', text: 'Riss, längs', uhr: [11, 1], klasse: ' b ', foto: 'f1.jpg', xmlZeitSek: 41 },
      { station: 7, code: 'BBA', text: 'Wurzeleinwuchs, Einzelwurzel', klasse: 'A' },
    ] },
    { id: 'H10', achse, inspektionslaenge: 20, feststellungen: [
      { station: 3, code: 'BAJ', text: 'Verschobene Verbindung', uhr: [0], klasse: 'C', video: 'o.mp4', xmlZeitSek: 9 },
      null,
      { station: 2.3, code: 'BAB', text: 'Äußerer Riss', klasse: 'D', foto: 'f2.jpg' },
    ] },
    { id: 'S2', achse, inspektionslaenge: 20, videos: video('bestaetigt'), feststellungen: [
      { station: 5, code: 'BBA', text: 'Wurzeln', klasse: 'B', xmlZeitSek: 12 },
    ] },
  ],
};
const index = feststellungsIndex(P);
const paare = (pos) => Array.from(pos, (i) => index[i].l + ':' + index[i].e);

test('the index has one row per observation in project order, with the table texts', () => {
  assert.deepEqual(paare(index.keys()), ['0:0', '0:1', '0:2', '1:0', '1:2', '2:0']);
  const z = index[1];
  assert.deepEqual([z.leitung, z.station, z.code, z.uhr, z.klasse, z.foto, z.video, z.sprung], ['H1', 2.3, 'BAB', '11–1', 'B', true, false, true]);
  // class D is no class; no video record, no jump; a confirmed line offers one
  assert.deepEqual([index[4].klasse, index[3].sprung, index[3].video, index[3].uhr, index[5].sprung], ['', false, true, '12', true]);
  assert.deepEqual([klasseVon({ klasse: 'c' }), klasseVon({}), uhrText(undefined)], ['C', '', '']);
  assert.deepEqual(feststellungsIndex(null), []);
});

test('filters combine: code prefix, words of the text, line id, classes, photos', () => {
  const alle = { text: '', klassen: ALLE_KLASSEN, nurFoto: false };
  const faelle = [
    ['code prefix BA', { text: 'BA' }, ['0:1', '1:0', '1:2']],
    ['whole code, any case', { text: 'bbA' }, ['0:2', '2:0']],
    ['a part of the text', { text: 'wurzel' }, ['0:2', '2:0']],
    ['umlauts in the text', { text: 'äuß' }, ['1:2']],
    ['line id contains', { text: 'h1' }, ['0:0', '0:1', '0:2', '1:0', '1:2']],
    ['every word must match', { text: 'h10  riss' }, ['1:2']],
    ['words in any field', { text: 'BA s2' }, []],
    ['class A only', { klassen: { A: true, B: false, C: false, ohne: false } }, ['0:2']],
    ['without class only', { klassen: { A: false, B: false, C: false, ohne: true } }, ['0:0', '1:2']],
    ['classes and text', { text: 'BA', klassen: { A: false, B: true, C: true, ohne: false } }, ['0:1', '1:0']],
    ['nur mit Foto', { nurFoto: true }, ['0:1', '1:2']],
    ['nothing matches', { text: 'xyz' }, []],
  ];
  for (const [name, f, soll] of faelle) assert.deepEqual(paare(filtere(index, { ...alle, ...f })), soll, name);
  assert.deepEqual(suchWorte('  a  B '), ['a', 'b']);
  assert.equal(trefferText(12345, 100000, (n) => zahlText(n, 0)), '12.345 von 100.000 Feststellungen');
});

test('filtering keeps the order of a sort', () => {
  const folge = sortiere(index, 'station', true);
  assert.deepEqual(paare(filtere(index, { text: 'BA' }, folge)), ['1:0', '0:1', '1:2']);
});

test('sorting by each column, ties in project order in both directions', () => {
  const faelle = [
    ['station', false, ['0:0', '0:1', '1:2', '1:0', '2:0', '0:2']],
    ['station', true, ['0:2', '2:0', '1:0', '0:1', '1:2', '0:0']],
    // numeric collation: H1 before H10 before S2
    ['leitung', true, ['2:0', '1:0', '1:2', '0:0', '0:1', '0:2']],
    ['code', false, ['0:1', '1:2', '1:0', '0:2', '2:0', '0:0']],
    // German collation puts Ä with A, not after Z
    ['text', false, ['1:2', '0:0', '0:1', '1:0', '0:2', '2:0']],
    ['klasse', false, ['0:2', '0:1', '2:0', '1:0', '0:0', '1:2']],
    ['uhr', false, ['0:0', '0:2', '1:2', '2:0', '1:0', '0:1']],
    ['foto', false, ['0:1', '1:2', '0:0', '0:2', '1:0', '2:0']],
    ['video', false, ['0:0', '0:1', '1:0', '2:0', '0:2', '1:2']],
  ];
  for (const [spalte, ab, soll] of faelle) assert.deepEqual(paare(sortiere(index, spalte, ab)), soll, spalte + (ab ? ' ab' : ' auf'));
  assert.throws(() => sortiere(index, 'farbe'), /Unbekannte Spalte/);
});

test('the rows in view of a long list, and scrolling a row into view', () => {
  const faelle = [
    [[0, 300, 30, 100000], { ab: 0, bis: 16 }],
    [[3000, 300, 30, 100000], { ab: 94, bis: 116 }],
    [[2999999, 300, 30, 100000], { ab: 99993, bis: 100000 }],
    [[0, 300, 30, 3], { ab: 0, bis: 3 }],
    [[0, 300, 30, 0], { ab: 0, bis: 0 }],
    [[-50, 300, 30, 10], { ab: 0, bis: 10 }],
  ];
  for (const [arg, soll] of faelle) assert.deepEqual(zeilenFenster(...arg), soll, JSON.stringify(arg));
  assert.equal(scrollFuer(5, 300, 300, 30), 150);      // above the view: to its top
  assert.equal(scrollFuer(20, 0, 300, 30), 330);       // below: its bottom at the view's bottom
  assert.equal(scrollFuer(12, 300, 300, 30), 300);     // in view: stays
});

test('German numbers', () => {
  const faelle = [[1234.5, 2, '1.234,50'], [0, 2, '0,00'], [999, 0, '999'], [1000000, 0, '1.000.000'], [-0.001, 2, '0,00'], [-3.5, 1, '-3,5']];
  for (const [x, s, soll] of faelle) assert.equal(zahlText(x, s), soll, String(x));
});
