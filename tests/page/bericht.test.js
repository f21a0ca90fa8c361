'use strict';
// The condition report in Chromium against rovena-dienst: the project's report in the print
// view (every observation row, the photos scaled to print size, "Seite n von N"), Chromium's
// own print of it as a PDF with one page per sheet, cancelling, saving through a stand-in for
// the application's bridge, and a project picked in the page whose every text is markup.

const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const h = require('./panel-hilfe');

const DEMO = path.join(h.BUILD, 'demo.rv3d');

let b;
let demo;

before(async () => {
  demo = await h.dienst(DEMO);
  b = await h.browser();
});
after(async () => {
  await b.close();
  demo.stop();
});

// What the report shows once it is ready.
async function ansicht(page) {
  await page.waitForFunction(() => {
    const s = document.querySelector('#bericht .bStand');
    return s && /Seiten?$|^Gespeichert|^Speichern/.test(s.textContent);
  }, null, { timeout: 60000 });
  return page.evaluate(() => ({
    stand: document.querySelector('#bericht .bStand').textContent,
    blaetter: document.querySelectorAll('#bericht .bBlatt').length,
    fuesse: [...document.querySelectorAll('#bericht .bFuss')].map((f) => f.textContent),
    zeilen: [...document.querySelectorAll('#bericht .bZeile:not(.bKopfzeile)')].map((z) => [...z.children].map((c) => c.textContent)),
    uebersicht: [...document.querySelectorAll('#bericht .bUZeile:not(.bKopfzeile)')].map((z) => z.firstChild.textContent),
    fotos: [...document.querySelectorAll('#bericht .bBild img')].map((i) => [i.naturalWidth, i.naturalHeight, i.complete]),
    knoepfe: [...document.querySelectorAll('#bericht .bLeiste button')].filter((k) => !k.hidden).map((k) => k.textContent),
    // what overflows a sheet would be cut off in print
    ueberlauf: [...document.querySelectorAll('#bericht .bInhalt')].filter((el) => el.scrollHeight > el.clientHeight + 1).length,
  }));
}

const stationText = (s) => Number(s).toFixed(2).replace('.', ',');

test('demo: the project report holds every line and observation, photos at print size, one PDF page per sheet', async () => {
  const page = await h.seite(b);
  await h.oeffneApp(page, demo.url);
  const P = await page.evaluate(() => window.__rv.state().P);
  assert.equal(await page.isVisible('#berichtBtn'), true);
  await page.click('#berichtBtn');
  const a = await ansicht(page);
  assert.match(a.stand, /^\d+ Seiten$/);
  assert.deepEqual(a.knoepfe, ['🖨 Drucken', '✕ Schließen'], 'a browser prints; the window saves');
  assert.deepEqual(a.fuesse, Array.from({ length: a.blaetter }, (_, i) => `Seite ${i + 1} von ${a.blaetter}`));
  assert.equal(a.ueberlauf, 0);
  assert.deepEqual(a.uebersicht, P.leitungen.map((l) => l.id));
  const soll = P.leitungen.flatMap((l) => (l.feststellungen || []).map((e, i) => [String(i + 1), stationText(e.station), e.code, e.text]));
  assert.deepEqual(a.zeilen.map((z) => z.slice(0, 4)), soll);
  const fotos = P.leitungen.flatMap((l) => (l.feststellungen || []).filter((e) => e.foto));
  assert.equal(a.fotos.length, fotos.length);
  assert.ok(a.fotos.every(([w, hh, fertig]) => fertig && w > 0 && w <= 480 && hh <= 360), JSON.stringify(a.fotos));

  // Chromium's own print: only the sheets, one page each, A4
  await page.emulateMedia({ media: 'print' });
  assert.equal(await page.isVisible('#haupt'), false);
  const pdf = await page.pdf({ preferCSSPageSize: true, printBackground: true });
  const datei = path.join(h.neuerOrdner('bericht-pdf'), 'b.pdf');
  fs.writeFileSync(datei, pdf);
  const info = execFileSync('pdfinfo', [datei]).toString();
  assert.match(info, new RegExp(`Pages:\\s+${a.blaetter}\\n`));
  assert.match(info, /Page size:.*\(A4\)/);
  assert.match(info, /Title:\s+Zustandsbericht Lindenstraße 12/);
  // the same rows as the window's PDF: every observation's number, station, code and text
  const ohneRaum = (t) => t.normalize('NFKC').replace(/[\s\u00ad]+/g, '');
  const text = ohneRaum(execFileSync('pdftotext', ['-raw', '-enc', 'UTF-8', datei, '-']).toString());
  for (const z of soll) assert.ok(text.includes(ohneRaum(z.join(''))), z.join(' '));
  await page.emulateMedia({ media: 'screen' });

  await page.click('#bericht [data-b="schliessen"]');
  assert.equal(await page.$('#bericht'), null);
  assert.deepEqual(page.fehler, []);
  await page.close();
});

