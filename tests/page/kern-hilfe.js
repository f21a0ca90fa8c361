// Shared set-up of the page-core tests: projects packed with rv3d-packen from small
// folders, the headless serve mode on a free loopback port, a loopback relay that stands
// in for the shell's data address, and Debian's Chromium through playwright-core.
'use strict';
const { execFileSync } = require('node:child_process');
const crypto = require('node:crypto');
const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');

const { BUILD, starteBrowser, starteDienst } = require('./gemeinsam');

const tmpWurzel = fs.mkdtempSync(path.join(os.tmpdir(), 'rv-kern-'));
process.on('exit', () => fs.rmSync(tmpWurzel, { recursive: true, force: true }));
let zaehler = 0;

function tmpPfad(name) {
  return path.join(tmpWurzel, (++zaehler) + '-' + name);
}

// A project that the page can show: two lines, the first without video.
function projektBeschreibung(name = 'Kernprojekt') {
  return {
    name,
    leitungen: [
      { id: 'L1', achse: [[0, 0, 0], [10, 0, 0]], inspektionslaenge: 10, dn: 150, material: 'STZ' },
      { id: 'L2', achse: [[10, 0, 0], [10, 8, -0.2]], inspektionslaenge: 8.1, dn: 200, material: 'PVC',
        videos: [{ pfad: 'video/a.mp4', zuordnung: 'Test' }],
        feststellungen: [{ station: 2, code: 'BAB', text: 'Riss', foto: 'foto/b.jpg' }] },
    ],
  };
}

// Deterministic bytes, so that a block's content is known to the test.
function bytes(n, saat) {
  const b = Buffer.alloc(n);
  let x = saat >>> 0 || 1;
  for (let i = 0; i < n; i++) {
    x ^= x << 13; x >>>= 0; x ^= x >>> 17; x ^= x << 5; x >>>= 0;
    b[i] = x & 0xff;
  }
  return b;
}

// Writes the files ({name: Buffer|string|object}) into a new folder and packs it.
function packe(dateien, schalter = [], name = 'projekt.rv3d') {
  const ordner = tmpPfad('ordner');
  for (const [rel, inhalt] of Object.entries(dateien)) {
    const ziel = path.join(ordner, rel);
    fs.mkdirSync(path.dirname(ziel), { recursive: true });
    const daten = Buffer.isBuffer(inhalt) || typeof inhalt === 'string' ? inhalt : JSON.stringify(inhalt);
    fs.writeFileSync(ziel, daten);
  }
  const ziel = path.join(tmpPfad('rv3d'), name);
  fs.mkdirSync(path.dirname(ziel));
  execFileSync(path.join(BUILD, 'rv3d-packen'), [ordner, ziel, ...schalter], { stdio: 'pipe' });
  return ziel;
}

// The standard fixture: the project, a 3 MiB + 5 video in 1 MiB blocks and a photo.
function standardDateien(name) {
  return {
    'project.json': projektBeschreibung(name),
    'video/a.mp4': bytes(3 * 1048576 + 5, 7),
    'foto/b.jpg': bytes(4000, 9),
  };
}

function packeStandard(schalter = [], name) {
  return packe(standardDateien(name), ['--block-groesse', '1048576', ...schalter]);
}

// The demo project (target demo-projekt, part of every full build).
function demoProjekt() {
  const demo = path.join(BUILD, 'demo.rv3d');
  if (!fs.existsSync(demo)) throw new Error(demo + ' fehlt: erst das Ziel demo-projekt bauen');
  return demo;
}

function sha256(buf) {
  return crypto.createHash('sha256').update(buf).digest('hex');
}

