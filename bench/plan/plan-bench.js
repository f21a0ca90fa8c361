// Benchmark of the 3D plan on a large generated site: 500 lines with 20,000 observations.
// Prints the scene build time, the vertex count, the label layer's time per frame and the
// time from selecting a line to its frame, each against its goal, measured in headless Chromium on the page served by rovena-dienst.
//
//   node bench/plan/plan-bench.js [BUILD_DIR]      (default: build/)
'use strict';
const os = require('node:os');
const path = require('node:path');
process.env.RV_BUILD = path.resolve(process.argv[2] || process.env.RV_BUILD || path.join(__dirname, '..', '..', 'build'));
const h = require('../../tests/page/plan-hilfe.js');

const LEITUNGEN = 500;
const JE_LEITUNG = 40;
const CODES = ['BAB', 'BAC', 'BAJ', 'BCA', 'BCC', 'BDB'];

// A deterministic pseudo-random sequence, so every run measures the same site.
let saat = 12345;
function zufall() {
  saat = (saat * 1103515245 + 12345) % 2147483648;
  return saat / 2147483648;
}

function projekt() {
  const leitungen = [];
  const schaechte = [];
  for (let i = 0; i < LEITUNGEN; i++) {
    const x = (i % 25) * 22;
    const y = Math.floor(i / 25) * 22;
    const knicke = 1 + (i % 3);
    const achse = [[x, y, -1.5]];
    for (let k = 1; k <= knicke + 1; k++) achse.push([x + k * 5 + zufall() * 2, y + (k % 2) * 4 * zufall(), -1.5 - k * 0.05]);
    const L = Number((achse.reduce((s, p, j) => (j ? s + Math.hypot(p[0] - achse[j - 1][0], p[1] - achse[j - 1][1], p[2] - achse[j - 1][2]) : 0), 0)).toFixed(2));
    const feststellungen = [];
    for (let j = 0; j < JE_LEITUNG; j++) {
      const station = Number((L * (j + 0.5) / JE_LEITUNG).toFixed(2));
      const code = CODES[j % CODES.length];
      const f = { station, code, text: code === 'BDB' ? (j % 12 === 5 ? 'Revisionsöffnung' : 'Bemerkung') : 'Riss', uhr: [Math.floor(zufall() * 12)] };
      if (j === 10) Object.assign(f, { code: 'AEC', wert1: 150 });
      if (j === 20) Object.assign(f, { code: 'AED', text: 'Werkstoff, PVC' });
      if (j === 30) Object.assign(f, { code: 'BDB', text: 'Materialwechsel auf Beton' });
      if (j % 7 === 0) f.klasse = 'ABC'[j % 3];
      feststellungen.push(f);
    }
    leitungen.push({
      id: 'H' + String(i).padStart(3, '0'), achse, inspektionslaenge: L, dn: 200, material: i % 2 ? 'STZ' : 'Beton',
      fliessrichtung: i % 3 ? 'mit' : 'gegen', feststellungen, abzweige: [{ basis: achse[1], spitze: [achse[1][0], achse[1][1] + 1, achse[1][2]] }],
    });
    schaechte.push({ name: 'S' + i, mitte: [x, y, 0], radius: 0.5, sohle: -1.6 });
  }
  return { name: 'Benchmark', leitungen, schaechte };
}

// CPU seconds used so far by the page's renderer and the GPU process (SwiftShader draws and
// uploads there). Wall time on a shared machine says little; CPU time is what the work costs.
async function cpuSekunden(cdp) {
  const { processInfo } = await cdp.send('SystemInfo.getProcessInfo');
  return processInfo.filter((p) => p.type === 'renderer' || p.type === 'GPU').reduce((s, p) => s + p.cpuTime, 0);
}

// Runs `code` (a function of the page, repeated n times inside it) and yields the median
// wall time of one run and the CPU time per run.
async function miss(page, cdp, n, code, vorher) {
  if (vorher) await page.evaluate(vorher);
  await page.evaluate(code, 2);
  const c0 = await cpuSekunden(cdp);
  const wand = await page.evaluate(code, n);
  const c1 = await cpuSekunden(cdp);
  return { wand, cpu: (c1 - c0) * 1000 / n };
}

