// The update notice in Chromium, against the page served by rovena-dienst. Inside the window the
// shell's bridge carries the commands; here a bridge of the test's own answers them the way the
// host does (results, or a rejection with the plain error text), so the notice's texts, colours,
// progress and errors can be driven step by step. The real host behind it is tested in the real
// window (fenster_update.py).
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');
const { BUILD, starteBrowser, starteDienst } = require('../page/gemeinsam');

let browser;
let dienst;

test.before(async () => {
  browser = await starteBrowser();
  dienst = await starteDienst(path.join(BUILD, 'demo.rv3d'));
});
test.after(async () => {
  await browser.close();
  dienst.stop();
});

// A page with a host bridge whose commands the test answers: `host[name]` gives the result or
// throws the error text.
async function seiteMitHost(host) {
  const page = await browser.newPage({ viewport: { width: 1200, height: 800 } });
  page.setDefaultTimeout(60000);  // a loaded machine may be slow; nothing here measures time
  const aufrufe = [];
  await page.exposeFunction('rvTestBefehl', async (name, zeit) => {
    aufrufe.push({ name, zeit });
    try {
      return { ok: await host[name]() };
    } catch (e) {
      return { fehler: String(e) };
    }
  });
  await page.addInitScript((basis) => {
    const invoke = (name) => window.rvTestBefehl(name, performance.now()).then((h) => {
      if ('fehler' in h) throw h.fehler;
      return h.ok === undefined ? null : h.ok;
    });
    window.APP_BRUECKE = Object.freeze({ invoke, adresse: (schema, pfad) => basis + String(pfad || '') });
  }, dienst.adresse + 'rv/');
  await page.goto(dienst.adresse);
  return { page, aufrufe };
}

// A promise the test settles when it wants.
function offen() {
  let erfuelle;
  let verwirf;
  const p = new Promise((a, b) => { erfuelle = a; verwirf = b; });
  return { p, erfuelle, verwirf };
}

const hinweis = (page) => page.$('#updateHinweis');

async function knoepfe(page) {
  return page.$$eval('#updateHinweis button', (bs) => bs.map((b) => ({ text: b.textContent, aus: b.disabled })));
}

async function fehlerzeile(page) {
  return page.$eval('#updateHinweis .fehler', (z) => (z.hidden ? null : z.textContent));
}

const GEFUNDEN = {
  version: '0.19.0', aktuell: '0.18.0', notizen: 'Neu:\n- <b>Haltungen</b> & "Schächte"', datum: '2026-12-01',
};

