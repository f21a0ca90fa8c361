'use strict';
// The rehabilitation preview in the interior view, in headless Chromium against rovena-dienst:
// the controls and their states, "Vorher"/"Nachher", one measure played with the earlier ones
// done, work steps stepped through, the sleeve handed to the sitting liners, the pixels of a
// liner on the wall; screenshots of each kind for looking at (build/vorschau-bilder/).

const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const h = require('./panel-hilfe');

const BILDER = path.join(h.BUILD, 'vorschau-bilder');

function projekt() {
  const m = (id, typ, von, bis, farbe, reihenfolge, weiter = {}) => ({ id, leitung: 'V1', typ, von, bis, farbe, reihenfolge, ...weiter });
  return {
    name: 'Vorschau',
    leitungen: [
      {
        id: 'V1', achse: [[0, 0, -1], [12, 0, -1]], inspektionslaenge: 12, dn: 200, material: 'Beton',
        feststellungen: [{ station: 6, code: 'BCA', text: 'Anschluss', wert1: '150', uhr: [3] }],
      },
      { id: 'V2', achse: [[0, 3, -1], [5, 3, -1]], inspektionslaenge: 5, dn: 150, material: 'PVC', feststellungen: [] },
    ],
    // listed out of order: the preview follows `reihenfolge`
    massnahmen: [
      m('k', 'Kurzliner', 2, 2.6, '#e85a60', 2),
      m('s', 'Streckenliner', 0, 12, '#4c8dff', 1),
      m('a', 'Abzweig auffräsen', 6.05, 6.05, '#1e9bb5', 3),
      m('o', 'Dichtheitsprüfung', 0, 12, '#f2d36b', 4, { vorschau: 'pruefung' }),
      m('b', 'Bogenliner', 8, 8.6, '#b06cff', 5),
    ],
  };
}

let b;
let d;

before(async () => {
  const ordner = h.neuerOrdner('vorschau');
  const datei = h.packe(ordner, projekt(), path.join(ordner, 'vorschau.rv3d'));
  fs.mkdirSync(BILDER, { recursive: true });
  b = await h.browser();
  d = await h.dienst(datei);
});

after(async () => {
  if (d) d.stop();
  if (b) await b.close();
});

async function offen(i, breite = 1400, hoehe = 900) {
  const page = await h.seite(b, breite, hoehe);
  await h.oeffneApp(page, d.url);
  await page.evaluate((n) => selectLine(n), i);
  await page.click('#innenBtn');
  await page.waitForFunction(() => window.__rvInnen.zustand().bilder > 0);
  return page;
}

const san = (page) => page.evaluate(() => window.__rvInnen.san());
const fortschritt = async (page) => (await san(page)).fortschritt.map((x) => x.p);

// Has the pipe drawn once more from now on (the camera set again where it stands).
async function frame(page) {
  await page.evaluate(async () => {
    const I = window.__rvInnen;
    const n = I.zustand().bilder;
    I.setzeMeter(I.zustand().m);
    await new Promise((ok) => { const f = () => (I.zustand().bilder > n ? ok() : requestAnimationFrame(f)); f(); });
  });
}

// Clicks buttons in one task, so that no frame of the preview runs between them.
function klicke(page, ...ids) {
  return page.evaluate((liste) => { for (const id of liste) document.getElementById(id).click(); }, ids);
}

