// The documents module's pure part, under node: size texts, which records count, grouping in
// the side panel and the overview, file names, zoom steps, the page under the middle.
import test from 'node:test';
import assert from 'node:assert/strict';
import * as d from '../../../page/dokumente/rein.js';

test('size texts: MiB with one decimal above one MiB, whole KiB below', () => {
  for (const [bytes, text] of [
    [1, '1 KB'], [511, '1 KB'], [1536, '2 KB'], [1048576, '1024 KB'], [1048577, '1 MB'],
    [1572864, '1,5 MB'], [94371840, '90 MB'], [1294753546, '1.234,8 MB'],
  ]) assert.equal(d.dokGroesseText(bytes), text, String(bytes));
});

const DOKS = [
  { id: 'p1', titel: 'Deckblatt', datei: 'doc/p1.pdf' },
  { id: 'l1', titel: 'Bericht a', datei: 'doc/l1.pdf', leitung: 'GL 01' },
  { id: 'l2', titel: 'Bericht b', datei: 'doc/l2.pdf', leitung: ' gl   01 ', schacht: 'S1' },
  { id: 's1', titel: 'Protokoll', datei: 'doc/s1.pdf', schacht: 'S1' },
  { id: 'l3', titel: 'Bericht c', datei: 'doc/l3.pdf', leitung: 'AK 04' },
  { id: 'ohne', titel: 'Ohne Datei', leitung: 'GL 01' },
  { id: 'leer', titel: 'Leere Datei', datei: '' },
  null,
  'kein Satz',
];

test('records without datei are nowhere; the rest keep their order', () => {
  assert.deepEqual(d.dokListe({ dokumente: DOKS }).map((x) => x.id), ['p1', 'l1', 'l2', 's1', 'l3']);
  assert.deepEqual(d.dokListe({}), []);
  assert.deepEqual(d.dokListe(null), []);
  assert.deepEqual(d.dokListe({ dokumente: 'x' }), []);
});

test('side panel: line documents matched by case and spacing, a record with both counts for the line', () => {
  const alle = d.dokListe({ dokumente: DOKS });
  const g = d.panelGruppen(alle, 'Gl 01');
  assert.deepEqual(g.zurLeitung.map((x) => x.id), ['l1', 'l2']);
  assert.deepEqual(g.projekt.map((x) => x.id), ['p1']);
  assert.deepEqual(g.schaechte.map((x) => x.id), ['s1']);
  assert.deepEqual(d.panelGruppen(alle, 'GL 02').zurLeitung, []);
  assert.equal(d.dokListenTitel(g.schaechte[0]), 'S1: Protokoll');
  assert.equal(d.dokListenTitel(g.zurLeitung[1]), 'Bericht b');
});

test('overview: project, each line as written in order of first occurrence, manholes; empty groups left out', () => {
  const alle = d.dokListe({ dokumente: DOKS });
  assert.deepEqual(d.uebersichtGruppen(alle).map((g) => [g.titel, g.doks.map((x) => x.id)]), [
    ['Ganzes Projekt', ['p1']], ['Leitung GL 01', ['l1']], ['Leitung  gl   01 ', ['l2']],
    ['Leitung AK 04', ['l3']], ['Schächte', ['s1']],
  ]);
  assert.deepEqual(d.uebersichtGruppen([alle[4]]).map((g) => g.titel), ['Leitung AK 04']);
  assert.deepEqual(d.uebersichtGruppen([]), []);
});

test('proposed file name and viewer title', () => {
  for (const [satz, name] of [
    [{ original: ' Plan.PDF ', titel: 'T' }, 'Plan.PDF'], [{ original: 'Plan', titel: 'T' }, 'Plan.pdf'],
    [{ titel: 'Zustand 3/4' }, 'Zustand 3/4.pdf'], [{}, 'Bericht.pdf'], [{ original: '', titel: '' }, 'Bericht.pdf'],
  ]) assert.equal(d.dokDateiname(satz), name);
  assert.equal(d.viewerTitel({ titel: 'B', leitung: 'GL 01', schacht: 'S1' }), 'B · Leitung GL 01');
  assert.equal(d.viewerTitel({ titel: 'P', schacht: 'S1' }), 'P · Schacht S1');
  assert.equal(d.viewerTitel({ titel: 'D' }), 'D');
});

test('zoom: steps of 1.25 kept between 0.5 and 4, "Breite" is 1', () => {
  let z = 1;
  const folge = [];
  for (let i = 0; i < 8; i++) folge.push(z = d.zoomNach(z, 'plus'));
  assert.deepEqual(folge.map((x) => +x.toFixed(4)), [1.25, 1.5625, 1.9531, 2.4414, 3.0518, 3.8147, 4, 4]);
  for (let i = 0; i < 12; i++) z = d.zoomNach(z, 'minus');
  assert.equal(z, 0.5);
  assert.equal(d.zoomNach(3.2, 'breite'), 1);
});

test('the page under the middle: first bottom edge below it, the last page past the end', () => {
  const unten = [100, 200, 300, 400];
  const bei = (m) => d.slotBeiMitte((k) => unten[k], unten.length, m);
  for (const [mitte, k] of [[0, 0], [99.5, 0], [100, 1], [250, 2], [399, 3], [1000, 3]]) assert.equal(bei(mitte), k, String(mitte));
  assert.equal(d.seitenZahlText(1), '1 Seite');
  assert.equal(d.seitenZahlText(300), '300 Seiten');
});

test('download pieces cover the entry exactly', () => {
  assert.deepEqual(d.stuecke(0, 8), []);
  assert.deepEqual(d.stuecke(8, 8), [[0, 8]]);
  assert.deepEqual(d.stuecke(17, 8), [[0, 8], [8, 16], [16, 17]]);
  assert.equal(d.LADESTUECK, 8388608);
});
