'use strict';
// The official 3D buildings in the page: draw calls per frame, what each mode hides (pixels),
// the ground disk's size, the mode kept across reloads, the button and the summary box.

const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');
const h = require('./panel-hilfe');

// A box building with a flat roof: four walls and the roof.
function kiste(id, x0, y0, x1, y1, hoehe, haupt = false) {
  const ecken = [[x0, y0], [x1, y0], [x1, y1], [x0, y1]];
  const flaechen = ecken.map((a, i) => {
    const e = ecken[(i + 1) % 4];
    return { art: 'wand', ring: [[a[0], a[1], 0], [e[0], e[1], 0], [e[0], e[1], hoehe], [a[0], a[1], hoehe]] };
  });
  flaechen.push({ art: 'dach', ring: ecken.map(([x, y]) => [x, y, hoehe]) });
  return { id, hauptgebaeude: haupt, hoehe, flaechen };
}

// Line A runs above ground through the main building (x 4..8), line B 1.5 m under the ground;
// the axes' mean is (6, 3), the disk's radius 0.75 × 40 = 30 m.
const LINIEN = [
  { id: 'A', achse: [[0, 0, 0.5], [12, 0, 0.5]], inspektionslaenge: 12, dn: 500, material: 'PVC', feststellungen: [] },
  { id: 'B', achse: [[0, 6, -1.5], [12, 6, -1.5]], inspektionslaenge: 12, dn: 500, material: 'PVC', feststellungen: [] },
];
const UMGEBUNG = {
  gebaeude3d: [kiste('DEHE06XX0001', 4, -2, 8, 2, 4, true), kiste('DEHE06XX0002', -20, 10, -16, 14, 3)],
  radius: 40, hoehenbezug: 'Höhen über Gelände', quelle: 'HVBG Hessen', abgerufen: '2026-03-10',
};
// The site plan's outline of the main building lies 10 cm east of the official one.
const UMRISS = [[4.1, -2, 0], [8.1, -2, 0], [8.1, 2, 0], [4.1, 2, 0]];

function projekt(mehr) {
  return { name: 'Gebäude', leitungen: LINIEN, ...mehr };
}

function datei(name, p) {
  return h.packe(h.neuerOrdner('geb-' + name), p, path.join(h.neuerOrdner('geb-' + name + '-datei'), name + '.rv3d'));
}

let b, d, page, dateien;

// Counts the draw calls of every WebGL context of the page.
function zaehleZeichnungen() {
  window.__zeichnungen = 0;
  const echt = WebGLRenderingContext.prototype.drawArrays;
  WebGLRenderingContext.prototype.drawArrays = function (...a) { window.__zeichnungen++; return echt.apply(this, a); };
  const echtE = WebGLRenderingContext.prototype.drawElements;
  WebGLRenderingContext.prototype.drawElements = function (...a) { window.__zeichnungen++; return echtE.apply(this, a); };
}

before(async () => {
  dateien = {
    haupt: datei('haupt', projekt({ gebaeude: [UMRISS], umgebung: UMGEBUNG })),
    ohne: datei('ohne', projekt({ gebaeude: [UMRISS] })),
    keineListe: datei('keine-liste', projekt({ umgebung: { ...UMGEBUNG, gebaeude3d: { a: 1 } } })),
    hinweis: datei('hinweis', projekt({ umgebung: { gebaeude3d: [], hinweis: 'Für dieses Gebiet liegen keine LoD2-Daten vor.' } })),
    ohneUmriss: datei('ohne-umriss', projekt({ umgebung: { ...UMGEBUNG, radius: undefined } })),
    weit: datei('weit', projekt({ gebaeude: [UMRISS.map(([x, y, z]) => [x + 10, y, z])], umgebung: UMGEBUNG })),
  };
  d = await h.dienst(dateien.haupt);
  b = await h.browser();
  page = await h.seite(b);
  await page.addInitScript(zaehleZeichnungen);
  await h.oeffneApp(page, d.url);
});

after(async () => {
  if (page) assert.deepEqual(page.fehler, []);
  if (b) await b.close();
  if (d) d.stop();
});

// Looks straight down on the site from far enough to see the whole disk.
async function vonOben(p = page, dist = 100) {
  await p.evaluate((dist) => { cam.yaw = -Math.PI / 2; cam.pitch = 1.5707; cam.dist = dist; cam.target = [6, 3, 0]; }, dist);
}

// One frame drawn now: its draw calls and the canvas pixels at the given world points.
function frame(punkte, p = page) {
  return p.evaluate((punkte) => {
    const { render, kamera } = window.__rv.kern;
    const n = window.__zeichnungen;
    render.draw();
    const zuege = window.__zeichnungen - n;
    const px = punkte.map((q) => {
      const s = project(q);
      const d = new Uint8Array(4);
      render.gl.readPixels(Math.round(s[0]), kamera.canvas.height - 1 - Math.round(s[1]), 1, 1,
        WebGLRenderingContext.RGBA, WebGLRenderingContext.UNSIGNED_BYTE, d);
      return Array.from(d);
    });
    return { zuege, px };
  }, punkte);
}

