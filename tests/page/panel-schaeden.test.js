'use strict';
// Damage classes: classes and colours, the class filter and its transitions, counts and the
// hint, badges and fading in the observation list, photo thumbnails in the plan (placement,
// overlap, behind the camera, tap), and the release of cached object URLs.

const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');
const h = require('./panel-hilfe');

function mitKlassen() {
  return {
    name: 'Schäden',
    leitungen: [
      {
        id: 'S-1', achse: [[0, 0, -1.5], [20, 0, -1.5]], inspektionslaenge: 20, dn: 150, material: 'STZ',
        feststellungen: [
          { station: 2, code: 'BAB', text: 'Riss', klasse: 'A', foto: 'fotos/f0.jpg', uhr: [12] },
          { station: 2.05, code: 'BAJ', text: 'Versatz', klasse: ' b ', foto: 'fotos/f1.jpg', uhr: [12] },
          { station: 10, code: 'BCA', text: 'Anschluss', klasse: 'D', foto: 'fotos/f2.jpg', uhr: [12] },
          { station: 14, code: 'BAC', text: 'Bruch', klasse: 'C' },
          { station: 18, code: 'BDB', text: 'Bemerkung', foto: 'fotos/f4.png', uhr: [12] },
        ],
      },
      {
        id: 'S-2', achse: [[0, 5, -1.5], [10, 5, -1.5]], inspektionslaenge: 10, dn: 150, material: 'STZ',
        feststellungen: [{ station: 3, code: 'BAB', text: 'Riss', klasse: 'B', foto: 'fotos/f0.jpg' }],
      },
      {
        // straight: the tube has rings only at its ends, so near the middle only spheres are drawn
        id: 'S-3', achse: [[0, 10, -1.5], [10, 10, -1.5]], inspektionslaenge: 10, dn: 150,
        feststellungen: [{ station: 3, code: 'BAB', text: 'Riss', klasse: 'D' }, { station: 7, code: 'BAB', text: 'Riss' }],
      },
    ],
  };
}

function ohneKlassen() {
  return {
    name: 'Ohne Klassen',
    leitungen: [{
      id: 'O-1', achse: [[0, 0, -1], [8, 0, -1]], inspektionslaenge: 8, dn: 150,
      feststellungen: [{ station: 2, code: 'BAB', text: 'Riss' }, { station: 4, code: 'XYZ', text: 'Sonstiges' }],
    }],
  };
}

// One line with 650 observations, classes A, B, C and none in turn.
function langeListe() {
  const feststellungen = [];
  for (let i = 0; i < 650; i++) feststellungen.push({ station: i * 0.1, code: 'BAB', text: 'Riss ' + i, klasse: ['A', 'B', 'C', null][i % 4] });
  return {
    name: 'Lange Liste',
    leitungen: [{ id: 'L-1', achse: [[0, 0, -1], [70, 0, -1]], inspektionslaenge: 70, dn: 150, feststellungen }],
  };
}

let b, d, dateiKlassen, dateiOhne, dateiLang;

before(async () => {
  const o = h.neuerOrdner('schaeden');
  h.jpeg(path.join(o, 'fotos/f0.jpg'), 'red');
  h.jpeg(path.join(o, 'fotos/f1.jpg'), 'orange');
  h.jpeg(path.join(o, 'fotos/f2.jpg'), 'blue');
  h.jpeg(path.join(o, 'fotos/f4.png'), 'white');
  dateiKlassen = h.packe(o, mitKlassen(), path.join(h.neuerOrdner('schaeden-datei'), 'klassen.rv3d'));
  dateiOhne = h.packe(h.neuerOrdner('schaeden-ohne'), ohneKlassen(), path.join(h.neuerOrdner('schaeden-datei'), 'ohne.rv3d'));
  dateiLang = h.packe(h.neuerOrdner('schaeden-lang'), langeListe(), path.join(h.neuerOrdner('schaeden-datei'), 'lang.rv3d'));
  d = await h.dienst(dateiKlassen);
  b = await h.browser();
});

after(async () => {
  if (b) await b.close();
  if (d) d.stop();
});

