// Benchmark of the official 3D buildings: 3,000 generated LoD2 buildings with 60,000 faces
// (flat cross-shaped roofs with parapet pieces, gabled houses with dormers and chimneys).
// Prints the triangulation time once per project (under node and in the page), the vertex
// count, the position check, and the script time per frame with all buildings on while the
// camera turns, against the same frame with the buildings off, each against its goal;
// the page runs in headless Chromium on the project served by rovena-dienst.
//
// The figure that counts is the page's first triangulation, as the project opens in a fresh
// page: it runs once per project, so the engine has not compiled its code yet. It is taken in
// several fresh pages (each its own renderer process) and given as median and best, wall
// time, with the machine's load; beside it the CPU time of the renderer's main thread for the
// task that opens the project and of the GPU process, which takes the upload and which all
// pages share (so the first page pays its warming up). With `profil` the first of them is sampled as well and the
// functions of the buildings' module are listed by their own time.
//
//   node bench/gebaeude/gebaeude-bench.js [BUILD_DIR] [profil]      (default: build/)
'use strict';
const os = require('node:os');
const path = require('node:path');
const { jeNachModus } = require('../kurz.js');
const argumente = process.argv.slice(2);
const PROFIL = argumente.includes('profil');
const ordner = argumente.find((a) => a !== 'profil');
process.env.RV_BUILD = path.resolve(ordner || process.env.RV_BUILD || path.join(__dirname, '..', '..', 'build'));
const h = require('../../tests/page/plan-hilfe.js');
const { spurStart } = require('../spur.js');

const GEBAEUDE = jeNachModus(3000, 110);
const FRISCHE_SEITEN = jeNachModus(5, 1);
const RASTER = 55;         // buildings per row
const ABSTAND = 26;        // metres between building origins

const quad = (a, b, c, d) => ({ art: 'wand', ring: [a, b, c, d] });

function waende(ecken, z0, z1) {
  return ecken.map((a, i) => {
    const e = ecken[(i + 1) % ecken.length];
    return quad([a[0], a[1], z0], [e[0], e[1], z0], [e[0], e[1], z1], [a[0], a[1], z1]);
  });
}

// 12 walls round a cross-shaped footprint, its concave flat roof and 7 parapet pieces: 20 faces.
function kreuzbau(id, x, y, hoehe) {
  const k = [[4, 0], [10, 0], [10, 5], [14, 5], [14, 11], [10, 11], [10, 16], [4, 16], [4, 11], [0, 11], [0, 5], [4, 5]]
    .map(([a, b]) => [x + a, y + b]);
  const f = waende(k, 0, hoehe);
  f.push({ art: 'dach', ring: k.map(([a, b]) => [a, b, hoehe]) });
  for (let i = 0; i < 7; i++) {
    const a = k[i], e = k[i + 1];
    f.push(quad([a[0], a[1], hoehe], [e[0], e[1], hoehe], [e[0], e[1], hoehe + 0.6], [a[0], a[1], hoehe + 0.6]));
  }
  return { id, hauptgebaeude: false, hoehe: hoehe + 0.6, flaechen: f };
}

// A gabled house: 4 walls, 2 gables, 2 roof planes, 2 dormers of 5 faces, 2 chimney sides: 20 faces.
function giebelhaus(id, x, y, traufe, first) {
  const f = waende([[x, y], [x + 12, y], [x + 12, y + 9], [x, y + 9]], 0, traufe);
  const ym = y + 4.5;
  f.push({ art: 'wand', ring: [[x, y + 9, traufe], [x, y, traufe], [x, ym, first]] });
  f.push({ art: 'wand', ring: [[x + 12, y, traufe], [x + 12, y + 9, traufe], [x + 12, ym, first]] });
  f.push({ art: 'dach', ring: [[x, y, traufe], [x + 12, y, traufe], [x + 12, ym, first], [x, ym, first]] });
  f.push({ art: 'dach', ring: [[x + 12, y + 9, traufe], [x, y + 9, traufe], [x, ym, first], [x + 12, ym, first]] });
  const steig = (first - traufe) / 4.5;
  for (const dx of [2, 8]) {
    const a = x + dx, b = a + 2, y0 = y + 1, y1 = y + 3, zf = traufe + steig * 1, zo = traufe + steig * 3;
    f.push(quad([a, y0, zf], [b, y0, zf], [b, y0, zo], [a, y0, zo]));
    f.push({ art: 'wand', ring: [[a, y0, zf], [a, y0, zo], [a, y1, zo]] });
    f.push({ art: 'wand', ring: [[b, y0, zf], [b, y1, zo], [b, y0, zo]] });
    f.push({ art: 'dach', ring: [[a, y0, zo], [a + 1, y0, zo + 0.5], [a + 1, y1, zo + 0.5], [a, y1, zo]] });
    f.push({ art: 'dach', ring: [[b, y0, zo], [b, y1, zo], [a + 1, y1, zo + 0.5], [a + 1, y0, zo + 0.5]] });
  }
  f.push(quad([x + 5, ym + 1, first - 1], [x + 5.6, ym + 1, first - 1], [x + 5.6, ym + 1, first + 1], [x + 5, ym + 1, first + 1]));
  f.push(quad([x + 5.6, ym + 1, first - 1], [x + 5.6, ym + 1.6, first - 1], [x + 5.6, ym + 1.6, first + 1], [x + 5.6, ym + 1, first + 1]));
  return { id, hauptgebaeude: id === 'B0000', hoehe: first, flaechen: f };
}

