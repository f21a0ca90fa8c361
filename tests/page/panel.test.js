'use strict';
// Side panel: line list, direction texts, observation list with jumps, showing an observation,
// loading the line video (real H.264 playback), broken and missing videos, object URLs.

const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const h = require('./panel-hilfe');

const ACHSE = (y) => [[0, y, -1.5], [10, y, -1.6]];

function projekt() {
  return {
    name: 'Panel <Test>',
    leitungen: [
      {
        id: 'L0', achse: ACHSE(0), inspektionslaenge: 23.4, dn: 150, material: 'STZ', fliessrichtung: 'unbekannt',
        richtungHinweis: 'Richtung <b>geraten</b>',
        feststellungen: [],
      },
      {
        id: 'L1', achse: ACHSE(2), inspektionslaenge: 10, dn: 200, material: 'PVC', fliessrichtung: 'mit', richtungQuelle: 'DWA-XML',
        videos: [{ pfad: 'video/l1.mp4', zuordnung: 'Dateiname', quelleOriginal: 'L1.MPG', synchronisation: { status: 'vorschlag_xml_zeit' } }],
        feststellungen: [
          { station: 1.5, code: 'BCA', text: 'Anschluss <img src=x>', xmlZeit: '00:00:02', xmlZeitSek: 2, uhr: [11, 1], foto: 'fotos/f1.jpg' },
          { station: 4.25, code: 'BAB', text: 'Riss', xmlZeit: '00:12:34', xmlZeitSek: 754, uhr: [0] },
          { station: 6, code: 'BAJ', text: 'Versatz', xmlZeit: '01:02:03', xmlZeitSek: 3723, video: 'video/f3.mp4', videoOriginal: 'F3.MPG' },
          { station: 8, code: 'BDB', text: 'Bemerkung ohne Zeit' },
        ],
      },
      {
        id: 'L2', achse: ACHSE(4), inspektionslaenge: 10, dn: 150, material: 'STZ', fliessrichtung: 'gegen',
        videos: [{ pfad: 'video/l1.mp4', zuordnung: 'manuell', synchronisation: { status: 'bestaetigt', anker: [{ meter: 0, zeit: 0 }, { meter: 10, zeit: 3 }] } }],
        feststellungen: [
          { station: 2, code: 'BCA', text: 'Anschluss', xmlZeit: '00:00:01', xmlZeitSek: 1.5, uhr: [3] },
        ],
      },
      {
        id: 'L3', achse: ACHSE(6), inspektionslaenge: 10, dn: 150, material: 'STZ',
        videos: [{ pfad: 'video/l1.mp4', zuordnung: 'auto', synchronisation: { status: 'offen' } }],
        feststellungen: [{ station: 2, code: 'BCA', text: 'Anschluss', xmlZeit: '00:00:01', xmlZeitSek: 1 }],
      },
      {
        id: 'L4', achse: ACHSE(8), inspektionslaenge: 10, dn: 150, material: 'STZ',
        videos: [{ pfad: 'video/kaputt.mp4', zuordnung: 'auto' }],
        feststellungen: [],
      },
      {
        id: 'L5', achse: ACHSE(10), inspektionslaenge: 10, dn: 150, material: 'STZ',
        videos: [{ pfad: 'video/fehlt.mp4', zuordnung: 'auto' }],
        feststellungen: [],
      },
    ],
  };
}

let b, d, datei;

before(async () => {
  const ordner = h.neuerOrdner('panel');
  h.h264(path.join(ordner, 'video/l1.mp4'));
  fs.copyFileSync(path.join(ordner, 'video/l1.mp4'), path.join(ordner, 'video/f3.mp4'));
  fs.writeFileSync(path.join(ordner, 'video/kaputt.mp4'), Buffer.alloc(20000, 0x5a));
  h.jpeg(path.join(ordner, 'fotos/f1.jpg'));
  datei = h.packe(ordner, projekt(), path.join(h.neuerOrdner('panel-datei'), 'panel.rv3d'));
  d = await h.dienst(datei);
  b = await h.browser();
});

after(async () => {
  if (b) await b.close();
  if (d) d.stop();
});

async function offen() {
  const page = await h.seite(b);
  await h.oeffneApp(page, d.url);
  return page;
}

async function zeile(page, sel) {
  return page.$eval(sel, (el) => el.textContent);
}