async function imModusSchaden() {
  const page = await h.seite(b);
  await h.oeffneApp(page, d.url);
  await page.click('[data-modus="schaden"]');
  return page;
}

function filter(page) {
  return page.evaluate(() => ({
    sk: { ...ANS.sk },
    aktiv: [...document.querySelectorAll('#skFilter [data-sk]')].filter((b) => b.classList.contains('active')).map((b) => b.dataset.sk),
  }));
}

test('classes, sphere colours, counts; the filter only in "Schäden"; the hint without classes', async () => {
  const page = await h.seite(b);
  await h.oeffneApp(page, d.url);
  assert.equal(await page.$eval('#skFilter', (f) => f.hidden), true);
  await page.click('[data-modus="schaden"]');
  const r = await page.evaluate(() => ({
    farben: P.leitungen[0].feststellungen.map((e) => window.__rv.haken('schadenFarbe')(e).map((x) => Math.round(x * 1000) / 1000)),
    knoepfe: [...document.querySelectorAll('#skFilter button')].map((b) => [b.textContent, b.title]),
    hinweis: document.querySelector('#skFilter .skHinweis'),
    sichtbar: getComputedStyle(document.querySelector('#skFilter [data-sk="alle"]')).display,
  }));
  assert.deepEqual(r.farben, [
    [0.9, 0.28, 0.3],            // A
    [0.96, 0.65, 0.14],          // " b " is class B
    [0.372, 0.78, 0.852],        // "D" is no class: the code's colour, paler
    [0.25, 0.75, 0.44],          // C
    [0.55, 0.62, 0.7],           // no class and a code without colour
  ]);
  assert.deepEqual(r.knoepfe, [
    ['Alle Feststellungen', 'Alle Feststellungen zeigen, auch Beobachtungen ohne Schadensklasse'],
    ['sehr stark (1)', 'Schadensklasse A: sehr stark'],
    ['mittel (2)', 'Schadensklasse B: mittel'],
    ['sehr gering (1)', 'Schadensklasse C: sehr gering'],
  ]);
  assert.equal(r.hinweis, null);
  assert.notEqual(r.sichtbar, 'none');
  // the filter sits right after the "Schäden" button
  assert.equal(await page.$eval('[data-modus="schaden"]', (b) => b.nextElementSibling.id), 'skFilter');

  await h.oeffneDatei(page, dateiOhne);
  const o = await page.evaluate(() => ({
    knoepfe: [...document.querySelectorAll('#skFilter button')].map((b) => b.textContent),
    hinweis: [document.querySelector('#skFilter .skHinweis').textContent, document.querySelector('#skFilter .skHinweis').title],
    farben: P.leitungen[0].feststellungen.map((e) => window.__rv.haken('schadenFarbe')(e).map((x) => Math.round(x * 1000) / 1000)),
  }));
  assert.deepEqual(o.knoepfe, ['Alle Feststellungen', 'sehr stark (0)', 'mittel (0)', 'sehr gering (0)']);
  assert.deepEqual(o.hinweis, ['Keine Schadensklassen in dieser Projektdatei',
    'Die Schadensklassen kommen aus der Kummert-XML (Feld HZ011). Projektdateien aus älteren Studio-Fassungen enthalten sie noch nicht.']);
  assert.deepEqual(o.farben, [[0.876, 0.452, 0.452], [0.55, 0.62, 0.7]]);
  assert.deepEqual(page.fehler, []);
  await page.close();
});

