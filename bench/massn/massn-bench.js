// Benchmark of the rehabilitation measures in the plan on a large generated site: 500 lines
// with 2,000 measures. Prints the time the hulls add to a scene build, and the measure label
// layer per frame with all labels of the view "Alle Leitungen", and one frame of the interior
// view's rehabilitation preview while a 40 m long liner is inverted, each against its goal,
// measured in headless Chromium on the page served by rovena-dienst.
//
//   node bench/massn/massn-bench.js [BUILD_DIR]      (default: build/)
'use strict';
const os = require('node:os');
const path = require('node:path');
process.env.RV_BUILD = path.resolve(process.argv[2] || process.env.RV_BUILD || path.join(__dirname, '..', '..', 'build'));
const h = require('../../tests/page/plan-hilfe.js');
const { spurStart } = require('../spur.js');
const { jeNachModus } = require('../kurz.js');

const LEITUNGEN = jeNachModus(500, 40);

// A deterministic pseudo-random sequence, so every run measures the same site.
let saat = 4711;
function zufall() {
  saat = (saat * 1103515245 + 12345) % 2147483648;
  return saat / 2147483648;
}

// Four measures per line, as a house-drain rehabilitation plans them: a long liner on every
// fourth line (a short one elsewhere), a bend liner, a connection to reopen and a point of
// milling or, on every fifth line, the preparation of the whole line.
function projekt() {
  const leitungen = [];
  const massnahmen = [];
  for (let i = 0; i < LEITUNGEN; i++) {
    const x = (i % 25) * 22;
    const y = Math.floor(i / 25) * 22;
    const achse = [[x, y, -1.5]];
    for (let k = 1; k <= 2 + (i % 3); k++) achse.push([x + k * 5 + zufall() * 2, y + (k % 2) * 4 * zufall(), -1.5 - k * 0.05]);
    let L = 0;
    for (let j = 1; j < achse.length; j++) L += Math.hypot(...achse[j].map((v, q) => v - achse[j - 1][q]));
    L = Number(L.toFixed(2));
    const id = 'H' + String(i).padStart(3, '0');
    leitungen.push({ id, achse, inspektionslaenge: L, dn: i % 2 ? 150 : 200, material: 'STZ', fliessrichtung: 'mit' });
    const m = (n, typ, von, bis, farbe, vorschau) => massnahmen.push({
      id: id + '-' + n, leitung: id, typ, von: Number(von.toFixed(2)), bis: Number(bis.toFixed(2)), farbe, kommentar: '', reihenfolge: n, vorschau,
    });
    if (i % 4 === 0) m(1, 'Streckenliner', 0, L, '#4c8dff', 'strecke');
    else m(1, 'Kurzliner', L * 0.2, L * 0.2 + 0.6, '#e85a60', 'kurz');
    m(2, 'Bogenliner', L * 0.45, L * 0.45 + 0.6, '#b06cff', 'bogen');
    m(3, 'Abzweig öffnen / erhalten', L * 0.6, L * 0.6, '#56d8ef', 'abzweig');
    if (i % 5 === 0) m(4, 'Leitung vorbereiten', 0, L, '#9aa7b5', 'ohne');
    else m(4, 'Fräsarbeiten', L * 0.8, L * 0.8, '#ffb347', 'ohne');
  }
  return { name: 'Benchmark Maßnahmen', leitungen, massnahmen };
}

// CPU seconds used so far by the page's renderer and the GPU process.
async function cpuSekunden(cdp) {
  const { processInfo } = await cdp.send('SystemInfo.getProcessInfo');
  return processInfo.filter((p) => p.type === 'renderer' || p.type === 'GPU').reduce((s, p) => s + p.cpuTime, 0);
}

async function miss(page, cdp, n, code) {
  await page.evaluate(code, 2);
  const c0 = await cpuSekunden(cdp);
  const wand = await page.evaluate(code, n);
  const c1 = await cpuSekunden(cdp);
  return { wand, cpu: (c1 - c0) * 1000 / n };
}

