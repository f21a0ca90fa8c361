'use strict';
// The interior view in headless Chromium against rovena-dienst: the workplace's texts and
// inputs, the video following the pipe and the pipe following the video with real H.264
// playback, and the pipe's pixels seen from a known camera.

const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const h = require('./panel-hilfe');

const LANG = 'Wurzeleinwuchs, Feinwurzeln an der Muffe, Wurzelballen im Scheitel, bitte fräsen';

function projekt() {
  const video = (sync) => [{ pfad: 'v/k.mp4', quelleOriginal: 'K.MPG', synchronisation: sync }];
  return {
    name: 'Innen',
    leitungen: [
      {
        id: 'K1', achse: [[0, 0, -1], [10, 0, -1]], inspektionslaenge: 10, dn: 300, material: 'Beton', fliessrichtung: 'mit',
        videos: video({ status: 'bestaetigt', anker: [{ meter: 0, zeit: 0 }, { meter: 10, zeit: 10 }] }),
        feststellungen: [
          { station: 0, code: 'BCD', text: 'Inspektionsbeginn' },
          { station: 0.2, code: 'BAB', text: 'Riss am Anfang', uhr: [3], xmlZeit: '00:00:01', xmlZeitSek: 1 },
          { station: 3, code: 'BBA', text: LANG, uhr: [12, 2], foto: 'f/a.jpg', xmlZeit: '00:00:03', xmlZeitSek: 3 },
          { station: 4, code: 'BDC', text: 'Bemerkung' },
          { station: 5, code: 'BCA', text: 'Anschluss', wert1: '150', uhr: [3] },
        ],
        wechsel: [
          { typ: 'dn', station: 6, wert: '400', status: 'bestaetigt' },
          { typ: 'material', station: 8, wert: 'PVC', status: 'vorschlag' },
        ],
      },
      {
        id: 'K2', achse: [[0, 2, -1], [6, 2, -1]], inspektionslaenge: 6, dn: 150, material: 'STZ', fliessrichtung: 'gegen',
        videos: video({ status: 'vorschlag_xml_zeit' }),
        feststellungen: [
          { station: 1, code: 'BAB', text: 'Riss', xmlZeit: '00:00:02', xmlZeitSek: 2 },
          { station: 5, code: 'BAJ', text: 'Versatz', xmlZeit: '00:00:06', xmlZeitSek: 6 },
        ],
      },
      {
        id: 'K3', achse: [[0, 4, -1], [0.3, 4, -1]], inspektionslaenge: 0.3, dn: 150, material: 'PVC',
        feststellungen: [{ station: 0.1, code: 'BDC', text: 'Nur eine Bemerkung' }],
      },
      {
        id: 'K4', achse: [[0, 6, -1], [3, 6, -1]], inspektionslaenge: 3, dn: 300, material: 'Beton',
        feststellungen: [
          { station: 1.5, code: 'BAB', text: 'Riss bei 3 Uhr' },
          { station: 2.2, code: 'BAB', text: 'Riss 3 - 9 Uhr' },
        ],
      },
    ],
  };
}

let b;
let d;

before(async () => {
  const ordner = h.neuerOrdner('innen');
  // 12 s with a key frame every second, so that seeks land quickly
  fs.mkdirSync(path.join(ordner, 'v'));
  execFileSync('ffmpeg', ['-hide_banner', '-loglevel', 'error', '-y', '-f', 'lavfi', '-i', 'testsrc=size=160x120:rate=10',
    '-t', '12', '-c:v', 'libx264', '-g', '10', '-pix_fmt', 'yuv420p', '-movflags', '+faststart', path.join(ordner, 'v', 'k.mp4')]);
  h.jpeg(path.join(ordner, 'f', 'a.jpg'));
  const datei = h.packe(ordner, projekt(), path.join(ordner, 'innen.rv3d'));
  b = await h.browser();
  d = await h.dienst(datei);
});

after(async () => {
  if (d) d.stop();
  if (b) await b.close();
});

// A page with the project open, line `i` selected and the interior view open.
async function offen(i, breite = 1400, hoehe = 900) {
  const page = await h.seite(b, breite, hoehe);
  await h.oeffneApp(page, d.url);
  await page.evaluate((n) => selectLine(n), i);
  await page.click('#innenBtn');
  await page.waitForFunction(() => window.__rvInnen.zustand().bilder > 0);
  return page;
}

