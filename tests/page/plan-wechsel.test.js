// Diameter and material changes in the side panel's box, in the real page (the rules
// themselves are tested in logik/wechsel.test.mjs).
'use strict';
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const h = require('./plan-hilfe.js');

let browser;
let dienst;
let page;

const basis = (mehr) => Object.assign({ id: 'L', achse: [[0, 0, 0], [20, 0, 0]], inspektionslaenge: 20, dn: 150, material: 'STZ' }, mehr);
const aec = (station, wert1, text = 'Profiländerung') => ({ station, code: 'AEC', text, ...(wert1 === undefined ? {} : { wert1 }) });

before(async () => {
  const projekt = {
    name: 'Wechsel',
    leitungen: [
      basis({ id: 'ohne', dn: 200, material: 'Polyvinylchlorid hart' }),
      basis({
        id: 'mit', dn: 125, material: 'STZ',
        feststellungen: [aec(5, 100), { station: 9, code: 'BDB', text: 'Materialwechsel auf PVC' }],
        wechsel: [{ id: 'm1', typ: 'material', station: 12, wert: 'Beton', status: 'manuell' }],
      }),
    ],
  };
  dienst = await h.starteDienst(h.packe(projekt));
  browser = await h.starteBrowser();
  page = await h.seiteMitProjekt(browser, dienst.adresse);
});
after(async () => {
  await browser?.close();
  dienst?.stop();
});

test('the panel box lists the selected line\'s changes, or says there are none', async () => {
  const box = () => page.evaluate(() => ({
    text: document.querySelector('#wechsel').innerText,
    eintraege: Array.from(document.querySelectorAll('#wechsel .wechselEintrag')).map((e) => e.className),
  }));
  await page.evaluate(() => selectLine(0));
  let b = await box();
  assert.equal(b.text.trim(), 'Keine Wechsel in dieser Leitung: durchgehend DN 200, PVC-U.');
  assert.deepEqual(b.eintraege, []);
  await page.evaluate(() => selectLine(1));
  b = await box();
  assert.deepEqual(b.text.split('\n').filter((z) => z.trim()), [
    '5,00 m · Nennweite wechselt auf DN 100',
    'Inspektion, Code AEC („Profiländerung“) · aus der Inspektion übernommen',
    '9,00 m · Material wechselt auf PVC',
    'Feststellung BDB · Unbestätigter Hinweis – ändert die Darstellung noch nicht',
    '12,00 m · Material wechselt auf Beton',
    'Manuell · Manuell eingetragen',
  ]);
  assert.deepEqual(b.eintraege, ['wechselEintrag', 'wechselEintrag frage', 'wechselEintrag']);
  const rand = await page.evaluate(() => getComputedStyle(document.querySelector('#wechsel .frage')).borderLeftColor);
  assert.equal(rand, 'rgb(255, 195, 106)');
});

test('project texts in the box are escaped', async () => {
  const r = await page.evaluate(() => {
    window.__rv.kern.wechsel.zeigeWechsel({ dn: '<b>1</b>', material: '<img src=x>', achse: [[0, 0, 0], [1, 0, 0]], inspektionslaenge: 1,
      wechsel: [{ id: 'a', typ: 'material', station: 0.5, wert: '<i>x</i>', quelle: '"<script>"', status: 'manuell' }] });
    const box = document.querySelector('#wechsel');
    const out = { elemente: box.querySelectorAll('i, script, img').length, text: box.textContent };
    window.__rv.kern.wechsel.zeigeWechsel({ dn: '<b>1</b>', material: '<img src=x>', achse: [[0, 0, 0], [1, 0, 0]], inspektionslaenge: 1 });
    out.leer = { elemente: box.querySelectorAll('b, img').length, text: box.textContent };
    selectLine(sel);
    return out;
  });
  assert.equal(r.elemente, 0);
  assert.ok(r.text.includes('wechselt auf <i>x</i>') && r.text.includes('"<script>" · Manuell eingetragen'), r.text);
  assert.equal(r.leer.elemente, 0);
  assert.equal(r.leer.text, 'Keine Wechsel in dieser Leitung: durchgehend DN <b>1</b>, <img src=x>.');
});