test('controls: their order and texts, Vorher and Nachher, a line without measures', async () => {
  const page = await offen(0);
  try {
    const zeile = await page.evaluate(() => [...document.getElementById('isanctl').children].map((e) => [e.id, e.textContent.trim(), e.title]));
    assert.deepEqual(zeile, [
      ['', 'Sanierungsvorschau', ''],
      ['svor', 'Vorher', 'Bestand, wie inspiziert'],
      ['snach', 'Nachher', 'alle geplanten Maßnahmen ausgeführt'],
      ['salle', '▶ Sanierung abspielen', ''],
      ['swahl', zeile[4][1], ''],
      ['seine', '▶ Diese', 'nur die gewählte Maßnahme zeigen (frühere gelten als ausgeführt)'],
      ['spause', '⏸ Pause', ''],
      ['sschritt', '⏭ Schritt', 'zum Ende des laufenden Arbeitsschritts springen'],
      ['stempo', zeile[8][1], 'Geschwindigkeit der Vorschau'],
      ['skeine', 'Für diese Leitung sind keine Sanierungsmaßnahmen geplant.', ''],
    ]);
    assert.deepEqual(await page.evaluate(() => [...document.querySelectorAll('#swahl option')].map((o) => [o.value, o.textContent])), [
      ['s', '1. Streckenliner gesamte Leitung (0,00–12,00 m)'], ['k', '2. Kurzliner 2,00–2,60 m'],
      ['a', '3. Abzweig auffräsen bei 6,05 m'], ['o', '4. Dichtheitsprüfung gesamte Leitung (0,00–12,00 m)'],
      ['b', '5. Bogenliner 8,00–8,60 m'],
    ]);
    assert.deepEqual(await page.evaluate(() => [...document.querySelectorAll('#stempo option')].map((o) => [o.textContent, o.value, o.selected])),
      [['langsam', '0.5', false], ['normal', '1', true], ['schnell', '2.5', false]]);
    const stand = () => page.evaluate(() => {
      const e = (id) => document.getElementById(id);
      return {
        an: ['svor', 'snach'].filter((id) => e(id).classList.contains('an')),
        aus: ['salle', 'seine', 'snach', 'swahl', 'spause', 'sschritt'].filter((id) => e(id).disabled),
        keine: e('skeine').hidden, caption: e('isan').hidden ? null : e('isan').innerText,
        geplant: e('ihud').innerText.includes('Geplant'),
      };
    });
    assert.deepEqual(await stand(), { an: ['svor'], aus: ['spause', 'sschritt'], keine: true, caption: null, geplant: true });

    await page.click('#snach');
    await frame(page);
    assert.deepEqual(await stand(), {
      an: ['snach'], aus: ['spause', 'sschritt'], keine: true, geplant: false,
      caption: 'Nachher: So sieht die Leitung aus, wenn alle geplanten Maßnahmen ausgeführt sind.\nSchematische Darstellung – keine Ausführungsplanung',
    });
    let s = await san(page);
    assert.deepEqual(s.fortschritt, [
      { typ: 'Streckenliner', p: 1 }, { typ: 'Kurzliner', p: 1 }, { typ: 'Abzweig auffräsen', p: 1 },
      { typ: 'Dichtheitsprüfung', p: 1 }, { typ: 'Bogenliner', p: 1 },
    ]);
    assert.ok(s.sitzendeEcken > 0 && s.bewegteEcken === 0, JSON.stringify(s));
    await page.screenshot({ path: path.join(BILDER, 'nachher-1400.png') });

    await page.click('#svor');
    assert.deepEqual(await stand(), { an: ['svor'], aus: ['spause', 'sschritt'], keine: true, caption: null, geplant: true });
    assert.deepEqual(await fortschritt(page), [0, 0, 0, 0, 0]);

    // another line: back to Vorher, no measures, everything but Vorher off
    await page.click('#snach');
    await page.selectOption('#ileitung', '1');
    await frame(page);
    assert.deepEqual(await stand(), {
      an: ['svor'], aus: ['salle', 'seine', 'snach', 'swahl', 'spause', 'sschritt'], keine: false, caption: null, geplant: false,
    });
    s = await san(page);
    assert.deepEqual([s.modus, s.fortschritt, s.sitzendeEcken], ['vorher', [], 0]);
    assert.deepEqual(page.fehler, []);
  } finally {
    await page.close();
  }
});

