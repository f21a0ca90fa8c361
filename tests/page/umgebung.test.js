'use strict';
// Photos of the surroundings: place texts, the side-panel list, the camera symbols and their
// captions in the plan, the large view over the placed photos, object URLs in file mode.

const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const h = require('./panel-hilfe');

const SCHACHT = { name: 'S1', mitte: [0, 0, 0], radius: 0.5, sohle: -2 };
const LINIE = { id: 'L 3', achse: [[0, 0, -1.5], [12, 0, -1.8]], inspektionslaenge: 12, dn: 150, feststellungen: [] };

// Five records, three of them placed (a, b, d): their photo numbers are 0, 1, 2.
const FOTOS = [
  { id: 'a', titel: 'Schacht von oben', punkt: [0, 0, 0.1], bezug: { art: 'schacht', name: 'S1' }, foto: 'umgebung/a.jpg' },
  { id: 'b', titel: 'Hausanschluss', punkt: [6, 4, 0], bezug: { art: 'leitung', leitung: 'L 3' }, foto: 'umgebung/b.PNG' },
  { id: 'c', titel: 'Straßenablauf', bezug: { art: 'leitung', leitung: 'L 3', station: 4 }, foto: 'umgebung/c.jpg' },
  { id: 'd', titel: 'Revisionsöffnung im Keller mit einem sehr langen Titel, der abgeschnitten wird', punkt: [12, -4, -0.5],
    bezug: { art: 'leitung', leitung: 'L 3', station: 2.5 }, foto: 'umgebung/d.jpg' },
  { id: 'e', titel: 'Linde', punkt: null, bezug: { art: 'frei' }, foto: 'umgebung/e.jpg' },
];

function projekt(fotos) {
  return { name: 'Umgebung', leitungen: [LINIE], schaechte: [SCHACHT], umgebungsfotos: fotos };
}

let b, d, page, zehnDatei, ohneDatei;

// A photo of one colour; a name ending in ".PNG" gets a PNG under that upper-case name.
function bild(ordner, name, farbe) {
  const klein = name.replace(/\.PNG$/, '.png');
  h.jpeg(path.join(ordner, klein), farbe);
  if (klein !== name) fs.renameSync(path.join(ordner, klein), path.join(ordner, name));
}

before(async () => {
  const ordner = h.neuerOrdner('umgebung');
  const farben = { a: 'red', b: 'green', c: 'blue', d: 'yellow', e: 'white' };
  for (const f of FOTOS) bild(ordner, f.foto, farben[f.id]);
  const datei = h.packe(ordner, projekt(FOTOS), path.join(h.neuerOrdner('umgebung-datei'), 'umgebung.rv3d'));

  // ten placed photos round the line, for file mode
  const zehn = h.neuerOrdner('umgebung-zehn');
  const fotos = [];
  for (let i = 0; i < 10; i++) {
    const foto = 'umgebung/z' + i + (i === 9 ? '.PNG' : '.jpg');
    bild(zehn, foto, ['red', 'green', 'blue'][i % 3]);
    fotos.push({ id: 'z' + i, titel: 'Foto ' + i, punkt: [i, 2, 0], bezug: { art: 'frei' }, foto });
  }
  zehnDatei = h.packe(zehn, projekt(fotos), path.join(h.neuerOrdner('umgebung-zehn-datei'), 'zehn.rv3d'));
  ohneDatei = h.packe(h.neuerOrdner('umgebung-ohne'), { name: 'Ohne', leitungen: [LINIE] },
    path.join(h.neuerOrdner('umgebung-ohne-datei'), 'ohne.rv3d'));

  d = await h.dienst(datei);
  b = await h.browser();
  page = await h.seite(b);
  await h.oeffneApp(page, d.url);
  await page.evaluate(() => { cam.yaw = -Math.PI / 2; cam.pitch = 1.2; cam.dist = 40; cam.target = [6, 0, 0]; });
  await h.naechsterFrame(page);
});

after(async () => {
  if (page) assert.deepEqual(page.fehler, []);
  if (b) await b.close();
  if (d) d.stop();
});