// CPU time of the page's main thread while `code` runs n frames, from a trace: the whole task
// that ran them, and within it the style recalculations and layouts; the rest is script. Thread
// time is what the work costs, whatever else the machine is doing meanwhile.
async function spurCpu(seite, page, n, code) {
  const ende = await spurStart(seite, 'devtools.timeline,toplevel');
  await page.evaluate(code, n);
  const ereignisse = await ende();
  const stil = ereignisse.filter((e) => e.ph === 'X' && e.name === 'UpdateLayoutTree');
  const fuerTid = new Set(stil.map((e) => e.tid));
  const aufgabe = ereignisse.filter((e) => e.ph === 'X' && e.cat.includes('toplevel') && fuerTid.has(e.tid))
    .reduce((a, e) => (!a || e.dur > a.dur ? e : a), null);
  const innen = (e) => e.ph === 'X' && e.tid === aufgabe.tid && e.ts >= aufgabe.ts && e.ts + e.dur <= aufgabe.ts + aufgabe.dur;
  const summe = (name) => ereignisse.filter((e) => e.name === name && innen(e)).reduce((s, e) => s + (e.tdur || 0), 0) / 1000 / n;
  const r = { gesamt: aufgabe.tdur / 1000 / n, stil: summe('UpdateLayoutTree'), layout: summe('Layout') };
  r.skript = r.gesamt - r.stil - r.layout;
  return r;
}

// A 44 m line with a bend: a short liner already done, then a 40 m long liner playing.
function vorschauProjekt() {
  const massnahmen = [
    { id: 'k', leitung: 'S40', typ: 'Kurzliner', von: 2, bis: 2.6, farbe: '#e85a60', reihenfolge: 1 },
    { id: 's', leitung: 'S40', typ: 'Streckenliner', von: 2, bis: 42, farbe: '#4c8dff', reihenfolge: 2 },
  ];
  const leitungen = [{
    id: 'S40', achse: [[0, 0, -2], [25, 0, -2.2], [25, 19, -2.4]], inspektionslaenge: 44, dn: 200, material: 'Beton',
    feststellungen: [{ station: 20, code: 'BCA', text: 'Anschluss', wert1: '150', uhr: [3] }],
  }];
  return { name: 'Benchmark Vorschau', leitungen, massnahmen };
}

// Script time of the interior view's frames while the long liner plays, and how often the
// sitting liners were built meanwhile.
async function vorschauFrames(browser) {
  const dienst = await h.starteDienst(h.packe(vorschauProjekt(), 'vorschau-bench'));
  try {
    const page = await h.seiteMitProjekt(browser, dienst.adresse, { width: 1400, height: 900 });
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
    await page.selectOption('#swahl', 's');
    await page.click('#seine');
    // the first frames build the sitting liners; from then on only the moving parts change
    await page.waitForFunction(() => window.__rvInnen.san().fortschritt[1].p > 0.05);
    // Traced meanwhile: the frame callbacks' thread time. Waiting polls by timer, so that the
    // interior view's frame is the only frame callback.
    const seite = await page.context().newCDPSession(page);
    const ende = await spurStart(seite, 'devtools.timeline,toplevel');
    const vorher = await page.evaluate(() => { window.__takte.length = 0; return window.__rvInnen.san(); });
    await page.waitForFunction(() => window.__rvInnen.san().fortschritt[1].p > 0.5, null, { timeout: 120000, polling: 100 });
    const r = await page.evaluate(() => ({ takte: window.__takte.slice(), s: window.__rvInnen.san() }));
    const cpu = (await ende()).filter((e) => e.ph === 'X' && e.name === 'FireAnimationFrame').map((e) => (e.tdur || 0) / 1000).sort((a, b) => a - b);
    const takte = r.takte.sort((a, b) => a - b);
    return {
      median: takte[Math.floor(takte.length / 2)], p95: takte[Math.floor(takte.length * 0.95)], n: takte.length,
      cpuMedian: cpu[Math.floor(cpu.length / 2)], cpuN: cpu.length,
      bauten: r.s.sitzBauten - vorher.sitzBauten, bewegt: r.s.bewegteEcken, sitzend: r.s.sitzendeEcken,
    };
  } finally {
    dienst.stop();
  }
}

