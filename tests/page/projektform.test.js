// Hostile projects in the real page: null and wrong-typed records in every section the page
// reads are refused (and the previous project stays usable) or skipped with their warning
// lines, markup in every text field stays text, and no error escapes while the whole page is
// used: every line, every mode, every observation, the documents list, the interior view.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const h = require('./kern-hilfe');

let browser;
let dienst;
let gut;
const zuStoppen = [];

test.before(async () => {
  browser = await h.starteBrowser();
  gut = h.packeStandard([], 'Gutes Projekt');
  dienst = await h.starteDienst(gut);
  zuStoppen.push(dienst);
});
test.after(async () => {
  await browser.close();
  for (const s of zuStoppen) await s.stop();
});

// The standard project with every section the page reads, sound.
function vollesProjekt(name) {
  const p = h.projektBeschreibung(name);
  const l2 = p.leitungen[1];
  l2.videos[0].synchronisation = { status: 'bestaetigt', anker: [{ meter: 0, zeit: 0 }, { meter: 8.1, zeit: 2 }] };
  l2.feststellungen.push({ station: 4, code: 'BAB', text: 'Riss', uhr: [3], klasse: 'A', xmlZeit: '00:00:01', xmlZeitSek: 1 },
    { station: 6, code: 'AEC', text: 'Profiländerung', wert1: 250 });
  l2.wechsel = [{ id: 'w1', typ: 'material', station: 5, wert: 'PVC', status: 'bestaetigt' }];
  l2.abzweige = [{ basis: [10, 3, 0], spitze: [11, 3, 0.2] }];
  return {
    ...p,
    schaechte: [{ name: 'S1', mitte: [0, 0, 1], radius: 0.5, sohle: -1 }],
    gebaeude: [[[-2, 2, 0], [4, 2, 0], [4, 6, 0], [-2, 6, 0]]],
    geschosse: [{ gebaeude: 0, name: '4', stockwerke: [{ name: 'EG', boden: 0, lichteHoehe: 2.5 }] }],
    umgebung: { gebaeude3d: [{ id: 'D1', hauptgebaeude: true, hoehe: 6,
      flaechen: [{ art: 'dach', ring: [[-2, 2, 5], [4, 2, 5], [4, 6, 6]] }] }], radius: 50, quelle: 'Amt', abgerufen: '2026-03-10' },
    umgebungsfotos: [{ id: 'u1', titel: 'Hof', punkt: [1, 1, 0], bezug: { art: 'frei' }, foto: 'foto/b.jpg' }],
    massnahmen: [{ id: 'm1', leitung: 'L2', typ: 'Kurzliner', von: 1, bis: 2, farbe: '#e85a60', kommentar: 'x', reihenfolge: 1 }],
    dokumente: [{ id: 'd1', titel: 'Bericht', datei: 'doc/d1.pdf', leitung: 'L2' }],
  };
}

function packeProjekt(projekt) {
  const dateien = h.standardDateien();
  dateien['project.json'] = projekt;
  return h.packe(dateien, ['--block-groesse', '1048576']);
}

// Uses the whole page the way a user would: every mode, every line, every observation and its
// video jump, the switches, the documents list and the interior view.
async function bediene(page) {
  await page.evaluate(async () => {
    const bild = () => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
    const klick = (el) => { if (el && !el.hidden && !el.disabled) el.click(); };
    for (const modus of ['schaden', 'sanierung', 'bestand']) {
      klick(document.querySelector('[data-modus="' + modus + '"]'));
      for (const b of [...document.querySelectorAll('#lines button[data-l]')]) {
        klick(document.querySelector('#lines button[data-l="' + b.dataset.l + '"]'));
        for (const e of [...document.querySelectorAll('#events button')]) klick(e);
        for (const e of [...document.querySelectorAll('#massn button, #umgebung button, #doks button')]) {
          if (!/speicher/i.test(e.textContent)) klick(e);
        }
        await bild();
      }
    }
    for (const s of ['geschosse', 'fotos', 'schrift', 'rohre']) {
      klick(document.querySelector('[data-schalter="' + s + '"]'));
      await bild();
      klick(document.querySelector('[data-schalter="' + s + '"]'));
    }
    klick(document.querySelector('#doksBtn'));
    await bild();
    if (window.__rvInnen && !document.querySelector('#innenBtn').disabled) {
      window.__rvInnen.oeffne();
      await bild();
      await bild();
      window.__rvInnen.schliesse();
    }
    klick(document.querySelector('#tReset'));
    await bild();
  });
  await page.waitForTimeout(100);
}

