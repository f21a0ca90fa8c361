'use strict';
// Measures in the plan: the nested hulls read back from the built vertex data, the labels
// beside the pipe (placement, overlap avoidance in the view of all lines, stored offsets,
// dragging with real mouse input), against real projects in headless Chromium.

const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const h = require('./plan-hilfe.js');

const ROT = '#ff0000';
const GRUEN = '#00ff00';
const BLAU = '#0000ff';
const LILA = '#ff00ff';

function huellen() {
  return {
    name: 'Hüllen',
    leitungen: [
      h.gerade('H1', 12, { dn: 200 }),
      // the diameter grows from 150 to 300 at 4 m
      h.gerade('H2', 8, { y: 5, dn: 150, feststellungen: [{ station: 4, code: 'AEC', text: 'Querschnittsänderung', wert1: 300 }] }),
      h.gerade('H3', 8, { y: 10 }),
    ],
    // execution order differs from the order by length: the rank follows the length
    massnahmen: [
      { id: 'p', leitung: 'H1', typ: 'Fräsarbeiten', von: 7, bis: 7, farbe: BLAU, reihenfolge: 1 },
      { id: 'k', leitung: 'H1', typ: 'Kurzliner', von: 3, bis: 5, farbe: GRUEN, reihenfolge: 2 },
      { id: 'l', leitung: 'H1', typ: 'Streckenliner', von: 0.5, bis: 10.5, farbe: ROT, reihenfolge: 3 },
      { id: 'w', leitung: 'H2', typ: 'Kurzliner', von: 1, bis: 2, farbe: LILA, reihenfolge: 1 },
    ],
  };
}

// Four close parallel lines with six measures each: in the view of all lines their labels
// crowd the stage. One label has a stored offset.
function gedraengt() {
  const leitungen = [];
  const massnahmen = [];
  for (let j = 0; j < 4; j++) {
    leitungen.push(h.gerade('G' + j, 10, { y: j * 0.8 }));
    for (let i = 0; i < 6; i++) {
      const m = { id: 'g' + j + '-' + i, leitung: 'G' + j, typ: 'Kurzliner', von: 0.5 + i * 1.6, bis: 1.1 + i * 1.6,
        farbe: '#e85a60', reihenfolge: i + 1, kommentar: '' };
      if (j === 1 && i === 2) m.labelOffset = { x: 20, y: -30 };
      massnahmen.push(m);
    }
  }
  return { name: 'Gedrängt', leitungen, massnahmen };
}

let browser, dienstH, dienstG, page;

before(async () => {
  dienstH = await h.starteDienst(h.packe(huellen(), 'huellen'));
  dienstG = await h.starteDienst(h.packe(gedraengt(), 'gedraengt'));
  browser = await h.starteBrowser();
  page = await h.seiteMitProjekt(browser, dienstH.adresse, { width: 1400, height: 900 });
  page.fehler = [];
  page.on('pageerror', (e) => page.fehler.push(e.message));
});

after(async () => {
  await browser?.close();
  dienstH?.stop();
  dienstG?.stop();
});

// The built vertices of each hull colour: their count, the distinct distances from the axis
// of line `achse` ([y, z] of a straight line along x), in mm, and the x range. Every build
// read here also checks the count the scene sized its array by before it built: the hulls
// the measures module said it would add must be the vertices it wrote.
async function huellenDaten(achsen) {
  const { aus, gezaehlt, gebaut } = await page.evaluate((achsen) => {
    // a selection change alone redraws only two lines in a buffer of their own: read a whole build
    buildMesh();
    const sz = window.__rv.kern.szene;
    const d = sz.netzDaten;
    const farben = { rot: [1, 0, 0], gruen: [0, 1, 0], blau: [0, 0, 1], lila: [1, 0, 1] };
    const aus = {};
    for (const [name, f] of Object.entries(farben)) {
      const [y0, z0] = achsen[name] || [0, 0];
      const radien = new Set();
      let n = 0;
      let x0 = Infinity;
      let x1 = -Infinity;
      for (let i = 0; i < sz.netzN; i += 9) {
        if (d[i + 6] !== f[0] || d[i + 7] !== f[1] || d[i + 8] !== f[2]) continue;
        n++;
        radien.add(Math.round(Math.hypot(d[i + 1] - y0, d[i + 2] - z0) * 1000 * 10) / 10);
        x0 = Math.min(x0, d[i]);
        x1 = Math.max(x1, d[i]);
      }
      aus[name] = { n, radien: [...radien].sort((a, b) => a - b), von: Math.round(x0 * 1000) / 1000, bis: Math.round(x1 * 1000) / 1000 };
    }
    return { aus, gezaehlt: sz.netzGezaehlt, gebaut: sz.netzN / 9 };
  }, achsen);
  assert.equal(gezaehlt, gebaut, 'vertices counted before the build');
  return aus;
}