// The page works with any subset of its modules: without the measures module the view has no
// measures to show or play, and nothing in it fails.
test('without the measures module: no measures in the pipe, the preview off, no error', async () => {
  const page = await h.seite(b);
  try {
    await page.route('**/massn.js', (r) => r.abort());
    await h.oeffneApp(page, d.url);
    await page.evaluate(() => selectLine(0));
    await page.click('#innenBtn');
    await page.waitForFunction(() => window.__rvInnen.zustand().bilder > 0);
    await frame(page);
    const r = await page.evaluate(() => {
      const e = (id) => document.getElementById(id);
      return {
        massn: typeof window.massnahmenVon,
        aus: ['salle', 'seine', 'snach', 'swahl'].filter((id) => e(id).disabled),
        keine: e('skeine').hidden, optionen: e('swahl').options.length,
        geplant: e('ihud').innerText.includes('Geplant'), ecken: window.__rvInnen.zustand().netz.ecken,
      };
    });
    assert.deepEqual({ ...r, ecken: r.ecken > 0 }, {
      massn: 'undefined', aus: ['salle', 'seine', 'snach', 'swahl'], keine: false, optionen: 0, geplant: false, ecken: true,
    });
    const s = await san(page);
    assert.deepEqual([s.fortschritt, s.sitzendeEcken, s.bewegteEcken], [[], 0, 0]);
    assert.deepEqual(page.fehler, []);
  } finally {
    await page.close();
  }
});

test('"▶ Diese" on the third measure: the first two done, the robot mills through its steps, then Nachher', async () => {
  const page = await offen(0);
  try {
    await page.selectOption('#swahl', 'a');
    await klicke(page, 'seine', 'spause');
    await frame(page);
    let s = await san(page);
    assert.deepEqual([s.modus, s.aktiv, s.pause, s.fortschritt.map((x) => x.p)], ['spielt', 'a', true, [1, 1, 0, 0, 0]]);
    assert.equal(s.text, 'Maßnahme 3 von 5 · Abzweig auffräsen bei 6,05 m: Fräsroboter fährt zum Anschluss');
    assert.equal(await page.evaluate(() => document.getElementById('isantext').textContent), s.text);
    assert.ok(s.sitzendeEcken > 0 && s.bewegteEcken > 0, JSON.stringify(s));
    assert.equal(await page.evaluate(() => document.getElementById('spause').textContent), '▶ Weiter');
    // the camera stands before the connection, far enough to see the robot
    const cam = (await page.evaluate(() => window.__rvInnen.zustand())).m;
    assert.ok(Math.abs(cam - (6 - 0.3 - 0.2)) < 1e-9, String(cam));
    const texte = [];
    for (let i = 0; i < 3; i++) {
      await page.click('#sschritt');
      await frame(page);
      s = await san(page);
      texte.push([s.fortschritt[2].p, s.text.replace(/^.*?: /, '')]);
    }
    assert.deepEqual(texte, [
      [0.3, 'Fräskopf wird ausgerichtet (3 Uhr)'],
      [0.4, 'Der Liner wird am Anschluss aufgefräst'],
      [0.85, 'Der Anschluss ist wieder offen – der Roboter fährt zurück'],
    ]);
    await page.click('#sschritt');
    await frame(page);
    s = await san(page);
    assert.deepEqual([s.modus, s.aktiv, s.bewegteEcken, s.fortschritt.map((x) => x.p)], ['nachher', null, 0, [1, 1, 1, 0, 0]]);
    assert.equal(s.text, 'Fertig – so sieht die Leitung nach der Sanierung aus.');
    assert.deepEqual(await page.evaluate(() => ['spause', 'sschritt'].map((id) => document.getElementById(id).disabled)), [true, true]);
    assert.deepEqual(page.fehler, []);
  } finally {
    await page.close();
  }
});