// The log lines after the open line, without their time.
async function zeilenNachOeffnen(page, vorher) {
  const log = (await h.logZeilen(page)).slice(vorher);
  const i = log.findIndex((z) => z.includes('] Quelle: '));
  assert.ok(i >= 0, log.join('\n'));
  return log.slice(i + 1).map((z) => z.replace(/^\[\d+\.\d\ds\] /, ''));
}

async function warnKlassen(page) {
  return page.evaluate(() => [...$('#log').children].filter((d) => d.textContent.includes('] project.json: ')).map((d) => d.className));
}

test('projects the page cannot show are refused; the previous one stays shown and usable', async () => {
  const page = await h.neueSeite(browser, dienst.adresse);
  await h.oeffneDatei(page, gut);
  await page.click('#lines button[data-l="0"]');
  const linie = { id: 'K1', achse: [[0, 0, 0], [5, 0, 0]], inspektionslaenge: 5 };
  // every refusal text is checked in logik/projektform.test.mjs; here the way through the page
  const faelle = [
    ['{"name": "kaputt", "leitungen": [', 'project.json ist kein gültiges JSON und kann nicht gelesen werden'],
    ['[{"name": "Liste"}]', 'project.json enthält kein Projekt (kein JSON-Objekt)'],
    [{ name: 'x', leitungen: [linie, null] }, 'Leitung Nr. 2 ist unlesbar – Projekt kann nicht angezeigt werden'],
    [{ name: 'x', leitungen: [{ ...linie, inspektionslaenge: { m: 5 } }] }, 'Leitung K1: Inspektionslänge fehlt – Projekt kann nicht angezeigt werden'],
  ];
  for (const [projekt, text] of faelle) {
    page.alerts.length = 0;
    const zeile = await h.oeffneDatei(page, packeProjekt(projekt));
    assert.ok(zeile.endsWith('] FEHLER: ' + text), zeile);
    assert.deepEqual(page.alerts, ['Projektdatei kann nicht geöffnet werden:\n' + text]);
    assert.deepEqual(await page.evaluate(() => ({
      P: window.__rv.state().P.name, RV: window.__rv.state().RV.projekt.name, sel: window.__rv.state().sel,
      pname: $('#pname').textContent, zeile: $('#lines button.sel').textContent.split(' · ')[0],
    })), { P: 'Gutes Projekt', RV: 'Gutes Projekt', sel: 0, pname: 'Gutes Projekt', zeile: 'L1' }, text);
  }
  // still usable: its entries check intact, its lines and observations answer, its video loads
  assert.deepEqual(await page.evaluate(() => window.__rv.verify()), []);
  await bediene(page);
  await page.click('#lines button[data-l="1"]');
  assert.equal(await page.evaluate(() => window.__rv.state().sel), 1);
  // the video element asks for the line's entry (its bytes are no real video here)
  assert.match(await page.evaluate(() => $('#video').getAttribute('src')), /^blob:/);
  assert.match(await page.textContent('#events'), /2,00 m · BAB · Riss/);
  assert.deepEqual(page.fehler, []);
  await page.context().close();
});