const zustand = (page) => page.evaluate(() => window.__rvInnen.zustand());
const text = (page, sel) => page.evaluate((s) => document.querySelector(s).textContent, sel);

async function warteMeter(page, m, toleranz = 0.006) {
  await page.waitForFunction(([ziel, tol]) => Math.abs(window.__rvInnen.zustand().m - ziel) < tol, [m, toleranz]);
}

test('the workplace on a confirmed line: texts, bar, detail, heads-up display, measures, closing', async () => {
  const page = await offen(0);
  try {
    assert.equal(await page.evaluate(() => document.getElementById('video').parentElement.id), 'ivideohost');
    assert.equal(await text(page, '#isync'), '✓ Video und Meter synchronisiert (bestätigt, 2 Zeitanker)');
    assert.equal(await page.evaluate(() => document.getElementById('ifolgenL').hidden), false);
    assert.deepEqual(await page.evaluate(() => document.getElementById('ihud').innerText.split('\n')),
      ['0,50 m von 10,00 m · DN 300 · Beton · Blick in Fließrichtung', 'in 5,50 m: Wechsel auf DN 400']);
    assert.equal(await text(page, '#ivinfo'), 'K.MPG');
    assert.deepEqual(await page.evaluate(() => [...document.querySelectorAll('#ileitung option')].map((o) => [o.textContent, o.selected])), [
      ['K1 · DN 300 · 10 m · 📹', true], ['K2 · DN 150 · 6 m · 📹', false], ['K3 · DN 150 · 0.3 m', false], ['K4 · DN 300 · 3 m', false],
    ]);
    // the bar: BCD and BDC left out, texts cut at 55 characters, the mark colour on the left
    const bar = await page.evaluate(() => [...document.querySelectorAll('#ievents button')].map((x) => ({
      i: x.dataset.i, text: x.textContent, titel: x.title, rand: x.style.borderLeftColor,
    })));
    assert.deepEqual(bar.map((x) => x.i), ['1', '2', '4']);
    assert.equal(bar[1].text, '3,00 m · ' + LANG.slice(0, 55) + ' 📷');
    assert.equal(bar[0].titel, 'BAB · XML-Zeit 00:00:01');
    assert.equal(bar[2].titel, 'BCA · XML-Zeit unbekannt');
    assert.equal(bar[0].rand, 'rgb(247, 112, 112)');
    assert.equal(bar[1].rand, 'rgb(232, 163, 209)');

    // an observation within 0.35 m of the start sends the camera to 0 m; the video follows
    await page.click('#ievents button[data-i="1"]');
    await warteMeter(page, 0, 0.0001);
    assert.equal(await text(page, '#idetail'), '0,20 m · BAB Riss am Anfang · Lage 3 Uhr' +
      'Video springt auf 00:00 (bestätigte Synchronisation).');
    await page.waitForFunction(() => Math.abs(document.getElementById('video').currentTime - 0.2) < 0.01);
    assert.equal(await page.evaluate(() => document.querySelector('#ievents button.sel').dataset.i), '1');
    // the whole text in the detail, the photo beside it
    await page.click('#ievents button[data-i="2"]');
    await warteMeter(page, 2.65);
    assert.ok((await text(page, '#idetail')).startsWith('3,00 m · BBA ' + LANG + ' · Lage 12–2 Uhr'));
    await page.waitForFunction(() => document.querySelector('#idetail img').naturalWidth === 64);

    // unticked "Rohr folgt dem Video": no coupling line, but the suggestion button
    await page.click('#ifolgen');
    await page.click('#ievents button[data-i="1"]');
    assert.equal(await text(page, '#idetail'), '0,20 m · BAB Riss am Anfang · Lage 3 Uhr' +
      'XML-Zeit 00:00:01 – Video und Rohr sind nicht gekoppelt. ▶ Video zur XML-Zeit 00:00:01 (Vorschlag)');
    // the camera still drives to the observation; on a busy machine that outlasts the steps
    // below, and a drive under way moves the camera set by them
    await warteMeter(page, 0, 0.0001);
    await page.click('#ixmlzeit');
    // currentTime names the target as soon as the seek begins: wait for its end, or its
    // "seeked" would move the coupled camera in the middle of the checks below
    await page.waitForFunction(() => {
      const v = document.getElementById('video');
      return v.currentTime >= 1 && !v.paused && !v.seeking;
    });
    await page.evaluate(() => document.getElementById('video').pause());
    await page.click('#ifolgen');

    // the heads-up display names a passed change only while the camera is less than 1 m past it
    const hud = async (m) => {
      await page.evaluate((x) => window.__rvInnen.setzeMeter(x), m);
      return page.evaluate(() => document.getElementById('ihud').innerText.split('\n'));
    };
    assert.deepEqual(await hud(6.99), ['6,99 m von 10,00 m · DN 400 · Beton · Blick in Fließrichtung',
      'Wechsel bei 6,00 m: DN 400', 'in 1,01 m: möglicher Wechsel auf PVC']);
    assert.deepEqual(await hud(7), ['7,00 m von 10,00 m · DN 400 · Beton · Blick in Fließrichtung',
      'in 1,00 m: möglicher Wechsel auf PVC']);
    assert.deepEqual(await hud(8.5), ['8,50 m von 10,00 m · DN 400 · Beton · Blick in Fließrichtung',
      'Möglicher Wechsel (unbestätigt) bei 8,00 m: PVC']);
    assert.deepEqual(await hud(5.996), ['6,00 m von 10,00 m · DN 300 · Beton · Blick in Fließrichtung',
      'Wechsel bei 6,00 m: DN 400', 'in 2,00 m: möglicher Wechsel auf PVC']);

    // measures light up through the measure helpers, and leave with the checkbox
    await page.evaluate(() => {
      window.massnahmenVon = (l) => (l.id === 'K1' ? [
        { typ: 'Kurzliner', von: 2, bis: 2.6, farbe: '#ff0000' },
        { typ: 'Streckenliner', von: 4, bis: 9, farbe: 'rot' },
      ] : []);
      window.mBereich = (m) => m.von + '–' + m.bis;
      window.hexFarbe = (x) => (x === '#ff0000' ? [1, 0, 0] : [0.9, 0.4, 0.4]);
    });
    assert.deepEqual((await hud(2.05)).slice(2), ['■ Geplant: Kurzliner · 2–2.6', '■ in 1,95 m: Streckenliner']);
    await page.waitForFunction(() => window.__rvInnen.zustand().bilder > 0 && !window.__rvInnen.zustand().schmutzig);
    const bauten = (await zustand(page)).bauten;
    await page.click('#imass');
    assert.deepEqual(await page.evaluate(() => document.getElementById('ihud').innerText.split('\n')),
      ['2,05 m von 10,00 m · DN 300 · Beton · Blick in Fließrichtung', 'in 3,95 m: Wechsel auf DN 400']);
    await page.waitForFunction((n) => window.__rvInnen.zustand().bauten === n + 1, bauten);
    await page.click('#imass');
    await page.evaluate(() => { delete window.massnahmenVon; });

    // Escape belongs to a focused checkbox; elsewhere it closes and gives the video back
    await page.keyboard.press('Escape');
    assert.equal((await zustand(page)).offen, true);
    await page.evaluate(() => document.activeElement.blur());
    await page.keyboard.press('Escape');
    assert.equal(await page.evaluate(() => [window.__rvInnen.zustand().offen, document.getElementById('innen').classList.contains('offen'),
      document.getElementById('video').nextElementSibling.id]).then((x) => x.join()), 'false,false,vinfo');
    assert.deepEqual(page.fehler, []);
  } finally {
    await page.close();
  }
});

