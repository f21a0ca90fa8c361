'use strict';
// "Sanierungsprüfung" in the measures section, in Chromium, against hand-worked cases: the
// damages of class A and B that no measure covers (edges of a range, a point measure's
// 0.10 m), the measures that cover nothing, rows that lead there, the marks in the plan; and
// a project without measures.

const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');
const h = require('./panel-hilfe');

const achse = (y) => [[0, y, -2], [20, y, -2.1]];
const f = (station, klasse, code = 'BAB') => ({ station, code, text: 'Riss', klasse });
const m = (id, leitung, von, bis, reihenfolge) => ({ id, leitung, typ: 'Kurzliner', von, bis, farbe: '#e85a60', reihenfolge });

function projekt(mitMassnahmen) {
  return {
    name: 'Prüfung',
    leitungen: [
      { id: 'H1', achse: achse(0), inspektionslaenge: 20, feststellungen: [f(2, 'A'), f(5, 'B'), f(5.01, 'A'), f(9.9, 'B'), f(9.89, 'A'), f(12, 'C')] },
      { id: 'H2', achse: achse(4), inspektionslaenge: 20, feststellungen: [f(1, 'A')] },
    ],
    massnahmen: mitMassnahmen ? [m('M1', 'H1', 2, 5, 1), m('M2', 'H1', 10, 10.02, 2), m('M3', 'H1', 17, 19, 3)] : undefined,
  };
}

let b, d1, d2;
before(async () => {
  const o1 = h.neuerOrdner('mpruef');
  d1 = await h.dienst(h.packe(o1, projekt(true), path.join(h.neuerOrdner('mpruef-ziel'), 'a.rv3d')));
  const o2 = h.neuerOrdner('mpruef2');
  d2 = await h.dienst(h.packe(o2, projekt(false), path.join(h.neuerOrdner('mpruef2-ziel'), 'b.rv3d')));
  b = await h.browser();
});
after(async () => {
  if (b) await b.close();
  if (d1) d1.stop();
  if (d2) d2.stop();
});

const lesen = (page) => page.evaluate(() => ({
  koepfe: [...document.querySelectorAll('.mpruef .mpKopf')].map((x) => x.textContent),
  schaeden: [...document.querySelectorAll('.mpruef [data-mpf]')].map((x) => x.textContent),
  massnahmen: [...document.querySelectorAll('.mpruef [data-mpm]')].map((x) => x.textContent),
}));

test('the lists with their counts, rows that lead to the damage and to the measure, marks in the plan', async () => {
  const page = await h.seite(b);
  await h.oeffneApp(page, d1.url);
  const r = await lesen(page);
  assert.deepEqual(r.koepfe, ['3 schwere Schäden ohne Maßnahme', '1 Maßnahme ohne Schaden']);
  assert.deepEqual(r.schaeden, ['A H1 · 5,01 m · BAB · Riss', 'A H1 · 9,89 m · BAB · Riss', 'A H2 · 1,00 m · BAB · Riss']);
  assert.deepEqual(r.massnahmen, ['H1 · Kurzliner · 17,00–19,00 m']);
  // the same lists in the overview of all lines
  await page.evaluate(() => window.setzeMAnsicht('gesamt'));
  assert.deepEqual((await lesen(page)).koepfe, r.koepfe);
  await page.evaluate(() => window.setzeMAnsicht('leitung'));
  await page.click('.mpruef [data-mpf="1:0"]');
  let s = await page.evaluate(() => ({ sel: window.__rv.state().sel, e: document.querySelector('#events .evText.sel')?.dataset.e, ziel: window.__rv.state().cam.target }));
  assert.deepEqual([s.sel, s.e], [1, '0']);
  assert.ok(Math.abs(s.ziel[0] - 1) < 0.01 && Math.abs(s.ziel[1] - 4) < 0.01, JSON.stringify(s.ziel));
  await page.click('.mpruef [data-mpm]');
  s = await page.evaluate(() => ({ sel: window.__rv.state().sel, ziel: window.__rv.state().cam.target }));
  assert.equal(s.sel, 0);
  assert.ok(Math.abs(s.ziel[0] - 18) < 0.01, JSON.stringify(s.ziel));
  // in mode "Sanierung" every line gets the rings of its uncovered damages, also one the view
  // shows no hulls of; the selected line has its hulls besides
  await page.click('[data-modus="sanierung"]');
  const ecken = await page.evaluate(() => {
    const e = window.__rv.haken('massnEcken');
    const [h1, h2] = window.__rv.state().P.leitungen;
    const r = { sel: window.__rv.state().sel, h2: e(h2), h1: e(h1) };
    window.setzeMAnsicht('gesamt');
    r.h2gesamt = e(h2);
    window.setzeMAnsicht('leitung');
    return r;
  });
  assert.equal(ecken.sel, 0);
  assert.ok(ecken.h2 > 0 && ecken.h2 === ecken.h2gesamt, JSON.stringify(ecken));
  assert.ok(ecken.h1 > ecken.h2, JSON.stringify(ecken));
  assert.deepEqual(page.fehler, []);
  await page.close();
});

test('a project without measures: every severe damage without measure, no measure without damage', async () => {
  const page = await h.seite(b);
  await h.oeffneApp(page, d2.url);
  const r = await lesen(page);
  assert.deepEqual(r.koepfe, ['6 schwere Schäden ohne Maßnahme', '0 Maßnahmen ohne Schaden']);
  assert.equal(r.schaeden.length, 6);
  assert.deepEqual(r.massnahmen, []);
  assert.deepEqual(page.fehler, []);
  await page.close();
});