test('null and wrong-typed records in every section are skipped with their warning lines', async () => {
  const p = vollesProjekt('Feindliches Projekt');
  const l2 = p.leitungen[1];
  // the fault from the field: one null among a line's observations
  l2.feststellungen.unshift(null);
  l2.feststellungen.push({ station: 7, code: { c: 1 }, text: ['Riss'], uhr: ['drei'], klasse: 1, foto: {}, xmlZeitSek: 'bald' });
  l2.wechsel.push(null, { typ: 'dn', wert: 300, station: 'mitte' });
  l2.abzweige.push({ basis: 'dort', spitze: [1, 1, 1] });
  l2.videos[0].synchronisation.anker.push(null, { meter: 'x', zeit: 1 });
  p.leitungen[0].feststellungen = { station: 1, code: 'BAB' };
  p.leitungen[0].dn = { mm: 150 };
  p.leitungen[0].videos = [null];
  p.schaechte.push(null, { name: { n: 'S2' }, mitte: [1, 1, 1] }, { name: 'S3', mitte: 'da' });
  p.gebaeude.push('Garage', [[0, 0, 0], [1, 'a', 0], [1, 1, 0]]);
  p.geschosse.push(null, { gebaeude: 'Haus', stockwerke: [] }, { gebaeude: 1, stockwerke: [{ name: 'KG', boden: 'tief', lichteHoehe: 2 }] });
  p.umgebung.gebaeude3d.push(null, { id: 'D2', hauptgebaeude: 'ja', flaechen: [{ art: 'wand', ring: 'rund' }] });
  p.umgebung.hoehenbezug = { m: 1 };
  p.umgebungsfotos.push(null, { id: 'u2', titel: 'nur ein Titel' }, { id: 'u3', foto: 'foto/b.jpg', punkt: [1, 'b', 0], bezug: 'frei' });
  p.massnahmen.push(null, { id: 'm2', leitung: ['L2'] }, { id: 'm3', leitung: 'L2', von: 'anfang', bis: 3, labelOffset: 'links', farbe: 5 });
  p.dokumente.push(null, { id: 'd2', titel: 'ohne Datei' }, { id: 'd3', datei: 'doc/d3.pdf', titel: { t: 1 }, groesse: 'gross' });
  const erwartet = [
    'Leitung L1 · dn ignoriert – keine Zahl',
    'Leitung L1 · feststellungen ignoriert – keine Liste',
    'Leitung L1 · Video 1 übersprungen – leer (null)',
    'Leitung L2 · Feststellung 1 übersprungen – leer (null)',
    'Leitung L2 · Feststellung 5 · code ignoriert – kein Text',
    'Leitung L2 · Feststellung 5 · text ignoriert – kein Text',
    'Leitung L2 · Feststellung 5 · uhr ignoriert – keine Uhrlage',
    'Leitung L2 · Feststellung 5 · foto ignoriert – kein Text',
    'Leitung L2 · Feststellung 5 · xmlZeitSek ignoriert – keine Zahl',
    'Leitung L2 · Wechsel 2 übersprungen – leer (null)',
    'Leitung L2 · Wechsel 3 · station ignoriert – keine Zahl',
    'Leitung L2 · Abzweig 2 übersprungen – basis: kein Punkt [x, y, z]',
    'Leitung L2 · Video 1 · synchronisation · Anker 3 übersprungen – leer (null)',
    'Leitung L2 · Video 1 · synchronisation · Anker 4 übersprungen – meter: keine Zahl',
    'Schacht 2 übersprungen – leer (null)',
    'Schacht 3 · name ignoriert – kein Text',
    'Schacht 4 übersprungen – mitte: kein Punkt [x, y, z]',
    'Gebäudeumriss 2 übersprungen – keine Punktliste',
    'Gebäudeumriss 3: 1 von 3 Punkten ignoriert – kein Punkt [x, y, z]',
    'Geschosse 2 übersprungen – leer (null)',
    'Geschosse 3 übersprungen – gebaeude: keine ganze Zahl',
    'Geschosse 4 · Stockwerk 1 übersprungen – boden: keine Zahl',
    'umgebung · 3D-Gebäude 2 übersprungen – leer (null)',
    'umgebung · 3D-Gebäude 3 · hauptgebaeude ignoriert – weder true noch false',
    'umgebung · 3D-Gebäude 3 · Fläche 1 übersprungen – ring: keine Liste von mindestens 3 Punkten [x, y, z]',
    'umgebung · hoehenbezug ignoriert – kein Text',
    'Umgebungsfoto 2 übersprungen – leer (null)',
    'Umgebungsfoto 4 · punkt ignoriert – kein Punkt [x, y, z]',
    'Umgebungsfoto 4 · bezug ignoriert – kein Objekt',
    'Maßnahme 2 übersprungen – leer (null)',
    'Maßnahme 3 übersprungen – leitung: kein Text',
    'Maßnahme 4 · von ignoriert – keine Zahl',
    'Maßnahme 4 · labelOffset ignoriert – kein Objekt',
    'Dokument 2 übersprungen – leer (null)',
    'Dokument 3 übersprungen – datei fehlt',
    'Dokument 4 · titel ignoriert – kein Text',
    'Dokument 4 · groesse ignoriert – keine Zahl',
  ];
  const page = await h.neueSeite(browser, dienst.adresse);
  await h.oeffneDatei(page, gut);
  const vorher = (await h.logZeilen(page)).length;
  const zeile = await h.oeffneDatei(page, packeProjekt(p));
  assert.match(zeile, /\] Quelle: Dateiauswahl/);
  const nach = await zeilenNachOeffnen(page, vorher);
  assert.deepEqual(nach.slice(0, erwartet.length), erwartet.map((z) => 'project.json: ' + z));
  assert.deepEqual(await warnKlassen(page), Array(erwartet.length).fill('warn'));
  assert.match(nach[erwartet.length], /^3D: 2 Leitungen, \d+ Eckpunkte, WebGL/);
  // what is left is shown: the line with the video is selected, the null observation is gone,
  // the video element gets the line's entry
  const bild = await page.evaluate(() => ({
    pname: $('#pname').textContent, sel: window.__rv.state().sel, video: $('#video').getAttribute('src'),
    events: [...document.querySelectorAll('#events .evText')].map((b) => b.textContent),
  }));
  assert.equal(bild.pname, 'Feindliches Projekt');
  assert.equal(bild.sel, 1);
  assert.match(bild.video, /^blob:/);
  assert.deepEqual(bild.events, ['2,00 m · BAB · Riss 📷', 'A4,00 m · BAB · Riss', '6,00 m · AEC · Profiländerung', '7,00 m ·  · ']);
  await bediene(page);
  assert.deepEqual(page.fehler, []);
  assert.deepEqual(page.alerts, []);
  await page.context().close();
});

