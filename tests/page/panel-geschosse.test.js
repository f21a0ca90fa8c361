'use strict';
// Storeys: usable entries, closed and open outlines, colours bottom-up, house names, labels
// and their tooltips, and the two switches.

const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');
const h = require('./panel-hilfe');

const RECHTECK = [[2, 2, 0], [9, 2, 0], [9, 7, 0], [2, 7, 0]];
const VERSCHOBEN = RECHTECK.map(([x, y, z]) => [x + 20, y, z]);

function projekt() {
  return {
    name: 'Stockwerke',
    gebaeude: [
      RECHTECK.concat([[2, 2.004, 0]]),       // closed: the first point repeated (within 1 cm)
      RECHTECK,                                // the same outline, open
      VERSCHOBEN,
      VERSCHOBEN,
    ],
    geschosse: [
      { gebaeude: 0, name: ' 7b ', stockwerke: [{ name: 'OG', boden: 2.8, lichteHoehe: 2.5 }, { name: 'EG', boden: 0, lichteHoehe: 2.6 }, { name: 'KG', boden: -2.65, lichteHoehe: 2.4 }] },
      { gebaeude: 1, name: '7b', stockwerke: [{ name: 'OG', boden: 2.8, lichteHoehe: 2.5 }, { name: 'EG', boden: 0, lichteHoehe: 2.6 }, { name: 'KG', boden: -2.65, lichteHoehe: 2.4 }] },
      { gebaeude: 2, name: 'Nebengebäude', stockwerke: [{ name: 'EG', boden: 0, lichteHoehe: 2.2, platte: 0.2 }] },
      { gebaeude: 3, stockwerke: [{ name: 'EG', boden: 0, lichteHoehe: 2.2 }] },
      { gebaeude: 9, name: 'ohne Umriss', stockwerke: [{ name: 'EG', boden: 0, lichteHoehe: 2 }] },
      { gebaeude: 2, name: 'leer', stockwerke: [] },
    ],
    leitungen: [{ id: 'G-1', achse: [[0, 0, -2], [12, 0, -2]], inspektionslaenge: 12, dn: 150, feststellungen: [] }],
  };
}

let b, d, page;

before(async () => {
  const datei = h.packe(h.neuerOrdner('geschosse'), projekt(), path.join(h.neuerOrdner('geschosse-datei'), 'geschosse.rv3d'));
  d = await h.dienst(datei);
  b = await h.browser();
  page = await h.seite(b);
  await h.oeffneApp(page, d.url);
});

after(async () => {
  if (b) await b.close();
  if (d) d.stop();
});

// The tubes one entry adds to the scene, recorded through stand-ins for the drawing primitives.
function netz(eintrag) {
  return page.evaluate((eintrag) => {
    const alle = P.geschosse;
    P.geschosse = [alle[eintrag]];
    const aufrufe = [];
    try {
      window.__rv.haken('geschossNetz')((pts, r, farbe) => aufrufe.push(['line', pts, r, farbe]),
        (a, b2, r, farbe, seiten) => aufrufe.push(['cyl', a, b2, r, farbe, seiten]));
    } finally {
      P.geschosse = alle;
    }
    return aufrufe;
  }, eintrag);
}

test('usable entries and house names', async () => {
  const r = await page.evaluate(() => {
    const geschossListe = window.__rv.haken('geschossListe');
    const { hausName } = window.__rvGeschosse;
    return {
      liste: geschossListe().map((g) => P.geschosse.indexOf(g)),
      namen: geschossListe().map(hausName),
      sonst: [hausName({ name: '4' }), hausName({ name: '12A' }), hausName({ name: '12ab' }), hausName({ name: '' }), hausName({})],
    };
  });
  assert.deepEqual(r.liste, [0, 1, 2, 3]);
  assert.deepEqual(r.namen, ['Haus 7b', 'Haus 7b', 'Nebengebäude', 'Gebäude']);
  assert.deepEqual(r.sonst, ['Haus 4', 'Haus 12A', '12ab', 'Gebäude', 'Gebäude']);
});