test('filter transitions', async () => {
  const page = await imModusSchaden();
  const alle = { A: true, B: true, C: true, beob: true };
  const schritte = [
    ['B', { A: false, B: true, C: false, beob: false }, ['B']],
    ['A', { A: true, B: true, C: false, beob: false }, ['A', 'B']],
    ['A', { A: false, B: true, C: false, beob: false }, ['B']],
    ['B', alle, ['alle']],
    ['C', { A: false, B: false, C: true, beob: false }, ['C']],
    ['alle', alle, ['alle']],
  ];
  assert.deepEqual(await filter(page), { sk: alle, aktiv: ['alle'] });
  for (const [klick, sk, aktiv] of schritte) {
    await page.click('#skFilter [data-sk="' + klick + '"]');
    assert.deepEqual(await filter(page), { sk, aktiv }, 'nach ' + klick);
  }
  await page.click('#skFilter [data-sk="A"]');
  const stil = await page.$eval('#skFilter [data-sk="A"]', (b) => [getComputedStyle(b).borderTopColor, getComputedStyle(b).backgroundColor]);
  // 35 % of #e5484d mixed into #192b40
  assert.deepEqual(stil, ['rgb(229, 72, 77)', 'rgb(96, 53, 69)']);
  const unsichtbar = await page.evaluate(() => P.leitungen[0].feststellungen.map((e) => window.__rv.haken('schadenFarbe')(e) === null));
  assert.deepEqual(unsichtbar, [false, true, true, true, true]);
  // the filter survives a mode change
  await page.click('[data-modus="bestand"]');
  await page.click('[data-modus="schaden"]');
  assert.deepEqual((await filter(page)).aktiv, ['A']);
  await page.close();
});

test('badges in every mode; fading only in "Schäden"', async () => {
  const page = await imModusSchaden();
  await page.click('#skFilter [data-sk="A"]');
  const liste = () => page.evaluate(() => [...document.querySelectorAll('#events .ev')].map((z) => {
    const b = z.querySelector('.skBadge');
    return [b ? b.textContent : '', getComputedStyle(z).opacity];
  }));
  assert.deepEqual(await liste(), [['A', '1'], ['B', '0.38'], ['', '0.38'], ['C', '0.38'], ['', '0.38']]);
  for (const modus of ['bestand', 'sanierung']) {
    await page.click('[data-modus="' + modus + '"]');
    assert.deepEqual(await liste(), [['A', '1'], ['B', '1'], ['', '1'], ['C', '1'], ['', '1']], modus);
  }
  assert.equal(await page.$eval('#events .skBadge', (b) => b.title), 'Schadensklasse A: sehr stark');
  // a new selection builds the list anew: one badge per classed row, still
  await page.click('#lines button[data-l="0"]');
  assert.equal(await page.$$eval('#events .skBadge', (l) => l.length), 3);
  await page.close();
});

test('a long observation list grows as it is scrolled, each row with its text, badge and fading', async () => {
  const page = await imModusSchaden();
  await h.oeffneDatei(page, dateiLang);
  await page.click('#skFilter [data-sk="A"]');
  const zeilen = () => page.$$eval('#events .ev', (l) => l.length);
  assert.ok(await zeilen() < 650, 'the first rows come at once, not all 650');
  // scrolled to the end again and again until no row is added
  let n = 0;
  for (let vorher = -1; n !== vorher;) {
    vorher = n;
    await page.evaluate(() => { const s = document.getElementById('seite'); s.scrollTop = s.scrollHeight; });
    await page.waitForFunction((m) => document.querySelectorAll('#events .ev').length > m || document.querySelectorAll('#events .ev').length === 650, n)
      .catch(() => {});
    n = await zeilen();
  }
  const liste = await page.evaluate(() => [...document.querySelectorAll('#events .ev')].map((z) => {
    const b = z.querySelector('.skBadge');
    return [z.querySelector('.evText').dataset.e, z.querySelector('.evText').textContent, b ? b.textContent : '', z.classList.contains('skBlass')];
  }));
  const soll = [];
  for (let i = 0; i < 650; i++) {
    const k = ['A', 'B', 'C', ''][i % 4];
    soll.push([String(i), k + (i * 0.1).toFixed(2).replace('.', ',') + ' m · BAB · Riss ' + i, k, k !== 'A']);
  }
  assert.deepEqual(liste, soll);
  // a mode change restyles the rows added late as well
  await page.click('[data-modus="bestand"]');
  assert.equal(await page.$$eval('#events .ev.skBlass', (l) => l.length), 0);
  await page.click('#events button[data-e="649"]');
  assert.equal(await page.$eval('#events button.sel', (b) => b.dataset.e), '649');
  assert.deepEqual(page.fehler, []);
  await page.close();
});

function bilder(page) {
  return page.evaluate(() => [...document.querySelectorAll('#sfotos .sfoto')].map((t) => ({
    e: Number(t.dataset.e), sichtbar: t.style.display !== 'none', titel: t.getAttribute('aria-label'),
    rahmen: getComputedStyle(t).borderTopColor,
  })));
}