test('a found update: the notice after 4 s, its texts and colours, progress in percent, download-only', async () => {
  let stand = { geladen: 0, gesamt: 0 };
  const installation = offen();
  const { page, aufrufe } = await seiteMitHost({
    rv_update_pruefen: async () => GEFUNDEN,
    rv_update_stand: async () => stand,
    rv_update_installieren: () => installation.p,
  });
  await page.waitForSelector('#updateHinweis');
  const pruefung = aufrufe.find((a) => a.name === 'rv_update_pruefen');
  assert.ok(pruefung.zeit >= 3900, 'checked ' + pruefung.zeit + ' ms after the page started');
  assert.equal(aufrufe.filter((a) => a.name === 'rv_update_pruefen').length, 1);
  assert.deepEqual(await page.evaluate(() => [window.__rvUpdateDa, window.__rvUpdateGefunden]), [true, GEFUNDEN]);

  const bild = await page.$eval('#updateHinweis', (box) => {
    const s = getComputedStyle(box);
    const r = box.getBoundingClientRect();
    const n = box.querySelector('.notizen');
    const ns = getComputedStyle(n);
    const titel = box.querySelector('b');
    const los = getComputedStyle(box.querySelector('.los'));
    return {
      titel: titel.textContent, titelFarbe: getComputedStyle(titel).color, titelGewicht: getComputedStyle(titel).fontWeight,
      text: box.firstChild.nextSibling.nextSibling.textContent,
      notizen: n.textContent, notizenHtml: n.innerHTML,
      notizenStil: [ns.fontSize, ns.color, ns.whiteSpace, ns.maxHeight, ns.overflowY],
      lage: [s.position, innerWidth - r.right, innerHeight - r.bottom, s.maxWidth, s.zIndex],
      farben: [s.color, s.backgroundColor, s.borderTopWidth, s.borderTopStyle, s.borderTopColor],
      form: [s.borderTopLeftRadius, s.paddingTop, s.paddingRight, s.fontSize, s.lineHeight, s.boxShadow !== 'none'],
      los: [los.backgroundColor, los.borderTopColor],
      fehlerFarbe: getComputedStyle(box.querySelector('.fehler')).color,
      rechts: getComputedStyle(box.querySelector('.los').parentElement).textAlign,
    };
  });
  assert.equal(bild.titel, 'Neue Fassung verfügbar: 0.19.0');
  assert.deepEqual([bild.titelFarbe, bild.titelGewicht], ['rgb(76, 225, 194)', '700']);
  assert.equal(bild.text, 'Installiert ist 0.18.0. Jetzt herunterladen und installieren?');
  assert.equal(bild.notizen, GEFUNDEN.notizen, 'notes are text, not markup');
  assert.ok(!bild.notizenHtml.includes('<b>'));
  assert.deepEqual(bild.notizenStil, ['12px', 'rgb(168, 196, 218)', 'pre-wrap', '120px', 'auto']);
  assert.deepEqual(bild.lage, ['fixed', 16, 16, '360px', '2147483647']);
  assert.deepEqual(bild.farben, ['rgb(238, 245, 250)', 'rgb(19, 34, 50)', '1px', 'solid', 'rgb(76, 225, 194)']);
  assert.deepEqual(bild.form, ['12px', '14px', '16px', '14px', '19.6px', true]);
  assert.deepEqual(bild.los, ['rgb(31, 143, 120)', 'rgb(76, 225, 194)']);
  assert.equal(bild.fehlerFarbe, 'rgb(255, 155, 155)');
  assert.equal(bild.rechts, 'right');
  assert.equal(await fehlerzeile(page), null);
  assert.deepEqual(await knoepfe(page), [{ text: 'Später', aus: false }, { text: 'Jetzt installieren', aus: false }]);

  await page.click('#updateHinweis .los');
  assert.deepEqual(await knoepfe(page), [{ text: 'Später', aus: true }, { text: 'Jetzt installieren', aus: true }]);
  stand = { geladen: 512, gesamt: 1000 };
  await page.waitForFunction(() => document.querySelector('#updateHinweis .los').textContent === 'Wird geladen … 51 %');
  while (aufrufe.filter((a) => a.name === 'rv_update_stand').length < 3) await page.waitForTimeout(100);
  installation.erfuelle({ geladen: 1000, geprueft: true, installiert: false });
  await page.waitForFunction(() => window.__rvUpdateErgebnis);
  assert.deepEqual(await knoepfe(page), [{ text: 'Später', aus: true }, { text: 'Geladen und geprüft (Test)', aus: true }]);
  assert.deepEqual(await page.evaluate(() => window.__rvUpdateErgebnis), { geladen: 1000, geprueft: true, installiert: false });
  // Polling stops with the answer.
  const gestoppt = aufrufe.filter((a) => a.name === 'rv_update_stand').length;
  await page.waitForTimeout(1000);
  assert.equal(aufrufe.filter((a) => a.name === 'rv_update_stand').length, gestoppt);
  // Every 400 ms: never faster (a busy machine may make it slower).
  const abstaende = aufrufe.filter((a) => a.name === 'rv_update_stand').map((a) => a.zeit)
    .map((t, i, alle) => (i ? t - alle[i - 1] : 400)).slice(1);
  assert.ok(abstaende.length >= 2 && abstaende.every((d) => d > 350), 'polled every 400 ms: ' + abstaende.join(', '));
  await page.close();
});

