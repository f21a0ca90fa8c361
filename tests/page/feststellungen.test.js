'use strict';
// The table of all observations ("🔎 Feststellungen") and measuring in the plan ("📏 Messen")
// in Chromium, on a small real project with known answers: filters, sorting, a row that
// selects its line, shows the observation, jumps the video and turns the camera; the keyboard
// through the table; two taps on known coordinates and their figures.

const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');
const h = require('./panel-hilfe');

const achse = (y) => [[0, y, -2], [10, y, -2.05]];
function projekt() {
  return {
    name: 'Feststellungen und Messen',
    leitungen: [
      { id: 'H1', achse: achse(0), inspektionslaenge: 10, dn: 200, material: 'STZ', fliessrichtung: 'mit',
        videos: [{ pfad: 'videos/v.mp4', zuordnung: 'Test', synchronisation: { status: 'vorschlag_xml_zeit' } }],
        feststellungen: [
          { station: 0, code: 'BCD', text: 'Inspektionsbeginn', xmlZeit: '00:00:00', xmlZeitSek: 0 },
          { station: 3.2, code: 'BAB', text: 'Riss, längs', klasse: 'B', uhr: [12], foto: 'fotos/f.jpg', xmlZeit: '00:00:02', xmlZeitSek: 2 },
          { station: 6.5, code: 'BBA', text: 'Wurzeleinwuchs', klasse: 'A', uhr: [3], xmlZeit: '00:00:01', xmlZeitSek: 1 },
        ] },
      { id: 'H2', achse: achse(6), inspektionslaenge: 10, dn: 150, material: 'PVC',
        feststellungen: [
          { station: 1.5, code: 'BAJ', text: 'Verbindung verschoben', klasse: 'C' },
          { station: 8, code: 'BBA', text: 'Wurzeln, Einzelwurzel', klasse: 'A' },
        ] },
      { id: 'S10', achse: achse(12), inspektionslaenge: 10, dn: 150,
        feststellungen: Array.from({ length: 400 }, (_, i) => ({ station: i * 0.025, code: 'BDB', text: 'Bemerkung ' + i })) },
    ],
    schaechte: [
      { name: 'S1', mitte: [0, 0, 0], radius: 0.5, sohle: -2.1 },
      { name: 'S2', mitte: [10, 5, 0.5], radius: 0.5, sohle: -2.2 },
    ],
  };
}

let b, d;
before(async () => {
  const o = h.neuerOrdner('fst');
  h.h264(path.join(o, 'videos', 'v.mp4'));
  h.jpeg(path.join(o, 'fotos', 'f.jpg'));
  d = await h.dienst(h.packe(o, projekt(), path.join(h.neuerOrdner('fst-ziel'), 'fst.rv3d')));
  b = await h.browser();
});
after(async () => {
  if (b) await b.close();
  if (d) d.stop();
});

const zustand = (page) => page.evaluate(() => window.__rvFeststellungen.zustand());
const zeilen = (page) => page.evaluate(() => [...document.querySelectorAll('#fstListe .fstZeile')]
  .map((z) => [...z.children].slice(0, 3).map((c) => c.textContent).join(' ')));

test('filters combine, the count stands above, sorting turns round', async () => {
  const page = await h.seite(b);
  await h.oeffneApp(page, d.url);
  await page.click('#fstBtn');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'fstSuche');
  assert.equal(await page.textContent('#fstAnzahl'), '405 von 405 Feststellungen');
  // only the rows in view are built
  const s0 = await zustand(page);
  assert.ok(s0.zeilen > 5 && s0.zeilen < 60, JSON.stringify(s0));
  const faelle = [
    ['BA', {}, ['H1 3,20 m BAB', 'H2 1,50 m BAJ']],
    ['wurzel', {}, ['H1 6,50 m BBA', 'H2 8,00 m BBA']],
    ['h2 bba', {}, ['H2 8,00 m BBA']],
    ['', { A: true, ohne: true }, ['H1 3,20 m BAB', 'H2 1,50 m BAJ']],
    ['', { ohne: true }, ['H1 3,20 m BAB', 'H1 6,50 m BBA', 'H2 1,50 m BAJ', 'H2 8,00 m BBA']],
  ];
  for (const [text, aus, soll] of faelle) {
    await page.fill('#fstSuche', text);
    for (const k of Object.keys(aus)) await page.click(`#fstTafel [data-klasse="${k}"]`);
    assert.deepEqual(await zeilen(page), soll, text + ' ' + JSON.stringify(aus));
    assert.equal(await page.textContent('#fstAnzahl'), soll.length + ' von 405 Feststellungen');
    for (const k of Object.keys(aus)) await page.click(`#fstTafel [data-klasse="${k}"]`);
  }
  await page.fill('#fstSuche', '');
  await page.check('#fstNurFoto');
  assert.deepEqual(await zeilen(page), ['H1 3,20 m BAB']);
  await page.uncheck('#fstNurFoto');
  await page.fill('#fstSuche', 'bba');
  await page.click('[data-spalte="station"]');
  assert.deepEqual(await zeilen(page), ['H1 6,50 m BBA', 'H2 8,00 m BBA']);
  await page.click('[data-spalte="station"]');
  assert.deepEqual(await zeilen(page), ['H2 8,00 m BBA', 'H1 6,50 m BBA']);
  assert.equal(await page.getAttribute('[data-spalte="station"]', 'aria-pressed'), 'true');
  await page.click('[data-spalte="station"]');
  assert.deepEqual(await zeilen(page), ['H1 6,50 m BBA', 'H2 8,00 m BBA']);
  assert.deepEqual(page.fehler, []);
  await page.close();
});