test('markup in every text field of every section is shown as text and runs nothing', async () => {
  const boese = '<img src=x onerror="window.__boese=1"><script>window.__boese=2<\/script>"\'&';
  const p = vollesProjekt(boese);
  const texte = (r, felder) => { for (const f of felder) r[f] = boese + f; };
  for (const l of p.leitungen) {
    texte(l, ['material', 'fliessrichtung', 'richtungQuelle', 'richtungHinweis']);
    for (const f of l.feststellungen || []) texte(f, ['code', 'text', 'klasse', 'xmlZeit', 'kennzeichen', 'videoOriginal', 'video']);
    for (const v of l.videos || []) texte(v, ['zuordnung', 'quelleOriginal']);
    for (const w of l.wechsel || []) texte(w, ['id', 'wert', 'quelle', 'status']);
  }
  p.leitungen[0].id = boese;
  p.leitungen[1].feststellungen.push({ station: 3, code: 'AED', text: 'Werkstoff, ' + boese, kennzeichen: boese, wert1: boese });
  texte(p.schaechte[0], ['name']);
  texte(p.geschosse[0], ['name']);
  texte(p.geschosse[0].stockwerke[0], ['name']);
  texte(p.umgebung, ['hoehenbezug', 'quelle', 'abgerufen', 'hinweis']);
  texte(p.umgebung.gebaeude3d[0], ['id']);
  texte(p.umgebungsfotos[0], ['id', 'titel', 'original']);
  p.umgebungsfotos[0].bezug = { art: 'leitung', leitung: boese, station: 1 };
  texte(p.massnahmen[0], ['id', 'typ', 'farbe', 'kommentar', 'ausFeststellung', 'vorschau']);
  texte(p.dokumente[0], ['id', 'titel', 'original', 'schacht']);
  p.dokumente.push({ id: 'd2', titel: boese, datei: boese, leitung: boese });
  const page = await h.neueSeite(browser, dienst.adresse);
  const skripte = await page.evaluate(() => document.scripts.length);
  const zeile = await h.oeffneDatei(page, packeProjekt(p));
  assert.match(zeile, /\] Quelle: /);
  await bediene(page);
  const befund = await page.evaluate(() => ({
    boese: window.__boese,
    onerror: document.querySelectorAll('[onerror]').length,
    bilderMitX: [...document.images].filter((i) => i.getAttribute('src') === 'x').length,
    skripte: document.scripts.length,
    pname: $('#pname').textContent,
    alsText: document.body.textContent.includes('onerror="window.__boese=1"'),
  }));
  assert.deepEqual(befund, { boese: undefined, onerror: 0, bilderMitX: 0, skripte, pname: boese, alsText: true });
  assert.deepEqual(page.fehler, []);
  assert.deepEqual(page.alerts, []);
  await page.context().close();
});