test('hulls: nested by length, end rings, coarse rings; tubes off; a growing diameter; only in "Sanierung"', async () => {
  await page.evaluate(() => { localStorage.clear(); setzeMAnsicht('leitung'); });
  let d = await huellenDaten({});
  assert.equal(d.rot.n + d.gruen.n + d.blau.n, 0, 'no hulls outside "Sanierung"');
  await page.click('[data-modus="sanierung"]');
  d = await huellenDaten({ lila: [5, 0] });
  // DN 200: outer wall 0.1 + 0.013 = 0.113 m; hulls 12, 28, 44 mm further out, rings 14 mm more
  assert.deepEqual(d.rot, { n: (40 + 1 + 1) * 96, radien: [125, 139], von: 0.5, bis: 10.5 });
  assert.deepEqual(d.gruen, { n: (8 + 1 + 1) * 96, radien: [141, 155], von: 3, bis: 5 });
  // the point measure: 0.2 m round its place, rings at 7.0 and the ends
  assert.deepEqual(d.blau, { n: (2 + 1 + 1) * 96, radien: [157, 171], von: 6.9, bis: 7.1 });
  assert.equal(d.lila.n, 0, 'in the view of the selected line only it has hulls');

  await page.click('[data-schalter="rohre"]');
  d = await huellenDaten({});
  assert.deepEqual([d.rot.radien, d.gruen.radien, d.blau.radien], [[42, 56], [58, 72], [74, 88]]);
  await page.click('[data-schalter="rohre"]');

  // H2 grows from DN 150 to DN 300 at 4 m: its hull at 1–2 m is sized for DN 300 (0.15 + 0.0195)
  await page.click('#mFilter [data-mansicht="gesamt"]');
  d = await huellenDaten({ lila: [5, 0] });
  assert.deepEqual(d.lila.radien, [181.5, 195.5]);
  assert.equal(d.rot.n, 42 * 96, 'the view of all lines keeps the other lines\' hulls');
  await page.click('#mFilter [data-mansicht="leitung"]');
  assert.equal((await huellenDaten({})).lila.n, 0);
  await page.click('#lines [data-l="1"]');
  d = await huellenDaten({ lila: [5, 0] });
  assert.deepEqual([d.lila.radien, d.rot.n], [[181.5, 195.5], 0]);
  await page.click('#lines [data-l="0"]');
  assert.deepEqual(page.fehler, []);
});

test('hulls are built with the mesh, not in every frame; "Beschriftungen" off keeps them', async () => {
  const n = await page.evaluate(async () => {
    window.__huellenBauten = 0;
    const massnNetz = window.__rv.haken('massnNetz');
    rvHaken({ massnNetz: (...a) => { window.__huellenBauten++; massnNetz(...a); } });
    const bild = () => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
    for (let i = 0; i < 5; i++) { cam.yaw += 0.2; redraw(); await bild(); }
    const inFrames = window.__huellenBauten;
    buildMesh();
    const beimBau = window.__huellenBauten;
    rvHaken({ massnNetz });
    return { inFrames, beimBau, linien: P.leitungen.length };
  });
  assert.deepEqual(n, { inFrames: 0, beimBau: 3, linien: 3 });

  await h.naechsterFrame(page);
  assert.equal(await page.$$eval('#mlabels .mlabel', (l) => l.length), 3);
  await page.click('[data-schalter="schrift"]');
  await h.naechsterFrame(page);
  assert.equal(await page.$$eval('#mlabels .mlabel', (l) => l.length), 0);
  assert.equal(await page.$$eval('#mlabels svg *', (l) => l.length), 0);
  assert.equal((await huellenDaten({})).rot.n, 42 * 96);
  await page.click('[data-schalter="schrift"]');
  await h.naechsterFrame(page);
  assert.equal(await page.$$eval('#mlabels .mlabel', (l) => l.length), 3);
});