async function grossText() {
  return page.evaluate(() => (document.getElementById('fotoGross').hidden ? null : document.getElementById('fgText').textContent));
}

async function schliesse() {
  await page.keyboard.press('Escape');
  assert.equal(await grossText(), null);
}

test('place texts and photo addresses', async () => {
  const r = await page.evaluate(() => {
    const u = window.__rvUmgebung;
    const text = (rec) => u.uBezugText(rec);
    return {
      texte: [
        text({ punkt: null, bezug: { art: 'schacht', name: 'S1' } }),
        text({ bezug: { art: 'leitung', leitung: 'L 3', station: 2.5 } }),
        text({ punkt: [0, 0, 0], bezug: { art: 'schacht', name: 'S1' } }),
        text({ punkt: [0, 0, 0], bezug: { art: 'leitung', leitung: 'L 3' } }),
        text({ punkt: [0, 0, 0], bezug: { art: 'leitung', leitung: 'L 3', station: 2.5 } }),
        text({ punkt: [0, 0, 0], bezug: { art: 'leitung', leitung: 'L 3', station: 0 } }),
        text({ punkt: [0, 0, 0], bezug: { art: 'frei' } }),
        text({ punkt: [0, 0, 0], bezug: null }),
        text({ punkt: [0, 0, 0], bezug: { art: 'baum' } }),
      ],
      jpeg: u.uUrl({ foto: 'umgebung/a.jpg' }),
      key: u.uUrl({ key: 'a/b c', foto: 'nicht/da.jpg' }),
      keyMitFoto: u.uUrl({ key: 'k1', foto: 'umgebung/a.jpg' }),
      ohneBild: (() => { try { return u.uUrl({ titel: 'Nur Titel' }); } catch (e) { return e.message; } })(),
      basis: window.__rv.basis,
    };
  });
  assert.deepEqual(r.texte, [
    'noch nicht im Plan', 'noch nicht im Plan', 'an Schacht S1', 'an Leitung L 3', 'an Leitung L 3 bei 2,50 m',
    'an Leitung L 3 bei 0,00 m', 'frei im Plan', 'frei im Plan', 'frei im Plan',
  ]);
  assert.equal(r.jpeg, r.basis + 'e/umgebung%2Fa.jpg');
  assert.equal(r.key, r.basis + 'm/a%2Fb%20c', 'a key without the photo in the file: the media address');
  assert.equal(r.keyMitFoto, r.jpeg, 'a key beside a photo of the file: the photo');
  assert.equal(r.ohneBild, 'Umgebungsfoto „Nur Titel“ nennt keine Bilddatei');
});

test('side panel lists every record; only placed ones open, stepping covers the three placed', async () => {
  const knoepfe = await page.$$eval('#umgebungBox:not([hidden]) #umgebung button', (bs) => bs.map((x) => x.textContent));
  assert.deepEqual(knoepfe, [
    '📷 Schacht von oben · an Schacht S1',
    '📷 Hausanschluss · an Leitung L 3',
    '📷 Straßenablauf · noch nicht im Plan',
    '📷 ' + FOTOS[3].titel + ' · an Leitung L 3 bei 2,50 m',
    '📷 Linde · noch nicht im Plan',
  ]);
  const knopf = page.locator('#umgebung button');
  await knopf.nth(2).click();
  assert.equal(await grossText(), null, 'a record without a place opens nothing');
  await knopf.nth(3).click();
  assert.equal(await grossText(), FOTOS[3].titel + ' · an Leitung L 3 bei 2,50 m (3 von 3)');
  await page.click('#fgWeiter');
  assert.equal(await grossText(), 'Schacht von oben · an Schacht S1 (1 von 3)');
  await page.click('#fgWeiter');
  assert.equal(await grossText(), 'Hausanschluss · an Leitung L 3 (2 von 3)');
  assert.match(await page.evaluate(() => document.getElementById('fgBild').src), /e\/umgebung%2Fb\.PNG$/);
  await schliesse();
  assert.equal(await page.evaluate(() => window.__rvUmgebung.zeigeFotoGross(-1)), undefined);
  assert.equal(await grossText(), null, 'a photo number below 0 opens nothing');
});

