// Time anchors, the pipe's marks and its mesh as pure functions: the interior view's pure files
// load without a page; the mesh is built over the plan core's own path and change code.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import * as geometrie from '../../../page/kern/plan-geometrie.js';
import * as wechsel from '../../../page/kern/wechsel.js';
import { KIND } from '../../../page/kern/farben.js';
import * as anker from '../../../page/innen/anker.js';
import * as marken from '../../../page/innen/marken.js';
import * as wandfarbe from '../../../page/innen/wandfarbe.js';
import * as massnWand from '../../../page/innen/massn-wand.js';
import * as rohrnetz from '../../../page/innen/rohrnetz.js';

const I = { ...anker, ...marken, ...wandfarbe, ...massnWand, ...rohrnetz };

const VIDEO = 'v/l.mp4';

function linie(sync, feststellungen = [], laenge = 6) {
  return {
    id: 'L', inspektionslaenge: laenge, achse: [[0, 0, 0], [laenge, 0, 0]], dn: 150,
    videos: sync === undefined ? [] : [{ pfad: VIDEO, synchronisation: sync }],
    feststellungen,
  };
}

const nah = (a, b) => (a === undefined || b === undefined ? a === b : Math.abs(a - b) < 1e-9);

test('the worked example: confirmed anchors extrapolate, XML points hold the ends', () => {
  const bestaetigt = linie({ status: 'bestaetigt', anker: [{ meter: 5, zeit: 30 }, { meter: 1, zeit: 10 }] });
  const xml = linie({ status: 'offen' }, [
    { station: 1, code: 'BAB', xmlZeitSek: 10 }, { station: 5, code: 'BAB', xmlZeitSek: 30 },
  ]);
  const faelle = [
    // [line, conversion, argument, expected]
    [bestaetigt, 'zeit', 0, 5], [bestaetigt, 'zeit', 7, 40], [bestaetigt, 'zeit', 3, 20],
    [bestaetigt, 'meter', 0, 0], [bestaetigt, 'meter', 50, 6], [bestaetigt, 'meter', 20, 3],
    [xml, 'zeit', 0, 10], [xml, 'zeit', 7, 30], [xml, 'zeit', 3, 20],
    [xml, 'meter', 0, 1], [xml, 'meter', 50, 5], [xml, 'meter', 20, 3],
  ];
  for (const [l, art, x, soll] of faelle) {
    const ist = art === 'zeit' ? I.zeitFuer(l, x, false) : I.meterFuer(l, x);
    assert.ok(nah(ist, soll), `${art}(${x}) on ${I.kopplung(l).art}: ${ist} instead of ${soll}`);
  }
  assert.equal(I.kopplung(bestaetigt).art, 'bestaetigt');
  assert.equal(I.kopplung(xml).art, 'xml');
});

test('coupling: which lines are coupled, by what, and what window.rvZeit would answer', () => {
  const zwei = [{ meter: 0, zeit: 0 }, { meter: 6, zeit: 12 }];
  const xmlZwei = [{ station: 1, code: 'BAB', xmlZeitSek: 4 }, { station: 3, code: 'BAB', xmlZeitSek: 8 }];
  const faelle = [
    // [name, line, coupling, confirmed]
    ['no video', { ...linie(undefined, xmlZwei), videos: undefined }, null, false],
    ['confirmed', linie({ status: 'bestaetigt', anker: zwei }), 'bestaetigt', true],
    ['confirmed with one anchor falls back to XML', linie({ status: 'bestaetigt', anker: [zwei[0]] }, xmlZwei), 'xml', false],
    ['confirmed with one anchor and no XML', linie({ status: 'bestaetigt', anker: [zwei[0]] }), null, false],
    ['other status with anchors', linie({ status: 'vorschlag_xml_zeit', anker: zwei }, xmlZwei), 'xml', false],
    ['missing synchronisation record', linie(null, xmlZwei), 'xml', false],
    ['one XML point only', linie({ status: 'offen' }, xmlZwei.slice(0, 1)), null, false],
    ['XML times at one moment count once', linie({}, [
      { station: 1, code: 'A', xmlZeitSek: 4 }, { station: 2, code: 'A', xmlZeitSek: 4 }]), null, false],
  ];
  for (const [name, l, art, best] of faelle) {
    const k = I.kopplung(l);
    assert.equal(k ? k.art : null, art, name);
    assert.equal(I.bestaetigt(l), best, name);
    // the side panel's question: only confirmed lines answer
    assert.equal(I.zeitFuer(l, 2, true) !== undefined, best, name);
  }
});

