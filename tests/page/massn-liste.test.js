'use strict';
// The measures of the side panel: the selected line's list, the project-wide overview with its
// sums, the view choice in the toolbar and its survival across reloads, against real projects
// served by rovena-dienst and opened in headless Chromium.

const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');
const h = require('./panel-hilfe');

const linie = (id, L) => ({ id, achse: [[0, 0, -1], [L, 0, -1]], inspektionslaenge: L, dn: 150, material: 'STZ' });

function mehrere() {
  return {
    name: 'Maßnahmen',
    leitungen: [linie('L1', 10.85), linie('L2', 5), linie('L3', 4)],
    massnahmen: [
      { id: 'a', leitung: 'L1', typ: 'Kurzliner', von: 1.2, bis: 3.45, farbe: '#e85a60', reihenfolge: 2,
        kommentar: 'über dem Riss <b>fett</b>', ausFeststellung: '1,35 m BAB Riss' },
      { id: 'b', leitung: 'L1', typ: 'Streckenliner', von: 0.003, bis: 10.846, farbe: '#4c8dff', reihenfolge: 1, kommentar: '' },
      { id: 'c', leitung: 'L1', typ: 'Fräsarbeiten', von: 0.2, bis: 0.23, farbe: '#ffb347', labelOffset: { x: 10, y: -20 } },
      { id: 'd', leitung: 'L2', typ: 'Fräsarbeiten', von: 2, bis: 2, farbe: '#ffb347', reihenfolge: 1, kommentar: 'Wurzeln' },
      { id: 'e', leitung: 'L9', typ: 'Kurzliner', von: 1, bis: 2, farbe: '#e85a60', reihenfolge: 1 },
      { id: 'f', leitung: 'L2', von: 1, bis: 4, farbe: 'red', reihenfolge: 2 },
    ],
  };
}

function eine() {
  return {
    name: 'Eine Maßnahme',
    leitungen: [linie('E1', 6), linie('E2', 1500), linie('E3', 6)],
    massnahmen: [{ id: 'x', leitung: 'E2', typ: 'Bogenliner', von: 1, bis: 1235.5, farbe: '#b06cff', reihenfolge: 1 }],
  };
}

let b, d, dateiEine, dateiOhne;

before(async () => {
  const o = h.neuerOrdner('massn');
  d = await h.dienst(h.packe(h.neuerOrdner('massn-q'), mehrere(), path.join(o, 'mehrere.rv3d')));
  dateiEine = h.packe(h.neuerOrdner('massn-q'), eine(), path.join(o, 'eine.rv3d'));
  dateiOhne = h.packe(h.neuerOrdner('massn-q'), { name: 'Ohne', leitungen: [linie('O1', 3)] }, path.join(o, 'ohne.rv3d'));
  b = await h.browser();
});

after(async () => {
  if (b) await b.close();
  if (d) d.stop();
});

// What the section shows, as plain data.
function abschnitt(page) {
  return page.evaluate(() => {
    const el = document.querySelector('#massn');
    const text = (x) => x.innerText.replace(/\s+/g, ' ').trim();
    return {
      umschalter: [...el.querySelectorAll('.mumsch button')].map((b) => [text(b), b.classList.contains('active')]),
      karten: [...el.querySelectorAll('.massn')].map((k) => ({
        text: text(k), farbe: k.style.borderLeftColor, knopf: k.querySelector('button') && k.querySelector('button').title,
      })),
      kopf: el.querySelector('.mges b') && text(el.querySelector('.mges b')),
      summen: [...el.querySelectorAll('.mges tr')].map((r) => [...r.cells].map(text)),
      gruppen: [...el.querySelectorAll('.mgl')].map((g) => ({
        gew: g.classList.contains('gew'),
        knoepfe: [...g.querySelectorAll('button')].map((b) => [text(b), b.title]),
        zeilen: [...g.querySelectorAll('.mgm')].map(text),
      })),
      hinweise: [...el.querySelectorAll(':scope > .muted')].map(text),
    };
  });
}

async function sanierung(page) {
  await page.click('[data-modus="sanierung"]');
}

