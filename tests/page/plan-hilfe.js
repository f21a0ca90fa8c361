// Shared set-up of the plan's page tests: small projects packed with rv3d-packen, the headless
// serve mode on a free loopback port, and Debian's Chromium through playwright-core.
'use strict';
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const { BUILD, starteBrowser, starteDienst } = require('./gemeinsam');

let ordnerZaehler = 0;
const tmpWurzel = fs.mkdtempSync(path.join(os.tmpdir(), 'rv-plan-'));
process.on('exit', () => fs.rmSync(tmpWurzel, { recursive: true, force: true }));

// Packs a project description (and nothing else) into a .rv3d file; yields its path.
function packe(projekt, name = 'projekt') {
  const ordner = path.join(tmpWurzel, 'q' + (++ordnerZaehler));
  fs.mkdirSync(ordner);
  fs.writeFileSync(path.join(ordner, 'project.json'), JSON.stringify(projekt));
  const ziel = path.join(tmpWurzel, name + '-' + ordnerZaehler + '.rv3d');
  execFileSync(path.join(BUILD, 'rv3d-packen'), [ordner, ziel], { stdio: 'pipe' });
  return ziel;
}

function zahlDerZeilen(page, anfang) {
  return page.evaluate((a) => window.__rv.state().log.filter((z) => z.includes('] ' + a)).length, anfang);
}

// Waits until the page has logged one more line that starts with the text.
async function warteAufZeile(page, anfang, vorher) {
  await page.waitForFunction(([a, n]) => window.__rv && window.__rv.state().log.filter((z) => z.includes('] ' + a)).length > n,
    [anfang, vorher], { timeout: 60000 });
}

// A new page at the given size that has opened the served project (app mode).
async function seiteMitProjekt(browser, adresse, groesse = { width: 1200, height: 800 }) {
  const page = await browser.newPage({ viewport: groesse });
  page.on('dialog', (d) => d.dismiss());
  await page.goto(adresse + '#app');
  await warteAufZeile(page, '3D:', 0);
  await naechsterFrame(page);
  return page;
}

// Opens another project through the file input (file mode) and waits until it is shown.
async function oeffneDatei(page, pfad) {
  const vorher = await zahlDerZeilen(page, '3D:');
  await page.setInputFiles('#datei', pfad);
  await warteAufZeile(page, '3D:', vorher);
  await naechsterFrame(page);
}

// Resolves after the next plan frame has been drawn.
async function naechsterFrame(page) {
  await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
}

// A straight line along x from (x0, y, z) with the given length, and further keys.
function gerade(id, laenge, mehr = {}) {
  const { x0 = 0, y = 0, z = 0, ...rest } = mehr;
  return Object.assign({ id, achse: [[x0, y, z], [x0 + laenge, y, z]], inspektionslaenge: laenge, dn: 200, material: 'STZ' }, rest);
}

module.exports = { BUILD, starteBrowser, packe, starteDienst, seiteMitProjekt, oeffneDatei, naechsterFrame, gerade, tmpWurzel };