test('XML support points: sorted by time, the smallest metre wins a tie, unusable ones left out', () => {
  const l = linie({}, [
    { station: 4, code: 'A', xmlZeitSek: 20 },
    { station: 3, code: 'A', xmlZeitSek: 20 },
    { station: 1, code: 'A', xmlZeitSek: '5' },
    { station: 'x', code: 'A', xmlZeitSek: 7 },
    { station: 2, code: 'A', xmlZeitSek: null },
    { station: 2, code: 'A' },
    { station: 5, code: 'A', xmlZeitSek: 30 },
  ]);
  assert.deepEqual(I.xmlAnker(l), [{ meter: 1, zeit: 5 }, { meter: 3, zeit: 20 }, { meter: 5, zeit: 30 }]);
});

test('anchors: ties at one metre, non-monotonic times, thinning to fewer than two, clamping', () => {
  const anker = (liste, laenge = 10) => linie({ status: 'bestaetigt', anker: liste.map(([meter, zeit]) => ({ meter, zeit })) }, [], laenge);
  const faelle = [
    // [name, line, conversion, argument, expected]
    ['the earlier time counts at one metre', anker([[0, 0], [4, 30], [4, 20], [8, 40]]), 'zeit', 4, 20],
    ['the earlier time counts at one metre, between', anker([[0, 0], [4, 30], [4, 20], [8, 40]]), 'zeit', 6, 30],
    ['metres closer than a micrometre count as one', anker([[0, 0], [4, 20], [4.0000005, 25], [8, 40]]), 'zeit', 4, 20],
    ['all at one metre: no time', anker([[3, 1], [3, 9], [3, 5]]), 'zeit', 3, undefined],
    ['all at one metre: a station still comes from the times', anker([[3, 1], [3, 9]]), 'meter', 5, 3],
    ['negative time clamped to 0', anker([[2, 1], [4, 11]]), 'zeit', 0, 0],
    ['station before the first anchor clamps at 0 m', anker([[2, 10], [4, 20]]), 'meter', 0, 0],
    ['station after the last anchor clamps at the length', anker([[2, 10], [4, 20]], 5), 'meter', 100, 5],
    // falling times: time to station follows the anchors in time order
    ['non-monotonic: station to time segment by segment', anker([[0, 0], [5, 20], [10, 10]]), 'zeit', 7.5, 15],
    ['non-monotonic: time to station in time order', anker([[0, 0], [5, 20], [10, 10]]), 'meter', 15, 7.5],
    ['equal times: the first pair of the segment', anker([[0, 0], [2, 10], [6, 10], [8, 20]]), 'meter', 10, 2],
    ['an anchor that is no number is left out', anker([[0, 0], ['x', 5], [10, 20]]), 'zeit', 5, 10],
  ];
  for (const [name, l, art, x, soll] of faelle) {
    const ist = art === 'zeit' ? I.zeitFuer(l, x, false) : I.meterFuer(l, x);
    assert.ok(nah(ist, soll), `${name}: ${ist} instead of ${soll}`);
  }
});

test('umrechnen picks the segment by its end, ends exactly on inner pairs and refuses one pair', () => {
  const paare = [[0, 0], [2, 10], [4, 10], [6, 40]];
  for (const [x, soll] of [[-2, -10], [0, 0], [1, 5], [2, 10], [3, 10], [4, 10], [5, 25], [8, 70]]) {
    assert.equal(I.umrechnen(paare, x), soll, 'x = ' + x);
  }
  assert.equal(I.umrechnen([[0, 3], [0.0000001, 9]], 5), 3);
  assert.equal(I.umrechnen([[1, 1]], 1), undefined);
});

test('zeit writes minutes and seconds', () => {
  for (const [t, soll] of [[0, '00:00'], [59.99, '00:59'], [61, '01:01'], [754, '12:34'], [3723, '62:03'], [NaN, '–'], [undefined, '–']]) {
    assert.equal(I.zeit(t), soll, String(t));
  }
});