const nahe = (a, b, tol = 6) => a.every((x, i) => Math.abs(x - b[i]) <= tol);

test('two draw calls for all buildings and the disk; voll hides the pipe in the house, not the one under the disk', async () => {
  await vonOben();
  const IM_HAUS = [6, 0, 0.5];      // line A under the main building's roof
  const UNTER = [6, 6, -1.5];       // line B under the ground disk only
  const IN_SCHEIBE = [6 + 28, 3, 0];
  const AUSSEN = [6 + 32, 3, 0];
  const punkte = [IM_HAUS, UNTER, IN_SCHEIBE, AUSSEN];
  const modus = async (m) => { await page.evaluate((m) => window.__rvGeb3d.modus(m), m); return frame(punkte); };
  const aus = await modus('aus');
  const voll = await modus('voll');
  const halb = await modus('halb');
  assert.equal(voll.zuege, aus.zuege + 2, 'voll: one call for both buildings, one for the disk');
  assert.equal(halb.zuege, aus.zuege + 2);

  // the flat roof of the main building, lit from straight above: its colour times the light
  const licht = 0.35 + 0.65 * (0.8 / Math.hypot(0.3, 0.5, 0.8));
  const dach = [0.86, 0.36, 0.28].map((c) => Math.round(c * licht * 255));
  assert.ok(nahe(voll.px[0].slice(0, 3), dach), `voll: roof over the pipe, ${voll.px[0]} instead of ${dach}`);
  assert.ok(!nahe(aus.px[0].slice(0, 3), dach, 40), 'aus: the pipe itself');
  assert.ok(!nahe(halb.px[0].slice(0, 3), dach, 20) && !nahe(halb.px[0], aus.px[0], 4), 'halb: pipe and roof mixed');

  // under the disk the pipe shows in both modes, 72 % of it under 28 % of the disk's colour
  const boden = [0.42, 0.55, 0.4].map((c) => c * licht * 255);
  const erwartet = aus.px[1].slice(0, 3).map((c, i) => 0.72 * c + 0.28 * boden[i]);
  for (const [m, r] of [['voll', voll], ['halb', halb]]) {
    assert.ok(nahe(r.px[1].slice(0, 3), erwartet, 8), `${m}: pipe under the disk ${r.px[1]} instead of ${erwartet}`);
  }
  // the disk reaches 30 m from the axes' mean: drawn at 28 m, nothing at 32 m; nothing in "aus"
  assert.ok(voll.px[2][3] > 0 && halb.px[2][3] > 0, 'disk at 28 m');
  assert.deepEqual([voll.px[3][3], halb.px[3][3], aus.px[2][3]], [0, 0, 0]);
  const z = await page.evaluate(() => window.__rvGeb3d.zustand());
  assert.equal(z.anzahl - z.haeuser, 64 * 3);
  assert.equal(z.haeuser, 2 * (4 * 2 + 2) * 3);
});

test('the button cycles halb → voll → aus and the mode survives a reload', async () => {
  const knopf = page.locator('#geb3dBtn');
  const stand = () => page.evaluate(() => {
    const k = document.getElementById('geb3dBtn');
    return [k.hidden, k.textContent, k.classList.contains('active'), window.__rvGeb3d.zustand().modus];
  });
  assert.deepEqual(await stand(), [false, '🏠 Gebäude: halbtransparent', true, 'halb']);
  assert.equal(await knopf.getAttribute('title'), 'Amtliche 3D-Gebäude der Umgebung (HVBG Hessen, LoD2): halbtransparent / voll / aus');
  await knopf.click();
  assert.deepEqual(await stand(), [false, '🏠 Gebäude: voll', true, 'voll']);
  await knopf.click();
  assert.deepEqual(await stand(), [false, '🏠 Gebäude: aus', false, 'aus']);
  await knopf.click();
  assert.deepEqual(await stand(), [false, '🏠 Gebäude: halbtransparent', true, 'halb']);
  await knopf.click();
  await page.reload();
  await h.warteAufProjekt(page);
  assert.deepEqual(await stand(), [false, '🏠 Gebäude: voll', true, 'voll']);
  assert.equal(await page.evaluate(() => localStorage.getItem('rv-geb3d-modus')), 'voll');
  await page.evaluate(() => window.__rvGeb3d.modus('halb'));
});