test('no total size: megabytes; a failed install shows the error and offers another try; later closes', async () => {
  let stand = { geladen: 0, gesamt: 0 };
  let standFehler = false;
  let installation = offen();
  let gefunden = { ...GEFUNDEN, notizen: '', datum: '' };
  const { page } = await seiteMitHost({
    rv_update_pruefen: async () => gefunden,
    rv_update_stand: async () => {
      if (standFehler) throw new Error('Stand nicht lesbar');
      return stand;
    },
    rv_update_installieren: () => installation.p,
  });
  await page.waitForSelector('#updateHinweis');
  assert.equal(await page.$('#updateHinweis .notizen'), null, 'no notes area without notes');

  await page.click('#updateHinweis .los');
  for (const [geladen, text] of [[Math.round(3.54 * 1048576), '3,5 MB'], [2 * 1048576, '2 MB'], [1600 * 1048576, '1600 MB']]) {
    stand = { geladen, gesamt: 0 };
    await page.waitForFunction((t) => document.querySelector('#updateHinweis .los').textContent === 'Wird geladen … ' + t, text);
  }
  // A failing progress call changes nothing.
  standFehler = true;
  await page.waitForTimeout(900);
  assert.equal(await page.$eval('#updateHinweis .los', (b) => b.textContent), 'Wird geladen … 1600 MB');

  const FEHLER = 'Das Update konnte nicht geladen oder nicht bestätigt werden: HTTP-Status 404';
  installation.verwirf(FEHLER);
  await page.waitForFunction(() => !document.querySelector('#updateHinweis .fehler').hidden);
  assert.equal(await fehlerzeile(page), FEHLER);
  assert.deepEqual(await knoepfe(page), [{ text: 'Später', aus: false }, { text: 'Nochmal versuchen', aus: false }]);

  // Again: the line hides while loading, and the second answer replaces the first.
  installation = offen();
  standFehler = false;
  await page.click('#updateHinweis .los');
  assert.equal(await fehlerzeile(page), null);
  installation.verwirf('Es liegt kein Update bereit – bitte das Programm neu starten.');
  await page.waitForFunction(() => !document.querySelector('#updateHinweis .fehler').hidden);
  assert.equal(await fehlerzeile(page), 'Es liegt kein Update bereit – bitte das Programm neu starten.');

  await page.click('#updateHinweis .spaeter');
  assert.equal(await hinweis(page), null, '"Später" closes the notice');

  // A check run again: no update, and then a failing check, show nothing.
  gefunden = null;
  await page.evaluate(() => window.__rvUpdatePruefen());
  assert.equal(await page.evaluate(() => window.__rvUpdateGefunden), false);
  assert.equal(await hinweis(page), null);
  await page.close();
});

test('a package install: the notice offers the Debian package for the package manager and says where it was saved', async () => {
  let stand = { geladen: 0, gesamt: 0 };
  const installation = offen();
  const { page } = await seiteMitHost({
    rv_update_pruefen: async () => ({ ...GEFUNDEN, paketverwaltung: true }),
    rv_update_stand: async () => stand,
    rv_update_installieren: () => installation.p,
  });
  await page.waitForSelector('#updateHinweis');
  assert.equal(await page.$eval('#updateHinweis', (box) => box.firstChild.nextSibling.nextSibling.textContent),
    'Installiert ist 0.18.0 über die Paketverwaltung; sie installiert auch die neue Fassung. Jetzt das Paket herunterladen?');
  assert.deepEqual(await knoepfe(page), [{ text: 'Später', aus: false }, { text: 'Paket herunterladen', aus: false }]);
  assert.equal(await page.$eval('#updateHinweis .ort', (z) => z.hidden), true);

  await page.click('#updateHinweis .los');
  stand = { geladen: 250, gesamt: 1000 };
  await page.waitForFunction(() => document.querySelector('#updateHinweis .los').textContent === 'Wird geladen … 25 %');
  const DATEI = '/home/anna/Downloads/rovena-viewer_0.19.0_amd64.deb';
  installation.erfuelle({ geladen: 1000, geprueft: true, installiert: false, datei: DATEI });
  await page.waitForFunction(() => window.__rvUpdateErgebnis);
  assert.deepEqual(await knoepfe(page), [{ text: 'Später', aus: false }, { text: 'Heruntergeladen', aus: true }]);
  assert.equal(await page.$eval('#updateHinweis .ort', (z) => (z.hidden ? null : z.textContent)),
    `Gespeichert: ${DATEI}. Installieren mit der Paketverwaltung, etwa mit „sudo apt install ${DATEI}“.`);
  assert.equal(await fehlerzeile(page), null);
  await page.click('#updateHinweis .spaeter');
  assert.equal(await hinweis(page), null);
  await page.close();
});

test('a failed check shows nothing and keeps the error; a page without the bridge does nothing at all', async () => {
  const { page } = await seiteMitHost({
    rv_update_pruefen: async () => { throw 'Die Update-Beschreibung konnte nicht geladen werden: Could not resolve host'; },
  });
  const ohne = await browser.newPage();
  await ohne.goto(dienst.adresse);
  await page.waitForFunction(() => window.__rvUpdateFehler !== undefined);
  assert.equal(await page.evaluate(() => window.__rvUpdateFehler),
    'Die Update-Beschreibung konnte nicht geladen werden: Could not resolve host');
  assert.equal(await page.evaluate(() => window.__rvUpdateGefunden), undefined);
  assert.equal(await hinweis(page), null);

  await ohne.waitForTimeout(500);
  assert.deepEqual(await ohne.evaluate(() => [window.__rvUpdateDa, typeof window.__rvUpdatePruefen,
    !!document.querySelector('#updateHinweis')]), [undefined, 'undefined', false]);
  await page.close();
  await ohne.close();
});
