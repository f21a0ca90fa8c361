'use strict';
// Keyboard and accessibility of the page in Chromium: axe-core finds nothing "serious" or
// "critical" in the page's states on the demo project; Tab reaches every control of header,
// toolbar and side panel in the order they stand, each with a visible focus; ↑ and ↓ move
// through the line list and through the observation list, also past the rows a long list has
// built so far.

const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const h = require('./panel-hilfe');

const AXE = fs.readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8');

function langeListe() {
  const leitungen = [0, 1, 2].map((i) => ({
    id: 'L' + i, achse: [[0, i * 3, -1], [8, i * 3, -1.05]], inspektionslaenge: 8, dn: 150,
    feststellungen: Array.from({ length: i === 1 ? 450 : 3 }, (_, j) => ({ station: j * 0.01, code: 'BDB', text: 'Bemerkung ' + j })),
  }));
  return { name: 'Tastatur', leitungen };
}

let b, demo, lang;
before(async () => {
  demo = await h.dienst(path.join(h.BUILD, 'demo.rv3d'));
  lang = await h.dienst(h.packe(h.neuerOrdner('zugang'), langeListe(), path.join(h.neuerOrdner('zugang-ziel'), 'lang.rv3d')));
  b = await h.browser();
});
after(async () => {
  if (b) await b.close();
  if (demo) demo.stop();
  if (lang) lang.stop();
});

async function schwere(page) {
  return page.evaluate(async () => {
    const r = await window.axe.run(document, { resultTypes: ['violations'] });
    return r.violations.filter((v) => v.impact === 'serious' || v.impact === 'critical')
      .map((v) => v.id + ': ' + v.nodes.map((n) => n.target.join(' ')).join(', '));
  });
}

test('axe-core finds nothing serious or critical in the page\'s states', { timeout: 120000 }, async () => {
  const page = await h.seite(b);
  await h.oeffneApp(page, demo.url);
  await page.evaluate(AXE);
  const funde = {};
  const pruefe = async (zustand) => {
    await h.naechsterFrame(page);
    funde[zustand] = await schwere(page);
  };
  await pruefe('Bestand');
  await page.click('[data-modus="schaden"]');
  await pruefe('Schäden');
  await page.click('[data-modus="sanierung"]');
  await page.evaluate(() => window.setzeMAnsicht('gesamt'));
  await pruefe('Sanierung, alle Leitungen');
  await page.click('#fstBtn');
  await page.fill('#fstSuche', 'BA');
  await page.keyboard.press('ArrowDown');
  await pruefe('Feststellungen');
  await page.keyboard.press('Escape');
  await page.click('#messBtn');
  await pruefe('Messen');
  await page.keyboard.press('Escape');
  await page.click('#umgebung button');
  await page.waitForFunction(() => !document.getElementById('fotoGross').hidden);
  await pruefe('Fotoansicht');
  await page.keyboard.press('Escape');
  await page.click('#doksBtn');
  await pruefe('Berichte');
  await page.keyboard.press('Escape');
  await page.click('#innenBtn');
  await page.waitForFunction(() => window.__rvInnen && window.__rvInnen.zustand().offen);
  await pruefe('Innenansicht');
  await page.keyboard.press('Escape');
  await page.waitForFunction(() => !window.__rvInnen.zustand().offen);
  await page.click('#berichtBtn');
  await page.waitForSelector('#bericht [data-b="speichern"]:not([hidden]), #bericht [data-b="drucken"]:not([hidden])');
  await pruefe('Zustandsbericht');
  await page.click('#bericht [data-b="schliessen"]');
  await page.setViewportSize({ width: 800, height: 900 });
  await pruefe('schmales Fenster');
  for (const [zustand, liste] of Object.entries(funde)) assert.deepEqual(liste, [], zustand);
  assert.deepEqual(page.fehler, []);
  await page.close();
});

test('Tab reaches every control of header, toolbar and side panel in order, with a visible focus', { timeout: 120000 }, async () => {
  const page = await h.seite(b);
  await h.oeffneApp(page, lang.url);
  // every control a user can reach, in document order
  const soll = await page.evaluate(() => [...document.querySelectorAll('button, input, select, [tabindex="0"], video[controls]')]
    .filter((el) => !el.disabled && el.offsetParent !== null && el.getAttribute('tabindex') !== '-1')
    .map((el) => el.id || el.dataset.l && 'l' + el.dataset.l || el.dataset.e && 'e' + el.dataset.e || el.textContent.trim()));
  const ist = [];
  const ohneRahmen = [];
  for (let i = 0; i < soll.length + 5; i++) {
    await page.keyboard.press('Tab');
    const r = await page.evaluate(() => {
      const el = document.activeElement;
      if (!el || el === document.body) return null;
      const s = getComputedStyle(el);
      return {
        name: el.id || el.dataset.l && 'l' + el.dataset.l || el.dataset.e && 'e' + el.dataset.e || el.textContent.trim(),
        rahmen: el.tagName === 'VIDEO' || (s.outlineStyle !== 'none' && parseFloat(s.outlineWidth) >= 2),
      };
    });
    if (!r) continue;
    if (ist.length && r.name === soll[0] && ist.length >= soll.length) break;
    ist.push(r.name);
    if (!r.rahmen) ohneRahmen.push(r.name);
  }
  assert.ok(soll.length > 20, soll.join(' '));
  assert.deepEqual(ist.slice(0, soll.length), soll);
  assert.deepEqual(ohneRahmen, []);
  assert.deepEqual(page.fehler, []);
  await page.close();
});

test('↑ and ↓ move through the line list and the observation list', async () => {
  const page = await h.seite(b);
  await h.oeffneApp(page, lang.url);
  const fokus = () => page.evaluate(() => {
    const el = document.activeElement;
    return el.dataset.l != null ? 'l' + el.dataset.l : el.dataset.e != null ? 'e' + el.dataset.e : el.id;
  });
  await page.focus('#lines button[data-l="0"]');
  await page.keyboard.press('ArrowDown');
  assert.equal(await fokus(), 'l1');
  await page.keyboard.press('ArrowUp');
  await page.keyboard.press('ArrowUp');
  assert.equal(await fokus(), 'l0');
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('Enter');
  // the list is made anew for the selection; the focus stays on the chosen line
  assert.deepEqual([await page.evaluate(() => window.__rv.state().sel), await fokus()], [1, 'l1']);
  // the line filter hides rows; ↓ skips them
  await page.fill('#lfilter', 'L');
  await page.focus('#events button[data-e="0"]');
  await page.keyboard.press('ArrowDown');
  assert.equal(await fokus(), 'e1');
  // past the rows built so far: the list builds the next ones
  await page.focus('#events button[data-e="0"]');
  const gebaut = await page.evaluate(() => document.querySelectorAll('#events button[data-e]').length);
  await page.evaluate((n) => document.querySelector('#events button[data-e="' + (n - 1) + '"]').focus(), gebaut);
  await page.keyboard.press('ArrowDown');
  assert.equal(await fokus(), 'e' + gebaut);
  await page.keyboard.press('Enter');
  assert.equal(await page.evaluate(() => document.querySelector('#events .evText.sel').dataset.e), String(gebaut));
  assert.deepEqual(page.fehler, []);
  await page.close();
});
