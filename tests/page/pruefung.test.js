// The integrity check: the button with its progress bar and log lines, verify's findings
// for damaged files in both modes, and what is read for a damaged block.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const h = require('./kern-hilfe');

let browser;
let dienst;
const MB = 1048576;
const VIDEO = 3 * MB + 5;

test.before(async () => {
  browser = await h.starteBrowser();
  dienst = await h.starteDienst(h.packeStandard());
});
test.after(async () => {
  await browser.close();
  dienst.stop();
});

// Clicks "Datei prüfen" and yields the line that ended the check with its class and the bar.
async function klickePruefen(page) {
  const vorher = (await h.logZeilen(page)).length;
  await page.click('#pruefen');
  const zeile = await h.warteAufZeile(page, /\] (Alle \d+ Dateien unversehrt|BESCHÄDIGT: |FEHLER: )/, vorher);
  const log = await h.logZeilen(page);
  assert.ok(log.slice(vorher).some((z) => z.endsWith('] Prüfe alle Dateien gegen Prüfsummen …')));
  const bar = await page.evaluate(() => ({ sichtbar: !$('#prog').hidden, wert: $('#prog').value }));
  return { zeile, klasse: await h.letzteKlasse(page), bar };
}

test('an intact file: the all-intact line, a full bar and rising progress', async () => {
  const page = await h.neueSeite(browser, dienst.adresse);
  assert.equal(await page.evaluate(() => $('#prog').hidden), true);
  await h.oeffneDatei(page, h.packeStandard());
  const r = await klickePruefen(page);
  assert.match(r.zeile, /^\[\d+\.\d\ds\] Alle 3 Dateien unversehrt \(\d+\.\d s\)$/);
  assert.equal(r.klasse, 'ok');
  assert.deepEqual(r.bar, { sichtbar: true, wert: 1 });
  const schritte = await page.evaluate(async () => {
    const f = [];
    await window.__rv.kern.pruefung.verify(window.__rv.state().RV, (x) => f.push(x));
    return f;
  });
  // one report per block of the video and one per other entry, rising to 1
  assert.equal(schritte.length, 4 + 2);
  assert.ok(schritte.every((x, i) => i === 0 || x > schritte[i - 1]), String(schritte));
  assert.equal(schritte.at(-1), 1);
  await page.context().close();
});

test('findings of the check, in manifest order', async () => {
  const page = await h.neueSeite(browser, dienst.adresse);
  const faelle = [
    { schalter: ['--block-kaputt', 'video/a.mp4:3'], fehler: ['video/a.mp4: Block 3 beschädigt'] },
    { schalter: ['--block-kaputt', 'video/a.mp4:4'], fehler: ['video/a.mp4: Block 4 beschädigt'] },
    { schalter: ['--groesse-falsch', 'foto/b.jpg'], fehler: ['foto/b.jpg: Größe falsch oder fehlt'] },
    { schalter: ['--ohne', 'foto/b.jpg'], fehler: ['foto/b.jpg: Größe falsch oder fehlt'] },
    { schalter: ['--digest-gross', 'foto/b.jpg'], fehler: ['foto/b.jpg: Prüfsumme falsch'] },
    { schalter: ['--digest-gross', 'video/a.mp4'], fehler: ['video/a.mp4: Block 1 beschädigt'] },
    { schalter: ['--block-kaputt', 'video/a.mp4:2', '--groesse-falsch', 'foto/b.jpg', '--digest-gross', 'project.json'],
      fehler: ['video/a.mp4: Block 2 beschädigt', 'foto/b.jpg: Größe falsch oder fehlt', 'project.json: Prüfsumme falsch'] },
  ];
  for (const f of faelle) {
    const was = f.schalter.join(' ');
    const zeile = await h.oeffneDatei(page, h.packeStandard(f.schalter));
    assert.match(zeile, /\] Quelle: /, was);
    const reihenfolge = await page.evaluate(() => window.__rv.state().RV.manifest.dateien.map((d) => d.pfad));
    const erwartet = [...f.fehler].sort((a, b) => reihenfolge.indexOf(a.split(':')[0]) - reihenfolge.indexOf(b.split(':')[0]));
    assert.deepEqual(await page.evaluate(() => window.__rv.verify()), erwartet, was);
    const r = await klickePruefen(page);
    assert.ok(r.zeile.endsWith('] BESCHÄDIGT: ' + erwartet.join('; ')), was + ': ' + r.zeile);
    assert.equal(r.klasse, 'err', was);
    assert.ok(r.bar.sichtbar && r.bar.wert < 1, was + ': ' + r.bar.wert);
  }
  await page.context().close();
});