// The labels as the page shows them: box relative to the stage, the anchor the page projects
// for the measure, and its state.
function labels() {
  return page.evaluate(() => {
    const buehne = document.querySelector('#mlabels').getBoundingClientRect();
    const k = document.querySelector('#gl').clientWidth / document.querySelector('#gl').width;
    return [...document.querySelectorAll('#mlabels .mlabel')].map((el) => {
      const r = el.getBoundingClientRect();
      const m = P.massnahmen.find((x) => x.id === el.dataset.m);
      const l = P.leitungen.find((x) => x.id === m.leitung);
      const q = project(pointAt(l, m.bis - m.von < 0.05 ? m.von : (m.von + m.bis) / 2));
      return {
        id: el.dataset.m, text: el.innerText, html: el.innerHTML, sichtbar: getComputedStyle(el).display !== 'none',
        rechts: el.classList.contains('rechts'), farbe: el.style.getPropertyValue('--f'),
        l: r.left - buehne.left, o: r.top - buehne.top, r: r.right - buehne.left, u: r.bottom - buehne.top,
        x: q[0] * k, y: q[1] * k, W: buehne.width, H: buehne.height,
      };
    });
  });
}

test('labels of the selected line: texts, default places staggered upwards, leader lines and dots', async () => {
  await h.naechsterFrame(page);
  const ls = await labels();
  assert.deepEqual(ls.map((l) => [l.id, l.text, l.farbe]), [
    ['p', '1. Fräsarbeiten · bei 7,00 m', BLAU], ['k', '2. Kurzliner · 3,00–5,00 m', GRUEN], ['l', '3. Streckenliner · 0,50–10,50 m', ROT]]);
  ls.forEach((l, i) => {
    const links = Math.max(4, Math.min(l.x + 46, l.W - (l.r - l.l) - 4));
    const oben = Math.max(52, Math.min(l.y - 40 - i * 26, l.H - (l.u - l.o) - 4));
    assert.ok(Math.abs(l.l - links) < 0.11 && Math.abs(l.o - oben) < 0.11, JSON.stringify(l));
  });
  const svg = await page.evaluate(() => ({
    linien: [...document.querySelectorAll('#mlabels svg line')].map((e) => [e.getAttribute('stroke'), e.getAttribute('stroke-width')]),
    punkte: [...document.querySelectorAll('#mlabels svg circle')].map((e) => [e.getAttribute('fill'), e.getAttribute('r')]),
  }));
  assert.deepEqual(svg.punkte, [['rgb(0,0,255)', '4'], ['rgb(0,255,0)', '4'], ['rgb(255,0,0)', '4']]);
  // each point lies left of its label (46 px to the right of it), so each gets a line
  assert.deepEqual(svg.linien, [['rgb(0,0,255)', '1.8'], ['rgb(0,255,0)', '1.8'], ['rgb(255,0,0)', '1.8']]);
});

test('dragging a label: it stays 4 px inside the stage, keeps the dragged offset, and offers the reset', async () => {
  const vorher = (await labels()).find((l) => l.id === 'k');
  const start = await page.evaluate(() => { const el = document.querySelector('#mlabels [data-m="k"]'); return [el._dx, el._dy]; });
  const yaw = await page.evaluate(() => cam.yaw);
  const box = await page.locator('#mlabels [data-m="k"]').boundingBox();
  const cx = box.x + box.width / 2;
  const cy = box.y + box.height / 2;
  await page.mouse.move(cx, cy);
  await page.mouse.down();
  await page.mouse.move(cx + 300, cy + 20, { steps: 4 });
  await page.mouse.move(1350, 898, { steps: 4 });   // far over the side panel, beyond the stage
  await page.mouse.up();
  await h.naechsterFrame(page);
  const offset = await page.evaluate(() => P.massnahmen.find((m) => m.id === 'k').labelOffset);
  assert.deepEqual(offset, { x: Math.round(start[0] + 1350 - cx), y: Math.round(start[1] + 898 - cy) });
  const nachher = (await labels()).find((l) => l.id === 'k');
  assert.ok(Math.abs(nachher.r - (nachher.W - 4)) < 0.6 && Math.abs(nachher.u - (nachher.H - 4)) < 0.6, JSON.stringify(nachher));
  assert.ok(nachher.r - nachher.l === vorher.r - vorher.l);
  // the plan did not turn while the label was dragged
  assert.equal(await page.evaluate(() => cam.yaw), yaw);
  assert.equal(await page.$eval('#massn [data-mreset="k"]', (b) => b.textContent), 'Beschriftung zurücksetzen');
  // a label dragged left of its point puts its colour bar on the right
  await page.evaluate(() => { P.massnahmen.find((m) => m.id === 'k').labelOffset = { x: -260, y: -20 }; redraw(); });
  await h.naechsterFrame(page);
  assert.equal((await labels()).find((l) => l.id === 'k').rechts, true);
  await page.click('#massn [data-mreset="k"]');
  await h.naechsterFrame(page);
  assert.equal((await labels()).find((l) => l.id === 'k').rechts, false);
  assert.deepEqual(page.fehler, []);
});

