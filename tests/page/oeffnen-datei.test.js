// Opening a picked or dropped project file in the page (file mode): the project source, how
// a refused file is reported, projects that cannot be shown, and hostile project texts.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const h = require('./kern-hilfe');

let browser;
let dienst;
let gut; // a valid project, opened before every failing one

test.before(async () => {
  browser = await h.starteBrowser();
  gut = h.packeStandard([], 'Gutes Projekt');
  dienst = await h.starteDienst(gut);
});
test.after(async () => {
  await browser.close();
  dienst.stop();
});

// Everything of RV that does not depend on the mode, as the page sees it.
function quellenBild(page) {
  return page.evaluate(async () => {
    const rv = window.__rv.state().RV;
    const text = async (buf) => new TextDecoder().decode(buf);
    return {
      quelle: rv.quelle,
      kennung: rv.kennung,
      file: { name: rv.file.name, size: rv.file.size },
      namen: Object.keys(rv.entries).sort(),
      video: { size: rv.entries['video/a.mp4'].size, method: rv.entries['video/a.mp4'].method },
      zip64: rv.zip64,
      blobUrls: rv.blobUrls,
      format: rv.manifest.format,
      projektName: rv.projekt.name,
      groesse: rv.groesse('foto/b.jpg'),
      fehlt: rv.groesse('gibt/es/nicht'),
      mitte: Array.from(new Uint8Array(await rv.range('video/a.mp4', 1048570, 1048580))),
      leer: (await rv.range('video/a.mp4', 5, 5)).byteLength,
      urlTyp: rv.blobOf('foto/b.jpg', 'image/jpeg').type,
      urlFehlt: (() => { try { rv.urlOf('gibt/es/nicht', 'image/jpeg'); return ''; } catch (e) { return e.message; } })(),
      projektText: await text(await rv.range('project.json', 0, rv.groesse('project.json'))),
      pname: $('#pname').textContent,
      ablageVersteckt: $('#ablage').hidden,
      pruefenAn: !$('#pruefen').disabled,
      leisteSichtbar: !$('#leiste').hidden,
    };
  });
}

test('a picked file and a dropped file give the same project source', async () => {
  const page = await h.neueSeite(browser, dienst.adresse);
  // the empty state before any project
  assert.deepEqual(await page.evaluate(() => ({
    RV: window.__rv.state().RV, P: window.__rv.state().P,
    pruefenAus: $('#pruefen').disabled, leisteVersteckt: $('#leiste').hidden, ablage: !$('#ablage').hidden,
    importHinweis: $('#ablageImport').textContent,
  })), { RV: null, P: null, pruefenAus: true, leisteVersteckt: true, ablage: true,
    importHinweis: 'Aus einem Inspektionsexport (DWA-M 150, ISYBAU XML) macht rv3d-import PROJEKT.rv3d EXPORT.xml die Projektdatei.' });

  const zeile = await h.oeffneDatei(page, gut);
  const groesse = fs.statSync(gut).size;
  assert.match(zeile, new RegExp('^\\[\\d+\\.\\d\\ds\\] Quelle: Dateiauswahl · projekt\\.rv3d \\('
    + h.fmtMB(groesse) + '\\) · Inhaltsverzeichnis gelesen in \\d+\\.\\d\\d s · 4 Einträge · Format 0\\.3 · nichts entpackt$'));
  assert.equal(await h.letzteKlasse(page).then(() => page.evaluate(() =>
    [...$('#log').children].find((d) => d.textContent.includes('Quelle: ')).className)), 'ok');
  const gepickt = await quellenBild(page);

  // The fast drop: the file travels through a hidden input into a DataTransfer.
  const vorher = (await h.logZeilen(page)).length;
  await page.evaluate(() => {
    const i = document.createElement('input');
    i.type = 'file'; i.id = 'testAblage'; i.hidden = true;
    document.body.appendChild(i);
  });
  await page.setInputFiles('#testAblage', gut);
  await page.evaluate(() => {
    const dt = new DataTransfer();
    dt.items.add($('#testAblage').files[0]);
    // dropped onto the plan while a project is shown
    const ziel = $('#gl');
    for (const typ of ['dragenter', 'dragover', 'drop']) {
      ziel.dispatchEvent(new DragEvent(typ, { dataTransfer: dt, bubbles: true, cancelable: true }));
    }
  });
  await h.warteAufZeile(page, /\] Quelle: Dateiauswahl/, vorher);
  const abgelegt = await quellenBild(page);
  assert.deepEqual(abgelegt, gepickt);

  const inhalt = h.standardDateien('Gutes Projekt');
  assert.deepEqual(gepickt.mitte, [...inhalt['video/a.mp4'].subarray(1048570, 1048580)]);
  assert.equal(gepickt.projektText, JSON.stringify(inhalt['project.json']));
  assert.deepEqual(gepickt.namen, ['foto/b.jpg', 'manifest.json', 'project.json', 'video/a.mp4']);
  assert.equal(gepickt.video.size, 3 * 1048576 + 5);
  assert.equal(gepickt.video.method, 0);
  assert.equal(gepickt.quelle, 'Dateiauswahl');
  assert.equal(gepickt.kennung, undefined);
  assert.equal(gepickt.zip64, false);
  assert.equal(gepickt.blobUrls, true);
  assert.equal(gepickt.groesse, 4000);
  assert.equal(gepickt.fehlt, undefined);
  assert.equal(gepickt.leer, 0);
  assert.equal(gepickt.urlTyp, 'image/jpeg');
  assert.equal(gepickt.urlFehlt, 'Fehlt in Projektdatei: gibt/es/nicht');
  assert.equal(gepickt.pname, 'Gutes Projekt');
  assert.ok(gepickt.ablageVersteckt && gepickt.pruefenAn && gepickt.leisteSichtbar);
  assert.deepEqual(page.alerts, []);
  await page.context().close();
});