test('a row selects its line, shows the observation, jumps the video and turns the camera; the table stays', async () => {
  const page = await h.seite(b);
  await h.oeffneApp(page, d.url);
  await page.click('#fstBtn');
  // line S10's last observation: its row in the side panel's list is built on demand
  await page.fill('#fstSuche', 'Bemerkung 399');
  await page.click('#fstListe .fstZeile');
  await h.naechsterFrame(page);
  let r = await page.evaluate(() => {
    // where the observation shows: in the plan's band between the toolbar and the table
    const c = document.getElementById('gl');
    const l = window.__rv.state().P.leitungen[2];
    const q = project(markerPos(l, l.feststellungen[399], 0));
    const leiste = document.getElementById('leiste');
    return {
      sel: window.__rv.state().sel, gewaehlt: document.querySelector('#events .evText.sel')?.dataset.e,
      offen: window.__rvFeststellungen.offen(), dist: window.__rv.state().cam.dist,
      x: q[0] * c.clientWidth / c.width, y: q[1] * c.clientHeight / c.height, breite: c.clientWidth,
      oben: leiste.offsetTop + leiste.offsetHeight, unten: document.getElementById('fstTafel').offsetTop,
    };
  });
  assert.deepEqual([r.sel, r.gewaehlt, r.offen], [2, '399', true]);
  assert.ok(r.dist <= 12);
  assert.ok(Math.abs(r.x - r.breite / 2) < 2 && Math.abs(r.y - (r.oben + r.unten) / 2) < 3, JSON.stringify(r));
  // a row of a line with a video whose observation has an XML time: the video jumps there and plays
  await page.fill('#fstSuche', 'riss');
  await page.click('#fstListe .fstZeile');
  await page.waitForFunction(() => Math.abs(document.getElementById('video').currentTime - 2) < 0.5);
  r = await page.evaluate(() => ({
    sel: window.__rv.state().sel, gewaehlt: document.querySelector('#events .evText.sel')?.dataset.e,
    foto: document.querySelector('#foto img') !== null, info: document.getElementById('vinfo').textContent,
    log: window.__rv.state().log.join('\n'),
  }));
  assert.deepEqual([r.sel, r.gewaehlt, r.foto], [0, '1', true]);
  assert.match(r.info, /^Sprung zu XML-Zeit 00:00:02 \(3,20 m\)/);
  assert.match(r.log, /Sprung auf Vorschlag XML-Zeit 00:00:02 für 3.2 m/);
  assert.deepEqual(page.fehler, []);
  await page.close();
});

test('the keyboard: ↓ from the field into the rows, ↑/↓/End, Enter, Escape gives the focus back', async () => {
  const page = await h.seite(b);
  await h.oeffneApp(page, d.url);
  await page.focus('#fstBtn');
  await page.keyboard.press('Enter');
  await page.keyboard.type('wurzel');
  await page.keyboard.press('ArrowDown');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'fstListe');
  assert.equal((await zustand(page)).aktiv, 0);
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('ArrowDown');
  assert.equal((await zustand(page)).aktiv, 1);
  await page.keyboard.press('ArrowUp');
  await page.keyboard.press('End');
  assert.equal(await page.getAttribute('#fstListe', 'aria-activedescendant'), 'fstZ1');
  await page.keyboard.press('Enter');
  assert.deepEqual(await page.evaluate(() => [window.__rv.state().sel, document.querySelector('#events .evText.sel')?.dataset.e]), [1, '1']);
  // Tab stays inside the table
  for (let i = 0; i < 20; i++) await page.keyboard.press('Tab');
  assert.ok(await page.evaluate(() => document.getElementById('fstTafel').contains(document.activeElement)));
  await page.keyboard.press('Escape');
  assert.deepEqual(await page.evaluate(() => [window.__rvFeststellungen.offen(), document.activeElement.id]), [false, 'fstBtn']);
  assert.deepEqual(page.fehler, []);
  await page.close();
});