test('marks: clock text before the clock field, connections as openings, hidden codes', () => {
  const W = Math.PI / 6;
  const l = {
    dn: 150,
    feststellungen: [
      { station: 1, code: 'BAB', text: 'Riss 3 - 9 Uhr' },
      { station: 2, code: 'BAB', text: 'Riss 12-12 Uhr' },
      { station: 3, code: 'BAB', text: 'Riss bei 2 Uhr', uhr: [5, 7] },
      { station: 4, code: 'BAB', text: 'Riss', uhr: [12] },
      { station: 5, code: 'BAB', text: 'Riss', uhr: [3] },
      { station: 6, code: 'BAB', text: 'Riss', uhr: [3, 3] },
      { station: 7, code: 'BAB', text: 'Riss', uhr: [10, 2] },
      { station: 8, code: 'BCA', text: 'Anschluss', wert1: '150', uhr: [3] },
      { station: 9, code: 'BCA', text: 'Anschluss' },
      { station: 10, code: 'BDC', text: 'Bemerkung 3 Uhr' },
      { station: 11, code: 'BCD', text: 'Beginn' },
      { station: 'fehlt', code: 'BAB', text: 'ohne Station' },
      { station: 12, code: 'XYZ', text: 'unbekannt', uhr: ['x'] },
    ],
  };
  const kind = { BAB: [1, 0, 0], BCA: [0, 0, 1] };
  const m = I.marken(l, kind);
  const kurz = m.map((x) => [x.i, x.art, +(x.a0 / W).toFixed(6), +(x.a1 / W).toFixed(6)]);
  assert.deepEqual(kurz, [
    [0, 'bogen', 3, 9], [1, 'voll', 0, 0], [2, 'punkt', 2, 2], [3, 'voll', 0, 0], [4, 'punkt', 3, 3],
    [5, 'punkt', 3, 3], [6, 'bogen', 10, 2], [7, 'loch', 3, 3], [8, 'loch', 0, 0], [12, 'voll', 0, 0],
  ]);
  assert.ok(Math.abs(m[7].rr - 0.0675) < 1e-12, 'DN 150 connection on DN 150: 0.9 × radius');
  assert.ok(Math.abs(m[8].rr - 0.05) < 1e-12, 'without wert1: 100 mm');
  assert.deepEqual(m[9].col, [0.91, 0.64, 0.82], 'unknown code: light pink');
  assert.deepEqual(m[0].col, [1, 0, 0]);
});

test('wall colour: an arc 3–9 o\'clock runs through the sole, a spot only near its hour', () => {
  const basis = [0.5, 0.5, 0.5];
  const rot = [1, 0, 0];
  const bogen = [{ i: 0, st: 1.02, col: rot, art: 'bogen', a0: Math.PI / 2, a1: 3 * Math.PI / 2 }];
  const punkt = [{ i: 0, st: 1.02, col: rot, art: 'punkt', a0: Math.PI / 2, a1: Math.PI / 2 }];
  const bei = (marks, w) => I.wandfarbe(basis, marks, 1.0, w, 0.075, 0.04, 26, 3);
  assert.equal(bei(bogen, Math.PI), rot);
  assert.notEqual(bei(bogen, 0), rot, 'the crown lies outside the arc');
  assert.notEqual(bei(bogen, 0.1), rot);
  assert.equal(bei(punkt, Math.PI / 2 + 0.2), rot);
  assert.notEqual(bei(punkt, Math.PI / 2 + 0.35), rot);
  // the noise is a hash of ring and segment: the same quad gives the same colour every time
  assert.deepEqual(I.wandfarbe(basis, [], 0.2, 1, 0.075, 0.04, 7, 11), I.wandfarbe(basis, [], 0.2, 1, 0.075, 0.04, 7, 11));
  const f = I.wandfarbe([1, 1, 1], [], 0.2, 1, 0.075, 0.04, 7, 11)[0];
  assert.ok(f >= 0.96 && f <= 1.0392);
});

test('ring spacing: 4 cm up to 56 m, 1400 steps beyond', () => {
  for (const [L, schritte] of [[1, 25], [0.1, 3], [0.02, 1], [56, 1400], [100, 1400], [500, 1400]]) {
    const s = I.ringStationen(L);
    assert.equal(s.length - 1, schritte, 'L = ' + L);
    assert.equal(s[s.length - 1], L);
    assert.ok(Math.abs(s[1] - Math.min(L, Math.max(0.04, L / 1400))) < 1e-12);
  }
});

// The plan core's path and change helpers, as the page hands them to the mesh.
const kern = () => ({ ...geometrie, ...wechsel, KIND });

