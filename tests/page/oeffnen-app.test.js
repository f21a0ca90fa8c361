// Opening the project the host holds (app mode): the start line, the open line, the
// re-check when the page becomes visible, the endpoint's error answers and range reads
// that the endpoint answers short.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const h = require('./kern-hilfe');

let browser;
const zuStoppen = [];

test.before(async () => { browser = await h.starteBrowser(); });
test.after(async () => {
  await browser.close();
  for (const s of zuStoppen) await s.stop();
});

async function dienstFuer(datei) {
  const d = await h.starteDienst(datei);
  zuStoppen.push(d);
  return d;
}

async function relais() {
  const r = await h.starteRelais();
  zuStoppen.push(r);
  return r;
}

async function index(adresse) {
  return (await fetch(adresse + 'rv/index')).json();
}

const START_ZEILE = /^\[\d+\.\d\ds\] Viewer 0\.18 gestartet( \(installierte App\))? · Chrome\/[\d.]+ Safari\/[\d.]+ · H\.264: probably · MPEG-2 \(MPG\): nein$/;

test('the demo project opens with #app: start line, open line and the source', async () => {
  const datei = h.demoProjekt();
  const dienst = await dienstFuer(datei);
  const idx = await index(dienst.adresse);
  const manifest = await (await fetch(dienst.adresse + 'rv/e/manifest.json')).json();
  const page = await h.neueSeite(browser, dienst.adresse + '#app');
  const offen = await h.warteAufZeile(page, /\] 3D: /, 0);
  const log = await h.logZeilen(page);
  assert.match(log[0], START_ZEILE);
  assert.ok(!log[0].includes('installierte App'));
  assert.match(log[1], /^\[\d+\.\d\ds\] Projekt von der App übergeben \(Doppelklick\) …$/);
  const erwartet = 'Quelle: App (Doppelklick / Öffnen mit) · ' + idx.name + ' (' + h.fmtMB(fs.statSync(datei).size) + ')'
    + ' · Inhaltsverzeichnis gelesen in X s · ' + Object.keys(idx.eintraege).length + ' Einträge · Format '
    + manifest.formatVersion + ' · nichts entpackt';
  assert.equal(log[2].replace(/^\[\d+\.\d\ds\] /, '').replace(/in \d+\.\d\d s/, 'in X s'), erwartet);
  assert.match(offen, /\] 3D: \d+ Leitungen, \d+ Eckpunkte, WebGL (aktiv|NICHT verfügbar)$/);

  const rv = await page.evaluate(async () => {
    const rv = window.__rv.state().RV;
    const namen = Object.keys(rv.entries);
    const name = namen.find((n) => n.includes('/')) || namen[0];
    const g = rv.groesse(name);
    const stueck = new Uint8Array(await rv.range(name, Math.max(0, g - 7), g));
    return {
      quelle: rv.quelle, kennung: rv.kennung, file: rv.file, blobUrls: rv.blobUrls, zip64: rv.zip64,
      name, url: rv.urlOf(name, 'image/jpeg'), stueck: Array.from(stueck), groesse: g,
      fehlt: rv.groesse('gibt/es/nicht'), urlFehlt: rv.urlOf('gibt/es/nicht'),
      eintrag: rv.entries[name], pname: $('#pname').textContent, pruefen: !$('#pruefen').disabled,
    };
  });
  assert.equal(rv.quelle, 'App (Doppelklick / Öffnen mit)');
  assert.equal(rv.kennung, idx.kennung);
  assert.deepEqual(rv.file, { name: idx.name, size: idx.groesse });
  assert.equal(rv.blobUrls, false);
  assert.equal(rv.zip64, false);
  assert.equal(rv.url, '/rv/e/' + encodeURIComponent(rv.name));
  assert.ok(rv.url.includes('%2F'));
  assert.equal(rv.urlFehlt, '/rv/e/gibt%2Fes%2Fnicht');
  assert.equal(rv.fehlt, undefined);
  assert.deepEqual(rv.eintrag, { name: rv.name, size: idx.eintraege[rv.name].groesse, offset: idx.eintraege[rv.name].offset });
  const roh = fs.readFileSync(datei);
  const ende = idx.eintraege[rv.name].offset + rv.groesse;
  assert.deepEqual(rv.stueck, [...roh.subarray(Math.max(idx.eintraege[rv.name].offset, ende - 7), ende)]);
  assert.equal(rv.pname, (await page.evaluate(() => window.__rv.state().P.name)) || '');
  assert.ok(rv.pruefen);
  assert.deepEqual(await page.evaluate(() => window.__rv.verify()), []);
  assert.deepEqual(page.alerts, []);
  await page.context().close();
});