test('line list, direction texts and the first line with a video selected', async () => {
  const page = await offen();
  const s = await page.evaluate(() => ({
    sel: window.__rv.state().sel,
    eintraege: [...document.querySelectorAll('#lines button')].map((b) => [b.textContent, b.classList.contains('sel')]),
  }));
  assert.equal(s.sel, 1);
  assert.deepEqual(s.eintraege, [
    ['L0 · DN 150 · Steinzeug · 23.4 m', false],
    ['L1 · DN 200 · PVC · 10 m · 📹', true],
    ['L2 · DN 150 · Steinzeug · 10 m · 📹', false],
    ['L3 · DN 150 · Steinzeug · 10 m · 📹', false],
    ['L4 · DN 150 · Steinzeug · 10 m · 📹', false],
    ['L5 · DN 150 · Steinzeug · 10 m · 📹', false],
  ]);
  const richtung = [
    [1, 'L1: Inspektion in Fließrichtung – Start (0 m) am oberen Ende · Quelle: DWA-XML', ''],
    [2, 'L2: Inspektion gegen Fließrichtung – Start (0 m) am unteren Ende', ''],
    [0, 'L0: Fließrichtung unbekannt (in der XML nicht angegeben oder Projekt mit älterer Studio-Fassung erstellt)', 'Richtung <b>geraten</b>'],
  ];
  for (const [i, text, hinweis] of richtung) {
    await page.click('#lines button[data-l="' + i + '"]');
    const r = await page.evaluate(() => ({
      text: document.querySelector('#richtung').firstChild.textContent + document.querySelector('#richtung').childNodes[1].textContent,
      hinweis: document.querySelector('#richtung .warn') ? document.querySelector('#richtung .warn').textContent : '',
      sel: window.__rv.state().sel,
      markiert: document.querySelector('#lines button.sel').dataset.l,
    }));
    assert.equal(r.text, text);
    assert.equal(r.hinweis, hinweis);
    assert.equal(r.sel, i);
    assert.equal(r.markiert, String(i));
  }
  assert.equal(await zeile(page, '#vinfo'), 'Kein Video für diese Leitung.');
  assert.equal(await zeile(page, '#events'), 'Keine Feststellungen');
  assert.deepEqual(page.fehler, []);
  await page.close();
});

test('observation rows and jump buttons by synchronisation status and recorded time', async () => {
  const page = await offen();
  const zeilen = async () => page.evaluate(() => [...document.querySelectorAll('#events .ev')].map((z) => ({
    text: z.querySelector('[data-e]').textContent,
    sprung: z.querySelector('[data-s]') ? z.querySelector('[data-s]').textContent : null,
    titel: z.querySelector('[data-s]') ? z.querySelector('[data-s]').title : null,
  })));
  assert.deepEqual(await zeilen(), [
    { text: '1,50 m · BCA · Anschluss <img src=x> 📷', sprung: '▶ 00:02', titel: 'Video zur XML-Zeit 00:00:02 springen (Vorschlag, ungeprüft)' },
    { text: '4,25 m · BAB · Riss', sprung: '▶ 12:34', titel: 'Video zur XML-Zeit 00:12:34 springen (Vorschlag, ungeprüft)' },
    { text: '6,00 m · BAJ · Versatz 🎞', sprung: '▶ 01:02:03', titel: 'Video zur XML-Zeit 01:02:03 springen (Vorschlag, ungeprüft)' },
    { text: '8,00 m · BDB · Bemerkung ohne Zeit', sprung: null, titel: null },
  ]);
  // confirmed: jump offered; unknown status: none
  for (const [i, sprung] of [[2, '▶ 00:01'], [3, null]]) {
    await page.click('#lines button[data-l="' + i + '"]');
    const z = await zeilen();
    assert.equal(z[0].sprung, sprung, 'Leitung L' + i);
  }
  await page.close();
});

