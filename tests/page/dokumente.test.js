'use strict';
// Documents in Chromium against rovena-dienst: the side-panel list and the overview for
// projects with and without documents, the viewer on the demo's 300-page report (ranged
// reads counted, pages drawn near the view only, zoom, pages of other sizes, closing while
// loading, a second document at once, a missing entry), and saving through a stand-in for the
// application's bridge and as a download.

const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const crypto = require('node:crypto');
const h = require('./panel-hilfe');

const DEMO = path.join(h.BUILD, 'demo.rv3d');
const GROSS = 'doc/gesamtbericht.pdf';
const CHUNK = 262144;

// An entry of a project file, read with Python's zipfile (independent of the viewer).
function eintrag(datei, name) {
  return execFileSync('python3', ['-c',
    'import sys,zipfile; sys.stdout.buffer.write(zipfile.ZipFile(sys.argv[1]).read(sys.argv[2]))', datei, name],
  { maxBuffer: 1 << 30 });
}

// The text the demo's generator put on page n of the large report.
function generatorText(n) {
  return JSON.parse(execFileSync('python3', ['-c',
    'import json,sys; sys.path.insert(0, "demo"); import grosser_bericht as g; print(json.dumps(g.seitentext(int(sys.argv[1]))))',
    String(n)]).toString());
}

const sha256 = (b) => crypto.createHash('sha256').update(b).digest('hex');

let b;
let demo;
const stopps = [];

before(async () => {
  demo = await h.dienst(DEMO);
  stopps.push(demo);
  b = await h.browser();
});
after(async () => {
  await b.close();
  for (const s of stopps) s.stop();
});

// A page on a project served in app mode; records the endpoint's ranged reads of `name`.
async function seiteMit(url, { breite = 1400, hoehe = 900, bruecke } = {}) {
  const page = await h.seite(b, breite, hoehe);
  page.lesen = [];
  page.on('request', (r) => {
    const u = decodeURIComponent(r.url());
    const m = /bytes=(\d+)-(\d+)/.exec(r.headers().range || '');
    if (u.includes('/rv/e/doc/') && m) page.lesen.push({ name: u.split('/rv/e/')[1], a: +m[1], b: +m[2] + 1 });
  });
  if (bruecke) await page.addInitScript(bruecke, url + 'rv/');
  await h.oeffneApp(page, url);
  return page;
}

const zustand = (page) => page.evaluate(() => window.__rvDok.zustand());

async function oeffneAusUebersicht(page, titel) {
  await page.click('#doksBtn');
  await page.locator('#dokListe .dokKnopf', { hasText: titel }).first().click();
}

async function warteGezeichnet(page, seite) {
  await page.waitForFunction((s) => window.__rvDok.zustand().gezeichneteSeiten.includes(s), seite, { timeout: 60000 });
}

function ausGruppen(page, wurzel) {
  return page.evaluate((w) => [...document.querySelectorAll(w + ' .dokGruppe, ' + w + ' .dokKnopf, ' + w + ' .muted')]
    .map((el) => (el.classList.contains('dokGruppe') ? '# ' : '') + el.textContent.trim()), wurzel);
}

