// project.json checked and brought into the page's form at open: which projects are refused
// with which text, which records are skipped and which fields ignored with which hint, and
// that a sound project comes through unchanged.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { formeProjekt } from '../../../page/kern/projektform.js';

// A small project with every section the page reads.
function projekt() {
  return {
    name: 'Kanal Nord',
    auftrag: 'wird nicht gelesen und bleibt',
    leitungen: [
      {
        id: 'H1', achse: [[0, 0, -2], [12.5, 0, -2.2]], inspektionslaenge: 12.5, dn: 150, material: 'PVC',
        fliessrichtung: 'mit', richtungQuelle: 'XML', richtungHinweis: 'geprüft',
        videos: [{ pfad: 'videos/H1.mp4', zuordnung: 'von Hand', quelleOriginal: 'H1.mpg',
          synchronisation: { status: 'bestaetigt', anker: [{ meter: 0, zeit: 0 }, { meter: 12.5, zeit: 90 }] } }],
        feststellungen: [
          { station: 0, code: 'BCD', text: 'Inspektionsbeginn', xmlZeit: '00:00:00', xmlZeitSek: 0 },
          { station: 2.3, code: 'BAB', text: 'Riss', uhr: [11, 1], klasse: 'B', foto: 'fotos/a.jpg', video: 'v/a.mp4',
            videoOriginal: 'a.mpg', xmlZeit: '00:00:41', xmlZeitSek: 41, kennzeichen: 'A' },
          { station: 5, code: 'AEC', text: 'Profil', wert1: '200' },
        ],
        wechsel: [{ id: 'w1', typ: 'dn', station: 5, wert: '200', status: 'bestaetigt', quelle: 'Hand', autoId: 'auto-5-200' }],
        abzweige: [{ basis: [3, 0, -2], spitze: [3, 1, -1.8] }],
      },
      { id: 'H2', achse: [[12.5, 0, -2.2], [12.5, 8, -2.4], [20, 8, -2.5]], inspektionslaenge: 15.5 },
    ],
    schaechte: [{ name: 'S1', mitte: [0, 0, 0], radius: 0.5, sohle: -2.1 }],
    gebaeude: [[[0, 4, 0], [12, 4, 0], [12, 14, 0]], [[14, 6, 0], [20, 6, 0], [20, 12, 0]]],
    geschosse: [{ gebaeude: 1, name: 'Garage', stockwerke: [{ name: 'EG', boden: 0, lichteHoehe: 2.4, platte: 0.15 }] }],
    umgebung: {
      gebaeude3d: [{ id: 'D1', hauptgebaeude: true, hoehe: 9.4,
        flaechen: [{ art: 'dach', ring: [[0, 0, 5], [1, 0, 5], [1, 1, 6]] }] }],
      radius: 50, hoehenbezug: 'NHN', quelle: 'HVBG', abgerufen: '2026-03-10', hinweis: 'keiner',
    },
    umgebungsfotos: [
      { id: 'u1', titel: 'Schacht', punkt: [5, -1.5, 0.1], bezug: { art: 'leitung', leitung: 'H1', station: 0 },
        foto: 'umgebung/u1.jpg', original: 'IMG.JPG' },
    ],
    massnahmen: [
      { id: 'm1', leitung: 'H1', typ: 'Kurzliner', von: 2, bis: 2.6, farbe: '#e85a60', kommentar: '', reihenfolge: 1,
        labelOffset: { x: 40, y: -20 }, ausFeststellung: '2,30 m BAB', vorschau: 'kurz' },
    ],
    dokumente: [{ id: 'd1', titel: 'Bericht', datei: 'doc/d1.pdf', original: 'B.pdf', groesse: 1234, leitung: 'H1', schacht: 'S1' }],
  };
}

function forme(p) {
  return formeProjekt(JSON.stringify(p));
}

test('a sound project comes through as it was, without hints', () => {
  const p = projekt();
  const r = forme(p);
  assert.equal(r.fehler, undefined);
  assert.deepEqual(r.hinweise, []);
  assert.deepEqual(r.projekt, p);
});