(async () => {
  const p = projekt();
  const dienst = await h.starteDienst(h.packe(p, 'massn-bench'));
  const browser = await h.starteBrowser();
  try {
    const page = await h.seiteMitProjekt(browser, dienst.adresse, { width: 1400, height: 900 });
    const cdp = await browser.newBrowserCDPSession();
    await page.evaluate(() => {
      window.__wiederhole = (f, n) => {
        const t = [];
        for (let i = 0; i < n; i++) { const t0 = performance.now(); f(); t.push(performance.now() - t0); }
        t.sort((a, b) => a - b);
        return t[Math.floor(n / 2)];
      };
      window.__netz = window.__rv.haken('massnNetz');
      window.__ecken = window.__rv.haken('massnEcken');
      ANS.modus = 'sanierung';
      setzeMAnsicht('gesamt');
    });
    // The scene alone, without uploading it: with and without the hulls.
    const bauen = (n) => {
      const sz = window.__rv.kern.szene;
      return window.__wiederhole(() => sz.netzBauen(P, sel, ANS), n);
    };
    await page.evaluate(() => rvHaken({ massnNetz: undefined, massnEcken: undefined }));
    const ohne = await miss(page, cdp, 7, bauen);
    const eckenOhne = await page.evaluate(() => window.__rv.kern.szene.netzN / 9);
    await page.evaluate(() => rvHaken({ massnNetz: window.__netz, massnEcken: window.__ecken }));
    const mit = await miss(page, cdp, 7, bauen);
    const eckenMit = await page.evaluate(() => window.__rv.kern.szene.netzN / 9);
    // The hull hook's own script time, timed round its calls after a build of the scene
    // without them (the difference above carries the noise of two whole builds).
    const haken = await page.evaluate(() => {
      const sz = window.__rv.kern.szene;
      rvHaken({ massnNetz: undefined });
      const t = [];
      for (let r = 0; r < 9; r++) {
        sz.netzBauen(P, sel, ANS);
        const t0 = performance.now();
        for (const l of P.leitungen) window.__netz(l, sz.netzV, sz.netzBlock);
        t.push(performance.now() - t0);
      }
      rvHaken({ massnNetz: window.__netz });
      t.sort((a, b) => a - b);
      return { median: t[4], min: t[0] };
    });
    const hochladen = await miss(page, cdp, 5, (n) => window.__wiederhole(buildMesh, n));
    await page.evaluate(() => { buildMesh(); redraw(); });
    await h.naechsterFrame(page);
    // The measure label layer while the camera turns (every label moves), with its layout:
    // CPU and wall time of the hook and the forced layout after it together, then apart: the
    // hook's script time, the forced layout after it, and the browser's own style and layout
    // durations over the same frames.
    const seite = await page.context().newCDPSession(page);
    await seite.send('Performance.enable');
    const metriken = async () => Object.fromEntries((await seite.send('Performance.getMetrics')).metrics.map((m) => [m.name, m.value]));
    const m0 = await metriken();
    const drehen = (n) => {
      const ml = window.__rv.haken('massnLabels');
      const gl = document.querySelector('#gl');
      const k = gl.clientWidth / gl.width;
      const skript = [];
      const danach = [];
      const wand = window.__wiederhole(() => {
        cam.yaw += 0.003;
        window.__rv.kern.kamera.neueMatrix();
        const t0 = performance.now();
        ml(k);
        const t1 = performance.now();
        document.body.getBoundingClientRect();
        skript.push(t1 - t0);
        danach.push(performance.now() - t1);
      }, n);
      // the median, and the least as the figure a quiet machine comes close to
      const teil = (t) => { t.sort((a, b) => a - b); return { median: t[Math.floor(t.length / 2)], min: t[0] }; };
      window.__labelTeile = { skript: teil(skript), danach: teil(danach) };
      return wand;
    };
    const labels = await miss(page, cdp, 40, drehen);
    const m1 = await metriken();
    const teile = await page.evaluate(() => window.__labelTeile);
    const spur = await spurCpu(seite, page, 40, drehen);
    const jeFrame = (name) => (m1[name] - m0[name]) * 1000 / (40 + 2);
    // The first frame after the view changed: every label made and measured.
    const erstes = await miss(page, cdp, 3, (n) => {
      const ml = window.__rv.haken('massnLabels');
      const gl = document.querySelector('#gl');
      const k = gl.clientWidth / gl.width;
      return window.__wiederhole(() => { ANS.schrift = false; ml(k); ANS.schrift = true; ml(k); document.body.getBoundingClientRect(); }, n);
    });
    const zahl = await page.evaluate(() => {
      const l = [...document.querySelectorAll('#mlabels .mlabel')];
      return { alle: l.length, sichtbar: l.filter((e) => !e.classList.contains('weg')).length };
    });
    const zeile = (name, m, ziel, mehr) => console.log(`${name.padEnd(30)} CPU ${m.cpu.toFixed(1).padStart(7)} ms, Wandzeit ${m.wand.toFixed(1).padStart(7)} ms${mehr}` +
      (ziel ? ` · Ziel ${ziel} ms · Verhältnis (Wandzeit) ${(m.wand / ziel).toFixed(2)}` : ''));
    console.log(`Maßnahmen-Benchmark: ${p.leitungen.length} Leitungen, ${p.massnahmen.length} Maßnahmen; Chromium headless (SwiftShader); Last ${os.loadavg()[0].toFixed(1)} auf ${os.cpus().length} Kernen`);
    zeile('Szene ohne Hüllen', ohne, 0, `, ${eckenOhne} Eckpunkte`);
    zeile('Szene mit Hüllen', mit, 0, `, ${eckenMit} Eckpunkte`);
    zeile('  Hüllen allein (Differenz)', { cpu: mit.cpu - ohne.cpu, wand: mit.wand - ohne.wand }, 60, `, ${eckenMit - eckenOhne} Eckpunkte`);
    console.log(`${'  Hüllen-Haken allein'.padEnd(30)} Skriptzeit Median ${haken.median.toFixed(1).padStart(6)} ms, kleinste ${haken.min.toFixed(1)} ms` +
      ` · Ziel 60 ms · Verhältnis (Median) ${(haken.median / 60).toFixed(2)}`);
    zeile('buildMesh mit Hochladen', hochladen, 0, '');
    zeile('Maßnahmen-Beschriftungen', labels, 6, `, ${zahl.alle} Beschriftungen, ${zahl.sichtbar} sichtbar (Kamera dreht sich)`);
    console.log(`${'  Skriptzeit des Hakens'.padEnd(30)} Median ${teile.skript.median.toFixed(2).padStart(6)} ms, kleinste ${teile.skript.min.toFixed(2)} ms` +
      ` · Ziel 6 ms · Verhältnis (Median) ${(teile.skript.median / 6).toFixed(2)}`);
    console.log(`${'  Stil und Layout danach'.padEnd(30)} Median ${teile.danach.median.toFixed(2).padStart(6)} ms, kleinste ${teile.danach.min.toFixed(2)} ms; ` +
      `je Frame Stil ${jeFrame('RecalcStyleDuration').toFixed(2)} ms, ` +
      `Layout ${jeFrame('LayoutDuration').toFixed(2)} ms (Chromium-Metriken)`);
    console.log(`${'  CPU des Hauptthreads'.padEnd(30)} je Frame ${spur.gesamt.toFixed(2)} ms: Skript ${spur.skript.toFixed(2)} ms ` +
      `· Ziel 6 ms · Verhältnis ${(spur.skript / 6).toFixed(2)}; Stil ${spur.stil.toFixed(2)} ms, Layout ${spur.layout.toFixed(2)} ms (Spur, Thread-Zeit)`);
    zeile('  1. Frame, alle neu', erstes, 0, ' (alle Beschriftungen neu angelegt und gemessen)');
    const v = await vorschauFrames(browser);
    console.log(`${'Vorschau-Frame, 40-m-Liner'.padEnd(30)} Skriptzeit Median ${v.median.toFixed(2).padStart(6)} ms, 95 % ${v.p95.toFixed(2)} ms, ` +
      `${v.n} Frames, ${v.bewegt} bewegte und ${v.sitzend} sitzende Eckpunkte · Ziel 3 ms · Verhältnis (Median) ${(v.median / 3).toFixed(2)}`);
    console.log(`${'  CPU des Hauptthreads'.padEnd(30)} Median ${v.cpuMedian.toFixed(2).padStart(6)} ms je Frame (Spur, Thread-Zeit, ${v.cpuN} Frames) · Ziel 3 ms · Verhältnis ${(v.cpuMedian / 3).toFixed(2)}`);
    console.log(`  Sitzende Liner neu gebaut, während nur die bewegten Teile sich ändern: ${v.bauten} (Ziel 0)`);
  } finally {
    await browser.close();
    dienst.stop();
  }
})().catch((e) => { console.error(e); process.exit(1); });