test('installed application: start request and the re-check when the page becomes visible', async () => {
  const a = h.packeStandard([], 'Projekt A');
  const b = h.packeStandard([], 'Projekt B');
  const kaputt = h.packeStandard(['--verzeichnis-kaputt'], 'Kaputt');
  const [da, db, dk] = [await dienstFuer(a), await dienstFuer(b), await dienstFuer(kaputt)];
  const r = await relais();
  r.ziel = da.adresse;
  const page = await h.neueSeite(browser, r.adresse, { basis: r.basis });
  await h.warteAufZeile(page, /\] 3D: /, 0);
  const log = await h.logZeilen(page);
  assert.match(log[0], START_ZEILE);
  assert.ok(log[0].includes(' (installierte App) · '));
  assert.equal(await page.evaluate(() => window.__rv.state().P.name), 'Projekt A');

  const oeffnungen = async () => (await h.logZeilen(page)).filter((z) => z.includes('] Projekt von der App übergeben')).length;
  // Makes the page "visible again" and waits until its index request has been answered.
  const sichtbar = async () => {
    const n = r.anfragen.length;
    await page.evaluate(() => document.dispatchEvent(new Event('visibilitychange')));
    while (r.anfragen.length === n) await new Promise((ok) => setTimeout(ok, 20));
    await page.waitForTimeout(400);
  };

  // the same file: nothing is reopened
  await sichtbar();
  assert.equal(await oeffnungen(), 1);

  // another file: it is opened
  r.ziel = db.adresse;
  let vorher = (await h.logZeilen(page)).length;
  await sichtbar();
  await h.warteAufZeile(page, /\] 3D: /, vorher);
  assert.equal(await oeffnungen(), 2);
  assert.equal(await page.evaluate(() => window.__rv.state().P.name), 'Projekt B');
  assert.equal(await page.evaluate(() => window.__rv.state().RV.kennung), (await index(db.adresse)).kennung);

  // a file the host cannot open: its error is shown once, B stays
  r.ziel = dk.adresse;
  vorher = (await h.logZeilen(page)).length;
  await sichtbar();
  const fehler = await h.warteAufZeile(page, /\] FEHLER: /, vorher);
  assert.ok(fehler.endsWith('] FEHLER: Inhaltsverzeichnis beschädigt'), fehler);
  assert.deepEqual(page.alerts, ['Projektdatei kann nicht geöffnet werden:\nInhaltsverzeichnis beschädigt']);
  await sichtbar();
  await sichtbar();
  assert.equal(page.alerts.length, 1);
  assert.equal((await h.logZeilen(page)).filter((z) => z.includes('FEHLER:')).length, 1);
  assert.equal(await page.evaluate(() => window.__rv.state().P.name), 'Projekt B');

  // a project picked in the page is replaced by the host's project
  await h.oeffneDatei(page, a);
  assert.equal(await page.evaluate(() => window.__rv.state().RV.quelle), 'Dateiauswahl');
  r.ziel = db.adresse;
  vorher = (await h.logZeilen(page)).length;
  await sichtbar();
  await h.warteAufZeile(page, /\] Quelle: App/, vorher);
  assert.equal(await page.evaluate(() => window.__rv.state().P.name), 'Projekt B');

  // the endpoint gone: nothing happens, the next change to visible asks again
  // (the panel's video element may log its own failure meanwhile; no open may start)
  r.modus = 'weg';
  const oeffnenOderFehler = async () => (await h.logZeilen(page))
    .filter((z) => /\] (Projekt von der App übergeben|FEHLER: |Lesedienst)/.test(z)).length;
  const anzahl = await oeffnenOderFehler();
  await sichtbar();
  await sichtbar();
  assert.equal(await oeffnenOderFehler(), anzahl);
  assert.equal(page.alerts.length, 1);
  await page.context().close();
});

test('endpoint failures: an answer that is not JSON, no endpoint at start', async () => {
  const d = await dienstFuer(h.packeStandard());
  const r = await relais();
  r.ziel = d.adresse;
  r.modus = 'kaputt';
  const page = await h.neueSeite(browser, r.adresse, { basis: r.basis });
  const zeile = await h.warteAufZeile(page, /\] FEHLER: /, 0);
  assert.ok(zeile.endsWith('] FEHLER: Projektdatei kann nicht gelesen werden'), zeile);
  assert.deepEqual(page.alerts, ['Projektdatei kann nicht geöffnet werden:\nProjektdatei kann nicht gelesen werden']);
  assert.equal(await page.evaluate(() => window.__rv.state().RV), null);
  await page.context().close();

  r.modus = 'weg';
  const weg = await h.neueSeite(browser, r.adresse, { basis: r.basis });
  const nicht = await h.warteAufZeile(weg, /\] Lesedienst nicht erreichbar: /, 0);
  assert.ok(nicht.length > '[0.00s] Lesedienst nicht erreichbar: '.length);
  assert.equal(await h.letzteKlasse(weg), 'err');
  assert.deepEqual(weg.alerts, []);
  await weg.context().close();
});