test('the line list: execution order, range texts, comment, origin, label reset, notes', async () => {
  const page = await h.seite(b);
  await page.addInitScript(() => localStorage.clear());
  await h.oeffneApp(page, d.url);
  let a = await abschnitt(page);
  assert.deepEqual(a.umschalter, [['Diese Leitung (L1)', true], ['Alle Leitungen', false]]);
  assert.deepEqual(a.karten, [
    { text: '1. Fräsarbeiten · bei 0,20 m Beschriftung zurücksetzen', farbe: 'rgb(255, 179, 71)',
      knopf: 'Beschriftung im 3D wieder automatisch platzieren' },
    { text: '2. Streckenliner · gesamte Leitung (0,00–10,85 m)', farbe: 'rgb(76, 141, 255)', knopf: null },
    { text: '3. Kurzliner · 1,20–3,45 m über dem Riss <b>fett</b> aus Feststellung 1,35 m BAB Riss', farbe: 'rgb(232, 90, 96)', knopf: null },
  ]);
  assert.deepEqual(a.hinweise, ['Die Nummern geben die Reihenfolge der Ausführung an.',
    'Im 3D sichtbar im Modus „Sanierung“ (Werkzeugleiste).']);
  await sanierung(page);
  assert.deepEqual((await abschnitt(page)).hinweise, ['Die Nummern geben die Reihenfolge der Ausführung an.']);

  // "Beschriftung zurücksetzen" forgets the stored offset in memory only
  await page.click('#massn [data-mreset="c"]');
  a = await abschnitt(page);
  assert.equal(a.karten[0].knopf, null);
  assert.equal(await page.evaluate(() => 'labelOffset' in P.massnahmen[2]), false);

  // a measure without procedure and with a colour that is no hex colour; a line without
  // measures and a project without measures: the "noch keine" texts
  await page.click('#lines [data-l="1"]');
  a = await abschnitt(page);
  assert.deepEqual(a.karten.map((k) => [k.text, k.farbe]), [['1. Fräsarbeiten · bei 2,00 m Wurzeln', 'rgb(255, 179, 71)'], ['2. · 1,00–4,00 m', 'red']]);
  await page.click('#lines [data-l="2"]');
  assert.deepEqual((await abschnitt(page)).hinweise, ['Noch keine Maßnahmen für diese Leitung.']);
  await h.oeffneDatei(page, dateiOhne);
  assert.deepEqual((await abschnitt(page)).hinweise, ['Noch keine Maßnahmen für diese Leitung.']);
  await page.click('#massn [data-mansicht="gesamt"]');
  assert.deepEqual((await abschnitt(page)).hinweise, ['In diesem Projekt sind noch keine Sanierungsmaßnahmen geplant.']);
  assert.equal(await page.evaluate(() => window.__rvUngespeichert()), undefined);
  assert.deepEqual(page.fehler, []);
  await page.close();
});

test('the overview: headline, sums by length, groups, lines without measures; singular', async () => {
  const page = await h.seite(b);
  await page.addInitScript(() => localStorage.clear());
  await h.oeffneApp(page, d.url);
  await page.click('#massn [data-mansicht="gesamt"]');
  let a = await abschnitt(page);
  // the measure on line L9, which the project does not have, is counted nowhere
  assert.equal(a.kopf, '5 Maßnahmen an 2 von 3 Leitungen');
  assert.deepEqual(a.summen, [
    ['Streckenliner', '1×', '10,84 m'],
    ['', '1×', '3,00 m'],
    ['Kurzliner', '1×', '2,25 m'],
    ['Fräsarbeiten', '2×', ''],
  ]);
  assert.deepEqual(a.gruppen, [
    { gew: true, knoepfe: [['L1 · 3 Maßnahmen', 'Leitung im Plan wählen'], ['Nur diese', 'Nur diese Leitung anzeigen']],
      zeilen: ['1. Fräsarbeiten · bei 0,20 m', '2. Streckenliner · gesamte Leitung (0,00–10,85 m)',
        '3. Kurzliner · 1,20–3,45 m – über dem Riss <b>fett</b>'] },
    { gew: false, knoepfe: [['L2 · 2 Maßnahmen', 'Leitung im Plan wählen'], ['Nur diese', 'Nur diese Leitung anzeigen']],
      zeilen: ['1. Fräsarbeiten · bei 2,00 m – Wurzeln', '2. · 1,00–4,00 m'] },
  ]);
  assert.deepEqual(a.hinweise, ['Ohne Maßnahmen: L3', 'Im 3D sichtbar im Modus „Sanierung“ (Werkzeugleiste).']);
  assert.deepEqual(a.umschalter, [['Diese Leitung (L1)', false], ['Alle Leitungen', true]]);

  // the line button selects the line and stays in the overview
  await page.click('#massn [data-mwahl="1"]');
  assert.equal(await page.evaluate(() => sel), 1);
  a = await abschnitt(page);
  assert.deepEqual(a.gruppen.map((g) => g.gew), [false, true]);
  assert.deepEqual(a.umschalter[0], ['Diese Leitung (L2)', false]);

  // singular headline and two lines without measures
  await h.oeffneDatei(page, dateiEine);
  a = await abschnitt(page);
  assert.equal(a.kopf, '1 Maßnahme an 1 von 3 Leitungen');
  assert.deepEqual(a.summen, [['Bogenliner', '1×', '1.234,50 m']]);
  assert.deepEqual(a.gruppen[0].knoepfe[0], ['E2 · 1 Maßnahme', 'Leitung im Plan wählen']);
  assert.deepEqual(a.hinweise, ['Ohne Maßnahmen: E1, E3', 'Im 3D sichtbar im Modus „Sanierung“ (Werkzeugleiste).']);
  assert.deepEqual(page.fehler, []);
  await page.close();
});