test('projects the page cannot show are refused with the field named', () => {
  const mit = (aendere) => { const p = projekt(); aendere(p); return JSON.stringify(p); };
  const faelle = [
    ['not JSON', '{"name": "x", "leitungen": [', 'project.json ist kein gültiges JSON und kann nicht gelesen werden'],
    ['null', 'null', 'project.json enthält kein Projekt (kein JSON-Objekt)'],
    ['a list', '[1]', 'project.json enthält kein Projekt (kein JSON-Objekt)'],
    ['no lines', mit((p) => delete p.leitungen), 'Projekt enthält keine Leitungen und kann nicht angezeigt werden'],
    ['empty lines', mit((p) => { p.leitungen = []; }), 'Projekt enthält keine Leitungen und kann nicht angezeigt werden'],
    ['lines an object', mit((p) => { p.leitungen = { 0: p.leitungen[0] }; }), 'Projekt enthält keine Leitungen und kann nicht angezeigt werden'],
    ['a line null', mit((p) => { p.leitungen[1] = null; }), 'Leitung Nr. 2 ist unlesbar – Projekt kann nicht angezeigt werden'],
    ['a line a text', mit((p) => { p.leitungen[0] = 'H1'; }), 'Leitung Nr. 1 ist unlesbar – Projekt kann nicht angezeigt werden'],
    ['id missing', mit((p) => delete p.leitungen[1].id), 'Leitung Nr. 2: Kennung (id) fehlt – Projekt kann nicht angezeigt werden'],
    ['id an object', mit((p) => { p.leitungen[1].id = { a: 1 }; }), 'Leitung Nr. 2: Kennung (id) fehlt – Projekt kann nicht angezeigt werden'],
    ['axis missing', mit((p) => delete p.leitungen[1].achse), 'Leitung H2: Achse mit weniger als zwei gültigen Punkten – Projekt kann nicht angezeigt werden'],
    ['axis one point', mit((p) => { p.leitungen[1].achse = [[0, 0, 0]]; }), 'Leitung H2: Achse mit weniger als zwei gültigen Punkten – Projekt kann nicht angezeigt werden'],
    ['axis with null', mit((p) => { p.leitungen[1].achse[1] = null; }), 'Leitung H2: Achse mit weniger als zwei gültigen Punkten – Projekt kann nicht angezeigt werden'],
    ['axis point of two', mit((p) => { p.leitungen[0].achse[0] = [0, 0]; }), 'Leitung H1: Achse mit weniger als zwei gültigen Punkten – Projekt kann nicht angezeigt werden'],
    ['length missing', mit((p) => delete p.leitungen[0].inspektionslaenge), 'Leitung H1: Inspektionslänge fehlt – Projekt kann nicht angezeigt werden'],
    ['length a word', mit((p) => { p.leitungen[0].inspektionslaenge = 'lang'; }), 'Leitung H1: Inspektionslänge fehlt – Projekt kann nicht angezeigt werden'],
  ];
  for (const [was, text, fehler] of faelle) {
    assert.deepEqual(formeProjekt(text), { fehler }, was);
  }
});

