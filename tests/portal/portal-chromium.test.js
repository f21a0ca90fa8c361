// A portal project end to end: nginx serves the demo project as the Auftragsplaner would,
// rovena-dienst opens it from a rovena: link, and the page in Chromium shows the plan, plays a
// video and checks the file. A link that expires afterwards fails only the requests it meets.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const h = require('../page/kern-hilfe');
const { startePortal, portalLink } = require('./portal-hilfe');

let browser;
let portal;
let dienst;
let datei;

test.before(async () => {
  const wurzel = h.tmpPfad('portal');
  fs.mkdirSync(wurzel);
  datei = path.join(wurzel, 'demo.rv3d');
  fs.copyFileSync(h.demoProjekt(), datei);
  portal = await startePortal(wurzel);
  browser = await h.starteBrowser();
  dienst = await h.starteDienst(portalLink(portal, 'demo.rv3d', 'Demo vom Portal.rv3d'));
});
test.after(async () => {
  if (browser) await browser.close();
  if (dienst) dienst.stop();
  if (portal) await portal.stop();
});

test('the page opens the portal project, shows the plan, plays a video and checks the file', async () => {
  const page = await h.neueSeite(browser, dienst.adresse + '#app');
  const offen = await h.warteAufZeile(page, /\] (3D: |FEHLER: )/, 0);
  assert.match(offen, /\] 3D: \d+ Leitungen, \d+ Eckpunkte, WebGL aktiv$/);
  const log = await h.logZeilen(page);
  assert.ok(log.some((z) => z.includes('Quelle: App (Doppelklick / Öffnen mit) · Demo vom Portal.rv3d (')), log.join('\n'));
  // nothing of the link's token shows in the page's log
  assert.ok(!log.some((z) => z.includes('geheim')), log.join('\n'));
  assert.ok(await page.$$eval('#lines > *', (z) => z.length) > 0);

  // the selected line's video plays from the portal, through the endpoint
  await page.waitForFunction(() => document.querySelector('#video').readyState >= 2, null, { timeout: 30000 });
  await page.evaluate(() => { const v = document.querySelector('#video'); v.muted = true; return v.play(); });
  await page.waitForFunction(() => document.querySelector('#video').currentTime > 0.3, null, { timeout: 30000 });

  const vorher = (await h.logZeilen(page)).length;
  await page.click('#pruefen');
  const zeile = await h.warteAufZeile(page, /\] (Alle \d+ Dateien unversehrt|BESCHÄDIGT: |FEHLER: )/, vorher);
  assert.match(zeile, /\] Alle \d+ Dateien unversehrt \(/);
  await page.screenshot({ path: path.join(h.BUILD, 'portal-chromium.png') });
  await page.context().close();
});

test('a link that expires while the project is open fails only the requests it meets', async () => {
  const rv = dienst.adresse + 'rv/';
  fs.writeFileSync(portal.sperre, '');
  try {
    const abgelehnt = await fetch(rv + 'e/' + encodeURIComponent('fotos/AK04_BAB_0230.jpg'));
    assert.equal(abgelehnt.status, 500);
    assert.deepEqual(await abgelehnt.json(), {
      fehler: 'Der Link ist abgelaufen oder ungültig. Bitte im Auftragsplaner erneut auf „Im Rovena Viewer öffnen“ tippen.',
    });
    // the project stays open: its index needs no request to the portal
    const index = await fetch(rv + 'index');
    assert.equal(index.status, 200);
    assert.equal((await index.json()).name, 'Demo vom Portal.rv3d');
  } finally {
    fs.rmSync(portal.sperre, { force: true });
  }
  const wieder = await fetch(rv + 'e/' + encodeURIComponent('fotos/AK04_BAB_0230.jpg'), { headers: { Range: 'bytes=0-9' } });
  assert.equal(wieder.status, 206);
  const idx = await (await fetch(rv + 'index')).json();
  const e = idx.eintraege['fotos/AK04_BAB_0230.jpg'];
  assert.deepEqual(Buffer.from(await wieder.arrayBuffer()), fs.readFileSync(datei).subarray(e.offset, e.offset + 10));
});