// The label with a stored offset takes its place first: the others keep clear of it too.
test('view of all lines: labels avoid each other or are hidden; a stored offset is never moved or hidden', async () => {
  await h.oeffneDatei(page, h.tmpWurzel + '/' + require('node:fs').readdirSync(h.tmpWurzel).find((n) => n.startsWith('gedraengt')));
  await page.click('#mFilter [data-mansicht="gesamt"]');
  await h.naechsterFrame(page);
  const ls = await labels();
  assert.equal(ls.length, 24);
  const sichtbar = ls.filter((l) => l.sichtbar);
  assert.ok(sichtbar.length < ls.length, 'the crowd leaves some labels without a place');
  assert.ok(ls[0].html.startsWith('<em>G0:</em> 1. Kurzliner'));
  for (let i = 0; i < sichtbar.length; i++) {
    for (let j = i + 1; j < sichtbar.length; j++) {
      const a = sichtbar[i];
      const b = sichtbar[j];
      assert.ok(a.r <= b.l || b.r <= a.l || a.u <= b.o || b.u <= a.o, a.id + ' überlappt ' + b.id);
    }
  }
  const fest = ls.find((l) => l.id === 'g1-2');
  assert.ok(fest.sichtbar);
  assert.ok(Math.abs(fest.l - Math.max(4, fest.x + 20)) < 0.11 && Math.abs(fest.o - Math.max(52, fest.y - 30)) < 0.11, JSON.stringify(fest));
  // hidden labels have neither line nor dot
  assert.equal(await page.$$eval('#mlabels svg circle', (c) => c.length), sichtbar.length);
  assert.deepEqual(page.fehler, []);
});

// The plan draws a frame whenever the camera moves: the label layer must then touch only the
// labels that are shown or change between shown and hidden, and read no layout.
test('a frame touches only what changed and reads no layout', async () => {
  const r = await page.evaluate(() => {
    const ov = document.querySelector('#mlabels');
    const ml = window.__rv.haken('massnLabels');
    const gl = document.querySelector('#gl');
    const k = gl.clientWidth / gl.width;
    ml(k);
    const mo = new MutationObserver(() => {});
    mo.observe(ov, { subtree: true, childList: true, attributes: true, characterData: true });
    let gelesen = 0;
    const zurueck = [];
    const zaehle = (proto, name) => {
      const d = Object.getOwnPropertyDescriptor(proto, name);
      const neu = d.get ? { get() { gelesen++; return d.get.call(this); } } : { value(...a) { gelesen++; return d.value.apply(this, a); } };
      Object.defineProperty(proto, name, { ...d, ...neu });
      zurueck.push(() => Object.defineProperty(proto, name, d));
    };
    for (const n of ['getBoundingClientRect', 'getClientRects', 'clientWidth', 'clientHeight']) zaehle(Element.prototype, n);
    for (const n of ['offsetWidth', 'offsetHeight']) zaehle(HTMLElement.prototype, n);
    zaehle(window, 'getComputedStyle');
    const verborgen = () => new Set([...ov.querySelectorAll('.mlabel.weg')]);
    try {
      ml(k);
      const still = { aenderungen: mo.takeRecords().length, gelesen };
      const vorher = verborgen();
      cam.yaw += 0.01;
      window.__rv.kern.kamera.neueMatrix();
      ml(k);
      const nachher = verborgen();
      const beruehrt = new Set(mo.takeRecords().filter((x) => x.type === 'attributes' && x.target.classList.contains('mlabel')).map((x) => x.target));
      return {
        still, gelesen, beruehrt: beruehrt.size, verborgen: nachher.size,
        verborgenBeruehrt: [...beruehrt].filter((el) => vorher.has(el) && nachher.has(el)).length,
      };
    } finally {
      mo.disconnect();
      zurueck.forEach((f) => f());
    }
  });
  assert.deepEqual(r.still, { aenderungen: 0, gelesen: 0 });
  assert.equal(r.gelesen, 0);
  assert.ok(r.beruehrt > 0 && r.verborgen > 0, JSON.stringify(r));
  assert.equal(r.verborgenBeruehrt, 0);
  assert.deepEqual(page.fehler, []);
});