(async () => {
  const p = projekt();
  const dienst = await h.starteDienst(h.packe(p, 'bench'));
  const browser = await h.starteBrowser();
  try {
    const page = await h.seiteMitProjekt(browser, dienst.adresse, { width: 1400, height: 900 });
    const cdp = await browser.newBrowserCDPSession();
    // One function in the page: repeat an operation n times, yield the median wall time.
    await page.evaluate(() => {
      window.__wiederhole = (f, n, vorlauf) => {
        const t = [];
        for (let i = 0; i < n; i++) { if (vorlauf) vorlauf(); const t0 = performance.now(); f(); t.push(performance.now() - t0); }
        t.sort((a, b) => a - b);
        return t[Math.floor(n / 2)];
      };
    });
    const bestand = await miss(page, cdp, 7, (n) => window.__wiederhole(buildMesh, n), () => { ANS.schrift = true; ANS.modus = 'bestand'; });
    const eckenBestand = await page.evaluate(() => window.__rv.state().vertCount);
    // The same without handing the array to WebGL: what the page itself spends.
    const ohneUpload = await miss(page, cdp, 7, (n) => window.__wiederhole(() => window.__rv.kern.szene.netzBauen(P, sel, ANS), n));
    const schaden = await miss(page, cdp, 5, (n) => window.__wiederhole(buildMesh, n), () => { ANS.modus = 'schaden'; });
    const eckenSchaden = await page.evaluate(() => window.__rv.state().vertCount);
    await page.evaluate(() => { ANS.modus = 'bestand'; buildMesh(); window.__rv.kern.render.draw(); });
    const labels = await miss(page, cdp, 40, (n) => window.__wiederhole(() => { window.__rv.kern.labels.labelSchicht(); document.body.getBoundingClientRect(); }, n));
    // While the camera turns every label moves: the layer as built and laid out per frame.
    const labelsBewegt = await miss(page, cdp, 40, (n) => window.__wiederhole(() => {
      cam.yaw += 0.003;
      window.__rv.kern.kamera.neueMatrix();
      window.__rv.kern.labels.labelSchicht();
      document.body.getBoundingClientRect();
    }, n));
    // The first frame after a rebuild also measures every label text once.
    const erstes = await miss(page, cdp, 3, (n) => window.__wiederhole(() => { window.__rv.kern.labels.LABEL_MASSE.forEach((m) => m.breiten.clear()); window.__rv.kern.labels.labelSchicht(); }, n));
    const zahl = await page.evaluate(() => {
      const liste = window.__rv.kern.labels.labelListe;
      return { alle: liste.length, sichtbar: liste.filter((e) => e.sichtbar).length };
    });
    const frame = await miss(page, cdp, 10, (n) => window.__wiederhole(window.__rv.kern.render.draw, n));
    // Selecting another line as a click does, up to the frame drawn and finished by the GPU,
    // with the side panel laid out.
    const auswahl = await miss(page, cdp, 10, (n) => {
      let i = 0;
      return window.__wiederhole(() => {
        i = (i + 37) % P.leitungen.length;
        selectLine(i);
        window.__rv.kern.render.draw();
        window.__rv.kern.render.gl.finish();
        document.body.getBoundingClientRect();
      }, n);
    });
    const feststellungen = p.leitungen.reduce((s, l) => s + l.feststellungen.length, 0);
    const zeile = (name, m, ziel, mehr) => console.log(`${name.padEnd(26)} CPU ${m.cpu.toFixed(1).padStart(7)} ms, Wandzeit ${m.wand.toFixed(1).padStart(7)} ms${mehr}` +
      (ziel ? ` · Ziel ${ziel} ms · Verhältnis (CPU) ${(m.cpu / ziel).toFixed(2)}` : ''));
    console.log(`Plan-Benchmark: ${p.leitungen.length} Leitungen, ${feststellungen} Feststellungen, ${p.schaechte.length} Schächte; Chromium headless (SwiftShader); Last ${os.loadavg()[0].toFixed(1)} auf ${os.cpus().length} Kernen`);
    zeile('buildMesh (Bestand)', bestand, 150, `, ${eckenBestand} Eckpunkte, ${(eckenBestand * 36 / 1048576).toFixed(0)} MB`);
    zeile('  davon ohne Hochladen', ohneUpload, 150, '');
    zeile('buildMesh (Schäden)', schaden, 150, `, ${eckenSchaden} Eckpunkte`);
    zeile('Beschriftungen je Frame', labels, 8, `, ${zahl.alle} Beschriftungen, ${zahl.sichtbar} sichtbar`);
    zeile('  Kamera dreht sich', labelsBewegt, 8, ' (mit Layout der Beschriftungen)');
    zeile('Beschriftungen, 1. Frame', erstes, 8, ' (alle Textbreiten neu gemessen)');
    zeile('ganzer Frame (draw)', frame, 0, '');
    zeile('Leitung wählen bis Frame', auswahl, 50, '');
  } finally {
    await browser.close();
    dienst.stop();
  }
})().catch((e) => { console.error(e); process.exit(1); });