test('Escape closes the large photo view over the table first, the table with the next one', async () => {
  const page = await h.seite(b);
  await h.oeffneApp(page, d.url);
  await page.click('#fstBtn');
  await page.evaluate(() => window.zeigeBilder([{ url: '', text: 'Foto' }], 0));
  const offen = () => page.evaluate(() => [!document.getElementById('fotoGross').hidden, window.__rvFeststellungen.offen()]);
  assert.deepEqual(await offen(), [true, true]);
  await page.keyboard.press('Escape');
  assert.deepEqual(await offen(), [false, true]);
  await page.keyboard.press('Escape');
  assert.deepEqual(await offen(), [false, false]);
  assert.deepEqual(page.fehler, []);
  await page.close();
});

// Client coordinates of a world point in the current frame.
function bildschirm(page, p) {
  return page.evaluate((q) => {
    const c = document.getElementById('gl');
    const r = c.getBoundingClientRect();
    const [x, y] = project(q);
    return [r.left + x * r.width / c.width, r.top + y * r.height / c.height];
  }, p);
}

test('measuring: two taps on known points, the figures in German, Escape clears', async () => {
  const page = await h.seite(b);
  await h.oeffneApp(page, d.url);
  await page.click('#tTop');
  // close enough that the points lie clear of the toolbar and the overlay
  await page.evaluate(() => { cam.target = [5, 5, -1]; cam.dist = 22; });
  await h.naechsterFrame(page);
  await page.click('#messBtn');
  assert.match(await page.textContent('#messInfo'), /Ersten Punkt antippen/);
  const tippe = async (p) => {
    const [x, y] = await bildschirm(page, p);
    await page.mouse.click(x, y);
  };
  // two points of line H1: 6 m apart along it, 3 cm lower
  await tippe([2, 0, -2.01]);
  assert.match(await page.textContent('#messInfo'), /Von Leitung H1.*Zweiten Punkt antippen/);
  await tippe([8, 0, -2.04]);
  await h.naechsterFrame(page);
  let s = await page.evaluate(() => window.__rvMessen.zustand());
  assert.deepEqual(s.ergebnis, ['Abstand 6,00 m', 'waagerecht 6,00 m', 'Höhenunterschied 0,03 m', 'entlang der Leitung 6,00 m', 'Gefälle 5,0 ‰']);
  assert.deepEqual([s.kreise, s.linien], [2, 1]);
  assert.equal(await page.textContent('#messSchicht .messMass'), 'Abstand 6,00 m');
  // a third tap starts anew; two manholes; a tap on line H2 while measuring selects nothing
  await tippe([0, 0, 0]);
  await tippe([10, 5, 0.5]);
  s = await page.evaluate(() => window.__rvMessen.zustand());
  assert.deepEqual(s.punkte.map((t) => t.art + ' ' + t.name), ['schacht S1', 'schacht S2']);
  assert.deepEqual(s.ergebnis, ['Abstand 11,19 m', 'waagerecht 11,18 m', 'Höhenunterschied 0,50 m']);
  await tippe([5, 6, -2.02]);
  assert.equal(await page.evaluate(() => window.__rv.state().sel), 0);
  // the points follow the camera
  await page.click('#tReset');
  await h.naechsterFrame(page);
  const [x, y] = await bildschirm(page, [5, 6, -2.025]);
  const kreis = await page.evaluate(() => {
    const c = document.querySelector('#messSchicht circle');
    return [Number(c.getAttribute('cx')), Number(c.getAttribute('cy'))];
  });
  const buehne = await page.evaluate(() => { const r = document.getElementById('buehne').getBoundingClientRect(); return [r.left, r.top]; });
  assert.ok(Math.hypot(kreis[0] + buehne[0] - x, kreis[1] + buehne[1] - y) < 3, JSON.stringify([kreis, x, y]));
  await page.keyboard.press('Escape');
  s = await page.evaluate(() => window.__rvMessen.zustand());
  assert.deepEqual([s.an, s.punkte.length], [false, 0]);
  await h.naechsterFrame(page);
  assert.equal(await page.evaluate(() => document.querySelectorAll('#messSchicht circle').length), 0);
  assert.equal(await page.isHidden('#messInfo'), true);
  // off: a tap selects a line again
  await page.click('#tTop');
  await h.naechsterFrame(page);
  await tippe([5, 6, -2.025]);
  assert.equal(await page.evaluate(() => window.__rv.state().sel), 1);
  assert.deepEqual(page.fehler, []);
  await page.close();
});