test('thumbnails: visible photos of the selected line, earlier wins on overlap, a tap opens them', async () => {
  const page = await imModusSchaden();
  await page.click('#tTop');
  await h.naechsterFrame(page);
  let t = await bilder(page);
  assert.deepEqual(t.map((x) => [x.e, x.sichtbar]), [[0, true], [1, false], [2, true], [4, true]]);
  assert.deepEqual(t.map((x) => x.rahmen), ['rgb(229, 72, 77)', 'rgb(245, 165, 36)', 'rgb(159, 179, 200)', 'rgb(159, 179, 200)']);
  assert.equal(t[0].titel, '2,00 m · BAB · Riss · Schadensklasse A (sehr stark)');
  assert.equal(t[2].titel, '10,00 m · BCA · Anschluss');
  // the bottom centre sits 10 px above the anchor
  const lage = await page.evaluate(() => {
    const el = document.querySelector('#sfotos .sfoto');
    const r = el.getBoundingClientRect(), s = document.getElementById('sfotos').getBoundingClientRect();
    return [r.left + r.width / 2 - s.left - parseFloat(el.style.left), r.bottom - s.top - parseFloat(el.style.top), r.width];
  });
  assert.deepEqual(lage.map((x) => Math.round(x) || 0), [0, -10, 58]);

  // zoomed in far enough the two neighbours part
  await page.evaluate(() => { cam.dist = 0.5; cam.target = markerPos(P.leitungen[0], P.leitungen[0].feststellungen[0], 0.086); });
  await h.naechsterFrame(page);
  t = await bilder(page);
  assert.deepEqual(t.slice(0, 2).map((x) => x.sichtbar), [true, true]);

  await page.click('#tTop');
  await h.naechsterFrame(page);
  await page.click('#sfotos .sfoto[data-e="2"]');
  const offen = () => page.evaluate(() => ({ offen: !document.getElementById('fotoGross').hidden, text: document.getElementById('fgText').textContent }));
  assert.deepEqual(await offen(), { offen: true, text: 'S-1 · 10,00 m · BCA · Anschluss (3 von 4)' });
  await page.click('#fgWeiter');
  assert.equal((await offen()).text, 'S-1 · 18,00 m · BDB · Bemerkung (4 von 4)');
  await page.click('#fgZu');

  // filter on class A: one photo; the view steps through the visible ones only
  await page.click('#skFilter [data-sk="A"]');
  await h.naechsterFrame(page);
  assert.deepEqual((await bilder(page)).map((x) => x.e), [0]);
  await page.click('#sfotos .sfoto');
  assert.deepEqual(await offen(), { offen: true, text: 'S-1 · 2,00 m · BAB · Riss · Schadensklasse A (sehr stark)' });
  await page.click('#fgZu');

  // off with the symbols switch, and outside the mode
  await page.click('[data-schalter="symbole"]');
  await h.naechsterFrame(page);
  assert.equal((await bilder(page)).length, 0);
  assert.equal(await page.$eval('#skFilter', (f) => f.hidden), false, 'der Filter bleibt sichtbar');
  await page.click('[data-schalter="symbole"]');
  await h.naechsterFrame(page);
  assert.equal((await bilder(page)).length, 1);
  await page.click('[data-modus="bestand"]');
  await h.naechsterFrame(page);
  assert.equal((await bilder(page)).length, 0);
  assert.deepEqual(page.fehler, []);
  await page.close();
});

test('no thumbnail for a photo behind the camera', async () => {
  const page = await imModusSchaden();
  const blick = async (dahinter) => {
    await page.evaluate((dahinter) => {
      const l = P.leitungen[0];
      const p = markerPos(l, l.feststellungen[4], 0.086);
      const richtung = [Math.cos(cam.pitch) * Math.cos(cam.yaw), Math.cos(cam.pitch) * Math.sin(cam.yaw), Math.sin(cam.pitch)];
      // behind: the eye lies between the photo and the target, looking away from it
      cam.target = dahinter ? p.map((x, i) => x - richtung[i] * 10) : p;
      cam.dist = 5;
    }, dahinter);
    await h.naechsterFrame(page);
    return (await bilder(page)).find((x) => x.e === 4).sichtbar;
  };
  assert.equal(await blick(false), true);
  assert.equal(await blick(true), false);
  await page.close();
});