test('app mode: the host\'s project is refused or skipped the same way', async () => {
  const kaputt = packeProjekt({ name: 'Ohne Achse', leitungen: [{ id: 'K1', achse: 'gerade', inspektionslaenge: 5 }] });
  // more hints than the log names one by one
  const luecke = vollesProjekt('Mit Lücken');
  luecke.leitungen[1].feststellungen.unshift(...Array(53).fill(null));
  const [dg, dk, dl] = [dienst, await h.starteDienst(kaputt), await h.starteDienst(packeProjekt(luecke))];
  zuStoppen.push(dk, dl);
  const r = await h.starteRelais();
  zuStoppen.push(r);
  r.ziel = dg.adresse;
  const page = await h.neueSeite(browser, r.adresse, { basis: r.basis });
  await h.warteAufZeile(page, /\] 3D: /, 0);

  r.ziel = dk.adresse;
  let vorher = (await h.logZeilen(page)).length;
  await page.evaluate(() => window.__rv.open('app'));
  const text = 'Leitung K1: Achse mit weniger als zwei gültigen Punkten – Projekt kann nicht angezeigt werden';
  assert.ok((await h.warteAufZeile(page, /\] FEHLER: /, vorher)).endsWith(text));
  assert.deepEqual(page.alerts, ['Projektdatei kann nicht geöffnet werden:\n' + text]);
  assert.equal(await page.evaluate(() => window.__rv.state().P.name), 'Gutes Projekt');

  r.ziel = dl.adresse;
  vorher = (await h.logZeilen(page)).length;
  await page.evaluate(() => window.__rv.open('app'));
  await h.warteAufZeile(page, /\] 3D: /, vorher);
  const nach = await zeilenNachOeffnen(page, vorher);
  const einzeln = Array.from({ length: 50 }, (_, i) => 'project.json: Leitung L2 · Feststellung ' + (i + 1) + ' übersprungen – leer (null)');
  assert.deepEqual(nach.slice(0, 51), [...einzeln, 'project.json: 3 weitere Angaben übersprungen oder ignoriert']);
  assert.match(nach[51], /^3D: 2 Leitungen/);
  assert.equal(await page.evaluate(() => window.__rv.state().P.name), 'Mit Lücken');
  await bediene(page);
  assert.deepEqual(page.fehler, []);
  await page.context().close();
});