test('the demo project opens from the file picker and checks intact', async () => {
  const demo = h.demoProjekt();
  const page = await h.neueSeite(browser, dienst.adresse);
  const zeile = await h.oeffneDatei(page, demo);
  assert.match(zeile, /\] Quelle: Dateiauswahl · demo\.rv3d \(\d+,\d MB\) · .* Einträge · Format 0\.\d+ · nichts entpackt$/);
  const anzahl = await page.evaluate(() => window.__rv.state().RV.manifest.dateien.length);
  const vorher = (await h.logZeilen(page)).length;
  await page.click('#pruefen');
  const ende = await h.warteAufZeile(page, /\] (Alle|BESCHÄDIGT|FEHLER)/, vorher);
  assert.match(ende, new RegExp('\\] Alle ' + anzahl + ' Dateien unversehrt \\(\\d+\\.\\d s\\)$'));
  assert.deepEqual(page.alerts, []);
  await page.context().close();
});

test('picking the same file twice opens it twice', async () => {
  const page = await h.neueSeite(browser, dienst.adresse);
  await h.oeffneDatei(page, gut);
  await h.oeffneDatei(page, gut);
  const zeilen = (await h.logZeilen(page)).filter((z) => z.includes('] Quelle: Dateiauswahl · projekt.rv3d'));
  assert.equal(zeilen.length, 2);
  await page.context().close();
});

// What the container reader finds is tested in logik/container.test.mjs; here the open line.
test('the open line names ZIP64 containers and the format version', async () => {
  const page = await h.neueSeite(browser, dienst.adresse);
  const faelle = [
    { schalter: ['--zip64'], zip64: true },
    { schalter: ['--format-version', '0.9'], zip64: false, version: '0.9' },
    { schalter: ['--ohne-format-version'], zip64: false, version: '–' },
  ];
  for (const f of faelle) {
    const datei = h.packeStandard(f.schalter);
    const zeile = await h.oeffneDatei(page, datei);
    assert.match(zeile, /\] Quelle: Dateiauswahl/, f.schalter.join(' '));
    assert.equal(zeile.includes(' · ZIP64 (> 4 GB) · nichts entpackt'), f.zip64, zeile);
    assert.ok(zeile.includes(' · Format ' + (f.version || '0.3') + (f.zip64 ? ' · ZIP64' : ' · nichts')), zeile);
  }
  await page.context().close();
});