test('demo: side panel of the selected line, toolbar button, overview groups, closing the overview', async () => {
  const page = await seiteMit(demo.url);
  const p = JSON.parse(eintrag(DEMO, 'project.json'));
  assert.equal(await page.textContent('#doksBtn'), '📄 Berichte (' + p.dokumente.length + ')');
  assert.equal(await page.isVisible('#doksBox'), true);
  const panel = await ausGruppen(page, '#doks');
  assert.deepEqual(panel.slice(0, 3), ['# Zur Leitung GL 01', '📄Inspektionsbericht GL 0115 KB', '# Projekt']);
  assert.ok(panel.includes('📄S1: Schachtprotokoll12 KB'), panel.join('\n'));
  assert.ok(panel.some((z) => /^📄Gesamtbericht Kanalnetz Gießen-Nord\d+,\d MB$/.test(z)), panel.join('\n'));

  await page.locator('#lines button', { hasText: 'FL 03' }).click();
  assert.deepEqual((await ausGruppen(page, '#doks')).slice(0, 3),
    ['# Zur Leitung FL 03', 'Keine Berichte zu dieser Leitung.', '# Projekt']);

  await page.click('#doksBtn');
  const gruppen = await page.$$eval('#dokListe .dokGruppe', (els) => els.map((e) => e.textContent));
  assert.deepEqual(gruppen, ['Ganzes Projekt', 'Leitung GL 01', 'Leitung GL 02', 'Leitung AK 04', 'Schächte']);
  assert.equal(await page.locator('#dokListe .dokSpeichern').count(), p.dokumente.length);
  await page.keyboard.press('Escape');
  assert.equal(await page.isVisible('#dokListe'), false);
  await page.click('#doksBtn');
  await page.mouse.click(20, 880);  // the backdrop
  assert.equal(await page.isVisible('#dokListe'), false);
  await page.screenshot({ path: path.join(h.BUILD, 'dokumente-panel-1400.png') });
  assert.deepEqual(page.fehler, []);
  await page.close();
});

test('the 300-page report: ranged reads to page 1 and to page 150, the text drawn, far canvases released', async () => {
  const page = await seiteMit(demo.url);
  await oeffneAusUebersicht(page, 'Gesamtbericht Kanalnetz Gießen-Nord');
  await warteGezeichnet(page, 1);
  await page.waitForTimeout(800);
  const bisSeite1 = page.lesen.slice();
  const groesse = eintrag(DEMO, GROSS).length;
  for (const r of bisSeite1) {
    assert.equal(r.name, GROSS);
    assert.equal(r.a % CHUNK, 0, 'reads start on a chunk');
    assert.ok(r.b % CHUNK === 0 || r.b === groesse, 'reads end on a chunk or at the end');
  }
  const bytes1 = bisSeite1.reduce((s, r) => s + r.b - r.a, 0);
  assert.ok(bytes1 <= 1.5 * 1048576, 'bytes until page 1: ' + bytes1);
  assert.equal((await zustand(page)).seiten, 300);
  assert.equal(await page.textContent('#pdfInfo'), '300 Seiten');
  assert.match(await page.evaluate(() => window.__rvDok.seitenText(1)), /Haltung H001: Schacht 1 bis Schacht 2/);

  // page 2 is A3 landscape; a far slot keeps page 1's proportions until drawn
  await warteGezeichnet(page, 2);
  const form = await page.evaluate(() => [...document.querySelectorAll('#pdfSeiten .pdfSeite')]
    .filter((_, k) => k === 1 || k === 199).map((el) => el.offsetHeight / el.offsetWidth));
  assert.ok(Math.abs(form[0] - 842 / 1191) < 0.01, String(form[0]));
  assert.ok(Math.abs(form[1] - 842 / 595) < 0.01, String(form[1]));

  // nothing is fetched ahead while the viewer stands still
  const n = page.lesen.length;
  await page.waitForTimeout(1500);
  assert.equal(page.lesen.length, n);

  await page.evaluate(() => document.querySelector('#pdfSeiten .pdfSeite[data-seite="150"]').scrollIntoView());
  await warteGezeichnet(page, 150);
  await page.waitForTimeout(500);
  const dazu = page.lesen.slice(n);
  const bytes150 = dazu.reduce((s, r) => s + r.b - r.a, 0);
  assert.ok(dazu.length <= 12 && bytes150 <= 3 * 1048576, JSON.stringify(dazu));
  assert.match(await page.textContent('#pdfInfo'), /^Seite 1(49|50|51) von 300$/);
  const z = await zustand(page);
  assert.ok(z.gezeichneteSeiten.every((s) => s >= 140 && s <= 160), z.gezeichneteSeiten.join());
  assert.equal(z.leinwaende, z.gezeichneteSeiten.length);

  const text = await page.evaluate(() => window.__rvDok.seitenText(150));
  for (const zeile of generatorText(150)) assert.ok(text.includes(zeile), zeile + ' fehlt in: ' + text);
  // the canvas is not blank: the title line has dark pixels, the margin none
  const pixel = await page.evaluate(() => {
    const c = document.querySelector('#pdfSeiten .pdfSeite[data-seite="150"] canvas');
    const g = c.getContext('2d');
    const dunkel = (x, y, w, hh) => {
      const d = g.getImageData(x, y, w, hh).data;
      let n = 0;
      for (let i = 0; i < d.length; i += 4) if (d[i] + d[i + 1] + d[i + 2] < 200) n++;
      return n;
    };
    const s = c.width / 595;
    return { titel: dunkel(56 * s, 62 * s, 300 * s, 20 * s), rand: dunkel(2, 60 * s, 40 * s, 600 * s) };
  });
  assert.ok(pixel.titel > 100 && pixel.rand === 0, JSON.stringify(pixel));
  await page.screenshot({ path: path.join(h.BUILD, 'dokumente-viewer-1400.png') });
  assert.deepEqual(page.fehler, []);
  await page.close();
});

