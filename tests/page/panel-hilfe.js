'use strict';
// Shared pieces of the side-panel page tests: real projects packed with rv3d-packen, served by
// rovena-dienst on 127.0.0.1, opened in headless Debian Chromium.

const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const { BUILD, starteBrowser, starteDienst } = require('./gemeinsam');

function neuerOrdner(name) {
  return fs.mkdtempSync(path.join(os.tmpdir(), 'rv-' + name + '-'));
}

function ffmpeg(args) {
  execFileSync('ffmpeg', ['-hide_banner', '-loglevel', 'error', '-y', ...args]);
}

// A small JPEG of one colour.
function jpeg(ziel, farbe = 'red') {
  fs.mkdirSync(path.dirname(ziel), { recursive: true });
  ffmpeg(['-f', 'lavfi', '-i', 'color=c=' + farbe + ':size=64x48', '-frames:v', '1', ziel]);
}

// A short real H.264 video (160×120, 3 s).
function h264(ziel) {
  fs.mkdirSync(path.dirname(ziel), { recursive: true });
  ffmpeg(['-f', 'lavfi', '-i', 'testsrc=size=160x120:rate=10', '-t', '3', '-c:v', 'libx264',
    '-pix_fmt', 'yuv420p', '-movflags', '+faststart', ziel]);
}

// Packs a folder holding project.json (given as object) and the files it names.
function packe(ordner, projekt, ziel) {
  fs.writeFileSync(path.join(ordner, 'project.json'), JSON.stringify(projekt, null, 1));
  execFileSync(path.join(BUILD, 'rv3d-packen'), [ordner, ziel]);
  return ziel;
}

// rovena-dienst on a random port; its first output line names its address.
async function dienst(projektDatei) {
  const d = await starteDienst(projektDatei);
  return { url: d.adresse, stop: d.stop };
}

function browser() {
  return starteBrowser(['--autoplay-policy=no-user-gesture-required']);
}

// A new page that collects page errors; the test fails on any of them.
async function seite(b, breite = 1400, hoehe = 900) {
  const page = await b.newPage({ viewport: { width: breite, height: hoehe } });
  page.fehler = [];
  page.on('pageerror', (e) => page.fehler.push(e.message));
  return page;
}

async function warteAufProjekt(page, vorher = 0) {
  await page.waitForFunction((n) => {
    const s = window.__rv && window.__rv.state();
    return s && s.P && s.log.filter((z) => / 3D: /.test(z)).length > n;
  }, vorher, { timeout: 30000 });
}

// Opens the served project in app mode.
async function oeffneApp(page, url) {
  await page.goto(url + '#app');
  await warteAufProjekt(page);
}

// Opens a project file through the page's file input (file mode).
async function oeffneDatei(page, datei) {
  const vorher = await page.evaluate(() => window.__rv.state().log.filter((z) => / 3D: /.test(z)).length);
  await page.setInputFiles('#datei', datei);
  await warteAufProjekt(page, vorher);
}

// Asks the page to open the host's project again (as the host does on a hand-over).
async function oeffneAppErneut(page) {
  const vorher = await page.evaluate(() => window.__rv.state().log.filter((z) => / 3D: /.test(z)).length);
  await page.evaluate(() => window.__rv.open('app'));
  await warteAufProjekt(page, vorher);
}

async function logZeilen(page) {
  return page.evaluate(() => window.__rv.state().log);
}

// Waits until the plan drew at least one more frame (labels and thumbnails follow each frame).
async function naechsterFrame(page) {
  const n = await page.evaluate(() => window.__rv.state().frames);
  await page.evaluate(() => redraw());
  await page.waitForFunction((m) => window.__rv.state().frames > m, n);
}

module.exports = {
  BUILD, neuerOrdner, jpeg, h264, packe, dienst, browser, seite, oeffneApp, oeffneDatei,
  logZeilen, naechsterFrame, warteAufProjekt, oeffneAppErneut,
};