// The preview rewrites its caption and display in every frame: drawing after that must not
// make the page lay itself out again to learn the canvas's size. The canvas still follows the
// size the page gives it.
test('a playing frame reads no layout, and the canvas follows a resized window', async () => {
  const page = await offen(0);
  try {
    await page.evaluate(() => {
      const z = window.__layoutLesen = { imTakt: false, gelesen: 0, takte: 0 };
      const zaehle = (proto, name) => {
        const d = Object.getOwnPropertyDescriptor(proto, name);
        Object.defineProperty(proto, name, { ...d, ...(d.get
          ? { get() { if (z.imTakt) z.gelesen++; return d.get.call(this); } }
          : { value(...a) { if (z.imTakt) z.gelesen++; return d.value.apply(this, a); } }) });
      };
      for (const n of ['getBoundingClientRect', 'getClientRects', 'clientWidth', 'clientHeight']) zaehle(Element.prototype, n);
      for (const n of ['offsetWidth', 'offsetHeight']) zaehle(HTMLElement.prototype, n);
      zaehle(window, 'getComputedStyle');
      const raf = window.requestAnimationFrame.bind(window);
      window.requestAnimationFrame = (f) => raf((t) => {
        if (f.name !== 'takt') return f(t);
        z.imTakt = true;
        try { f(t); } finally { z.imTakt = false; z.takte++; }
      });
    });
    await page.click('#salle');
    await page.waitForFunction(() => window.__layoutLesen.takte > 2);
    await page.evaluate(() => { window.__layoutLesen.gelesen = 0; window.__layoutLesen.takte = 0; });
    const bilder = (await page.evaluate(() => window.__rvInnen.zustand())).bilder;
    await page.waitForFunction(() => window.__layoutLesen.takte >= 8);
    const z = await page.evaluate(() => ({ ...window.__layoutLesen, bilder: window.__rvInnen.zustand().bilder, s: window.__rvInnen.san() }));
    assert.equal(z.s.modus, 'spielt');
    assert.ok(z.bilder >= bilder + 5 && z.s.bewegteEcken > 0, JSON.stringify(z));
    assert.equal(z.gelesen, 0);

    for (const [breite, hoehe] of [[1000, 760], [1400, 900]]) {
      await page.setViewportSize({ width: breite, height: hoehe });
      await page.waitForFunction(() => {
        const c = document.getElementById('igl');
        const pr = Math.min(window.devicePixelRatio || 1, 2);
        return c.width === Math.round(c.clientWidth * pr) && c.height === Math.round(c.clientHeight * pr);
      });
    }
    assert.deepEqual(page.fehler, []);
  } finally {
    await page.close();
  }
});