test('a suggested synchronisation shows time and clock position; the jump plays and logs', async () => {
  const page = await offen();
  await page.waitForFunction(() => document.querySelector('#video').readyState >= 1);
  await page.click('#events button[data-e="0"]');
  const r = await page.evaluate(() => ({
    info: document.querySelector('#vinfo').textContent,
    zeit: document.querySelector('#video').currentTime,
    sel: [...document.querySelectorAll('#events button[data-e]')].map((b) => b.classList.contains('sel')),
    bild: document.querySelector('#foto img') && document.querySelector('#foto img').getAttribute('alt'),
    name: document.querySelector('#foto .muted').textContent,
  }));
  assert.equal(r.info, 'Video und Stationierung sind noch nicht bestätigt synchronisiert – kein automatischer Sprung. XML-Zeit: 00:00:02 · Lage 11–1 Uhr ');
  assert.equal(r.zeit, 0);
  assert.deepEqual(r.sel, [true, false, false, false]);
  assert.equal(r.bild, 'Foto');
  assert.equal(r.name, 'fotos/f1.jpg');
  await page.waitForFunction(() => document.querySelector('#foto img').naturalWidth === 64);

  await page.click('#events button[data-e="1"]');
  assert.equal(await zeile(page, '#vinfo'),
    'Video und Stationierung sind noch nicht bestätigt synchronisiert – kein automatischer Sprung. XML-Zeit: 00:12:34 · Lage 12 Uhr ');
  assert.equal(await page.$$eval('#foto > *', (l) => l.length), 0, 'Fotofläche geleert');

  // the observation's own video (app mode only)
  await page.click('#events button[data-e="2"]');
  assert.equal(await page.$eval('#foto .muted', (el) => el.textContent), 'Video zur Feststellung: F3.MPG');
  assert.ok(await page.$eval('#foto video', (v) => v.controls && v.preload === 'metadata'));

  await page.click('#events button[data-s="0"]');
  await page.waitForFunction(() => !document.querySelector('#video').paused);
  const s = await page.evaluate(() => ({
    info: document.querySelector('#vinfo').textContent,
    zeit: document.querySelector('#video').currentTime,
    sel: document.querySelector('#events button.sel').dataset.e,
    log: window.__rv.state().log.slice(-1)[0],
  }));
  assert.equal(s.info, 'Sprung zu XML-Zeit 00:00:02 (1,50 m) – Vorschlag, bitte mit eingeblendetem Meterzähler vergleichen.');
  assert.ok(s.zeit >= 2, 'Video steht bei der XML-Zeit: ' + s.zeit);
  assert.equal(s.sel, '0');
  assert.match(s.log, /^\[\d+\.\d\ds\] Sprung auf Vorschlag XML-Zeit 00:00:02 für 1\.5 m – bitte mit eingeblendetem Meterzähler vergleichen$/);
  assert.deepEqual(page.fehler, []);
  await page.close();
});

test('a confirmed synchronisation moves the video without playing it', async () => {
  const page = await offen();
  await page.click('#lines button[data-l="2"]');
  await page.waitForFunction(() => document.querySelector('#video').readyState >= 1);
  await page.click('#events button[data-e="0"]');
  // the time comes from the line's anchors (0 m, 0 s) and (10 m, 3 s) through rvZeit
  let r = await page.evaluate(() => ({ info: document.querySelector('#vinfo').textContent, zeit: document.querySelector('#video').currentTime, pause: document.querySelector('#video').paused }));
  assert.deepEqual(r, { info: 'Video springt zur Feststellung (bestätigte Synchronisation).', zeit: 0.6, pause: true });
  // when the time lookup yields nothing the XML time is used
  await page.evaluate(() => { rvHaken({ rvZeit: () => undefined }); });
  await page.click('#events button[data-e="0"]');
  r = await page.evaluate(() => ({ zeit: document.querySelector('#video').currentTime, pause: document.querySelector('#video').paused }));
  assert.deepEqual(r, { zeit: 1.5, pause: true });
  await page.close();
});

test('loading the line video: ready line from real playback, broken and missing entries', async () => {
  const page = await offen();
  await page.waitForFunction(() => window.__rv.state().log.some((z) => z.includes('Video bereit nach')));
  const log = await h.logZeilen(page);
  assert.ok(log.some((z) => /^\[\d+\.\d\ds\] Video bereit nach \d+\.\d\d s: video\/l1\.mp4 · 0,0 MB · Laufzeit 0,1 min · 160×120$/.test(z)), log.join('\n'));
  assert.equal(await zeile(page, '#vinfo'), 'video/l1.mp4 · 0,0 MB · Zuordnung: Dateiname · Original: L1.MPG');
  assert.equal(await page.$eval('#video', (v) => v.paused), true, 'Laden startet das Video nicht');

  await page.click('#lines button[data-l="4"]');
  await page.waitForFunction(() => window.__rv.state().log.some((z) => z.includes('Video kann nicht abgespielt werden')));
  assert.ok((await h.logZeilen(page)).some((z) => /\] Video kann nicht abgespielt werden: Fehler [34]$/.test(z)));
  assert.match(await zeile(page, '#vinfo'),
    /^Dieses Video kann nicht abgespielt werden \(Fehler [34]\)\. Es muss als MP4 \(H\.264\) vorliegen – im Rovena Studio neu zuordnen bzw\. umwandeln lassen\.$/);

  await page.click('#lines button[data-l="5"]');
  assert.equal(await zeile(page, '#vinfo'), 'Fehlt in Projektdatei: video/fehlt.mp4');
  assert.equal(await page.$eval('#video', (v) => v.getAttribute('src')), null);
  assert.match((await h.logZeilen(page)).slice(-1)[0], /\] Fehlt in Projektdatei: video\/fehlt\.mp4$/);
  await page.close();
});

