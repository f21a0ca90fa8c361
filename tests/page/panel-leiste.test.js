'use strict';
// Toolbar and view modes: start state, switch texts, settings kept across opens, the storeys
// switch, labels with "Beschriftungen: AUS", and screenshots of every mode at two widths.

const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const h = require('./panel-hilfe');

const BILDER = process.env.RV_BILDER || path.join(os.tmpdir(), 'rv-panel-bilder');

function haus() {
  return {
    name: 'Haus mit Stockwerken',
    schaechte: [{ name: 'S1', mitte: [12, 0, 0], radius: 0.5, sohle: -2.2 }],
    gebaeude: [[[2, 2, 0], [9, 2, 0], [9, 7, 0], [2, 7, 0]]],
    geschosse: [{ gebaeude: 0, name: '4', stockwerke: [{ name: 'KG', boden: -2.6, lichteHoehe: 2.3 }, { name: 'EG', boden: 0, lichteHoehe: 2.5 }] }],
    leitungen: [
      {
        id: 'HA-1', achse: [[-1, 0, -1.8], [6, 0, -1.9], [6, 5, -2]], inspektionslaenge: 12, dn: 150, material: 'STZ',
        fliessrichtung: 'gegen',
        feststellungen: [
          { station: 2, code: 'BAB', text: 'Riss längs', klasse: 'A', uhr: [12] },
          { station: 5, code: 'AEC', text: 'Profiländerung', wert1: 100 },
          { station: 1, code: 'BDB', text: 'Revisionsöffnung' },
          { station: 9, code: 'BCA', text: 'Anschluss', uhr: [3] },
        ],
      },
      { id: 'HA-2', achse: [[0, 9, -1.5], [8, 9, -1.6]], inspektionslaenge: 8, dn: 125, material: 'PVC', fliessrichtung: 'mit', feststellungen: [] },
    ],
  };
}

function ohneStockwerke() {
  return {
    name: 'Ohne Stockwerke',
    leitungen: [{ id: 'K-1', achse: [[0, 0, -1], [10, 0, -1.2]], inspektionslaenge: 10, dn: 200, material: 'B', feststellungen: [] }],
  };
}

const START = {
  rohre: '3D-Rohre: AN', real: 'Material: technisch', schnitt: 'Schnitt: AUS', symbole: 'Schadenssymbole: AN',
  schrift: 'Beschriftungen: AN', geschosse: 'Stockwerke: AN', fotos: '📷 Umgebungsfotos: AN',
};
const UMGESCHALTET = {
  rohre: '3D-Rohre: AUS', real: 'Material: realistisch', schnitt: 'Schnitt: AN', symbole: 'Schadenssymbole: AUS',
  schrift: 'Beschriftungen: AUS', geschosse: 'Stockwerke: AUS', fotos: '📷 Umgebungsfotos: AUS',
};

let b, d, dateiHaus, dateiOhne;

before(async () => {
  const o1 = h.neuerOrdner('leiste-haus');
  dateiHaus = h.packe(o1, haus(), path.join(h.neuerOrdner('leiste'), 'haus.rv3d'));
  const o2 = h.neuerOrdner('leiste-ohne');
  dateiOhne = h.packe(o2, ohneStockwerke(), path.join(h.neuerOrdner('leiste'), 'ohne.rv3d'));
  d = await h.dienst(dateiHaus);
  b = await h.browser();
  fs.mkdirSync(BILDER, { recursive: true });
});

after(async () => {
  if (b) await b.close();
  if (d) d.stop();
});

function leiste(page) {
  return page.evaluate(() => ({
    sichtbar: !document.getElementById('leiste').hidden,
    schalter: Object.fromEntries([...document.querySelectorAll('[data-schalter]')].map((b) =>
      [b.dataset.schalter, { text: b.textContent, aktiv: b.classList.contains('active'), sichtbar: !b.hidden }])),
    modi: [...document.querySelectorAll('[data-modus]')].filter((b) => b.classList.contains('active')).map((b) => b.dataset.modus),
    innen: !document.getElementById('innenBtn').disabled,
    ans: window.__rv.state().ansicht,
  }));
}

test('hidden before a project; after the first open "Bestand" and the start values', async () => {
  const page = await h.seite(b);
  await page.goto(d.url);
  await page.waitForFunction(() => window.__rv && window.__rv.state());
  let l = await leiste(page);
  assert.equal(l.sichtbar, false);
  assert.equal(l.innen, false);
  assert.equal(await page.$eval('#overlay', (o) => o.textContent),
    'Ziehen: drehen · Rechte Maustaste oder Umschalt + Ziehen: verschieben · Rad: zoomen · 2 Finger: zoomen + verschieben · Antippen: Leitung wählen');
  await h.oeffneDatei(page, dateiHaus);
  l = await leiste(page);
  assert.equal(l.sichtbar, true);
  assert.equal(l.innen, true);
  assert.deepEqual(l.modi, ['bestand']);
  for (const [key, text] of Object.entries(START)) {
    assert.deepEqual(l.schalter[key], { text, aktiv: key !== 'real' && key !== 'schnitt', sichtbar: true }, key);
  }
  assert.deepEqual(page.fehler, []);
  await page.close();
});