test('inputs: number field with a comma, arrow keys, wheel, drives stopping and reversing', async () => {
  const page = await offen(0);
  try {
    await page.fill('#imzahl', '2,5');
    await page.press('#imzahl', 'Enter');
    assert.equal((await zustand(page)).m, 2.5);
    await page.press('#imzahl', 'ArrowRight');
    assert.equal((await zustand(page)).m, 2.5, 'arrow keys belong to the focused field');
    await page.fill('#imzahl', 'zwei');
    await page.press('#imzahl', 'Enter');
    assert.equal((await zustand(page)).m, 2.5, 'unreadable input is ignored');
    await page.click('#ihud', { force: true, position: { x: 2, y: 2 } }).catch(() => {});
    await page.evaluate(() => document.activeElement.blur());
    await page.keyboard.press('ArrowRight');
    assert.ok(Math.abs((await zustand(page)).m - 2.6) < 1e-9);
    await page.keyboard.press('Shift+ArrowLeft');
    assert.ok(Math.abs((await zustand(page)).m - 1.6) < 1e-9);
    assert.equal(await page.inputValue('#imzahl'), '1.60');
    // wheel towards the user moves back
    await page.hover('#igl');
    await page.mouse.wheel(0, 200);
    await page.waitForFunction(() => Math.abs(window.__rvInnen.zustand().m - 1.3) < 1e-9);

    // a drive stops by itself at the end, pressing it again stops it, the other one reverses it
    await page.evaluate(() => window.__rvInnen.setzeMeter(9.4));
    await page.selectOption('#itempo', '0.6');
    await page.click('#ivor');
    assert.equal(await page.evaluate(() => document.getElementById('ivor').classList.contains('an')), true);
    await page.waitForFunction(() => window.__rvInnen.zustand().fahrt === 0);
    assert.equal((await zustand(page)).m, 10);
    assert.equal(await page.evaluate(() => document.getElementById('ivor').classList.contains('an')), false);
    // from the middle of the line, so that no drive reaches an end between two clicks on a fast machine
    await page.evaluate(() => window.__rvInnen.setzeMeter(5));
    await page.click('#iback');
    await page.click('#ivor');
    assert.equal((await zustand(page)).fahrt, 1);
    await page.click('#ivor');
    assert.equal((await zustand(page)).fahrt, 0);
    await page.click('#iback');
    assert.equal((await zustand(page)).fahrt, -1);
    // choosing an observation stops the drive
    await page.click('#ievents button[data-i="4"]');
    const z = await zustand(page);
    assert.equal(z.fahrt, 0);
    assert.equal(z.ziel, 4.65);
    assert.equal(await page.evaluate(() => document.getElementById('iback').classList.contains('an')), false);
    assert.deepEqual(page.fehler, []);
  } finally {
    await page.close();
  }
});