test('file mode: cached photo object URLs are released when another project opens', async () => {
  const page = await h.seite(b);
  await page.addInitScript(() => {
    window.__freigegeben = [];
    const echt = URL.revokeObjectURL.bind(URL);
    URL.revokeObjectURL = (u) => { window.__freigegeben.push(u); echt(u); };
  });
  await page.goto(d.url);
  await h.oeffneDatei(page, dateiKlassen);
  await page.evaluate(() => {
    window.__typen = [];
    const echt = RV.urlOf;
    RV.urlOf = (name, typ) => { window.__typen.push([name, typ]); return echt.call(RV, name, typ); };
  });
  await page.click('[data-modus="schaden"]');
  await h.naechsterFrame(page);
  const urls = await page.$$eval('#sfotos .sfoto img', (l) => l.map((i) => i.src));
  assert.equal(urls.length, 4);
  assert.ok(urls.every((u) => u.startsWith('blob:')));
  // one object URL per photo, PNG by its name
  assert.deepEqual(await page.evaluate(() => window.__typen), [
    ['fotos/f0.jpg', 'image/jpeg'], ['fotos/f1.jpg', 'image/jpeg'], ['fotos/f2.jpg', 'image/jpeg'], ['fotos/f4.png', 'image/png'],
  ]);
  await page.waitForFunction(() => [...document.querySelectorAll('#sfotos .sfoto')].filter((t) => t.style.display !== 'none')
    .every((t) => t.querySelector('img').naturalWidth === 64));
  // a tap shows the cached addresses; closing the view must not release them
  await page.click('#sfotos .sfoto[data-e="0"]');
  await page.click('#fgZu');
  assert.deepEqual(await page.evaluate(() => window.__freigegeben.filter((u) => u !== document.querySelector('#video').src)), []);
  await h.oeffneAppErneut(page);
  const frei = await page.evaluate(() => window.__freigegeben);
  for (const u of urls) assert.ok(frei.includes(u), u);
  await h.naechsterFrame(page);
  const neu = await page.$$eval('#sfotos .sfoto img', (l) => l.map((i) => i.src));
  assert.ok(neu.length === 4 && neu.every((u) => /\/rv\/e\/fotos%2F/.test(u)), neu.join());
  await page.close();
});

test('a sphere whose klasse is filled but no class is still drawn 1.15 times as large', async () => {
  const page = await h.seite(b);
  await h.oeffneApp(page, d.url);
  await page.evaluate(() => {
    // the balls as triangles, whose vertices are read here from the scene as built (the GPU
    // holds only what frames draw); the instances carry the same radii (plan-szene.test.js
    // compares both)
    window.__rv.kern.instanzen.instanzen.an = false;
  });
  await page.click('[data-modus="schaden"]');
  const radien = await page.evaluate(() => {
    const { netzDaten, netzN } = window.__rv.kern.szene;
    const v = netzDaten.subarray(0, netzN);
    const radius = (x0) => {
      const pts = [];
      for (let i = 0; i < v.length; i += 9) if (Math.abs(v[i + 1] - 10) < 1 && Math.abs(v[i] - x0) < 0.5) pts.push([v[i], v[i + 1], v[i + 2]]);
      const m = [0, 1, 2].map((k) => pts.reduce((s, p) => s + p[k], 0) / pts.length);
      return Math.max(...pts.map((p) => Math.hypot(p[0] - m[0], p[1] - m[1], p[2] - m[2])));
    };
    return [radius(3), radius(7)];
  });
  assert.ok(radien[1] > 0.05, JSON.stringify(radien));
  assert.ok(Math.abs(radien[0] / radien[1] - 1.15) < 0.001, JSON.stringify(radien));
  await page.close();
});