test('file mode: no observation videos, and object URLs are released when replaced', async () => {
  const page = await h.seite(b);
  await page.addInitScript(() => {
    window.__freigegeben = [];
    const echt = URL.revokeObjectURL.bind(URL);
    URL.revokeObjectURL = (u) => { window.__freigegeben.push(u); echt(u); };
  });
  await page.goto(d.url);
  await h.oeffneDatei(page, datei);
  const videoUrl = await page.$eval('#video', (v) => v.src);
  assert.match(videoUrl, /^blob:/);
  await page.click('#events button[data-e="0"]');
  const fotoUrl = await page.$eval('#foto img', (i) => i.src);
  assert.match(fotoUrl, /^blob:/);
  await page.click('#events button[data-e="2"]');
  assert.equal(await page.$$eval('#foto video', (l) => l.length), 0);
  assert.deepEqual(await page.evaluate(() => window.__freigegeben), [fotoUrl]);

  // the host's project replaces the picked one; the picked video's URL goes
  await h.oeffneAppErneut(page);
  const frei = await page.evaluate(() => window.__freigegeben);
  assert.ok(frei.includes(videoUrl), 'Video-URL freigegeben');
  assert.match(await page.$eval('#video', (v) => v.src), /^http:\/\/127\.0\.0\.1:\d+\/rv\/e\/video%2Fl1\.mp4$/);
  assert.deepEqual(page.fehler, []);
  await page.close();
});

test('the demo project: list entries, direction texts and its H.264 video', async () => {
  const demo = await h.dienst(path.join(h.BUILD, 'demo.rv3d'));
  const page = await h.seite(b);
  try {
    await h.oeffneApp(page, demo.url);
    await page.waitForFunction(() => window.__rv.state().log.some((z) => z.includes('Video bereit nach')));
    const leitungen = await page.evaluate(() => P.leitungen.map((l) => ({
      id: l.id, laenge: l.inspektionslaenge, video: !!(l.videos && l.videos[0]), fliess: l.fliessrichtung,
      quelle: l.richtungQuelle, hinweis: l.richtungHinweis,
    })));
    assert.ok(leitungen.some((l) => !Number.isInteger(l.laenge)), 'eine Länge mit Nachkommastellen');
    const richtungen = {
      mit: 'Inspektion in Fließrichtung – Start (0 m) am oberen Ende',
      gegen: 'Inspektion gegen Fließrichtung – Start (0 m) am unteren Ende',
    };
    for (const [i, l] of leitungen.entries()) {
      await page.click('#lines button[data-l="' + i + '"]');
      const r = await page.evaluate(() => ({
        eintrag: document.querySelector('#lines button.sel').textContent,
        fett: document.querySelector('#lines button.sel b').textContent,
        richtung: document.querySelector('#richtung').textContent,
      }));
      assert.equal(r.fett, l.id);
      assert.ok(r.eintrag.endsWith(' · ' + String(l.laenge) + ' m' + (l.video ? ' · 📹' : '')), r.eintrag);
      const erwartet = l.id + ': ' + (richtungen[l.fliess] ||
        'Fließrichtung unbekannt (in der XML nicht angegeben oder Projekt mit älterer Studio-Fassung erstellt)') +
        (l.quelle ? ' · Quelle: ' + l.quelle : '') + (l.hinweis || '');
      assert.equal(r.richtung, erwartet);
    }
    const log = await h.logZeilen(page);
    assert.ok(log.some((z) => /\] Video bereit nach \d+\.\d\d s: \S+\.mp4 · \d+,\d MB · Laufzeit \d+,\d min · \d+×\d+$/.test(z)), log.join('\n'));
    assert.deepEqual(page.fehler, []);
  } finally {
    await page.close();
    demo.stop();
  }
});

test('a tap on a line in the plan selects it in the whole panel', async () => {
  const page = await offen();
  await page.click('#tTop');
  await h.naechsterFrame(page);
  const punkt = await page.evaluate(() => {
    const p = project(pointAt(P.leitungen[2], 5));
    const r = document.getElementById('gl').getBoundingClientRect();
    const k = r.width / document.getElementById('gl').width;
    return [r.left + p[0] * k, r.top + p[1] * k];
  });
  await page.mouse.click(punkt[0], punkt[1]);
  const r = await page.evaluate(() => ({
    sel: window.__rv.state().sel,
    liste: document.querySelector('#lines button.sel').dataset.l,
    richtung: document.querySelector('#richtung b').textContent,
    zeilen: document.querySelectorAll('#events .ev').length,
    info: document.querySelector('#vinfo').textContent,
  }));
  assert.deepEqual(r, { sel: 2, liste: '2', richtung: 'L2:', zeilen: 1, info: 'video/l1.mp4 · 0,0 MB · Zuordnung: manuell · Original: –' });
  await page.close();
});
