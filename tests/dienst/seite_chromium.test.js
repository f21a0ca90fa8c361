// The page from rovena-dienst in the real browser: the served policy lets the page's inline
// core run and blocks everything else, pdf.js loads as a module with its worker and fonts, and
// the project is read from the same origin.
'use strict';
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { chromium } = require('playwright-core');
const { spawn, execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const DIENST = process.env.RV_DIENST;
const PACKEN = process.env.RV_PACKEN || '';

// A one-page PDF with text in a standard font, so pdf.js needs its font data.
function kleinesPdf(text) {
  const objekte = [
    '<< /Type /Catalog /Pages 2 0 R >>',
    '<< /Type /Pages /Kids [3 0 R] /Count 1 >>',
    '<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Contents 4 0 R ' +
      '/Resources << /Font << /F1 5 0 R >> >> >>',
    null,
    '<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>',
  ];
  const strom = `BT /F1 18 Tf 20 100 Td (${text}) Tj ET`;
  objekte[3] = `<< /Length ${strom.length} >>\nstream\n${strom}\nendstream`;
  let pdf = '%PDF-1.4\n';
  const stellen = [];
  objekte.forEach((o, i) => { stellen.push(pdf.length); pdf += `${i + 1} 0 obj\n${o}\nendobj\n`; });
  const xref = pdf.length;
  pdf += `xref\n0 ${objekte.length + 1}\n0000000000 65535 f \n`;
  for (const s of stellen) pdf += `${String(s).padStart(10, '0')} 00000 n \n`;
  pdf += `trailer\n<< /Size ${objekte.length + 1} /Root 1 0 R >>\nstartxref\n${xref}\n%%EOF\n`;
  return pdf;
}

let arbeit, dienst, basis, browser;

before(async () => {
  arbeit = fs.mkdtempSync(path.join(os.tmpdir(), 'rv-dienst-seite-'));
  const ordner = path.join(arbeit, 'projekt');
  fs.mkdirSync(path.join(ordner, 'doc'), { recursive: true });
  fs.writeFileSync(path.join(ordner, 'project.json'), JSON.stringify({ name: 'Seitentest', leitungen: [] }));
  fs.writeFileSync(path.join(ordner, 'doc', 'bericht.pdf'), kleinesPdf('Rohrbericht Haltung 7'));
  // Entries that would run if the page's origin alone decided
  fs.writeFileSync(path.join(ordner, 'boese.js'), 'window.__boese = 1;');
  fs.writeFileSync(path.join(ordner, 'boese.json'), 'window.__boeseJson = 1;');
  const datei = path.join(arbeit, 'seite.rv3d');
  if (PACKEN) {
    execFileSync(PACKEN, [ordner, datei]);
  } else {
    execFileSync('zip', ['-0', '-q', '-r', datei, 'project.json', 'doc', 'boese.js', 'boese.json'], { cwd: ordner });
  }
  dienst = spawn(DIENST, ['--port', '0', datei], { stdio: ['ignore', 'pipe', 'inherit'] });
  basis = await new Promise((gut, schlecht) => {
    let text = '';
    dienst.stdout.on('data', (d) => {
      text += d;
      if (text.includes('\n')) gut(text.split('\n')[0]);
    });
    dienst.on('exit', (code) => schlecht(new Error(`rovena-dienst endete mit ${code}`)));
  });
  browser = await chromium.launch({
    executablePath: '/usr/bin/chromium', headless: true,
    args: ['--headless=new', '--no-sandbox', '--enable-unsafe-swiftshader', '--disable-quic',
      '--no-first-run', '--disable-background-networking', '--disable-component-update',
      '--disable-sync'],
  });
});

after(async () => {
  if (browser) await browser.close();
  if (dienst) dienst.kill('SIGTERM');
  fs.rmSync(arbeit, { recursive: true, force: true });
});

async function neueSeite() {
  const seite = await browser.newPage();
  const meldungen = [];
  seite.on('console', (m) => meldungen.push(m.text()));
  seite.on('pageerror', (e) => meldungen.push(String(e)));
  await seite.goto(basis, { waitUntil: 'load' });
  return { seite, meldungen };
}

test('der eingebettete Kern läuft unter der Richtlinie, ein fremdes Inline-Skript nicht', async () => {
  const { seite, meldungen } = await neueSeite();
  // `$` is the core's first helper: it exists only when the hashed inline script ran.
  assert.equal(await seite.evaluate(() => typeof $), 'function');
  assert.deepEqual(meldungen.filter((m) => /Content Security Policy/i.test(m)), []);

  const fremd = await seite.evaluate(async () => {
    const verletzt = new Promise((gut) => document.addEventListener('securitypolicyviolation',
      (e) => gut(e.violatedDirective), { once: true }));
    const s = document.createElement('script');
    s.textContent = 'window.__fremd = 1;';
    document.body.appendChild(s);
    return { lief: window.__fremd === 1, direktive: await verletzt };
  });
  assert.deepEqual(fremd, { lief: false, direktive: 'script-src-elem' });
  await seite.close();
});

test('pdf.js lädt als Modul mit Worker und Schriften und liest eine PDF aus dem Projekt', async () => {
  const { seite, meldungen } = await neueSeite();
  const ergebnis = await seite.evaluate(async () => {
    const pdfjs = await import('/pdfjs/pdf.min.js');
    pdfjs.GlobalWorkerOptions.workerSrc = '/pdfjs/pdf.worker.min.js';
    const daten = await (await fetch('/rv/e/doc%2Fbericht.pdf')).arrayBuffer();
    const dok = await pdfjs.getDocument({ data: daten, standardFontDataUrl: '/pdfjs/standard_fonts/',
      isEvalSupported: false }).promise;
    const blatt = await dok.getPage(1);
    const text = (await blatt.getTextContent()).items.map((i) => i.str).join('');
    const ansicht = blatt.getViewport({ scale: 1 });
    const leinwand = document.createElement('canvas');
    leinwand.width = ansicht.width;
    leinwand.height = ansicht.height;
    const ctx = leinwand.getContext('2d');
    await blatt.render({ canvasContext: ctx, viewport: ansicht }).promise;
    const pixel = ctx.getImageData(0, 0, leinwand.width, leinwand.height).data;
    let dunkel = 0;
    for (let i = 3; i < pixel.length; i += 4) if (pixel[i] > 128) dunkel++;
    return { seiten: dok.numPages, text, dunkel };
  });
  assert.equal(ergebnis.seiten, 1);
  assert.equal(ergebnis.text, 'Rohrbericht Haltung 7');
  assert.ok(ergebnis.dunkel > 50, `gezeichnete Pixel: ${ergebnis.dunkel}`);
  assert.deepEqual(meldungen.filter((m) => /Content Security Policy|standardFontDataUrl|Failed/i.test(m)), []);
  await seite.close();
});

test('Einträge des Projekts laufen nie als Skript, auch nicht vom eigenen Ursprung', async () => {
  const { seite, meldungen } = await neueSeite();
  const ergebnis = await seite.evaluate(async () => {
    const versuche = async (src) => {
      const verletzt = new Promise((gut) => document.addEventListener('securitypolicyviolation',
        (e) => gut(e.violatedDirective), { once: true }));
      const fertig = new Promise((gut) => {
        const s = document.createElement('script');
        s.src = src;
        s.onload = () => gut('geladen');
        s.onerror = () => gut('abgelehnt');
        document.body.appendChild(s);
      });
      return { direktive: await verletzt, ausgang: await fertig };
    };
    const js = await versuche('/rv/e/boese.js');
    const json = await versuche('/rv/e/boese.json');
    const antwort = await fetch('/rv/e/boese.js');
    return { js, json, lief: window.__boese === 1 || window.__boeseJson === 1,
      nosniff: antwort.headers.get('x-content-type-options') };
  });
  assert.deepEqual(ergebnis, {
    js: { direktive: 'script-src-elem', ausgang: 'abgelehnt' },
    json: { direktive: 'script-src-elem', ausgang: 'abgelehnt' },
    lief: false, nosniff: 'nosniff' });
  // The page's own feature modules did run, and the browser found its icon.
  assert.deepEqual(await seite.evaluate(() => [typeof window.__rvGeschosse, typeof window.__rvDok]),
    ['object', 'object']);
  const symbol = await seite.evaluate(async () => {
    const link = document.querySelector('link[rel=icon]');
    const antwort = await fetch(link.href);
    return { status: antwort.status, typ: antwort.headers.get('content-type') };
  });
  assert.deepEqual(symbol, { status: 200, typ: 'image/svg+xml' });
  assert.deepEqual(meldungen.filter((m) => !/boese/.test(m)), []);
  await seite.close();
});

// Raw requests, as another program or a hostile page's browser would send them.
function frage(pfad, { methode = 'GET', kopf = {} } = {}) {
  const ziel = new URL(basis);
  return new Promise((gut, schlecht) => {
    const anfrage = require('node:http').request({
      host: '127.0.0.1', port: ziel.port, path: pfad, method: methode,
      headers: { Host: ziel.host, ...kopf },
    }, (antwort) => {
      const teile = [];
      antwort.on('data', (t) => teile.push(t));
      antwort.on('end', () => gut({ status: antwort.statusCode, kopf: antwort.headers, koerper: Buffer.concat(teile) }));
    });
    anfrage.on('error', schlecht);
    anfrage.end();
  });
}

test('jede Antwort des Dienstes sagt nosniff, auch jede Ablehnung', async () => {
  const faelle = [
    ['/', {}, 200],
    ['/gibt-es-nicht', {}, 404],
    ['/', { methode: 'OPTIONS' }, 204],
    ['/', { methode: 'POST' }, 405],
    ['/rv/index', {}, 200],
    ['/rv/e/fehlt.jpg', {}, 404],
    ['/rv/index', { kopf: { Origin: 'http://evil.example' } }, 403],
    ['/rv/index', { kopf: { Host: 'evil.example' } }, 403],
  ];
  for (const [pfad, wie, status] of faelle) {
    const a = await frage(pfad, wie);
    assert.equal(a.status, status, `${pfad} ${JSON.stringify(wie)}`);
    assert.equal(a.kopf['x-content-type-options'], 'nosniff', `${pfad} ${JSON.stringify(wie)}`);
  }
});

test('/favicon.ico ist das Symbol der Anwendung', async () => {
  const ico = await frage('/favicon.ico');
  const svg = await frage('/favicon.svg');
  assert.equal(ico.status, 200);
  assert.equal(ico.kopf['content-type'], 'image/svg+xml');
  assert.ok(ico.koerper.includes('<svg'), String(ico.koerper).slice(0, 100));
  assert.deepEqual(ico.koerper, svg.koerper);
});