// A line with 1,500 photos: the thumbnails shown are exactly those the rule gives when every
// thumbnail is checked against every one placed before it; those wholly off the stage take
// their box but are not shown, the others stand on their anchors.
test('many photos on one line: the same thumbnails as checking every pair', async () => {
  const o = h.neuerOrdner('schaeden-viele');
  h.jpeg(path.join(o, 'fotos/f0.jpg'), 'red');
  const feststellungen = Array.from({ length: 1500 }, (_, j) => ({
    station: j * 0.04, code: 'BAB', text: 'Riss ' + j, klasse: 'ABC'[j % 3], foto: 'fotos/f0.jpg', uhr: [j % 12],
  }));
  const datei = h.packe(o, { name: 'Viele Fotos', leitungen: [{ id: 'V', achse: [[0, 0, 0], [30, 0, 0], [60, 20, 0]], inspektionslaenge: 66.06, dn: 200, feststellungen }] },
    path.join(h.neuerOrdner('schaeden-viele-datei'), 'viele.rv3d'));
  const dv = await h.dienst(datei);
  const page = await h.seite(b);
  try {
    await h.oeffneApp(page, dv.url);
    // A hidden thumbnail counts 56 px, a shown one its rendered size: made equal here, so that
    // the rule does not depend on what the frame before showed.
    await page.addStyleTag({ content: '#sfotos .sfoto { width: 56px; height: 56px; }' });
    await page.click('[data-modus="schaden"]');
    const kameras = [
      ['top view', () => document.getElementById('tTop').click()],
      ['close to the start', () => { cam.target = [2, 0, 0]; cam.dist = 3; cam.yaw = -1.2; cam.pitch = 0.4; }],
      ['along the line', () => { cam.target = [20, 0, 0]; cam.dist = 5; cam.yaw = Math.PI; cam.pitch = 0.15; }],
    ];
    for (const [fall, kamera] of kameras) {
      await page.evaluate((q) => (0, eval)(q)(), '(' + kamera + ')');
      await h.naechsterFrame(page);
      const r = await page.evaluate(() => {
        const lage = document.getElementById('sfotos');
        const k = window.__rv.kern.kamera.canvas.clientWidth / window.__rv.kern.kamera.canvas.width;
        const l = P.leitungen[sel];
        const els = [...lage.querySelectorAll('.sfoto')];
        const belegt = [];
        let falsch = 0, gezeigt = 0, draussen = 0, daneben = 0;
        for (const el of els) {
          const e = l.feststellungen[Number(el.dataset.e)];
          const p = project(markerPos(l, e, 1.15 * 0.1));
          let soll = false;
          if (p[2] > 0) {
            const x = p[0] * k, y = p[1] * k;
            const w = el.offsetWidth || 56, hh = el.offsetHeight || 56;
            const box = { l: x - w / 2, r: x + w / 2, o: y - hh - 10, u: y - 10 };
            soll = !belegt.some((a) => box.l < a.r && box.r > a.l && box.o < a.u && box.u > a.o);
            if (soll) {
              belegt.push(box);
              const aus = box.r < -20 || box.l > lage.clientWidth + 20 || box.u < -20 || box.o > lage.clientHeight + 20;
              if (aus) draussen += el.style.visibility === 'hidden' ? 1 : 0;
              else {
                gezeigt++;
                if (el.style.visibility === 'hidden' || Math.abs(parseFloat(el.style.left) - x) > 0.06 || Math.abs(parseFloat(el.style.top) - y) > 0.06) daneben++;
              }
            }
          }
          if (soll !== (el.style.display !== 'none')) falsch++;
        }
        return { n: els.length, falsch, gezeigt, draussen, daneben, ausserhalbSoll: belegt.length - gezeigt };
      });
      assert.equal(r.n, 1500, fall);
      assert.equal(r.falsch, 0, fall + ': thumbnails shown or hidden against the rule');
      assert.ok(r.gezeigt > 0, fall + ': some thumbnails on the stage');
      assert.equal(r.daneben, 0, fall + ': thumbnails on the stage stand on their anchors');
      assert.equal(r.draussen, r.ausserhalbSoll, fall + ': those off the stage are not shown');
    }
    assert.deepEqual(page.fehler, []);
  } finally {
    await page.close();
    dv.stop();
  }
});