test('manifests the check cannot trust or use', async () => {
  const page = await h.neueSeite(browser, dienst.adresse);
  await h.oeffneDatei(page, h.packeStandard());
  // an empty list: nothing to check, all intact
  await page.evaluate(() => { window.__rv.state().RV.manifest.dateien = []; });
  assert.match((await klickePruefen(page)).zeile, /\] Alle 0 Dateien unversehrt \(\d+\.\d s\)$/);

  // fewer block digests than blocks: the unlisted bytes are not passed as intact
  await h.oeffneDatei(page, h.packeStandard());
  const ohneLetzten = await page.evaluate(() => {
    const d = window.__rv.state().RV.manifest.dateien.find((x) => x.pfad === 'video/a.mp4');
    d.bloecke.pop();
    return window.__rv.verify();
  });
  assert.deepEqual(ohneLetzten, ['video/a.mp4: Prüfsummen decken nicht die ganze Datei ab']);

  // no list at all: the check cannot run and says so
  await page.evaluate(() => { delete window.__rv.state().RV.manifest.dateien; });
  const r = await klickePruefen(page);
  assert.ok(r.zeile.endsWith('] FEHLER: Manifest ohne Dateiliste – Prüfung nicht möglich'), r.zeile);
  assert.equal(r.klasse, 'err');
  await page.context().close();
});

test('app mode: a damaged third block ends that entry; a lost endpoint ends the check with an error', async () => {
  const datei = h.packeStandard(['--block-kaputt', 'video/a.mp4:3']);
  const d = await h.starteDienst(datei);
  const r = await h.starteRelais();
  r.ziel = d.adresse;
  try {
    const page = await h.neueSeite(browser, r.adresse, { basis: r.basis });
    await h.warteAufZeile(page, /\] 3D: /, 0);
    r.bereiche.length = 0;
    const ergebnis = await klickePruefen(page);
    assert.ok(ergebnis.zeile.endsWith('] BESCHÄDIGT: video/a.mp4: Block 3 beschädigt'), ergebnis.zeile);
    // the panel's video element asks for open-ended ranges of its own; the check asks closed ones
    const video = r.bereiche.filter((b) => /^\/rv\/e\/video%2Fa\.mp4 bytes=\d+-\d+$/.test(b));
    // blocks 1 to 3 are read, block 4 is not
    assert.deepEqual(video, [
      '/rv/e/video%2Fa.mp4 bytes=0-1048575',
      '/rv/e/video%2Fa.mp4 bytes=1048576-2097151',
      '/rv/e/video%2Fa.mp4 bytes=2097152-3145727',
    ]);
    const fortschritt = await page.evaluate(async () => {
      const f = [];
      await window.__rv.kern.pruefung.verify(window.__rv.state().RV, (x) => f.push(x));
      return f.at(-1) * window.__rv.state().RV.manifest.dateien.reduce((s, x) => s + x.groesse, 0);
    });
    // the two good blocks and the other entries count, the damaged entry's rest does not
    const gesamt = await page.evaluate(() => window.__rv.state().RV.manifest.dateien.reduce((s, x) => s + x.groesse, 0));
    assert.equal(Math.round(fortschritt), gesamt - VIDEO + 2 * MB);

    r.modus = 'weg';
    const weg = await klickePruefen(page);
    assert.match(weg.zeile, /\] FEHLER: Lesefehler in Projektdatei: (project\.json|foto\/b\.jpg|video\/a\.mp4)$/);
    assert.equal(weg.klasse, 'err');
    await page.context().close();
  } finally {
    await r.stop();
    d.stop();
  }
});