function projekt() {
  const gebaeude3d = [];
  const gebaeude = [];
  for (let i = 0; i < GEBAEUDE; i++) {
    const x = (i % RASTER) * ABSTAND - (RASTER * ABSTAND) / 2;
    const y = Math.floor(i / RASTER) * ABSTAND - (GEBAEUDE / RASTER * ABSTAND) / 2;
    const id = 'B' + String(i).padStart(4, '0');
    if (i % 2) gebaeude3d.push(kreuzbau(id, x, y, 6 + (i % 5)));
    else {
      gebaeude3d.push(giebelhaus(id, x, y, 5 + (i % 3), 9 + (i % 4)));
      // the site plan draws some houses itself, a few centimetres off
      if (i % 100 === 0) gebaeude.push([[x + 0.04, y, 0], [x + 12.04, y, 0], [x + 12.04, y + 9, 0], [x + 0.04, y + 9, 0]]);
    }
  }
  const leitungen = [];
  for (let i = 0; i < 20; i++) {
    const y = -100 + i * 10 + 0.5 * ABSTAND;
    leitungen.push({ id: 'H' + i, achse: [[-150, y, -2], [150, y, -2.5]], inspektionslaenge: 300, dn: 300, material: 'Beton', feststellungen: [] });
  }
  return {
    name: 'Gebäude-Benchmark', leitungen, gebaeude,
    umgebung: { gebaeude3d, radius: 400, hoehenbezug: 'Höhen über Gelände', quelle: 'erzeugt', abgerufen: '2026-01-01' },
  };
}

// Own time of the functions sampled while the buildings were built as the project opened
// (from the first to the last sample inside geb3dBauen), largest first: the module's own
// functions and the engine's work that belongs to no function (compiling, collecting garbage).
function profilZeigen(profil) {
  const knoten = new Map(profil.nodes.map((n) => [n.id, n]));
  const eltern = new Map();
  for (const n of profil.nodes) for (const k of n.children || []) eltern.set(k, n.id);
  const imBau = (id) => {
    for (let k = id; k !== undefined; k = eltern.get(k)) if (knoten.get(k).callFrame.functionName === 'geb3dBauen') return true;
    return false;
  };
  const zeiten = [];
  let t = profil.startTime;
  for (let i = 0; i < profil.samples.length; i++) zeiten.push(t += profil.timeDeltas[i]);
  const drin = profil.samples.map((id) => imBau(id));
  const erster = drin.indexOf(true), letzter = drin.lastIndexOf(true);
  if (erster < 0) return;
  const zeit = new Map();
  for (let i = erster; i <= letzter; i++) {
    const f = knoten.get(profil.samples[i]).callFrame;
    const name = (f.functionName || '(anonym)') + (f.url ? ' ' + path.basename(f.url) : '');
    zeit.set(name, (zeit.get(name) || 0) + (zeiten[i] - zeiten[i - 1]) / 1000);
  }
  console.log(`Profil der ersten Seite: ${((zeiten[letzter] - zeiten[erster - 1]) / 1000).toFixed(1)} ms vom ersten bis zum letzten Sample in geb3dBauen (Wandzeit), eigene Zeit je Funktion:`);
  for (const [name, ms] of [...zeit].sort((a, b) => b[1] - a[1])) if (ms >= 0.5) console.log(`  ${ms.toFixed(1).padStart(8)} ms  ${name}`);
}