test('lines without coupling, a short line, XML coupling and rvZeit for the side panel', async () => {
  const page = await offen(2);
  try {
    const z = await zustand(page);
    assert.equal(z.m, 0.3, 'a line shorter than 0.5 m opens at its end');
    assert.equal(z.netz.ecken, 8 * 40 * 6);
    assert.equal(await text(page, '#ievents'), 'Keine Feststellungen');
    assert.equal(await text(page, '#isync'), 'Kein Video für diese Leitung');
    assert.equal(await page.evaluate(() => document.getElementById('ifolgenL').hidden), true);
    assert.equal(await text(page, '#ivnote'), 'Für diese Leitung ist kein Video im Projekt. Es kann im Rovena Studio hinzugefügt werden.');
    assert.equal(await text(page, '#ivinfo'), '');
    // the line selector selects in the whole page
    await page.selectOption('#ileitung', '1');
    assert.equal(await page.evaluate(() => window.sel), 1);
    assert.equal(await text(page, '#isync'), 'Rohr läuft nach den XML-Zeiten mit (2 Stützstellen, ungeprüft: an den Feststellungen genau, dazwischen geschätzt)');
    assert.equal(await page.evaluate(() => document.getElementById('ivnote').hidden), true);
    assert.equal(await text(page, '#ihud'), '0,50 m von 6,00 m · DN 150 · Steinzeug · Blick gegen Fließrichtung');
    await page.click('#ievents button[data-i="0"]');
    assert.match(await text(page, '#idetail'), /Video springt auf 00:02 \(XML-Zeit, ungeprüft – bitte mit dem eingeblendeten Meterzähler vergleichen\)\.$/);
    const r = await page.evaluate(() => ({
      xml: [window.rvZeit(P.leitungen[1], 3), window.__rvInnen.zeitFuer(3), window.__rvInnen.meterFuer(100)],
      best: window.rvZeit(P.leitungen[0], 7.5),
    }));
    assert.deepEqual(r, { xml: [undefined, 4, 5], best: 7.5 });
    await page.click('#izu');
    // the side panel's jump on a confirmed line asks rvZeit
    await page.evaluate(() => selectLine(0));
    await page.waitForFunction(() => document.getElementById('video').readyState >= 1);
    await page.click('#events button[data-e="4"]');
    await page.waitForFunction(() => Math.abs(document.getElementById('video').currentTime - 5) < 0.01);
    assert.deepEqual(page.fehler, []);
  } finally {
    await page.close();
  }
});

