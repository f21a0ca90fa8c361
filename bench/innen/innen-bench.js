// Benchmark of the interior view's pipe on a long line: 500 m with 400 observations, 60
// diameter and material changes and 40 planned measures. Prints the mesh build time and its
// vertex count, the script time of one frame while the camera drives, and whether the mesh
// was rebuilt while driving, each against its goal, in headless Chromium on the page served
// by rovena-dienst.
//
//   node bench/innen/innen-bench.js [BUILD_DIR]      (default: build/)
'use strict';
const os = require('node:os');
const path = require('node:path');
process.env.RV_BUILD = path.resolve(process.argv[2] || process.env.RV_BUILD || path.join(__dirname, '..', '..', 'build'));
const h = require('../../tests/page/plan-hilfe.js');
const { jeNachModus } = require('../kurz.js');

const LAENGE = 500;
const CODES = ['BAB', 'BAC', 'BAJ', 'BCA', 'BCC', 'BBA', 'BDB'];
const FARBEN = ['#4c8dff', '#e85a60', '#b06cff', '#9aa7b5', '#56d8ef'];

function projekt() {
  const feststellungen = [];
  for (let j = 0; j < 400; j++) {
    const station = Number((LAENGE * (j + 0.5) / 400).toFixed(2));
    const code = CODES[j % CODES.length];
    const text = j % 3 === 0 ? 'Riss ' + (j % 12) + ' - ' + ((j + 5) % 12) + ' Uhr' : code === 'BCA' ? 'Anschluss DN 150' : 'Befund';
    feststellungen.push({ station, code, text, uhr: [j % 12], ...(code === 'BCA' ? { wert1: '150' } : {}) });
  }
  const wechsel = [];
  for (let j = 0; j < 60; j++) {
    wechsel.push({
      id: 'w' + j, station: Number((LAENGE * (j + 0.3) / 60).toFixed(2)), typ: j % 2 ? 'material' : 'dn',
      wert: j % 2 ? (j % 4 === 1 ? 'PVC' : 'Steinzeug') : String(j % 4 === 0 ? 300 : 250), status: j % 5 === 0 ? 'vorschlag' : 'bestaetigt',
    });
  }
  const massnahmen = [];
  for (let j = 0; j < 40; j++) {
    const von = Number((LAENGE * j / 40 + 2).toFixed(2));
    massnahmen.push({
      id: 'm' + j, leitung: 'B500', typ: j % 4 ? 'Kurzliner' : 'Streckenliner', von, bis: j % 4 ? von + 0.6 : von + 9,
      farbe: FARBEN[j % FARBEN.length], reihenfolge: j + 1,
    });
  }
  // a long line with bends, slightly falling
  const achse = [[0, 0, -2], [120, 0, -2.4], [120, 150, -2.9], [300, 150, -3.5], [300, 199.35, -3.7]];
  return {
    name: 'Innenansicht-Benchmark',
    leitungen: [{ id: 'B500', achse, inspektionslaenge: LAENGE, dn: 250, material: 'Beton', fliessrichtung: 'mit', feststellungen, wechsel }],
    massnahmen,
  };
}