// Thread time of the page's longest task: the one that opens the project (reads it, builds the
// scene and the buildings, uploads them). Unlike its wall time it hardly depends on what else
// the machine does meanwhile.
function laengsteAufgabe(ereignisse) {
  const haupt = new Set(ereignisse.filter((e) => e.ph === 'M' && e.name === 'thread_name' && e.args.name === 'CrRendererMain')
    .map((e) => e.pid + ':' + e.tid));
  const a = ereignisse.filter((e) => e.ph === 'X' && e.tdur > 0 && haupt.has(e.pid + ':' + e.tid)).reduce((m, e) => (!m || e.tdur > m.tdur ? e : m), null);
  return a ? a.tdur / 1000 : NaN;
}

function median(t) {
  const s = t.slice().sort((a, b) => a - b);
  return s[Math.floor(s.length / 2)];
}

(async () => {
  const g = await import('../../page/gebaeude3d/rein.js');
  const p = projekt();
  const flaechen = p.umgebung.gebaeude3d.reduce((s, b) => s + b.flaechen.length, 0);

  // under node: the pure part alone, as the page runs it once per project. CPU time of this
  // process: on a shared machine the wall clock mostly measures the others.
  const bau = [];
  const pruef = [];
  let e = null;
  const cpuMs = (f) => {
    const c0 = process.cpuUsage();
    f();
    const c = process.cpuUsage(c0);
    return (c.user + c.system) / 1000;
  };
  for (let i = 0; i < jeNachModus(15, 2); i++) {
    bau.push(cpuMs(() => { e = g.geb3dEcken(p); }));
    pruef.push(cpuMs(() => g.geb3dLagekontrolle(p, e.fuss)));
  }

  const dienst = await h.starteDienst(h.packe(p, 'gebaeude-bench'));
  const browser = await h.starteBrowser();
  try {
    // The first triangulation in fresh pages, as the project opens.
    const kalt = [];
    let profil = null;
    let page = null;
    const bcdp = await browser.newBrowserCDPSession();
    const gpuSekunden = async () => (await bcdp.send('SystemInfo.getProcessInfo')).processInfo
      .filter((x) => x.type === 'GPU').reduce((s, x) => s + x.cpuTime, 0);
    for (let i = 0; i < FRISCHE_SEITEN; i++) {
      const kontext = await browser.newContext({ viewport: { width: 1400, height: 900 } });
      const seite = await kontext.newPage();
      seite.on('dialog', (d) => d.dismiss());
      const cdp = await kontext.newCDPSession(seite);
      const ende = await spurStart(cdp, 'toplevel');
      if (PROFIL && i === 0) {
        await cdp.send('Profiler.enable');
        await cdp.send('Profiler.setSamplingInterval', { interval: 100 });
        await cdp.send('Profiler.start');
      }
      const g0 = await gpuSekunden();
      await seite.goto(dienst.adresse + '#app');
      await seite.waitForFunction(() => window.__rvGeb3d && window.__rvGeb3d.zustand().anzahl > 0, null, { timeout: 120000 });
      const gpuMs = ((await gpuSekunden()) - g0) * 1000;
      if (PROFIL && i === 0) profil = (await cdp.send('Profiler.stop')).profile;
      const z = await seite.evaluate(() => window.__rvGeb3d.zustand());
      kalt.push({ ...z, gpuMs, threadMs: laengsteAufgabe(await ende()) });
      // the last page stays open for the frames
      if (i < FRISCHE_SEITEN - 1) await kontext.close(); else page = seite;
    }
    await h.naechsterFrame(page);
    await page.evaluate(() => {
      cam.target = [0, 0, 0]; cam.dist = 500; cam.pitch = 0.6;
      window.__rvGeb3d.modus('halb');
      window.__rv.kern.render.draw();
    });
    // Script time of whole frames while the camera turns, in each mode; the GPU is made to
    // finish outside the timed part, so that no frame pays for the one before it.
    const frames = (modus) => page.evaluate((modus) => {
      window.__rvGeb3d.modus(modus);
      const { render } = window.__rv.kern;
      const t = [];
      for (let i = 0; i < 80; i++) {
        cam.yaw += 0.02;
        render.gl.finish();
        const t0 = performance.now();
        render.draw();
        t.push(performance.now() - t0);
      }
      t.sort((a, b) => a - b);
      return t.slice(10);
    }, modus);
    const werte = {};
    for (const m of ['aus', 'halb', 'voll', 'aus', 'halb', 'voll']) (werte[m] = werte[m] || []).push(...await frames(m));
    const med = Object.fromEntries(Object.entries(werte).map(([m, t]) => [m, median(t)]));
    // What a frame costs the machine as a whole: CPU time of the page and of the GPU process,
    // where SwiftShader draws, per frame finished by the GPU.
    const cdp = await browser.newBrowserCDPSession();
    const cpuSekunden = async () => {
      const { processInfo } = await cdp.send('SystemInfo.getProcessInfo');
      return processInfo.filter((x) => x.type === 'renderer' || x.type === 'GPU').reduce((s, x) => s + x.cpuTime, 0);
    };
    const cpuJeFrame = {};
    for (const m of ['aus', 'halb', 'voll']) {
      await page.evaluate((m) => window.__rvGeb3d.modus(m), m);
      const c0 = await cpuSekunden();
      await page.evaluate(() => {
        const { render } = window.__rv.kern;
        for (let i = 0; i < 40; i++) { cam.yaw += 0.02; render.draw(); render.gl.finish(); }
      });
      cpuJeFrame[m] = ((await cpuSekunden()) - c0) * 1000 / 40;
    }

    const zeile = (name, ms, ziel, mehr = '') => console.log(`${name.padEnd(34)} ${ms.toFixed(2).padStart(8)} ms` +
      (ziel ? ` · Ziel ${ziel} ms · Verhältnis ${(ms / ziel).toFixed(2)}` : '') + mehr);
    console.log(`Gebäude-Benchmark: ${p.umgebung.gebaeude3d.length} Gebäude, ${flaechen} Flächen, ${p.gebaeude.length} DXF-Umrisse, ` +
      `${p.leitungen.length} Leitungen; Chromium headless (SwiftShader); Last ${os.loadavg()[0].toFixed(1)} auf ${os.cpus().length} Kernen`);
    console.log(`Eckpunkte: ${e.haeuser} Gebäude + ${e.anzahl - e.haeuser} Bodenscheibe = ${e.anzahl} (${(e.anzahl * 36 / 1048576).toFixed(1)} MB)`);
    zeile('Triangulierung (node, CPU, Median)', median(bau), 150, ` · bester Lauf ${Math.min(...bau).toFixed(1)} ms`);
    zeile('  erster, kalter Lauf (node, CPU)', bau[0], 150);
    zeile('Lagekontrolle (node, CPU, Median)', median(pruef), 0, ` · bester Lauf ${Math.min(...pruef).toFixed(1)} ms`);
    const tri = kalt.map((z) => z.triMs), lage = kalt.map((z) => z.pruefMs);
    const alle = (t) => ` · bester Lauf ${Math.min(...t).toFixed(1)} ms · alle ${t.map((x) => x.toFixed(0)).join(', ')}`;
    zeile(`Triangulierung in der Seite, kalt`, median(tri), 150, alle(tri));
    console.log(`  (Median von ${FRISCHE_SEITEN} frischen Seiten, je beim Öffnen des Projekts, Wandzeit, mit dem Hochladen der Eckpunkte)`);
    const lade = kalt.map((z) => z.ladeMs), ohne = kalt.map((z) => z.triMs - z.ladeMs);
    zeile('  davon Hochladen in den GL-Puffer', median(lade), 0, alle(lade));
    zeile('  ohne das Hochladen', median(ohne), 0, alle(ohne));
    zeile('Lagekontrolle in der Seite, kalt', median(lage), 0, alle(lage));
    const faden = kalt.map((z) => z.threadMs), gpu = kalt.map((z) => z.gpuMs);
    zeile('  Öffnen: Hauptthread, CPU', median(faden), 0, alle(faden));
    console.log('  (Threadzeit der längsten Aufgabe der Seite: Projekt lesen, Szene und Gebäude bauen, hochladen)');
    zeile('  Öffnen: GPU-Prozess, CPU', median(gpu), 0, alle(gpu));
    console.log('  (CPU-Zeit des GPU-Prozesses vom Laden der Seite bis zu den hochgeladenen Gebäuden)');
    if (profil) profilZeigen(profil);
    zeile('Frame ohne Gebäude (Anker)', med.aus, 0);
    zeile('Frame halbtransparent', med.halb, 0);
    zeile('Frame voll', med.voll, 0);
    zeile('zwei Zeichenaufrufe, halbtransparent', Math.max(0, med.halb - med.aus), 2);
    zeile('zwei Zeichenaufrufe, voll', Math.max(0, med.voll - med.aus), 2);
    for (const m of ['aus', 'halb', 'voll']) zeile(`CPU je Frame mit GPU-Prozess, ${m}`, cpuJeFrame[m], 0, m === 'aus' ? ' (Anker)' : ` · Verhältnis zum Anker ${(cpuJeFrame[m] / cpuJeFrame.aus).toFixed(1)}`);
  } finally {
    await browser.close();
    dienst.stop();
  }
})().catch((e) => { console.error(e); process.exit(1); });