// Each case changes the sound project; `hinweise` are the expected hints, `pruefe` looks at the result.
test('records the page cannot use are skipped, wrong fields ignored, each with its hint', () => {
  const L = (p) => p.leitungen[0];
  const faelle = [
    ['an observation null', (p) => { L(p).feststellungen.splice(1, 0, null); },
      ['Leitung H1 · Feststellung 2 übersprungen – leer (null)'],
      (r) => assert.deepEqual(L(r).feststellungen.map((f) => f.code), ['BCD', 'BAB', 'AEC'])],
    ['observations an object', (p) => { L(p).feststellungen = { a: 1 }; },
      ['Leitung H1 · feststellungen ignoriert – keine Liste'],
      (r) => assert.equal('feststellungen' in L(r), false)],
    ['an observation without station, one with a text station', (p) => {
      delete L(p).feststellungen[0].station; L(p).feststellungen[2].station = '5.5';
    }, ['Leitung H1 · Feststellung 1 übersprungen – station fehlt'],
      (r) => assert.deepEqual(L(r).feststellungen.map((f) => f.station), [2.3, 5.5])],
    ['wrong observation fields', (p) => {
      Object.assign(L(p).feststellungen[1], { text: { toString: 1 }, uhr: ['x'], klasse: ['B'], xmlZeitSek: 'bald', foto: 7, wert1: true });
    }, ['Leitung H1 · Feststellung 2 · text ignoriert – kein Text', 'Leitung H1 · Feststellung 2 · uhr ignoriert – keine Uhrlage',
      'Leitung H1 · Feststellung 2 · klasse ignoriert – kein Text', 'Leitung H1 · Feststellung 2 · xmlZeitSek ignoriert – keine Zahl',
      'Leitung H1 · Feststellung 2 · wert1 ignoriert – weder Zahl noch Text'],
      (r) => {
        const f = L(r).feststellungen[1];
        assert.deepEqual([f.text, f.uhr, f.klasse, f.xmlZeitSek, f.foto, f.wert1], [undefined, undefined, undefined, undefined, '7', undefined]);
      }],
    ['a clock hour as a number, an empty clock list, null fields', (p) => {
      Object.assign(L(p).feststellungen[1], { uhr: 3, text: null });
      L(p).feststellungen[0].uhr = [];
    }, [], (r) => {
      assert.deepEqual(L(r).feststellungen[1].uhr, [3]);
      assert.equal('text' in L(r).feststellungen[1], false);
      assert.equal('uhr' in L(r).feststellungen[0], false);
    }],
    ['line fields of the wrong type', (p) => {
      Object.assign(L(p), { id: 7, dn: 'DN150', material: { a: 1 }, fliessrichtung: 1, richtungHinweis: [], abzweige: 'keine' });
    }, ['Leitung 7 · dn ignoriert – keine Zahl', 'Leitung 7 · material ignoriert – kein Text', 'Leitung 7 · richtungHinweis ignoriert – kein Text',
      'Leitung 7 · abzweige ignoriert – keine Liste'],
      (r) => assert.deepEqual([L(r).id, L(r).dn, L(r).material, L(r).fliessrichtung], ['7', undefined, undefined, '1'])],
    ['a video without entry name is skipped, so the next one counts', (p) => {
      L(p).videos.unshift({ zuordnung: 'leer' });
    }, ['Leitung H1 · Video 1 übersprungen – pfad fehlt'], (r) => assert.equal(L(r).videos[0].pfad, 'videos/H1.mp4')],
    ['synchronisation and anchors', (p) => {
      L(p).videos[0].synchronisation.anker.push({ meter: 3 }, 'x');
      L(p).videos[0].synchronisation.status = ['bestaetigt'];
    }, ['Leitung H1 · Video 1 · synchronisation · status ignoriert – kein Text',
      'Leitung H1 · Video 1 · synchronisation · Anker 3 übersprungen – zeit fehlt',
      'Leitung H1 · Video 1 · synchronisation · Anker 4 übersprungen – kein Objekt'],
      (r) => assert.deepEqual(L(r).videos[0].synchronisation, { anker: [{ meter: 0, zeit: 0 }, { meter: 12.5, zeit: 90 }] })],
    ['synchronisation a text', (p) => { L(p).videos[0].synchronisation = 'bestaetigt'; },
      ['Leitung H1 · Video 1 · synchronisation ignoriert – kein Objekt'], (r) => assert.equal('synchronisation' in L(r).videos[0], false)],
    ['changes and branches', (p) => {
      L(p).wechsel.push(null, { typ: 'dn', wert: 250, station: 'x' });
      L(p).abzweige.push({ basis: [1, 1, 1] });
    }, ['Leitung H1 · Wechsel 2 übersprungen – leer (null)', 'Leitung H1 · Wechsel 3 · station ignoriert – keine Zahl',
      'Leitung H1 · Abzweig 2 übersprungen – spitze fehlt'],
      (r) => { assert.deepEqual(L(r).wechsel[1], { typ: 'dn', wert: '250' }); assert.equal(L(r).abzweige.length, 1); }],
    ['top-level fields and manholes', (p) => {
      p.name = ['x'];
      p.schaechte.push({ name: 'S2', mitte: 'hier' }, { name: 'S3', mitte: [1, 2, 3], radius: 'gross' });
    }, ['name ignoriert – kein Text', 'Schacht 2 übersprungen – mitte: kein Punkt [x, y, z]', 'Schacht 3 · radius ignoriert – keine Zahl'],
      (r) => assert.deepEqual(r.schaechte.map((s) => s.name), ['S1', 'S3'])],
    ['building outlines keep their places for the storeys', (p) => {
      p.gebaeude.unshift('Haus');
      p.gebaeude[2].push([1, 'a', 0]);
    }, ['Gebäudeumriss 1 übersprungen – keine Punktliste', 'Gebäudeumriss 3: 1 von 4 Punkten ignoriert – kein Punkt [x, y, z]'],
      (r) => { assert.equal(r.gebaeude.length, 3); assert.deepEqual(r.gebaeude[0], []); assert.equal(r.gebaeude[2].length, 3); }],
    ['storeys', (p) => {
      p.geschosse.push({ gebaeude: 0.5, stockwerke: [] }, { gebaeude: 0 });
      p.geschosse[0].stockwerke.push({ name: 'OG', boden: '2.5' }, 5);
    }, ['Geschosse 1 · Stockwerk 2 übersprungen – lichteHoehe fehlt', 'Geschosse 1 · Stockwerk 3 übersprungen – kein Objekt',
      'Geschosse 2 übersprungen – gebaeude: keine ganze Zahl', 'Geschosse 3 übersprungen – stockwerke fehlt'],
      (r) => { assert.equal(r.geschosse.length, 1); assert.equal(r.geschosse[0].stockwerke.length, 1); }],
    ['3D buildings of the surroundings', (p) => {
      p.umgebung.gebaeude3d.push({ id: 'D2', hauptgebaeude: 'ja', flaechen: [{ art: 'wand', ring: [[0, 0, 0], [1, 0, 0]] }] }, { id: 'D3' });
      p.umgebung.radius = '50 m';
    }, ['umgebung · 3D-Gebäude 2 · hauptgebaeude ignoriert – weder true noch false',
      'umgebung · 3D-Gebäude 2 · Fläche 1 übersprungen – ring: keine Liste von mindestens 3 Punkten [x, y, z]',
      'umgebung · 3D-Gebäude 3 übersprungen – flaechen fehlt',
      'umgebung · radius ignoriert – keine Zahl'],
      (r) => { assert.deepEqual(r.umgebung.gebaeude3d.map((g) => g.flaechen.length), [1, 0]); assert.equal('radius' in r.umgebung, false); }],
    ['surroundings a list, 3D buildings an object', (p) => { p.umgebung = []; }, ['umgebung ignoriert – kein Objekt'],
      (r) => assert.equal('umgebung' in r, false)],
    ['environment photos', (p) => {
      p.umgebungsfotos.push(null, { id: 'u3', foto: 'u3.jpg', punkt: [1, 2], bezug: 'Schacht', titel: 3 },
        { id: 'u4', foto: 'u4.jpg', punkt: null, bezug: { art: 'schacht', name: { n: 1 } } }, { id: 'u5', key: 'k5' });
    }, ['Umgebungsfoto 2 übersprungen – leer (null)', 'Umgebungsfoto 3 · punkt ignoriert – kein Punkt [x, y, z]',
      'Umgebungsfoto 3 · bezug ignoriert – kein Objekt', 'Umgebungsfoto 4 · bezug · name ignoriert – kein Text'],
      (r) => {
        assert.deepEqual(r.umgebungsfotos.map((u) => u.id), ['u1', 'u3', 'u4', 'u5']);
        assert.deepEqual(r.umgebungsfotos[1], { id: 'u3', foto: 'u3.jpg', titel: '3' });
        assert.deepEqual(r.umgebungsfotos[2], { id: 'u4', foto: 'u4.jpg', bezug: { art: 'schacht' } });
      }],
    ['measures', (p) => {
      p.massnahmen.push({ id: 'm2', typ: 'Kurzliner' }, { id: 'm3', leitung: 'H1', von: 'anfang', bis: 3, farbe: 1, labelOffset: [1, 2] },
        { id: 'm4', leitung: 'H1', labelOffset: { x: 'links', y: 5 } });
    }, ['Maßnahme 2 übersprungen – leitung fehlt', 'Maßnahme 3 · von ignoriert – keine Zahl', 'Maßnahme 3 · labelOffset ignoriert – kein Objekt',
      'Maßnahme 4 · labelOffset · x ignoriert – keine Zahl'],
      (r) => assert.deepEqual(r.massnahmen.slice(1), [{ id: 'm3', leitung: 'H1', bis: 3, farbe: '1' }, { id: 'm4', leitung: 'H1', labelOffset: { y: 5 } }])],
    ['documents', (p) => {
      p.dokumente.push({ id: 'd2', titel: 'ohne Datei' }, { id: 'd3', datei: 'doc/d3.pdf', groesse: 'gross', leitung: ['H1'] }, null);
    }, ['Dokument 2 übersprungen – datei fehlt', 'Dokument 3 · groesse ignoriert – keine Zahl', 'Dokument 3 · leitung ignoriert – kein Text',
      'Dokument 4 übersprungen – leer (null)'],
      (r) => assert.deepEqual(r.dokumente.map((d) => d.id), ['d1', 'd3'])],
    ['every optional section of the wrong type', (p) => {
      Object.assign(p, { schaechte: {}, gebaeude: 'x', geschosse: 1, umgebungsfotos: 'x', massnahmen: {}, dokumente: true });
    }, ['schaechte ignoriert – keine Liste', 'gebaeude ignoriert – keine Liste', 'geschosse ignoriert – keine Liste',
      'umgebungsfotos ignoriert – keine Liste', 'massnahmen ignoriert – keine Liste', 'dokumente ignoriert – keine Liste'],
      (r) => assert.deepEqual(Object.keys(r).sort(), ['auftrag', 'leitungen', 'name', 'umgebung'])],
  ];
  for (const [was, aendere, hinweise, pruefe] of faelle) {
    const p = projekt();
    aendere(p);
    const r = forme(p);
    assert.equal(r.fehler, undefined, was);
    assert.deepEqual(r.hinweise, hinweise, was);
    pruefe(r.projekt);
  }
});

test('a key "__proto__" in the file stays an ordinary key', () => {
  const r = formeProjekt('{"leitungen": [{"id": "A", "achse": [[0,0,0],[1,0,0]], "inspektionslaenge": 1,'
    + ' "feststellungen": [{"station": 0, "__proto__": {"boese": 1}}]}]}');
  const f = r.projekt.leitungen[0].feststellungen[0];
  assert.equal(f.boese, undefined);
  assert.equal(Object.getPrototypeOf(f), Object.prototype);
  assert.deepEqual(Object.keys(f), ['station', '__proto__']);
});