test('following with real playback: seeks, self-seeks, manual seeks during approach and drive', async () => {
  const page = await offen(0);
  try {
    await page.waitForFunction(() => document.getElementById('video').readyState >= 1);
    const vz = () => page.evaluate(() => document.getElementById('video').currentTime);
    const gesucht = () => page.evaluate(() => new Promise((ok) => document.getElementById('video').addEventListener('seeked', () => ok(true), { once: true })));
    // pipe drives video: a seek only once the video is 0.15 s or more away
    await page.evaluate(() => window.__rvInnen.setzeMeter(5, { video: true }));
    await page.waitForFunction(() => !document.getElementById('video').seeking);
    assert.equal(await vz(), 5);
    await page.evaluate(() => window.__rvInnen.setzeMeter(5.1, { video: true }));
    assert.equal(await vz(), 5);
    await page.evaluate(() => window.__rvInnen.setzeMeter(5.2, { video: true }));
    assert.ok(Math.abs(await vz() - 5.2) < 1e-9);
    await page.waitForFunction(() => !document.getElementById('video').seeking);

    // the pipe's own seek does not pull the camera back when its seeked event arrives
    await page.evaluate(async () => {
      const v = document.getElementById('video');
      const fertig = new Promise((ok) => v.addEventListener('seeked', ok, { once: true }));
      window.__rvInnen.setzeMeter(7, { video: true });
      window.__rvInnen.setzeMeter(3);
      await fertig;
    });
    assert.equal((await zustand(page)).m, 3);
    // after 700 ms a seek in the video is the user's: the camera follows
    await page.waitForTimeout(750);
    let s = gesucht();
    await page.evaluate(() => { document.getElementById('video').currentTime = 8; });
    await s;
    assert.equal((await zustand(page)).m, 8);

    // a manual seek during an approach does not move the camera
    s = gesucht();
    await page.evaluate(() => {
      window.__rvInnen.waehle(2, { ohneVideo: true });
      document.getElementById('video').currentTime = 9.5;
    });
    await s;
    await warteMeter(page, 2.65, 0.001);
    assert.ok(Math.abs(await vz() - 9.5) < 1e-9, 'ohneVideo leaves the video alone');
    // nor during a drive
    await page.click('#ivor');
    await page.waitForTimeout(800);
    s = gesucht();
    await page.evaluate(() => { document.getElementById('video').currentTime = 11; });
    await s;
    const z = await zustand(page);
    assert.ok(z.m > 2.65 && z.m < 4, 'the drive goes on: ' + z.m);
    await page.click('#ivor');

    // playing moves the camera with the video
    await page.evaluate(() => window.__rvInnen.setzeMeter(1, { video: true }));
    await page.waitForFunction(() => !document.getElementById('video').seeking);
    await page.evaluate(() => { const v = document.getElementById('video'); v.muted = true; return v.play(); });
    await page.waitForFunction(() => document.getElementById('video').currentTime > 2.5);
    const r = await page.evaluate(() => [window.__rvInnen.zustand().m, document.getElementById('video').currentTime]);
    await page.evaluate(() => document.getElementById('video').pause());
    assert.ok(r[0] > 2 && Math.abs(r[0] - r[1]) < 0.4, JSON.stringify(r));
    assert.deepEqual(page.fehler, []);
  } finally {
    await page.close();
  }
});