test('the line report from the side panel; cancel while it is built', async () => {
  const page = await h.seite(b);
  await h.oeffneApp(page, demo.url);
  const l = await page.evaluate(() => window.__rv.state().P.leitungen[window.__rv.state().sel]);
  await page.click('#berichtLeitung');
  const a = await ansicht(page);
  assert.equal(await page.textContent('#bericht .bLeiste b'), 'Zustandsbericht ' + l.id);
  assert.deepEqual(a.zeilen.map((z) => z[2]), l.feststellungen.map((e) => e.code));
  assert.deepEqual(a.uebersicht, [], 'a line report has no overview');
  await page.keyboard.press('Escape');
  assert.equal(await page.$('#bericht'), null, 'Escape closes the preview');

  await page.evaluate(() => { document.querySelector('#berichtBtn').click(); document.querySelector('#bericht [data-b="abbrechen"]').click(); });
  assert.equal(await page.$('#bericht'), null);
  await page.waitForTimeout(300);
  assert.equal(await page.$('#bericht'), null, 'a cancelled report does not come back');
  assert.deepEqual(page.fehler, []);
  await page.close();
});

test('saving through the bridge: the proposed name, saved, cancelled, failed', async () => {
  const page = await h.seite(b);
  await page.addInitScript((basis) => {
    window.__aufrufe = [];
    window.__antwort = null;
    window.APP_BRUECKE = {
      adresse: (schema, pfad) => basis + pfad,
      invoke: (name, args) => {
        if (!name.startsWith('rv_bericht')) return Promise.resolve(null);
        window.__aufrufe.push([name, args]);
        const a = window.__antwort;
        return a && a.fehler ? Promise.reject(a.fehler) : Promise.resolve(a);
      },
    };
  }, demo.url + 'rv/');
  await h.oeffneApp(page, demo.url);
  const faelle = [
    ['/home/x/Zustandsbericht GL 01.pdf', 'Gespeichert: /home/x/Zustandsbericht GL 01.pdf'],
    [null, 'Speichern abgebrochen.'],
    [{ fehler: 'Drucken fehlgeschlagen: kein Platz' }, 'Speichern fehlgeschlagen: Drucken fehlgeschlagen: kein Platz'],
  ];
  for (const [antwort, meldung] of faelle) {
    await page.evaluate((x) => { window.__antwort = x; }, antwort);
    await page.evaluate(() => window.__rvBericht.erstelle('leitung', 0));
    assert.equal(await page.textContent('#bericht .bStand'), meldung);
  }
  assert.deepEqual(await page.evaluate(() => window.__aufrufe),
    faelle.map(() => ['rv_bericht_speichern', { name: 'Zustandsbericht GL 01.pdf' }]));
  assert.deepEqual(await page.evaluate(() => [...document.querySelectorAll('#bericht .bLeiste button')].filter((k) => !k.hidden).map((k) => k.textContent)),
    ['💾 Als PDF speichern', '🖨 Drucken', '✕ Schließen']);
  await page.click('#bericht [data-b="drucken"]');
  assert.deepEqual((await page.evaluate(() => window.__aufrufe)).at(-1), ['rv_bericht_drucken', undefined]);
  assert.deepEqual(page.fehler, []);
  await page.close();
});