test('without storage the mode starts half-transparent and still cycles', async () => {
  const p = await h.seite(b);
  await p.addInitScript(() => {
    Object.defineProperty(window, 'localStorage', { get() { throw new Error('Speicher gesperrt'); } });
  });
  await h.oeffneApp(p, d.url);
  await p.click('#geb3dBtn');
  assert.equal(await p.textContent('#geb3dBtn'), '🏠 Gebäude: voll');
  assert.deepEqual(p.fehler, []);
  await p.close();
});

// The box's lines as shown, and whether button and box are visible.
function anzeige() {
  return page.evaluate(() => ({
    knopf: !document.getElementById('geb3dBtn').hidden,
    box: !document.getElementById('geb3dBox').hidden,
    zeilen: Array.from(document.querySelectorAll('#geb3d .geb3dZeile')).map((z) => [z.innerText, getComputedStyle(z).color]),
  }));
}

test('summary box and button for each kind of project', async () => {
  const quelle = ['Höhen über Gelände\nQuelle: HVBG Hessen · abgerufen 10.03.2026', 'rgb(157, 176, 194)'];
  let a = await anzeige();
  assert.deepEqual(a.zeilen, [
    ['2 Gebäude im Umkreis von 40 m · Hauptgebäude DEHE06XX0001, 4 m hoch', 'rgb(232, 238, 248)'],
    ['Lagekontrolle: DXF-Gebäudeumriss ↔ amtlicher Umriss im Mittel 5 cm, höchstens 10 cm (4 von 4 Ecken)', 'rgb(127, 224, 176)'],
    quelle,
  ]);
  assert.equal(await page.evaluate(() => document.querySelector('#geb3d b').textContent), '2 Gebäude');

  const faelle = [
    ['no umgebung', 'ohne', { knopf: false, box: false, zeilen: [] }],
    ['gebaeude3d not a list', 'keineListe', { knopf: false, box: false, zeilen: [] }],
    ['a note and no buildings', 'hinweis', { knopf: false, box: true,
      zeilen: [['Für dieses Gebiet liegen keine LoD2-Daten vor.', 'rgb(232, 238, 248)']] }],
    ['no site plan outlines, no radius', 'ohneUmriss', { knopf: true, box: true, zeilen: [
      ['2 Gebäude im Umkreis von 0 m · Hauptgebäude DEHE06XX0001, 4 m hoch', 'rgb(232, 238, 248)'], quelle] }],
    ['outline 10 m off', 'weit', { knopf: true, box: true, zeilen: [
      ['2 Gebäude im Umkreis von 40 m · Hauptgebäude DEHE06XX0001, 4 m hoch', 'rgb(232, 238, 248)'],
      ['Lagekontrolle: Keine DXF-Gebäudeecke liegt näher als 3 m an einem amtlichen Gebäude – Lage bitte prüfen.', 'rgb(255, 184, 107)'],
      quelle] }],
  ];
  const ohneZuege = {};
  for (const [was, name, soll] of faelle) {
    await h.oeffneDatei(page, dateien[name]);
    assert.deepEqual(await anzeige(), soll, was);
    ohneZuege[name] = (await frame([])).zuege;
  }
  // nothing drawn without buildings: the same calls as the plan alone
  await page.evaluate(() => window.__rvGeb3d.modus('aus'));
  await h.oeffneDatei(page, dateien.haupt);
  const allein = (await frame([])).zuege;
  assert.deepEqual([ohneZuege.ohne, ohneZuege.keineListe, ohneZuege.hinweis], [allein, allein, allein]);
  assert.equal(ohneZuege.ohneUmriss, allein + 2, 'a missing radius still draws the disk (45 m)');
  await page.evaluate(() => window.__rvGeb3d.modus('halb'));
});

// The project's first plan frame does not wait for the buildings: they are triangulated after
// it, and the frame that follows draws them, with the summary box filled.
test('the buildings come in the frame after the first one', async () => {
  const p = await h.seite(b);
  try {
    await p.addInitScript(zaehleZeichnungen);
    await p.addInitScript(() => {
      const echt = performance.mark.bind(performance);
      performance.mark = (name, ...a) => {
        if (name === 'rv-erster-frame') window.__beimErstenFrame = window.__rvGeb3d.zustand().anzahl;
        return echt(name, ...a);
      };
    });
    await h.oeffneApp(p, d.url);
    await p.waitForFunction(() => window.__rvGeb3d.zustand().anzahl > 0);
    assert.equal(await p.evaluate(() => window.__beimErstenFrame), 0, 'no building triangles in the first frame');
    await p.waitForFunction(() => window.__rv.state().frames >= 2 && document.querySelector('#geb3d b'));
    await vonOben(p);
    const r = await frame([[6, 0, 4.01]], p);
    assert.ok(r.zuege >= 2, 'the buildings and the disk drawn: ' + r.zuege);
  } finally {
    await p.close();
  }
});