const HEX = (h) => (/^#[0-9a-f]{6}$/i.test(h) ? [1, 3, 5].map((i) => parseInt(h.slice(i, i + 2), 16) / 255) : [0.9, 0.4, 0.4]);

function gerade(laenge, mehr = {}) {
  return { id: 'G', achse: [[0, 0, 0], [laenge, 0, 0]], inspektionslaenge: laenge, dn: 300, material: 'Beton', feststellungen: [], ...mehr };
}

// The colour of every quad as [strip, segment] → [r, g, b], from the first vertex of each quad.
function quads(daten) {
  const out = [];
  for (let v = 0; v < daten.length / 9; v += 6) out.push([daten[9 * v + 6], daten[9 * v + 7], daten[9 * v + 8]]);
  return out;
}

function netz(l, massn = []) {
  return I.netzDaten(l, kern(), I.massnEintraege(massn, HEX));
}

test('mesh: vertex counts of small lines and the 100 m line\'s ring spacing', () => {
  for (const [L, schritte] of [[1, 25], [0.3, 8], [2.02, 51], [100, 1400]]) {
    const { daten } = netz(gerade(L));
    assert.equal(daten.length / 9, schritte * 40 * 6, 'L = ' + L);
  }
  // rings of the 100 m line lie 100/1400 m apart along the axis; the wall sits at the radius
  const { daten } = netz(gerade(100));
  const x = (v) => daten[9 * v];
  assert.ok(Math.abs(x(1) - x(0) - 100 / 1400) < 1e-4, x(1) - x(0));
  assert.ok(Math.abs(Math.hypot(daten[1], daten[2]) - 0.15) < 1e-6);
  // normals point into the pipe
  assert.ok(Math.abs(daten[1] + 0.15 * daten[4]) < 1e-6 && Math.abs(daten[2] + 0.15 * daten[5]) < 1e-6);
});

test('mesh: a change exactly on a ring colours the two strips beside it and no others', () => {
  const faelle = [
    ['confirmed', { typ: 'dn', station: 1.0, wert: '400', status: 'bestaetigt' }, [0.27, 0.89, 0.71]],
    ['hint', { typ: 'material', station: 1.0, wert: 'PVC', status: 'vorschlag' }, [1, 0.76, 0.42]],
  ];
  for (const [name, w, farbe] of faelle) {
    const q = quads(netz(gerade(2, { wechsel: [w] })).daten);
    const streifen = new Set();
    q.forEach((c, n) => {
      if (c.every((x, i) => Math.abs(x - farbe[i]) < 1e-6)) streifen.add(Math.floor(n / 40));
    });
    assert.deepEqual([...streifen], [24, 25], name);
    assert.equal(q.filter((c) => c.every((x, i) => Math.abs(x - farbe[i]) < 1e-6)).length, 80, name);
  }
  // a confirmed diameter change widens the tube behind it; a hint changes nothing
  const { daten } = netz(gerade(2, { wechsel: [faelle[0][1]] }));
  const letzte = daten.length / 9 - 1;
  assert.ok(Math.abs(Math.hypot(daten[9 * letzte + 1], daten[9 * letzte + 2]) - 0.2) < 1e-6);
});

test('mesh: measures tint, band and edge the wall; the same picture on every build', () => {
  const lang = { von: 1, bis: 6, farbe: '#0000ff' };
  const punkt = { von: 3.5, bis: 3.5, farbe: '#ff0000' };
  const l = gerade(8);
  const { daten } = netz(l, [lang, punkt]);
  const q = quads(daten);
  const ds = 0.04;
  const bei = (s, k) => q[Math.floor(s / ds) * 40 + k];
  const ohne = quads(netz(l).daten);
  const wand = (s, k) => ohne[Math.floor(s / ds) * 40 + k];
  const nahe = (a, b) => a.every((x, i) => Math.abs(x - b[i]) < 1e-5);
  const mix = (a, b, t) => a.map((x, i) => x * (1 - t) + b[i] * t);
  // segment 0 is at the crown, segment 20 at the sole
  assert.ok(nahe(bei(3.41, 0), [1, 0, 0]), 'the point measure\'s end ring is solid');
  assert.ok(nahe(bei(3.5, 0), mix(wand(3.5, 0), [1, 0, 0], 0.7)), 'short measure: 70 % of its colour');
  assert.ok(nahe(bei(3.5, 20), mix(wand(3.5, 20), [0, 0, 1], 0.85)), 'the long one runs on beside the sole');
  assert.ok(nahe(bei(2.0, 0), mix(wand(2.0, 0), [0, 0, 1], 0.35)), 'long measure alone: 35 %');
  assert.ok(nahe(bei(1.01, 7), [0, 0, 1]), 'the long measure\'s end ring');
  assert.ok(nahe(bei(7.0, 5), wand(7.0, 5)), 'outside every measure the wall stays');
  assert.deepEqual(netz(l, [lang, punkt]).daten, daten, 'rebuilding gives the same mesh');
});

// A bent line with a vertical piece and every kind of mark, change and measure on it, and a
// 100 m line with rings spaced beyond 4 cm.
function gemischt() {
  const feststellungen = [
    { station: 0.5, code: 'BAB', text: 'Riss 3 - 9 Uhr' }, { station: 0.8, code: 'BAB', text: '12-12 Uhr' },
    { station: 1.0, code: 'BAJ', text: '2 Uhr' }, { station: 1.3, code: 'BAB', uhr: [12] }, { station: 1.5, code: 'XYZ', uhr: [3] },
    { station: 1.52, code: 'BAB', uhr: [3, 3] }, { station: 2.0, code: 'BAB', text: '10 - 2 Uhr' },
    { station: 2.5, code: 'BCA', text: '3 Uhr', wert1: '150' }, { station: 2.6, code: 'BCA' },
    { station: 2.62, code: 'BCA', wert1: '80,5', uhr: [9] }, { station: 3.0, code: 'BDC', text: 'Bemerkung' },
    { station: 'x', code: 'BAB' }, { station: 3.33, code: 'BBA', uhr: [5, 7] }, { station: 4.0, code: 'BAB' },
    { station: 4.01, code: 'BAC', uhr: [6] },
  ];
  const wechsel = [
    { id: 'a', typ: 'dn', station: 1.0, wert: '200', status: 'bestaetigt' },
    { id: 'b', typ: 'material', station: 2.04, wert: 'Steinzeug', status: 'vorschlag' },
    { id: 'c', typ: 'material', station: 3.3, wert: 'Guss', status: 'bestaetigt' },
    { id: 'd', typ: 'dn', station: 5, wert: '100', status: 'verworfen' },
  ];
  const massn = [
    { von: 1, bis: 6, farbe: '#0000ff' }, { von: 3.5, bis: 3.5, farbe: '#ff0000' }, { von: 2, bis: 4.2, farbe: 'rot' },
    { von: 0.2, bis: 7, farbe: '#00ff00' }, { von: 2.9, bis: 3.1, farbe: '#abcdef' }, { von: 'x', bis: 2 },
  ];
  const gebogen = {
    id: 'K', achse: [[0, 0, 0], [3, 0, 0], [3, 0, -2], [3, 2.5, -2.2]], inspektionslaenge: 7.5, dn: 150,
    material: 'PVC', feststellungen, wechsel,
  };
  return { gebogen, lang: gerade(100, { dn: 300, material: 'Steinzeug', feststellungen, wechsel }), massn };
}

const sha = (daten) => createHash('sha256').update(new Uint8Array(daten.buffer, daten.byteOffset, daten.byteLength)).digest('hex');

test('mesh: the same vertices, byte for byte, as the build that coloured every quad on its own', () => {
  // Checksums of the Float32 vertex data of the mesh as it was built before the per-ring work
  // was hoisted out of the per-quad loop. A change here changes the picture: when that is
  // meant, take the new checksums from this test's message.
  const { gebogen, lang, massn } = gemischt();
  const faelle = [
    ['bent line with measures', gebogen, massn,
     '7159cd916612eff5f7394ae26c45825cf184c67bde435de14922bb0cd84852e9'],
    ['bent line without measures', gebogen, [],
     '4679f1e4550aae4b1a923774e1bd0be32cff59b20d5f7a05e67056ca8e35d9df'],
    ['100 m line with measures', lang, massn,
     '85f1ffa78554bb6b22f5dd8b46968865a1dfb5bfe170a02db45ab96aa8c6e73d'],
  ];
  for (const [name, l, m, soll] of faelle) assert.equal(sha(netz(l, m).daten), soll, name);
});

test('mesh: a kept vertex array is filled from its front and never shows an older mesh', () => {
  const { gebogen, lang, massn } = gemischt();
  const frisch = netz(gebogen, massn).daten;
  const gross = new Float32Array(netz(lang).daten.length + 9).fill(NaN);
  const kern1 = kern();
  const einmal = I.netzDaten(gebogen, kern1, I.massnEintraege(massn, HEX), gross).daten;
  assert.equal(einmal.buffer, gross.buffer, 'a long enough array is used');
  assert.equal(einmal.length, frisch.length);
  assert.deepEqual(einmal, frisch);
  // the longer line over the shorter one's leftovers, and an array too short for it
  const wieder = I.netzDaten(lang, kern1, [], gross).daten;
  assert.deepEqual(wieder, netz(lang).daten);
  const klein = new Float32Array(9);
  const neu = I.netzDaten(lang, kern1, [], klein).daten;
  assert.notEqual(neu.buffer, klein.buffer);
  assert.deepEqual(neu, wieder);
});