test('a long line: its table goes on over several sheets, each beginning with the header row', async () => {
  const ordner = h.neuerOrdner('bericht-lang');
  const lang = 'Lange Beschreibung der Beobachtung, die über mehrere Zeilen der Tabelle läuft. '.repeat(4);
  const datei = h.packe(ordner, {
    name: 'Lang', leitungen: [{
      id: 'L1', achse: [[0, 0, 0], [300, 0, 0]], inspektionslaenge: 300, dn: 300, material: 'B',
      feststellungen: Array.from({ length: 120 }, (_, i) => ({ station: i * 2.5, code: 'BAB', text: i % 7 ? 'Riss ' + i : lang + i,
        uhr: [i % 12], klasse: 'ABC'[i % 3] })),
    }],
  }, path.join(ordner, 'lang.rv3d'));
  const page = await h.seite(b);
  await page.goto(demo.url);
  await h.oeffneDatei(page, datei);
  await page.click('#berichtLeitung');
  const a = await ansicht(page);
  assert.equal(a.zeilen.length, 120);
  assert.equal(a.ueberlauf, 0);
  assert.ok(a.blaetter >= 4, String(a.blaetter));
  const anfaenge = await page.evaluate(() => [...document.querySelectorAll('#bericht .bInhalt')].slice(1)
    .map((el) => el.firstElementChild.firstElementChild.className));
  assert.ok(anfaenge.every((k) => k.includes('bKopfzeile')), JSON.stringify(anfaenge));
  assert.deepEqual(page.fehler, []);
  await page.close();
});

const FEIND = '<img src=x onerror="globalThis.boese=1"><b>fett</b>&amp;';

test('a project picked in the page whose every text is markup prints it as text', async () => {
  const ordner = h.neuerOrdner('bericht-feind');
  h.jpeg(path.join(ordner, 'f.jpg'));
  const datei = h.packe(ordner, {
    name: FEIND, schaechte: [{ name: FEIND, mitte: [0, 0, 0], radius: 0.5, sohle: -2 }],
    leitungen: [{
      id: FEIND, achse: [[0, 0, -2], [10, 0, -2]], inspektionslaenge: 10, dn: 150, material: FEIND,
      fliessrichtung: 'mit', richtungQuelle: FEIND, richtungHinweis: FEIND,
      videos: [{ pfad: 'fehlt.mp4', quelleOriginal: FEIND }],
      feststellungen: [{ station: 1, code: FEIND, text: FEIND, klasse: 'A', foto: 'f.jpg', xmlZeit: FEIND, uhr: [3] },
        { station: 2, code: 'BAB', text: FEIND, foto: 'fehlt.jpg' }],
    }],
    massnahmen: [{ id: 'm', leitung: FEIND, typ: FEIND, von: 1, bis: 2, farbe: '#112233', kommentar: FEIND, reihenfolge: 1 }],
  }, path.join(ordner, 'feind.rv3d'));
  const page = await h.seite(b);
  await page.goto(demo.url);
  await h.oeffneDatei(page, datei);
  await page.click('#berichtBtn');
  const a = await ansicht(page);
  const e = await page.evaluate(() => ({
    boese: globalThis.boese,
    fremd: document.querySelectorAll('#bericht b:not(.bLeiste b), #bericht img:not(.bBild img)').length,
    text: document.querySelector('#bericht .bBlaetter').innerText,
    fehlt: [...document.querySelectorAll('#bericht .bBild')].map((el) => el.textContent),
  }));
  assert.equal(e.boese, undefined);
  assert.equal(e.fremd, 0);
  assert.ok(e.text.split(FEIND).length - 1 >= 12, 'every field shows the markup as text');
  assert.deepEqual(e.fehlt, ['', 'Foto fehlt in der Projektdatei: fehlt.jpg']);
  assert.equal(a.fotos.length, 1);
  // another project opened meanwhile: the report of the one before goes
  await h.oeffneDatei(page, DEMO);
  assert.equal(await page.$('#bericht'), null);
  assert.deepEqual(page.fehler, []);
  await page.close();
});