test('zoom stops at 0.5 and 4, "Breite" returns to 1, the relative scroll position stays', async () => {
  const page = await seiteMit(demo.url, { breite: 800 });
  await oeffneAusUebersicht(page, 'Inspektionsbericht GL 01');
  await warteGezeichnet(page, 1);
  const klick = async (titel, mal) => { for (let i = 0; i < mal; i++) await page.click('#pdfAnsicht button[title="' + titel + '"]'); };
  const anteil = () => page.evaluate(() => {
    const f = document.querySelector('#pdfSeiten');
    return f.scrollTop / f.scrollHeight;
  });
  await page.evaluate(() => { const f = document.querySelector('#pdfSeiten'); f.scrollTop = f.scrollHeight * 0.4; });
  const vorher = await anteil();
  await klick('Vergrößern', 9);
  assert.equal((await zustand(page)).zoom, 4);
  assert.ok(Math.abs(await anteil() - vorher) < 0.02, String(await anteil()));
  const breite4 = await page.$eval('#pdfSeiten .pdfSeite', (el) => el.offsetWidth);
  await klick('Verkleinern', 12);
  assert.equal((await zustand(page)).zoom, 0.5);
  const breiteHalb = await page.$eval('#pdfSeiten .pdfSeite', (el) => el.offsetWidth);
  assert.ok(Math.abs(breite4 / breiteHalb - 8) < 0.05, breite4 + ' / ' + breiteHalb);
  await klick('Vergrößern', 1);
  await page.evaluate(() => { const f = document.querySelector('#pdfSeiten'); f.scrollTop = f.scrollHeight * 0.3; });
  const v2 = await anteil();
  await klick('Seitenbreite', 1);
  assert.equal((await zustand(page)).zoom, 1);
  assert.ok(Math.abs(await anteil() - v2) < 0.02);
  await warteGezeichnet(page, 1);
  await page.screenshot({ path: path.join(h.BUILD, 'dokumente-viewer-800.png') });
  assert.deepEqual(page.fehler, []);
  await page.close();
});

test('closing while loading shows nothing afterwards; a second document at once shows only the second', async () => {
  const page = await seiteMit(demo.url);
  await page.click('#doksBtn');
  await page.locator('#dokListe .dokKnopf', { hasText: '(für schnelle Webanzeige)' }).click();
  await page.keyboard.press('Escape');
  await page.waitForTimeout(2500);
  let z = await zustand(page);
  assert.equal(z.offen, false);
  assert.equal(z.leinwaende, 0);
  assert.equal(await page.isVisible('#pdfAnsicht'), false);

  await page.evaluate(() => {
    const knoepfe = [...document.querySelectorAll('#doks .dokKnopf')];
    knoepfe.find((k) => k.textContent.includes('Gesamtbericht')).click();
    knoepfe.find((k) => k.textContent.includes('Schachtprotokoll')).click();
  });
  await warteGezeichnet(page, 1);
  await page.waitForTimeout(2500);
  z = await zustand(page);
  assert.equal(z.titel, 'Schachtprotokoll');
  assert.equal(z.seiten, 2);
  assert.equal(await page.textContent('#pdfTitel'), 'Schachtprotokoll · Schacht S1');
  assert.equal(await page.textContent('#pdfInfo'), '2 Seiten');
  assert.deepEqual(page.fehler, []);
  await page.close();
});