// A loopback relay in front of one rovena-dienst at a time. The page is loaded through it
// and its /rv/ stands in for the shell's data address, so that the test can hand the page
// "another file" by switching the target. It records the endpoint requests it forwarded and
// can answer the endpoint badly on purpose.
function starteRelais() {
  const r = {
    ziel: null, // address of a rovena-dienst
    // 'weiter' | 'kaputt' (500, no JSON) | 'leer' (206 without bytes) | 'weg' (connection dropped)
    // | 'kappen' (a 206 shortened to `kappe` bytes, as the rv scheme's capped answers are)
    modus: 'weiter',
    kappe: 33554432,
    bereiche: [],
    anfragen: [],
  };
  const server = http.createServer((req, res) => {
    const endpunkt = req.url.startsWith('/rv/');
    if (endpunkt) r.anfragen.push(req.url);
    if (endpunkt && req.headers.range) r.bereiche.push(req.url + ' ' + req.headers.range);
    if (endpunkt && r.modus === 'weg') { req.socket.destroy(); return; }
    if (endpunkt && r.modus === 'kaputt') { res.writeHead(500); res.end('<html>kaputt</html>'); return; }
    if (endpunkt && r.modus === 'leer' && req.headers.range) {
      res.writeHead(206, { 'Content-Length': '0' }); res.end(); return;
    }
    const headers = req.headers.range ? { Range: req.headers.range } : {};
    const innen = http.request(new URL(req.url, r.ziel), { method: req.method, headers }, (antwort) => {
      const teil = /^bytes (\d+)-(\d+)\/(\d+)$/.exec(antwort.headers['content-range'] || '');
      if (endpunkt && r.modus === 'kappen' && antwort.statusCode === 206 && teil && teil[2] - teil[1] + 1 > r.kappe) {
        const letztes = Number(teil[1]) + r.kappe - 1;
        res.writeHead(206, { ...antwort.headers, 'content-range': `bytes ${teil[1]}-${letztes}/${teil[3]}`,
          'content-length': String(r.kappe) });
        let rest = r.kappe;
        antwort.on('data', (stueck) => {
          if (rest > 0) res.write(stueck.subarray(0, Math.min(rest, stueck.length)));
          rest -= stueck.length;
          if (rest <= 0) { res.end(); antwort.destroy(); }
        });
        return;
      }
      res.writeHead(antwort.statusCode, antwort.headers);
      antwort.pipe(res);
    });
    innen.on('error', () => { res.writeHead(502); res.end(); });
    innen.end();
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => {
    r.adresse = 'http://127.0.0.1:' + server.address().port + '/';
    r.basis = r.adresse + 'rv/';
    r.stop = () => new Promise((ok) => { server.closeAllConnections(); server.close(ok); });
    resolve(r);
  }));
}

// A page that records alerts; with `basis` it gets a bridge object as the shell injects it.
async function neueSeite(browser, adresse, { basis } = {}) {
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
  const page = await context.newPage();
  page.alerts = [];
  page.on('dialog', (d) => { page.alerts.push(d.message()); d.accept(); });
  page.fehler = [];
  page.on('pageerror', (e) => page.fehler.push(e.message));
  if (basis) {
    await page.addInitScript((b) => {
      window.APP_BRUECKE = {
        invoke: async () => null,
        adresse: (schema, pfad) => b + pfad,
      };
    }, basis);
  }
  await page.goto(adresse);
  await page.waitForFunction(() => window.__rv && window.__rv.state().log.length > 0);
  return page;
}

function logZeilen(page) {
  return page.evaluate(() => window.__rv.state().log);
}

// Waits until the log has more lines than `vorher` and one of the new ones matches.
async function warteAufZeile(page, muster, vorher) {
  const handle = await page.waitForFunction(([quelle, n]) => {
    const re = new RegExp(quelle);
    const neu = window.__rv.state().log.slice(n);
    return neu.find((z) => re.test(z)) || false;
  }, [muster.source, vorher], { timeout: 20000 });
  return handle.jsonValue();
}

// Opens a file through the file input; yields the line that ended the open.
async function oeffneDatei(page, pfad) {
  const vorher = (await logZeilen(page)).length;
  await page.setInputFiles('#datei', pfad);
  return warteAufZeile(page, /\] (Quelle: |FEHLER: )/, vorher);
}

// The class of the last log line in the box.
function letzteKlasse(page) {
  return page.evaluate(() => $('#log').lastElementChild.className);
}

function fmtMB(n) {
  return (n / 1048576).toFixed(1).replace('.', ',') + ' MB';
}

module.exports = {
  BUILD, starteBrowser, demoProjekt, tmpPfad, projektBeschreibung, bytes, packe, standardDateien, packeStandard,
  sha256, starteDienst, starteRelais, neueSeite, logZeilen, warteAufZeile, oeffneDatei,
  letzteKlasse, fmtMB,
};
