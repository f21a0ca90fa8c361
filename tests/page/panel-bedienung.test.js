'use strict';
// Everyday handling of the side panel with a large project: the line filter, long ids that
// neither run out of their boxes nor widen the page, the panel back at the top for a new
// project, the check log brought into view, taps beside the lines on a stage without WebGL,
// and the plan thumbnails' tooltip.

const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');
const h = require('./panel-hilfe');

const LANG = 'HAUSANSCHLUSSLEITUNG_GRUNDSTUECK_NORDSEITE_KELLERABLAUF_BIS_REVISIONSSCHACHT_0815';

// 120 lines; line 7 has the video, line 3 a long id without spaces, direction text and hint too.
function gross() {
  const leitungen = [];
  for (let i = 0; i < 120; i++) {
    const x = (i % 20) * 3;
    const y = Math.floor(i / 20) * 3;
    leitungen.push({
      id: i === 3 ? LANG : 'HL ' + String(i + 1).padStart(3, '0'),
      achse: [[x, y, -1.5], [x + 2, y, -1.6]], inspektionslaenge: 2, dn: 150, material: 'PVC',
      fliessrichtung: i === 3 ? 'mit' : 'unbekannt',
      richtungQuelle: i === 3 ? LANG : undefined,
      richtungHinweis: i === 3 ? 'WARNUNG_' + LANG : undefined,
      feststellungen: [{ station: 1, code: 'BAB', text: 'Riss ' + LANG, klasse: 'B', foto: i === 7 ? 'fotos/f.jpg' : undefined }],
      videos: i === 7 ? [{ pfad: 'videos/v.mp4', zuordnung: 'Test' }] : undefined,
    });
  }
  return { name: 'Große Anlage', leitungen };
}

let b, d, datei;

before(async () => {
  const o = h.neuerOrdner('bedienung');
  h.h264(path.join(o, 'videos', 'v.mp4'));
  h.jpeg(path.join(o, 'fotos', 'f.jpg'));
  datei = h.packe(o, gross(), path.join(h.neuerOrdner('bedienung-ziel'), 'gross.rv3d'));
  d = await h.dienst(datei);
  b = await h.browser();
});

after(async () => {
  if (b) await b.close();
  if (d) d.stop();
});

function liste(page) {
  return page.evaluate(() => ({
    sichtbar: [...document.querySelectorAll('#lines button[data-l]')].filter((x) => !x.hidden && x.offsetParent)
      .map((x) => [Number(x.dataset.l), x.querySelector('b').textContent, x.classList.contains('sel')]),
    alle: document.querySelectorAll('#lines button[data-l]').length,
    sel: window.__rv.state().sel,
  }));
}

test('the filter field narrows the line list by id as one types, and only that', async () => {
  const page = await h.seite(b);
  await h.oeffneApp(page, d.url);
  const feld = page.locator('#lfilter');
  assert.equal(await feld.getAttribute('placeholder'), 'Leitung suchen (ID)');
  const voll = await liste(page);
  assert.equal(voll.sichtbar.length, 120);
  assert.equal(voll.sel, 7);

  await feld.pressSequentially('hl 01');
  let l = await liste(page);
  assert.deepEqual(l.sichtbar.map(([i]) => i), [9, 10, 11, 12, 13, 14, 15, 16, 17, 18], 'HL 010 … HL 019, in list order');
  assert.ok(l.sichtbar.every(([, id]) => id.toLowerCase().includes('hl 01')));
  assert.equal(l.alle, 120, 'the other lines stay in the list, hidden');
  assert.equal(l.sel, 7, 'filtering selects nothing');

  // Selecting a line from the narrowed list keeps the filter.
  await page.click('#lines button[data-l="12"]');
  l = await liste(page);
  assert.equal(l.sel, 12);
  assert.deepEqual(l.sichtbar.find(([i]) => i === 12), [12, 'HL 013', true]);
  assert.equal(l.sichtbar.length, 10);

  await feld.fill('gibt es nicht');
  assert.equal((await liste(page)).sichtbar.length, 0);
  assert.equal(await page.locator('#lfilterLeer').textContent(), 'Keine Leitung passt zu „gibt es nicht“.');
  await feld.fill('');
  assert.equal((await liste(page)).sichtbar.length, 120);
  assert.ok(await page.locator('#lfilterLeer').isHidden());

  // A new project starts with an empty filter.
  await feld.fill('hl 2');
  await h.oeffneAppErneut(page);
  assert.equal(await feld.inputValue(), '');
  assert.equal((await liste(page)).sichtbar.length, 120);
  assert.deepEqual(page.fehler, []);
  await page.close();
});

test('a new project shows the side panel from its top', async () => {
  const page = await h.seite(b);
  await h.oeffneApp(page, d.url);
  await page.evaluate(() => { document.getElementById('seite').scrollTop = 1e6; });
  assert.ok(await page.evaluate(() => document.getElementById('seite').scrollTop > 1000));
  await h.oeffneDatei(page, datei);
  assert.equal(await page.evaluate(() => document.getElementById('seite').scrollTop), 0);
  assert.deepEqual(page.fehler, []);
  await page.close();
});