// A refused file is reported, and the previous project stays shown and usable.
test('a refused file is reported and the previous project stays', async () => {
  const page = await h.neueSeite(browser, dienst.adresse);
  await h.oeffneDatei(page, gut);
  const standard = h.standardDateien();
  const winzig = h.tmpPfad('winzig.rv3d');
  fs.writeFileSync(winzig, Buffer.from('PK\x05\x06 zu kurz'));
  // one container fault, one manifest fault, broken JSON: every other refusal text is tested
  // on the reader itself in logik/container.test.mjs
  const faelle = [
    { datei: winzig, text: 'Keine gültige Projektdatei (Inhaltsverzeichnis fehlt – Download unvollständig?)' },
    { schalter: ['--format-version', '2.1-beta'], text: 'Diese Datei hat Formatversion 2.1-beta. Bitte Viewer aktualisieren.' },
    { dateien: { ...standard, 'project.json': '{"name": "x", "leitungen": [' }, text: 'project.json ist kein gültiges JSON und kann nicht gelesen werden' },
  ];
  for (const f of faelle) {
    const datei = f.datei || h.packe(f.dateien || standard, ['--block-groesse', '1048576', ...(f.schalter || [])]);
    page.alerts.length = 0;
    const zeile = await h.oeffneDatei(page, datei);
    const was = (f.schalter || []).join(' ') || f.text;
    const text = zeile.replace(/^\[\d+\.\d\ds\] FEHLER: /, '');
    assert.notEqual(text, zeile, was + ': ' + zeile);
    assert.equal(text, f.text, was);
    assert.equal(await h.letzteKlasse(page), 'err', was);
    assert.deepEqual(page.alerts, ['Projektdatei kann nicht geöffnet werden:\n' + text], was);
    const noch = await page.evaluate(() => ({ name: window.__rv.state().P.name, datei: window.__rv.state().RV.file.name, pname: $('#pname').textContent }));
    assert.deepEqual(noch, { name: 'Gutes Projekt', datei: 'projekt.rv3d', pname: 'Gutes Projekt' }, was);
  }
  // the previous project is still usable: its entries read and check
  assert.deepEqual(await page.evaluate(() => window.__rv.verify()), []);
  assert.deepEqual(page.fehler, []);
  await page.context().close();
});

test('a project that cannot be shown is refused before anything changes', async () => {
  const page = await h.neueSeite(browser, dienst.adresse);
  await h.oeffneDatei(page, gut);
  const selVorher = await page.evaluate(() => window.__rv.state().sel);
  const linie = { id: 'K1', achse: [[0, 0, 0], [5, 0, 0]], inspektionslaenge: 5 };
  const faelle = [
    { projekt: { name: 'leer', leitungen: [] }, text: 'Projekt enthält keine Leitungen und kann nicht angezeigt werden' },
    { projekt: { name: 'ohne' }, text: 'Projekt enthält keine Leitungen und kann nicht angezeigt werden' },
    { projekt: { name: 'punkt', leitungen: [linie, { ...linie, id: 'K2', achse: [[1, 1, 1]] }] },
      text: 'Leitung K2: Achse mit weniger als zwei gültigen Punkten – Projekt kann nicht angezeigt werden' },
    { projekt: { name: 'text', leitungen: [{ ...linie, achse: [[0, 0, 0], ['a', 0, 0]] }] },
      text: 'Leitung K1: Achse mit weniger als zwei gültigen Punkten – Projekt kann nicht angezeigt werden' },
    { projekt: { name: 'laenge', leitungen: [{ id: 'K3', achse: linie.achse }] },
      text: 'Leitung K3: Inspektionslänge fehlt – Projekt kann nicht angezeigt werden' },
  ];
  for (const f of faelle) {
    page.alerts.length = 0;
    const zeile = await h.oeffneDatei(page, h.packe({ 'project.json': f.projekt }));
    assert.ok(zeile.endsWith('] FEHLER: ' + f.text), zeile);
    assert.deepEqual(page.alerts, ['Projektdatei kann nicht geöffnet werden:\n' + f.text]);
    const noch = await page.evaluate(() => ({
      name: window.__rv.state().P.name, rv: window.__rv.state().RV.projekt.name, sel: window.__rv.state().sel,
      pname: $('#pname').textContent, ablage: $('#ablage').hidden,
    }));
    assert.deepEqual(noch, { name: 'Gutes Projekt', rv: 'Gutes Projekt', sel: selVorher, pname: 'Gutes Projekt', ablage: true });
  }
  await page.context().close();
});