test('every switch flips its text, class and setting; modes mark their button', async () => {
  const page = await h.seite(b);
  await h.oeffneApp(page, d.url);
  const vorher = await page.evaluate(() => window.__rv.state().vertCount);
  for (const key of Object.keys(START)) {
    await page.click('[data-schalter="' + key + '"]');
    const l = await leiste(page);
    assert.equal(l.schalter[key].text, UMGESCHALTET[key]);
    assert.equal(l.schalter[key].aktiv, key === 'real' || key === 'schnitt', key);
    assert.equal(l.ans[key], key === 'real' || key === 'schnitt', key);
  }
  assert.notEqual(await page.evaluate(() => window.__rv.state().vertCount), vorher, 'die Szene wurde neu gebaut');
  for (const modus of ['schaden', 'sanierung', 'bestand']) {
    await page.click('[data-modus="' + modus + '"]');
    const l = await leiste(page);
    assert.deepEqual(l.modi, [modus]);
    assert.equal(l.ans.modus, modus);
  }
  const titel = await page.evaluate(() => [...document.querySelectorAll('#leiste > button')].map((b) => [b.textContent, b.title]));
  assert.deepEqual(titel.slice(0, 3), [
    ['Bestand', 'Leitungen ohne Schadenssymbole'],
    ['Schäden', 'Feststellungen als Symbole am Rohr'],
    ['Sanierung', 'Geplante Sanierungsmaßnahmen'],
  ]);
  await page.close();
});

test('a switch changed before opening a second project keeps its state; no storeys, no switch', async () => {
  const page = await h.seite(b);
  await h.oeffneApp(page, d.url);
  await page.click('[data-schalter="schnitt"]');
  await page.click('[data-modus="schaden"]');
  await h.oeffneDatei(page, dateiOhne);
  const l = await leiste(page);
  assert.equal(l.schalter.schnitt.text, 'Schnitt: AN');
  assert.equal(l.ans.schnitt, true);
  assert.deepEqual(l.modi, ['schaden']);
  assert.equal(l.ans.geschosse, true, 'die Einstellung bleibt an');
  assert.equal(l.schalter.geschosse.sichtbar, false, 'aber ohne Stockwerke kein Schalter');
  await h.oeffneAppErneut(page);
  assert.equal((await leiste(page)).schalter.geschosse.sichtbar, true);
  await page.close();
});

test('"Beschriftungen: AUS" keeps start, end, manhole and change labels', async () => {
  const page = await h.seite(b);
  await h.oeffneApp(page, d.url);
  await page.click('#tTop');
  const texte = async () => {
    await h.naechsterFrame(page);
    return page.$$eval('#labels span', (l) => l.filter((s) => getComputedStyle(s).visibility !== 'hidden').map((s) => s.textContent));
  };
  const an = await texte();
  for (const t of ['HA-1 · DN 150 → 100', 'Revisionsöffnung 1,00 m', 'Haus 4 · KG']) assert.ok(an.includes(t), t + ' in ' + an);
  await page.click('[data-schalter="schrift"]');
  const aus = await texte();
  assert.deepEqual(aus.filter((t) => !/^(Start 0 m|Ende 12,00 m|Schacht S1|DN 100 ab 5,00 m)$/.test(t)), []);
  for (const t of ['Start 0 m', 'Ende 12,00 m', 'Schacht S1', 'DN 100 ab 5,00 m']) assert.ok(aus.includes(t), t);
  await page.close();
});

test('screenshots of every mode at 1400 × 900 and 800 × 900; the narrow layout', async () => {
  for (const breite of [1400, 800]) {
    const page = await h.seite(b, breite, 900);
    await h.oeffneApp(page, d.url);
    for (const modus of ['bestand', 'schaden', 'sanierung']) {
      await page.click('[data-modus="' + modus + '"]');
      await h.naechsterFrame(page);
      await page.screenshot({ path: path.join(BILDER, modus + '-' + breite + '.png') });
    }
    const r = await page.evaluate(() => {
      const knoepfe = [...document.querySelectorAll('#leiste > button:not([hidden])')];
      const l = document.getElementById('leiste').getBoundingClientRect();
      const buehne = document.getElementById('gl').getBoundingClientRect();
      const seite = document.getElementById('seite').getBoundingClientRect();
      return {
        zeilen: new Set(knoepfe.map((k) => Math.round(k.getBoundingClientRect().top))).size,
        rechts: Math.round(innerWidth - l.right),
        overlay: getComputedStyle(document.getElementById('overlay')).display,
        seiteUnten: seite.top >= buehne.bottom - 1,
      };
    });
    if (breite === 800) {
      assert.deepEqual(r, { zeilen: 1, rechts: 10, overlay: 'none', seiteUnten: true });
    } else {
      assert.ok(r.zeilen >= 1 && r.overlay !== 'none' && !r.seiteUnten, JSON.stringify(r));
    }
    assert.deepEqual(page.fehler, []);
    await page.close();
  }
  console.log('# Bildschirmfotos: ' + BILDER);
});