test('manifest and project errors in app mode are the page\'s own', async () => {
  const standard = h.standardDateien();
  const faelle = [
    { schalter: ['--ohne', 'manifest.json'], text: 'Fehlt in Projektdatei: manifest.json' },
    { schalter: ['--ohne', 'project.json'], text: 'Fehlt in Projektdatei: project.json' },
    { schalter: ['--format', 'zip'], text: 'Keine Rovena-Projektdatei' },
    { schalter: ['--format-version', '1.0-neu'], text: 'Diese Datei hat Formatversion 1.0-neu. Bitte Viewer aktualisieren.' },
    { dateien: { ...standard, 'project.json': '{"name": ' }, text: 'project.json ist kein gültiges JSON und kann nicht gelesen werden' },
  ];
  for (const f of faelle) {
    const d = await dienstFuer(h.packe(f.dateien || standard, f.schalter || []));
    const page = await h.neueSeite(browser, d.adresse + '#app');
    const zeile = await h.warteAufZeile(page, /\] (Quelle|FEHLER): /, 0);
    const text = zeile.replace(/^\[\d+\.\d\ds\] FEHLER: /, '');
    assert.notEqual(text, zeile, zeile);
    assert.equal(text, f.text);
    assert.deepEqual(page.alerts, ['Projektdatei kann nicht geöffnet werden:\n' + text]);
    assert.equal(await page.evaluate(() => window.__rv.state().RV), null);
    await page.context().close();
  }
});

test('range reads answered short are completed; an empty answer fails', async () => {
  const gross = h.bytes(34 * 1048576 + 123, 11);
  const datei = h.packe({ ...h.standardDateien(), 'gross.bin': gross }, ['--block-groesse', '1048576']);
  const d = await dienstFuer(datei);
  const r = await relais();
  r.ziel = d.adresse;
  const page = await h.neueSeite(browser, r.adresse, { basis: r.basis });
  await h.warteAufZeile(page, /\] 3D: /, 0);
  r.bereiche.length = 0;
  r.modus = 'kappen';
  const ergebnis = await page.evaluate(async () => {
    const buf = await window.__rv.state().RV.range('gross.bin', 1000, 34 * 1048576 + 123);
    return { laenge: buf.byteLength, sha: await window.__rv.kern.pruefung.sha256hex(buf) };
  });
  assert.deepEqual(ergebnis, { laenge: gross.length - 1000, sha: h.sha256(gross.subarray(1000)) });
  // the rv scheme gives at most 32 MiB per answer; the rest is asked for afterwards (the
  // selected line's video element reads its own ranges meanwhile: not counted here)
  assert.deepEqual(r.bereiche.filter((b) => b.startsWith('/rv/e/gross.bin ')), [
    '/rv/e/gross.bin bytes=1000-35651706',
    '/rv/e/gross.bin bytes=33555432-35651706',
  ]);

  r.modus = 'leer';
  const fehler = await page.evaluate(() => window.__rv.state().RV.range('gross.bin', 0, 10).then(() => '', (e) => e.message));
  assert.equal(fehler, 'Lesefehler in Projektdatei: gross.bin');
  await page.context().close();
});

test('in app mode the ZIP64 note follows the file size, not the container', async () => {
  const faelle = [
    { datei: h.packeStandard(['--zip64']), zip64: false },
    { datei: h.packeStandard(['--sparse', 'gross.bin:4']), zip64: true },
  ];
  for (const f of faelle) {
    const d = await dienstFuer(f.datei);
    const page = await h.neueSeite(browser, d.adresse + '#app');
    const zeile = await h.warteAufZeile(page, /\] (Quelle|FEHLER): /, 0);
    assert.match(zeile, /\] Quelle: App/);
    assert.equal(zeile.endsWith(' · ZIP64 (> 4 GB) · nichts entpackt'), f.zip64, zeile);
    assert.equal(await page.evaluate(() => window.__rv.state().RV.zip64), f.zip64);
    await page.context().close();
  }
});

test('without WebGL the project still opens and the 3D line says so', async () => {
  const { chromium } = require('playwright-core');
  const ohneGl = await chromium.launch({
    executablePath: '/usr/bin/chromium', headless: true,
    args: ['--headless=new', '--no-sandbox', '--disable-webgl', '--disable-3d-apis', '--disable-quic', '--no-first-run'],
  });
  try {
    const d = await dienstFuer(h.packeStandard([], 'Ohne GL'));
    const page = await h.neueSeite(ohneGl, d.adresse + '#app');
    const zeile = await h.warteAufZeile(page, /\] (3D|FEHLER)/, 0);
    assert.match(zeile, /\] 3D: 2 Leitungen, \d+ Eckpunkte, WebGL NICHT verfügbar$/);
    const klasse = await page.evaluate(() => [...$('#log').children].find((z) => z.textContent.includes('] 3D: ')).className);
    assert.equal(klasse, 'err');
    assert.equal(await page.evaluate(() => $('#pname').textContent), 'Ohne GL');
    assert.deepEqual(await page.evaluate(() => window.__rv.verify()), []);
    assert.deepEqual(page.alerts, []);
  } finally {
    await ohneGl.close();
  }
});