test('saving through the bridge: messages, one save at a time, cancelled, failed', async () => {
  const page = await seiteMit(demo.url, {
    bruecke: (basis) => {
      // every save waits until the test answers it with window.__antworte(wert | {fehler})
      window.__aufrufe = [];
      const offen = [];
      window.__antworte = (a) => { const [ok, nein] = offen.shift(); if (a && a.fehler) nein(a.fehler); else ok(a); };
      window.APP_BRUECKE = {
        adresse: (schema, pfad) => basis + pfad,
        // other commands (the update notice asks at start) get no answer of interest
        invoke: (name, args) => (name !== 'rv_dokument_speichern' ? Promise.resolve(null)
          : new Promise((ok, nein) => { window.__aufrufe.push([name, args]); offen.push([ok, nein]); })),
      };
    },
  });
  await oeffneAusUebersicht(page, 'Inspektionsbericht GL 01');
  await warteGezeichnet(page, 1);
  const knopf = '#pdfAnsicht button[data-pdf="speichern"]';
  await page.evaluate((k) => { document.querySelector(k).click(); document.querySelector(k).click(); }, knopf);
  assert.equal(await page.textContent(knopf), '⏳ speichert …');
  assert.equal(await page.textContent('#dokMeldung'), '„Inspektionsbericht GL 01“ wird gespeichert …');
  await page.waitForTimeout(9500);  // the saving message stays until it is replaced
  assert.equal(await page.isVisible('#dokMeldung'), true);
  await page.evaluate(() => window.__antworte('/home/x/Downloads/GL01_Haltungsbericht.pdf'));
  await page.waitForFunction(() => document.querySelector('#dokMeldung').textContent.startsWith('Gespeichert'));
  assert.equal(await page.textContent('#dokMeldung'), 'Gespeichert: /home/x/Downloads/GL01_Haltungsbericht.pdf');
  assert.equal(await page.textContent(knopf), '💾 Speichern');
  assert.deepEqual(await page.evaluate(() => window.__aufrufe),
    [['rv_dokument_speichern', { eintrag: 'doc/bericht-gl01.pdf', name: 'GL01_Haltungsbericht.pdf' }]]);

  await page.click(knopf);
  await page.evaluate(() => window.__antworte(null));
  await page.waitForFunction(() => document.querySelector('#dokMeldung').textContent === 'Speichern abgebrochen.');
  await page.waitForFunction(() => document.querySelector('#dokMeldung').hidden, null, { timeout: 12000 });
  await page.click(knopf);
  await page.evaluate(() => window.__antworte({ fehler: 'Fehlt in Projektdatei: doc/bericht-gl01.pdf' }));
  await page.waitForFunction(() => document.querySelector('#dokMeldung').classList.contains('fehler'));
  assert.equal(await page.textContent('#dokMeldung'), 'Speichern fehlgeschlagen: Fehlt in Projektdatei: doc/bericht-gl01.pdf');
  assert.equal(await page.isEnabled(knopf), true);
  assert.deepEqual(page.fehler, []);
  await page.close();
});

test('in a browser the report is offered as a download with the entry\'s bytes, once per press pair', async () => {
  const page = await seiteMit(demo.url);
  await page.click('#doksBtn');
  const zeile = page.locator('#dokListe .dokZeile', { hasText: 'Gesamtbericht Kanalnetz Gießen-Nord' }).first();
  const downloads = [];
  page.on('download', (d) => downloads.push(d));
  const erster = page.waitForEvent('download', { timeout: 60000 });
  await zeile.locator('.dokSpeichern').evaluate((k) => { k.click(); k.click(); });
  await erster;
  await page.waitForFunction(() => / wurde als Download angeboten\.$/.test(document.querySelector('#dokMeldung').textContent));
  await page.waitForTimeout(1000);
  assert.equal(downloads.length, 1);
  assert.equal(downloads[0].suggestedFilename(), 'Gesamtbericht_Kanalnetz.pdf');
  const ziel = path.join(h.neuerOrdner('dok-download'), 'x.pdf');
  await downloads[0].saveAs(ziel);
  assert.equal(sha256(fs.readFileSync(ziel)), sha256(eintrag(DEMO, GROSS)));
  assert.equal(await page.textContent('#dokMeldung'), '„Gesamtbericht Kanalnetz Gießen-Nord“ wurde als Download angeboten.');
  const stuecke = page.lesen.map((r) => r.b - r.a);
  assert.ok(stuecke.every((n) => n <= 8388608), stuecke.join());
  assert.deepEqual(page.fehler, []);
  await page.close();
});