(async () => {
  const p = projekt();
  const dienst = await h.starteDienst(h.packe(p, 'innen-bench'));
  const browser = await h.starteBrowser();
  try {
    const page = await h.seiteMitProjekt(browser, dienst.adresse, { width: 1400, height: 900 });
    // the script time of every frame of the interior view's loop
    await page.evaluate(() => {
      window.__takte = [];
      const raf = window.requestAnimationFrame.bind(window);
      window.requestAnimationFrame = (f) => raf((t) => {
        const t0 = performance.now();
        f(t);
        if (f.name === 'takt') window.__takte.push(performance.now() - t0);
      });
    });
    await page.click('#innenBtn');
    await page.waitForFunction(() => window.__rvInnen.zustand().bilder > 0);
    const massn = await page.evaluate(() => (typeof window.massnahmenVon === 'function' ? window.massnahmenVon(P.leitungen[0]).length : 0));
    // mesh builds: drop the mesh and draw again; the first builds run before the script engine
    // has optimised the loops, so the first one is reported apart. On a shared machine the wall
    // time says little; the CPU time of the page's processes is what the work costs.
    const cdp = await browser.newBrowserCDPSession();
    const cpu = async () => (await cdp.send('SystemInfo.getProcessInfo')).processInfo
      .filter((x) => x.type === 'renderer' || x.type === 'GPU').reduce((s, x) => s + x.cpuTime, 0);
    const netz = [];
    const cpuNetz = [];
    for (let i = 0; i < jeNachModus(15, 2); i++) {
      const c0 = await cpu();
      netz.push(await page.evaluate(async () => {
        const I = window.__rvInnen;
        const n = I.zustand().bauten;
        I.neu();
        await new Promise((ok) => { const f = () => (I.zustand().bauten > n ? ok() : requestAnimationFrame(f)); f(); });
        return I.zustand().netzMs;
      }));
      cpuNetz.push((await cpu() - c0) * 1000);
    }
    const erster = netz[0];
    cpuNetz.sort((a, b) => a - b);
    netz.sort((a, b) => a - b);
    const ecken = (await page.evaluate(() => window.__rvInnen.zustand())).netz.ecken;
    // a drive of 3 s at the fastest speed from 100 m on
    const vorher = await page.evaluate(() => {
      window.__rvInnen.setzeMeter(100);
      window.__takte.length = 0;
      return window.__rvInnen.zustand().bauten;
    });
    await page.selectOption('#itempo', '0.6');
    await page.click('#ivor');
    await page.waitForTimeout(jeNachModus(3000, 500));
    await page.click('#ivor');
    const r = await page.evaluate(() => ({ takte: window.__takte.slice(), z: window.__rvInnen.zustand() }));
    const takte = r.takte.sort((a, b) => a - b);
    const median = takte[Math.floor(takte.length / 2)];
    const p95 = takte[Math.floor(takte.length * 0.95)];
    console.log(`Innenansicht-Benchmark: ${LAENGE} m, ${p.leitungen[0].feststellungen.length} Feststellungen, ` +
      `${p.leitungen[0].wechsel.length} Wechsel, ${massn} sichtbare Maßnahmen (von ${p.massnahmen.length}); Chromium headless (SwiftShader); ` +
      `Last ${os.loadavg()[0].toFixed(1)} auf ${os.cpus().length} Kernen`);
    const mitte = netz[Math.floor(netz.length / 2)];
    console.log(`baueNetz                 Median ${mitte.toFixed(1).padStart(6)} ms, bester ${netz[0].toFixed(1)} ms, erster ${erster.toFixed(1)} ms, ` +
      `${ecken} Eckpunkte · Ziel 40 ms · Verhältnis (Median) ${(mitte / 40).toFixed(2)}`);
    const cpuMitte = cpuNetz[Math.floor(cpuNetz.length / 2)];
    console.log(`  CPU je Neubau           Median ${cpuMitte.toFixed(1).padStart(6)} ms, bester ${cpuNetz[0].toFixed(1)} ms (Seite und GPU-Prozess, mit Leisten und Frame) · ` +
      `Verhältnis (Median) ${(cpuMitte / 40).toFixed(2)}`);
    console.log(`Frame während der Fahrt  Median ${median.toFixed(2).padStart(6)} ms Skriptzeit, 95 % ${p95.toFixed(2)} ms, ${takte.length} Frames · ` +
      `Ziel 4 ms · Verhältnis ${(median / 4).toFixed(2)}`);
    console.log(`Netz neu gebaut während der Fahrt: ${r.z.bauten - vorher} (Ziel 0); Kamera ${r.z.m.toFixed(2)} m`);
  } finally {
    await browser.close();
    dienst.stop();
  }
})().catch((e) => { console.error(e); process.exit(1); });