test('hostile texts in a project are shown as text and run nothing', async () => {
  const boese = '<script>window.__boese=1<\/script><img src=x onerror="window.__boese=2">"\'&';
  const projekt = {
    name: boese,
    leitungen: [{
      id: boese, achse: [[0, 0, 0], [6, 0, 0], [6, 4, 0]], inspektionslaenge: 10, dn: 150, material: boese,
      fliessrichtung: 'mit', richtungQuelle: boese, richtungHinweis: boese,
      videos: [{ pfad: 'video/a.mp4', zuordnung: boese, quelleOriginal: boese, synchronisation: { status: 'vorschlag_xml_zeit' } }],
      feststellungen: [
        { station: 1, code: boese, text: boese, xmlZeit: boese, xmlZeitSek: 3, uhr: [3], klasse: 'A' },
        { station: 2, code: 'BDB', text: 'Revisionsöffnung ' + boese, foto: 'foto/b.jpg', videoOriginal: boese },
      ],
    }],
    schaechte: [{ name: boese, mitte: [0, 0, 1], radius: 0.5, sohle: -1 }],
  };
  const datei = h.packe({ 'project.json': projekt, 'video/a.mp4': h.bytes(1000, 3), 'foto/b.jpg': h.bytes(100, 4) });
  const page = await h.neueSeite(browser, dienst.adresse);
  const skripte = await page.evaluate(() => document.scripts.length);
  const zeile = await h.oeffneDatei(page, datei);
  assert.match(zeile, /\] Quelle: /);
  // let the plan draw its labels and the panel fill its boxes, then click every button
  await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
  const knoepfe = await page.$$('#seite button');
  for (const k of knoepfe) await k.click().catch(() => {});
  await page.waitForTimeout(200);
  const befund = await page.evaluate(() => ({
    boese: window.__boese,
    pname: $('#pname').textContent,
    onerror: document.querySelectorAll('[onerror]').length,
    bilderMitX: [...document.images].filter((i) => i.getAttribute('src') === 'x').length,
    skripte: document.scripts.length,
    textDa: document.body.textContent.includes('onerror="window.__boese=2"'),
  }));
  assert.deepEqual(befund, { boese: undefined, pname: boese, onerror: 0, bilderMitX: 0, skripte, textDa: true });
  assert.deepEqual(page.alerts, []);
  await page.context().close();
});

test('page helpers', async () => {
  const page = await h.neueSeite(browser, dienst.adresse);
  const ergebnis = await page.evaluate(() => ({
    esc: [esc('<a href="x">Tom & Jerry\'s</a>'), esc(undefined), esc(null), esc(0), esc(12.5)],
    fmtMB: [fmtMB(1572864), fmtMB(0), fmtMB(1048576 * 1024 * 5)],
    meterText: [meterText(12.5), meterText(0), meterText(3.14159), meterText(-0.004)],
    zeit: window.__rv.state().log[0],
  }));
  assert.deepEqual(ergebnis.esc, ['&lt;a href=&quot;x&quot;&gt;Tom &amp; Jerry&#39;s&lt;/a&gt;', '', '', '0', '12.5']);
  assert.deepEqual(ergebnis.fmtMB, ['1,5 MB', '0,0 MB', '5120,0 MB']);
  assert.deepEqual(ergebnis.meterText, ['12,50 m', '0,00 m', '3,14 m', '-0,00 m']);
  // log lines written before any project carry their time since page start
  assert.match(ergebnis.zeit, /^\[\d+\.\d\ds\] Viewer 0\.18 gestartet · /);
  await page.context().close();
});