test('own projects: no documents; ids by case and spacing; a record without datei; a missing entry', async () => {
  const pdf = eintrag(DEMO, 'doc/bericht-gl01.pdf');
  const ohne = h.neuerOrdner('dok-ohne');
  const ohneDatei = h.packe(ohne, { name: 'Ohne', leitungen: [{ id: 'A', achse: [[0, 0, 0], [5, 0, 0]], inspektionslaenge: 5 }] },
    path.join(h.neuerOrdner('dok-ohne-rv3d'), 'ohne.rv3d'));
  const mit = h.neuerOrdner('dok-mit');
  fs.mkdirSync(path.join(mit, 'doc'));
  fs.writeFileSync(path.join(mit, 'doc/a.pdf'), pdf);
  const projekt = {
    name: 'Mit', leitungen: [{ id: 'GL 01', achse: [[0, 0, 0], [5, 0, 0]], inspektionslaenge: 5 }],
    dokumente: [
      { id: 'a', titel: 'Klein geschrieben', datei: 'doc/a.pdf', leitung: ' gl   01', groesse: pdf.length },
      { id: 'b', titel: 'Ohne Datei', leitung: 'GL 01' },
    ],
  };
  const mitDatei = h.packe(mit, projekt, path.join(h.neuerOrdner('dok-mit-rv3d'), 'mit.rv3d'));

  const d1 = await h.dienst(ohneDatei);
  stopps.push(d1);
  const p1 = await seiteMit(d1.url);
  assert.equal(await p1.isVisible('#doksBtn'), false);
  assert.equal(await p1.isVisible('#doksBox'), false);
  await p1.close();

  const d2 = await h.dienst(mitDatei);
  stopps.push(d2);
  const p2 = await seiteMit(d2.url);
  assert.equal(await p2.textContent('#doksBtn'), '📄 Berichte (1)');
  assert.deepEqual(await ausGruppen(p2, '#doks'), ['# Zur Leitung GL 01', '📄Klein geschrieben15 KB']);
  await p2.click('#doksBtn');
  assert.deepEqual(await ausGruppen(p2, '#dokListeInhalt'), ['# Leitung  gl   01', '📄Klein geschrieben15 KB']);
  await p2.keyboard.press('Escape');
  // a record whose entry is not in the file (the packer would refuse to pack it)
  await p2.evaluate(() => { window.__rv.state().P.dokumente.push({ id: 'c', titel: 'Weg', datei: 'doc/c.pdf' }); });
  await p2.locator('#lines button').first().click();
  await p2.locator('#doks .dokKnopf', { hasText: 'Weg' }).click();
  await p2.waitForSelector('.pdfFehler');
  assert.equal(await p2.textContent('.pdfFehler'), 'PDF kann nicht angezeigt werden: Datei fehlt in der Projektdatei: doc/c.pdf');
  assert.equal(await p2.textContent('#pdfInfo'), '');
  assert.deepEqual(p2.fehler, []);
  await p2.close();
});

test('file mode: the report is read from the picked file\'s slices', async () => {
  const page = await h.seite(b, 1400, 900);
  await page.goto(demo.url);
  await page.waitForFunction(() => window.__rv && window.__rv.state().log.length > 0);
  await h.oeffneDatei(page, DEMO);
  await oeffneAusUebersicht(page, 'Gesamtbericht Kanalnetz Gießen-Nord (für schnelle Webanzeige)');
  await warteGezeichnet(page, 1);
  assert.match(await page.evaluate(() => window.__rvDok.seitenText(1)), /Haltung H001/);
  assert.deepEqual(page.fehler, []);
  await page.close();
});