// Whether the check log's box lies within the panel's visible part.
function logSichtbar(page) {
  return page.evaluate(() => {
    const p = document.getElementById('seite').getBoundingClientRect();
    const r = document.getElementById('log').getBoundingClientRect();
    return r.top >= p.top - 1 && r.bottom <= p.bottom + 1 && r.height > 0;
  });
}

test('"Datei prüfen" brings the check log into view when it starts and when it ends', async () => {
  const page = await h.seite(b, 1400, 700);
  await h.oeffneApp(page, d.url);
  assert.equal(await logSichtbar(page), false, 'the log is below the 120 lines');
  await page.click('#pruefen');
  await page.waitForFunction(() => window.__rv.state().log.some((z) => z.includes('Prüfe alle Dateien')));
  assert.equal(await logSichtbar(page), true, 'at the start');
  await page.waitForFunction(() => window.__rv.state().log.some((z) => z.includes('Dateien unversehrt')));
  await page.evaluate(() => { document.getElementById('seite').scrollTop = 0; });
  await page.click('#pruefen');
  await page.waitForFunction(() => window.__rv.state().log.filter((z) => z.includes('Dateien unversehrt')).length === 2);
  assert.equal(await logSichtbar(page), true, 'at the end');
  assert.deepEqual(page.fehler, []);
  await page.close();
});

test('long ids break inside their boxes; at 900 px and below the page does not widen', async () => {
  const page = await h.seite(b);
  await h.oeffneApp(page, d.url);
  await page.click('#lines button[data-l="3"]');
  for (const [breite, hoehe] of [[1400, 900], [900, 700], [700, 600]]) {
    await page.setViewportSize({ width: breite, height: hoehe });
    const m = await page.evaluate(() => {
      const zu = (el) => el.scrollWidth - el.clientWidth;
      return {
        seite: document.documentElement.scrollWidth - document.documentElement.clientWidth,
        knopf: zu(document.querySelector('#lines button[data-l="3"]')),
        richtung: zu(document.getElementById('richtung')),
        feststellung: zu(document.querySelector('#events button[data-e="0"]')),
        panel: zu(document.getElementById('seite')),
      };
    });
    assert.deepEqual(m, { seite: 0, knopf: 0, richtung: 0, feststellung: 0, panel: 0 }, breite + ' px');
  }
  assert.deepEqual(page.fehler, []);
  await page.close();
});

test('without WebGL a tap away from every line selects nothing and leaves the video alone', async () => {
  const page = await h.seite(b);
  await page.addInitScript(() => {
    const echt = HTMLCanvasElement.prototype.getContext;
    HTMLCanvasElement.prototype.getContext = function (art, ...rest) {
      return /webgl/i.test(art) ? null : echt.call(this, art, ...rest);
    };
  });
  await h.oeffneApp(page, d.url);
  assert.ok((await h.logZeilen(page)).some((z) => z.includes('WebGL NICHT verfügbar')));
  const vorher = await page.evaluate(() => ({ sel: window.__rv.state().sel, src: document.getElementById('video').src }));
  assert.equal(vorher.sel, 7);
  // Spots of the stage that lie away from every line's drawn place (labels stay there).
  const frei = await page.evaluate(() => {
    const c = document.getElementById('gl').getBoundingClientRect();
    const punkte = [];
    for (let fy = 0.15; fy < 0.95; fy += 0.1) {
      for (let fx = 0.05; fx < 0.95; fx += 0.1) {
        const x = c.left + c.width * fx, y = c.top + c.height * fy;
        if (window.__rv.kern.gesten.pickLine(x, y) < 0 && document.elementFromPoint(x, y).id === 'gl') punkte.push([x, y]);
      }
    }
    return punkte;
  });
  assert.ok(frei.length >= 3, 'the stage has room away from the lines: ' + frei.length);
  for (const [x, y] of frei.slice(0, 3)) await page.mouse.click(x, y);
  await page.waitForTimeout(300);
  const nachher = await page.evaluate(() => ({ sel: window.__rv.state().sel, src: document.getElementById('video').src }));
  assert.deepEqual(nachher, vorher);
  assert.deepEqual(page.fehler, []);
  await page.close();
});

test('a thumbnail in the plan has the page\'s own tooltip, which the large photo view covers', async () => {
  const page = await h.seite(b);
  await h.oeffneApp(page, d.url);
  await page.click('[data-modus="schaden"]');
  const daumen = page.locator('#sfotos .sfoto').first();
  await daumen.waitFor();
  assert.equal(await daumen.getAttribute('title'), null, 'no tooltip of the web view');
  await daumen.hover();
  await page.waitForTimeout(700);
  const tipp = await daumen.evaluate((el) => {
    const s = getComputedStyle(el, '::before');
    return { text: s.content, sichtbar: s.opacity };
  });
  assert.deepEqual(tipp, { text: '"1,00 m · BAB · Riss ' + LANG + ' · Schadensklasse B (mittel)"', sichtbar: '1' });
  const r = await daumen.boundingBox();
  await daumen.click();
  await page.waitForFunction(() => !document.getElementById('fotoGross').hidden);
  const oben = await page.evaluate(([x, y]) => !!document.elementFromPoint(x, y).closest('#fotoGross'),
    [r.x + r.width / 2, r.y - 20]);
  assert.ok(oben, 'the large photo view lies over the place of the tooltip');
  assert.deepEqual(page.fehler, []);
  await page.close();
});