// The plan's camera symbols and captions now: their text, rank box and where they sit.
function symbole() {
  return page.evaluate(() => {
    const k = window.__rv.kern.kamera.canvas.clientWidth / window.__rv.kern.kamera.canvas.width;
    const basis = document.getElementById('labels').getBoundingClientRect();
    const box = (el) => {
      const r = el.getBoundingClientRect();
      return { l: r.left - basis.left, r: r.right - basis.left, o: r.top - basis.top, u: r.bottom - basis.top, w: r.width, h: r.height };
    };
    return {
      k,
      symbole: Array.from(document.querySelectorAll('#labels .ufoto')).map((el) => ({
        n: Number(el.dataset.ufoto), title: el.title, text: el.textContent, box: box(el),
        sichtbar: el.style.visibility !== 'hidden', rand: getComputedStyle(el).borderTopColor,
      })),
      titel: Array.from(document.querySelectorAll('#labels .utitel')).map((el) => ({
        text: el.textContent, box: box(el), sichtbar: el.style.visibility !== 'hidden',
      })),
    };
  });
}

test('camera symbols stand over the placed photos, captions below; the switches', async () => {
  await h.naechsterFrame(page);
  const s = await symbole();
  assert.deepEqual(s.symbole.map((x) => [x.n, x.title, x.text]), [
    [0, 'Schacht von oben', '📷'], [1, 'Hausanschluss', '📷'], [2, FOTOS[3].titel, '📷'],
  ]);
  const orte = await page.evaluate((pts) => pts.map((p) => project([p[0], p[1], p[2] + 0.35])), [0, 1, 3].map((i) => FOTOS[i].punkt));
  s.symbole.forEach((x, i) => {
    const [px, py] = [orte[i][0] * s.k, orte[i][1] * s.k];
    assert.equal(Math.round(x.box.w), 32);
    assert.ok(Math.abs((x.box.l + x.box.r) / 2 - px) < 1, 'centred over the point');
    assert.ok(Math.abs(x.box.u - (py - 0.15 * 32)) < 1, 'lifted by 115 % of its height');
    assert.equal(x.rand, 'rgb(255, 209, 92)');
    assert.ok(x.sichtbar);
    const t = s.titel[i];
    assert.ok(Math.abs((t.box.l + t.box.r) / 2 - px) < 1 && t.box.o > py, 'caption centred below');
  });
  assert.ok(s.titel[2].box.w <= 150.5, 'a long caption is cut at 150 px');

  await page.click('[data-schalter="schrift"]');
  await h.naechsterFrame(page);
  let z = await symbole();
  assert.equal(z.symbole.length, 3, 'Beschriftungen off keeps the symbols');
  assert.equal(z.titel.length, 0, 'and drops the captions');
  await page.click('[data-schalter="schrift"]');
  await page.click('[data-schalter="fotos"]');
  await h.naechsterFrame(page);
  z = await symbole();
  assert.equal(z.symbole.length + z.titel.length, 0, 'Umgebungsfotos off drops both');
  assert.equal(await page.locator('#umgebung button').count(), 5, 'the list stays');
  await page.click('[data-schalter="fotos"]');
  await h.naechsterFrame(page);
  assert.equal((await symbole()).symbole.length, 3);
});

test('a symbol behind the camera is left out; symbols outrank other labels, captions give way', async () => {
  const nachher = await page.evaluate(async () => {
    const alt = P.umgebungsfotos;
    const auge = window.__rv.kern.kamera.augePunkt();
    const weg = [auge[0] + (auge[0] - cam.target[0]), auge[1] + (auge[1] - cam.target[1]), auge[2] + (auge[2] - cam.target[2])];
    // a photo behind the eye; two more on the manhole's label and on each other
    P.umgebungsfotos = [
      { titel: 'hinten', punkt: weg },
      { titel: 'Erster', punkt: [0, 0, 0] },
      { titel: 'Zweiter', punkt: [0, 0, 0] },
    ];
    window.__rv.kern.render.draw();
    const r = {
      titel: Array.from(document.querySelectorAll('#labels .ufoto')).map((el) => el.title),
      captions: Array.from(document.querySelectorAll('#labels .utitel')).map((el) => [el.textContent, el.style.visibility !== 'hidden']),
      schacht: window.__rv.kern.labels.labelListe.filter((e) => e.klasse === 'schacht').map((e) => e.sichtbar),
    };
    P.umgebungsfotos = alt;
    window.__rv.kern.render.draw();
    return r;
  });
  assert.deepEqual(nachher.titel, ['Erster', 'Zweiter']);
  assert.deepEqual(nachher.captions, [['Erster', true], ['Zweiter', false]]);
  assert.deepEqual(nachher.schacht, [false], 'the manhole label gives way to the symbols');
});