test('the view choice: toolbar switch only in "Sanierung", "Nur diese", kept across reloads', async () => {
  const page = await h.seite(b);
  await page.goto(d.url + '#app');
  await page.evaluate(() => localStorage.clear());
  await page.reload();
  await h.warteAufProjekt(page);
  const leiste = () => page.evaluate(() => {
    const f = document.querySelector('#mFilter');
    return { sichtbar: !f.hidden && f.getClientRects().length > 0 || (!f.hidden && f.children.length > 0),
      nach: f.previousElementSibling.dataset.modus,
      knoepfe: [...f.querySelectorAll('button')].map((b) => [b.textContent, b.title, b.classList.contains('active')]) };
  });
  assert.equal((await leiste()).sichtbar, false);
  await page.click('[data-modus="schaden"]');
  assert.equal((await leiste()).sichtbar, false);
  await sanierung(page);
  assert.deepEqual(await leiste(), { sichtbar: true, nach: 'sanierung', knoepfe: [
    ['Gewählte Leitung', 'Nur die Maßnahmen der gewählten Leitung', true],
    ['Alle Leitungen', 'Maßnahmen aller Leitungen im Plan und als Gesamtübersicht', false]] });
  // the toolbar's buttons sit in the toolbar's row like its own
  const zeile = await page.evaluate(() => [...document.querySelectorAll('#mFilter button')].map((b) => getComputedStyle(b).minHeight));
  assert.deepEqual(zeile, ['34px', '34px']);

  await page.click('#mFilter [data-mansicht="gesamt"]');
  assert.deepEqual((await leiste()).knoepfe.map((k) => k[2]), [false, true]);
  assert.equal(await page.evaluate(() => localStorage.getItem('rv-massn-ansicht')), 'gesamt');
  assert.ok(await page.$('#massn .mges'));

  // the choice survives a reload; the mode does not
  await page.reload();
  await h.warteAufProjekt(page);
  assert.equal(await page.evaluate(() => ANS.mAnsicht), 'gesamt');
  assert.ok(await page.$('#massn .mges'));
  await sanierung(page);
  assert.deepEqual((await leiste()).knoepfe.map((k) => k[2]), [false, true]);

  // "Nur diese" selects the line and switches to its list, which a reload keeps
  await page.click('#massn [data-mnur="1"]');
  assert.deepEqual(await page.evaluate(() => [sel, ANS.mAnsicht, localStorage.getItem('rv-massn-ansicht')]), [1, 'leitung', 'leitung']);
  assert.deepEqual((await abschnitt(page)).umschalter, [['Diese Leitung (L2)', true], ['Alle Leitungen', false]]);
  await page.reload();
  await h.warteAufProjekt(page);
  assert.equal(await page.evaluate(() => ANS.mAnsicht), 'leitung');
  assert.equal(await page.$('#massn .mges'), null);
  assert.deepEqual(page.fehler, []);
  await page.close();
});

test('a storage that refuses to be written: the choice holds for the page', async () => {
  const page = await h.seite(b);
  await page.addInitScript(() => {
    Storage.prototype.setItem = () => { throw new Error('QuotaExceededError'); };
    Storage.prototype.getItem = () => { throw new Error('SecurityError'); };
  });
  await h.oeffneApp(page, d.url);
  assert.equal(await page.evaluate(() => ANS.mAnsicht), 'leitung');
  await page.click('#massn [data-mansicht="gesamt"]');
  assert.equal(await page.evaluate(() => ANS.mAnsicht), 'gesamt');
  assert.ok(await page.$('#massn .mges'));
  assert.deepEqual(page.fehler, []);
  await page.close();
});