test('closed and open outlines draw the same frame; storeys are coloured bottom-up', async () => {
  const zu = await netz(0);
  const offen = await netz(1);
  // the closing point of the closed outline lies 4 mm off the first one; compare to the centimetre
  const runde = (a) => JSON.stringify(a, (k, v) => (typeof v === 'number' ? Math.round(v * 100) / 100 : v));
  assert.equal(runde(zu), runde(offen));
  // per storey: floor ring, ceiling ring, four corner posts
  assert.equal(offen.length, 3 * (2 + 4));
  const boden = offen.filter((a) => a[0] === 'line' && a[2] === 0.03);
  assert.deepEqual(boden.map((a) => [a[1][0][2], a[3]]), [
    [-2.65, [0.62, 0.72, 0.86]],
    [0, [0.95, 0.8, 0.55]],
    [2.8, [0.7, 0.9, 0.7]],
  ]);
  assert.equal(boden[0][1].length, 5, 'Ring mit Schlusspunkt');
  const decke = offen.filter((a) => a[0] === 'line' && a[2] === 0.02).map((a) => Math.round(a[1][0][2] * 100) / 100);
  assert.deepEqual(decke, [-0.25, 2.6, 5.3]);
  const pfosten = offen.filter((a) => a[0] === 'cyl');
  assert.deepEqual(pfosten[0].slice(1), [[2, 2, -2.65], [2, 2, -2.65 + 2.4], 0.018, [0.62, 0.72, 0.86], 5]);
});

test('labels: text, tooltip, the same point for closed and open outlines, and the switches', async () => {
  await h.naechsterFrame(page);
  const labels = () => page.$$eval('#labels span.geschoss', (l) => l.map((s) => ({
    text: s.textContent, titel: s.title, left: s.style.left, top: s.style.top,
  })));
  const l = await labels();
  const texte = l.map((x) => x.text);
  assert.deepEqual(texte, ['Haus 7b · OG', 'Haus 7b · EG', 'Haus 7b · KG', 'Haus 7b · OG', 'Haus 7b · EG', 'Haus 7b · KG',
    'Nebengebäude · EG', 'Gebäude · EG']);
  assert.equal(l[2].titel, 'Haus 7b, KG: Fußboden -2,65 m, lichte Höhe 2,40 m');
  assert.equal(l[6].titel, 'Nebengebäude, EG: Fußboden 0,00 m, lichte Höhe 2,20 m');
  for (let i = 0; i < 3; i++) assert.deepEqual([l[i].left, l[i].top], [l[i + 3].left, l[i + 3].top], texte[i]);
  const style = await page.$eval('#labels span.geschoss', (s) => {
    const c = getComputedStyle(s);
    return [c.fontSize, c.fontWeight, c.color, c.textShadow, c.borderTopColor];
  });
  assert.deepEqual(style, ['11px', '700', 'rgb(231, 238, 251)', 'none', 'rgb(74, 98, 128)']);

  const ecken = await page.evaluate(() => window.__rv.state().vertCount);
  await page.click('[data-schalter="schrift"]');
  await h.naechsterFrame(page);
  assert.equal((await labels()).length, 0, 'Beschriftungen aus: keine Stockwerkslabels');
  assert.equal(await page.evaluate(() => window.__rv.state().vertCount), ecken, 'die Rahmen bleiben');
  await page.click('[data-schalter="schrift"]');
  await page.click('[data-schalter="geschosse"]');
  await h.naechsterFrame(page);
  assert.equal((await labels()).length, 0);
  const ohne = await page.evaluate(() => window.__rv.state().vertCount);
  assert.ok(ohne < ecken, 'Stockwerke aus: die Rahmen gehen');
  await page.click('[data-schalter="geschosse"]');
  await h.naechsterFrame(page);
  assert.equal((await labels()).length, 8);
  assert.deepEqual(page.fehler, []);
});