test('the pipe: a spot at 3 o\'clock and an arc 3–9 o\'clock from a known camera, same picture after a rebuild', async () => {
  const page = await offen(3, 900, 700);
  try {
    // the camera at station m; the picture's pixels where the wall point at clock angle w, `ab`
    // metres ahead, lands (a straight line along +x: 12 o'clock up, 3 o'clock right), and a digest
    const bild = (m, punkte, p = page) => p.evaluate(async ([x, punkte]) => {
      const I = window.__rvInnen;
      I.setzeMeter(x);
      const n = I.zustand().bilder;
      await new Promise((ok) => { const f = () => (I.zustand().bilder > n ? ok() : requestAnimationFrame(f)); f(); });
      const c = document.getElementById('igl');
      const k = document.createElement('canvas');
      k.width = c.width;
      k.height = c.height;
      const g = k.getContext('2d');
      g.drawImage(c, 0, 0);
      const daten = g.getImageData(0, 0, c.width, c.height).data;
      const digest = Array.from(new Uint8Array(await crypto.subtle.digest('SHA-256', daten))).join(',');
      const b = { w: c.width, h: c.height, css: c.clientWidth };
      const t = 1 / Math.tan(1.35 / 2);
      b.px = punkte.map(([w, ab]) => {
        const px = Math.round((1 + (t * b.h / b.w) * 0.15 * Math.sin(w) / ab) / 2 * b.w);
        const py = Math.round((1 - t * 0.15 * Math.cos(w) / ab) / 2 * b.h);
        const i = 4 * (py * b.w + px);
        return [daten[i], daten[i + 1], daten[i + 2]];
      });
      b.digest = digest;
      return b;
    }, [m, punkte]);
    const rot = (c) => c[0] - c[1] > 40;

    // a spot at 3 o'clock, 0.3 m ahead: red there, wall elsewhere
    const b1 = await bild(1.2, [Math.PI / 2, 0, Math.PI, 1.5 * Math.PI].map((w) => [w, 0.3]));
    assert.ok(b1.w <= 2 * b1.css && b1.w > 0);
    assert.deepEqual(b1.px.map(rot), [true, false, false, false], JSON.stringify(b1.px));
    // an arc from 3 to 9 o'clock runs through the sole, not over the crown
    const b2 = await bild(1.9, [Math.PI * 0.6, Math.PI, Math.PI * 1.4, 0, 0.3, 2 * Math.PI - 0.3].map((w) => [w, 0.3]));
    assert.deepEqual(b2.px.map(rot), [true, true, true, false, false, false], JSON.stringify(b2.px));

    // camera moves only change the matrix; a rebuild gives the same picture
    const vorher = (await zustand(page)).bauten;
    await page.evaluate(() => window.__rvInnen.neu());
    const b3 = await bild(1.9, []);
    assert.equal((await zustand(page)).bauten, vorher + 1);
    assert.equal(b3.digest, b2.digest, 'same picture after a rebuild');
    await bild(1.0, []);
    await bild(2.5, []);
    assert.equal((await zustand(page)).bauten, vorher + 1);
    assert.deepEqual(page.fehler, []);

    // the view kept its arrays from a longer line: the shorter one shows exactly its own picture
    const lang = await offen(0, 900, 700);
    try {
      assert.ok((await zustand(lang)).netz.ecken > (await zustand(page)).netz.ecken);
      await lang.selectOption('#ileitung', '3');
      const b4 = await bild(1.9, [], lang);
      assert.equal((await zustand(lang)).netz.ecken, (await zustand(page)).netz.ecken);
      assert.deepEqual([b4.w, b4.h], [b2.w, b2.h]);
      assert.equal(b4.digest, b2.digest, 'the shorter line after the longer one');
      assert.deepEqual(lang.fehler, []);
    } finally {
      await lang.close();
    }
  } finally {
    await page.close();
  }
});

test('narrow window: one column, the pipe at least 46 % of the window high', async () => {
  const page = await offen(0, 700, 900);
  try {
    const r = await page.evaluate(() => {
      const v = document.getElementById('ivideohost').getBoundingClientRect();
      const p = document.querySelector('#innen .ipipe').getBoundingClientRect();
      return { untereinander: p.top >= v.bottom, pipe: p.height, hinweis: getComputedStyle(document.querySelector('#innen .ihinweis')).display };
    });
    assert.ok(r.untereinander && r.pipe >= 0.46 * 900 - 1 && r.hinweis === 'none', JSON.stringify(r));
    assert.deepEqual(page.fehler, []);
  } finally {
    await page.close();
  }
});