test('a press on a camera symbol opens its photo and does not reach the plan', async () => {
  await h.naechsterFrame(page);
  const s = await symbole();
  const vorher = await page.evaluate(() => ({ cam: { ...cam }, sel }));
  const basis = await page.evaluate(() => { const r = document.getElementById('labels').getBoundingClientRect(); return [r.left, r.top]; });
  const x = s.symbole[1];
  await page.mouse.move(basis[0] + (x.box.l + x.box.r) / 2, basis[1] + (x.box.o + x.box.u) / 2);
  const hover = await page.evaluate(() => getComputedStyle(document.querySelectorAll('#labels .ufoto')[1]).backgroundColor);
  assert.equal(hover, 'rgb(39, 64, 92)');
  await page.mouse.down();
  await page.mouse.move(basis[0] + (x.box.l + x.box.r) / 2 + 40, basis[1] + (x.box.o + x.box.u) / 2 + 20);
  await page.mouse.up();
  assert.equal(await grossText(), 'Hausanschluss · an Leitung L 3 (2 von 3)');
  assert.deepEqual(await page.evaluate(() => ({ cam: { ...cam }, sel })), vorher, 'the plan neither turned nor selected');
  await schliesse();
});

test('file mode: ten photos viewed one after another leave at most one object URL alive', async () => {
  const p2 = await h.seite(b);
  await p2.goto(d.url);
  await p2.waitForFunction(() => window.__rv);
  await p2.evaluate(() => {
    window.__lebend = new Set();
    window.__typen = new Map();
    const neu = URL.createObjectURL.bind(URL);
    const weg = URL.revokeObjectURL.bind(URL);
    URL.createObjectURL = (x) => { const u = neu(x); window.__lebend.add(u); window.__typen.set(u, x.type); return u; };
    URL.revokeObjectURL = (u) => { window.__lebend.delete(u); weg(u); };
  });
  await h.oeffneDatei(p2, zehnDatei);
  const start = await p2.evaluate(() => window.__lebend.size);
  const lebend = [];
  await p2.locator('#umgebung button').first().click();
  for (let i = 0; i < 10; i++) {
    await p2.waitForFunction(() => document.getElementById('fgBild').complete);
    lebend.push(await p2.evaluate(() => [document.getElementById('fgText').textContent, window.__lebend.size,
      document.getElementById('fgBild').naturalWidth, window.__typen.get(document.getElementById('fgBild').src)]));
    await p2.click('#fgWeiter');
  }
  lebend.forEach(([text, n, breite, typ], i) => {
    assert.equal(text, 'Foto ' + i + ' · frei im Plan (' + (i + 1) + ' von 10)');
    assert.ok(n - start <= 1, `photo ${i}: ${n - start} object URLs alive`);
    assert.equal(breite, 64, 'the photo was shown');
    assert.equal(typ, i === 9 ? 'image/png' : 'image/jpeg', 'media type from the ending, in any case');
  });
  await p2.keyboard.press('Escape');
  assert.equal(await p2.evaluate(() => window.__lebend.size), start, 'closing releases the last one');
  // a project without records: the box goes, the switch stays
  await h.oeffneDatei(p2, ohneDatei);
  assert.equal(await p2.evaluate(() => document.getElementById('umgebungBox').hidden), true);
  assert.equal(await p2.locator('[data-schalter="fotos"]').isVisible(), true);
  assert.deepEqual(p2.fehler, []);
  await p2.close();
});