test('a short liner stepped from 0.1: paused at 0.35, the sleeve sits from 0.55 on, the liner on the wall afterwards', async () => {
  const page = await offen(0, 900, 700);
  try {
    await page.selectOption('#swahl', 'k');
    await page.click('#seine');
    // pause as soon as a tenth of the measure has played
    await page.evaluate(() => new Promise((ok) => {
      const f = () => {
        if (window.__rvInnen.san().fortschritt[1].p >= 0.1) {
          document.getElementById('spause').click();
          ok();
        } else requestAnimationFrame(f);
      };
      f();
    }));
    const p0 = (await fortschritt(page))[1];
    assert.ok(p0 >= 0.1 && p0 < 0.13, String(p0));
    await frame(page);
    await page.screenshot({ path: path.join(BILDER, 'kurz-einfahrt.png') });
    await page.click('#sschritt');
    await frame(page);
    const vor = await san(page);
    assert.deepEqual([vor.pause, vor.fortschritt.map((x) => x.p)], [true, [1, 0.35, 0, 0, 0]]);
    await page.screenshot({ path: path.join(BILDER, 'kurz-0.35.png') });
    await page.click('#sschritt');
    await frame(page);
    const nach = await san(page);
    assert.equal(nach.fortschritt[1].p, 0.55);
    // the sleeve left the moving parts and sits: the long liner and now the sleeve
    assert.ok(nach.bewegteEcken < vor.bewegteEcken && nach.sitzendeEcken > vor.sitzendeEcken && vor.sitzendeEcken > 0,
      JSON.stringify([vor, nach]));
    await page.click('#sschritt');
    await page.click('#sschritt');
    await frame(page);
    let s = await san(page);
    assert.equal(s.fortschritt[1].p, 0.8);
    assert.equal(s.text, 'Maßnahme 2 von 5 · Kurzliner 2,00–2,60 m: Packer fährt zurück – der Kurzliner sitzt');
    await page.screenshot({ path: path.join(BILDER, 'kurz-0.8.png') });
    // playing on: the sitting liners are not built again while only the packer moves
    const bauten = s.sitzBauten;
    await page.click('#spause');
    await page.waitForFunction(() => window.__rvInnen.san().fortschritt[1].p > 0.85);
    // the metre slider pauses a playing preview
    await page.evaluate(() => {
      const r = document.getElementById('imeter');
      r.value = '1';
      r.dispatchEvent(new Event('input'));
    });
    s = await san(page);
    assert.deepEqual([s.pause, s.modus, s.sitzBauten], [true, 'spielt', bauten]);
    await page.click('#spause');
    await page.waitForFunction(() => window.__rvInnen.san().modus === 'nachher');

    // the wall's colour at 3 o'clock, 0.3 m ahead of a camera at station x (a straight line
    // along +x, 3 o'clock on the right)
    const wand = (x) => page.evaluate(async (m) => {
      const I = window.__rvInnen;
      const n = I.zustand().bilder;
      I.setzeMeter(m);
      await new Promise((ok) => { const f = () => (I.zustand().bilder > n ? ok() : requestAnimationFrame(f)); f(); });
      const c = document.getElementById('igl');
      const k = document.createElement('canvas');
      k.width = c.width;
      k.height = c.height;
      const g = k.getContext('2d');
      g.drawImage(c, 0, 0);
      const t = 1 / Math.tan(1.35 / 2);
      const px = Math.round((1 + (t * c.height / c.width) * 0.095 / 0.3) / 2 * c.width);
      return Array.from(g.getImageData(px, Math.round(c.height / 2), 1, 1).data.slice(0, 3));
    }, x);
    const rot = await wand(2);
    const blau = await wand(1);
    assert.ok(rot[0] - rot[2] > 40, 'the short liner at 2.3 m: ' + JSON.stringify(rot));
    assert.ok(blau[2] - blau[0] > 40, 'only the long liner at 1.3 m: ' + JSON.stringify(blau));
    // as inspected, without the planned measures' tints: concrete
    await page.click('#svor');
    await page.click('#imass');
    const bestand = await wand(1);
    assert.ok(Math.abs(bestand[2] - bestand[0]) < 25, 'concrete as inspected: ' + JSON.stringify(bestand));
    assert.deepEqual(page.fehler, []);
  } finally {
    await page.close();
  }
});

test('every kind played through its steps, a screenshot of each at work; the caption at 800 px', async () => {
  const page = await offen(0, 800, 900);
  try {
    await page.selectOption('#stempo', '2.5');
    await klicke(page, 'salle', 'spause');
    const gesehen = [];
    // the long liner halfway in, the short liner at each step end, the robot, no animation, the bend liner
    for (let i = 0; i < 30; i++) {
      await frame(page);
      const s = await san(page);
      if (s.modus !== 'spielt') break;
      const t = s.fortschritt.find((x, j) => ['s', 'k', 'a', 'o', 'b'][j] === s.aktiv).p;
      gesehen.push(s.aktiv + ' ' + t);
      if (s.aktiv === 's' ? t > 0 && t < 0.85 : t === { k: 0.35, a: 0.4, o: 0, b: 0.55 }[s.aktiv]) {
        await page.screenshot({ path: path.join(BILDER, `${s.aktiv}-${t}.png`) });
      }
      if (s.aktiv === 's' && t === 0) {
        // into the long liner: let it play for a moment
        await page.click('#spause');
        await page.waitForFunction(() => window.__rvInnen.san().fortschritt[0].p > 0.3);
        await page.click('#spause');
        continue;
      }
      await page.click('#sschritt');
    }
    assert.deepEqual(gesehen.filter((x) => !x.startsWith('s ')), [
      'k 0', 'k 0.35', 'k 0.55', 'k 0.7', 'k 0.8', 'a 0', 'a 0.3', 'a 0.4', 'a 0.85', 'o 0', 'b 0', 'b 0.35', 'b 0.55', 'b 0.7', 'b 0.8',
    ]);
    const s = await san(page);
    assert.deepEqual([s.modus, s.fortschritt.map((x) => x.p)], ['nachher', [1, 1, 1, 1, 1]]);
    assert.deepEqual(page.fehler, []);
  } finally {
    await page.close();
  }
});
