'use strict';
// Large photo view: counter and arrows, wrap-around, lazy addresses, release of `frei`
// addresses, and the ways to close it.

const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');
const h = require('./panel-hilfe');

let b, d, page;

before(async () => {
  const ordner = h.neuerOrdner('foto');
  const datei = h.packe(ordner, {
    name: 'Foto', leitungen: [{ id: 'L', achse: [[0, 0, 0], [5, 0, 0]], inspektionslaenge: 5 }],
  }, path.join(ordner, '..', path.basename(ordner) + '.rv3d'));
  d = await h.dienst(datei);
  b = await h.browser();
  page = await h.seite(b);
  await page.addInitScript(() => {
    window.__freigegeben = [];
    const echt = URL.revokeObjectURL.bind(URL);
    URL.revokeObjectURL = (u) => { window.__freigegeben.push(u); echt(u); };
  });
  await page.goto(d.url);
  await page.waitForFunction(() => typeof zeigeBilder === 'function');
});

after(async () => {
  if (b) await b.close();
  if (d) d.stop();
});

// Photos as small PNGs drawn in the page; `frei` items get object URLs of their own.
async function zeige(anzahl, start, frei, klick = false) {
  await page.evaluate(({ anzahl, start, frei, klick }) => {
    window.__gelesen = [];
    const c = document.createElement('canvas');
    c.width = 40; c.height = 30;
    const liste = [];
    for (let i = 0; i < anzahl; i++) {
      const item = { text: 'Foto ' + (i + 1), frei };
      Object.defineProperty(item, 'url', {
        get() {
          window.__gelesen.push(i);
          if (!frei) return c.toDataURL('image/png');
          const bytes = Uint8Array.from(atob(c.toDataURL('image/png').split(',')[1]), (z) => z.charCodeAt(0));
          return URL.createObjectURL(new Blob([bytes], { type: 'image/png' }));
        },
      });
      liste.push(item);
    }
    zeigeBilder(liste, start);
    if (klick) document.getElementById('fotoGross').click();
  }, { anzahl, start, frei, klick });
}

function zustand() {
  return page.evaluate(() => ({
    offen: !document.getElementById('fotoGross').hidden,
    text: document.getElementById('fgText').textContent,
    zurueck: !document.getElementById('fgZurueck').hidden,
    weiter: !document.getElementById('fgWeiter').hidden,
    src: document.getElementById('fgBild').getAttribute('src'),
    gelesen: window.__gelesen,
    frei: window.__freigegeben.slice(),
  }));
}

test('one photo: no arrows and no counter; nothing for an empty list or a negative index', async () => {
  await zeige(0, 0, false);
  assert.equal((await zustand()).offen, false);
  await zeige(3, -1, false);
  assert.equal((await zustand()).offen, false);
  await zeige(1, 0, false);
  const z = await zustand();
  assert.deepEqual([z.offen, z.text, z.zurueck, z.weiter], [true, 'Foto 1', false, false]);
  await page.click('#fgZu');
  const zu = await zustand();
  assert.deepEqual([zu.offen, zu.src], [false, null]);
});

test('stepping wraps around, and only the shown item\'s address is read', async () => {
  await zeige(5, 0, false);
  assert.deepEqual((await zustand()).gelesen, [0]);
  const schritte = [
    ['#fgZurueck', 'Foto 5 (5 von 5)'],
    ['#fgWeiter', 'Foto 1 (1 von 5)'],
    ['#fgWeiter', 'Foto 2 (2 von 5)'],
  ];
  for (const [knopf, text] of schritte) {
    await page.click(knopf);
    assert.equal((await zustand()).text, text);
  }
  const z = await zustand();
  assert.deepEqual([z.zurueck, z.weiter, z.gelesen], [true, true, [0, 4, 0, 1]]);
  // a start index of n shows the first photo
  await zeige(5, 5, false);
  assert.equal((await zustand()).text, 'Foto 1 (1 von 5)');
  await page.keyboard.press('Escape');
  assert.equal((await zustand()).offen, false);
  await page.evaluate(() => window.__rv.kern.fotogross.fgBlaettern(1));
  assert.equal((await zustand()).offen, false, 'Blättern ohne Liste tut nichts');
});

test('addresses flagged frei are released when replaced or closed; others stay', async () => {
  await page.evaluate(() => { window.__freigegeben.length = 0; });
  await zeige(3, 0, true);
  const erste = (await zustand()).src;
  await page.click('#fgWeiter');
  const zweite = (await zustand()).src;
  assert.deepEqual((await zustand()).frei, [erste]);
  await page.click('#fgZu');
  assert.deepEqual((await zustand()).frei, [erste, zweite]);
  await zeige(2, 0, false);
  await page.click('#fgWeiter');
  await page.click('#fgZu');
  assert.deepEqual((await zustand()).frei, [erste, zweite]);
});

test('a background click closes only after 600 ms; clicks on the photo never do', async () => {
  // a background click right after the opening (as the opening tap would be) is ignored
  await zeige(2, 0, false, true);
  assert.equal((await zustand()).offen, true, 'innerhalb von 600 ms bleibt die Ansicht offen');
  await page.waitForTimeout(650);
  await page.click('#fgBild');
  await page.click('#fgText');
  assert.equal((await zustand()).offen, true);
  await page.mouse.click(5, 300);
  assert.equal((await zustand()).offen, false);
  // stepping keeps the opening time: the view was not closed in between
  await zeige(2, 0, false);
  await page.waitForTimeout(650);
  await page.click('#fgWeiter');
  await page.mouse.click(5, 300);
  assert.equal((await zustand()).offen, false);
  assert.deepEqual(page.fehler, []);
});

test('an address that cannot be made leaves the caption, logs the reason and lets the user step on', async () => {
  await page.evaluate(() => {
    const kaputt = { text: 'Fehlt' };
    Object.defineProperty(kaputt, 'url', { get() { throw new Error('Fehlt in Projektdatei: fotos/x.jpg'); } });
    zeigeBilder([kaputt, { url: 'data:image/gif;base64,R0lGODlhAQABAAAAACw=', text: 'Da' }], 0);
  });
  let z = await zustand();
  assert.deepEqual([z.offen, z.text, z.src], [true, 'Fehlt (1 von 2)', null]);
  assert.match((await h.logZeilen(page)).slice(-1)[0], /\] Fehlt in Projektdatei: fotos\/x\.jpg$/);
  await page.click('#fgWeiter');
  z = await zustand();
  assert.equal(z.text, 'Da (2 von 2)');
  await page.click('#fgZu');
});
