// Benchmark of the 3D plan, measured in headless Chromium on the page served by rovena-dienst,
// each figure against its goal:
// - gross: a large generated site, 500 lines with 20,000 observations: the scene build in
//   "Bestand" and "Schäden", the vertex count, the label layer's time per frame and the time
//   from selecting a line to its frame;
// - lang: a site whose line id, observation text and manhole name are 1 MB each: the frame
//   while the camera turns against the same site with short texts;
// - viele: 20,000 observations on one line: frames per second in "Schäden" while the camera
//   turns, and the switch from "Bestand" to "Schäden" up to its frame;
// - grenzen: what bounds a frame there: the GPU process's CPU time per vertex (the same
//   canvas with and without the balls) and per canvas pixel (the same scene in a small and a
//   large canvas). bench/plan/plan-fenster.py measures the same in the real window.
//
// With `profil` the scene build, the selection and the mode switch are also run under the
// page's CPU profiler, and the functions with the most time of their own are listed.
//
// With `llvmpipe` Chromium draws through ANGLE on Mesa's llvmpipe (EGL) instead of its default
// SwiftShader, for comparison only: the tests and the default figures use SwiftShader.
//
//   node bench/plan/plan-bench.js [BUILD_DIR] [gross|lang|viele|grenzen ...] [profil] [llvmpipe]
//   (default: build/, all cases)
'use strict';
const os = require('node:os');
const path = require('node:path');
const FAELLE = ['gross', 'lang', 'viele', 'grenzen'];
const argumente = process.argv.slice(2);
const PROFIL = argumente.includes('profil');
const LLVMPIPE = argumente.includes('llvmpipe');
const ordner = argumente.find((a) => !FAELLE.includes(a) && a !== 'profil' && a !== 'llvmpipe');
const gewaehlt = argumente.filter((a) => FAELLE.includes(a));
process.env.RV_BUILD = path.resolve(ordner || process.env.RV_BUILD || path.join(__dirname, '..', '..', 'build'));
const h = require('../../tests/page/plan-hilfe.js');

const { projekt, langeTexte, vieleAufEinerLinie } = require('./projekte.js');
const { KURZ, jeNachModus } = require('../kurz.js');

// CPU seconds used so far by the page's renderer and the GPU process (SwiftShader draws and
// uploads there). Wall time on a shared machine says little; CPU time is what the work costs.
async function cpuSekunden(cdp) {
  const { processInfo } = await cdp.send('SystemInfo.getProcessInfo');
  const summe = (typ) => processInfo.filter((p) => p.type === typ).reduce((s, p) => s + p.cpuTime, 0);
  return { seite: summe('renderer'), gpu: summe('GPU') };
}

// Runs `code` (a function of the page, repeated n times inside it) and yields the median
// wall time of one run and the CPU time per run.
async function miss(page, cdp, n, code, vorher) {
  n = jeNachModus(n, 1);
  if (vorher) await page.evaluate(vorher);
  await page.evaluate(code, 2);
  const c0 = await cpuSekunden(cdp);
  const wand = await page.evaluate(code, n);
  const c1 = await cpuSekunden(cdp);
  const gpu = (c1.gpu - c0.gpu) * 1000 / n;
  return { wand, cpu: (c1.seite - c0.seite) * 1000 / n + gpu, gpu };
}

// Runs `code` (a function of the page, repeated n times inside it) under the page's CPU
// profiler and prints the functions with the most time of their own, garbage collection
// included, as shares of the profile.
async function profil(page, name, n, code, vorher) {
  if (!PROFIL || KURZ) return;
  if (vorher) await page.evaluate(vorher);
  const s = await page.context().newCDPSession(page);
  await s.send('Profiler.enable');
  await s.send('Profiler.setSamplingInterval', { interval: 200 });
  await s.send('Profiler.start');
  await page.evaluate(code, n);
  const { profile } = await s.send('Profiler.stop');
  await s.detach();
  const eigen = new Map();
  const dt = profile.timeDeltas;
  const knoten = new Map(profile.nodes.map((k) => [k.id, k]));
  let summe = 0;
  profile.samples.forEach((id, i) => {
    const k = knoten.get(id).callFrame;
    if (k.functionName === '(idle)' || k.functionName === '(program)') return;
    const wer = (k.functionName || '(anonym)') + (k.lineNumber >= 0 ? ':' + (k.lineNumber + 1) : '');
    eigen.set(wer, (eigen.get(wer) || 0) + (dt[i] || 0));
    summe += dt[i] || 0;
  });
  console.log(`  Profil ${name}: ${(summe / 1000 / n).toFixed(1)} ms je Lauf im Hauptfaden der Seite`);
  for (const [wer, us] of [...eigen].sort((a, b) => b[1] - a[1]).slice(0, 10)) {
    console.log(`    ${(100 * us / summe).toFixed(1).padStart(5)} %  ${(us / 1000 / n).toFixed(1).padStart(7)} ms  ${wer}`);
  }
}

function zeile(name, m, ziel, mehr = '') {
  console.log(`${name.padEnd(30)} CPU ${m.cpu.toFixed(1).padStart(7)} ms (GPU-Prozess ${m.gpu.toFixed(1).padStart(6)}), Wandzeit ${m.wand.toFixed(1).padStart(7)} ms${mehr}` +
    (ziel ? ` · Ziel ${Number(ziel.toFixed(1))} ms · Verhältnis (CPU) ${(m.cpu / ziel).toFixed(2)}` : ''));
}

// Opens the project in a new page and defines the page's measuring helpers: repeat an
// operation n times and yield the median wall time; one frame as the camera turns, drawn,
// finished by the GPU and laid out (what a frame while dragging costs).
async function seite(browser, projekt) {
  const dienst = await h.starteDienst(h.packe(projekt, 'bench'));
  const page = await h.seiteMitProjekt(browser, dienst.adresse, { width: 1400, height: 900 });
  await page.evaluate(() => {
    window.__wiederhole = (f, n, vorlauf) => {
      const t = [];
      for (let i = 0; i < n; i++) { if (vorlauf) vorlauf(); const t0 = performance.now(); f(); t.push(performance.now() - t0); }
      t.sort((a, b) => a - b);
      return t[Math.floor(n / 2)];
    };
    // Reading one pixel waits until the GPU process has drawn the frame (finish does not).
    const pixel = new Uint8Array(4);
    window.__fertig = () => {
      const gl = window.__rv.kern.render.gl;
      if (gl) gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, pixel);
      document.body.getBoundingClientRect();
    };
    // After a build the frames leave out what is out of view once the pieces' boxes are
    // worked out, between frames; a measurement of frames waits for that.
    window.__sichtBereit = async () => {
      const bereit = window.__rv.kern.render.sichtBereit;
      while (bereit && !bereit()) await new Promise((r) => setTimeout(r, 10));
    };
    window.__drehFrame = () => {
      cam.yaw += 0.01;
      window.__rv.kern.render.draw();
      window.__fertig();
    };
  });
  return { page, schliessen: async () => { await page.close(); dienst.stop(); } };
}

function kopf(p, was) {
  const feststellungen = p.leitungen.reduce((s, l) => s + l.feststellungen.length, 0);
  console.log(`${was}: ${p.leitungen.length} Leitungen, ${feststellungen} Feststellungen, ${p.schaechte.length} Schächte; ` +
    `Chromium headless (${LLVMPIPE ? 'ANGLE auf Mesa llvmpipe' : 'SwiftShader'}); Last ${os.loadavg()[0].toFixed(1)} auf ${os.cpus().length} Kernen`);
}

async function gross(browser, cdp) {
  const p = projekt(jeNachModus(500, 30));
  const { page, schliessen } = await seite(browser, p);
  try {
    const bestand = await miss(page, cdp, 7, (n) => window.__wiederhole(buildMesh, n), () => { ANS.schrift = true; ANS.modus = 'bestand'; });
    const eckenBestand = await page.evaluate(() => window.__rv.state().vertCount);
    // The same without handing the array to WebGL: what the page itself spends.
    const ohneUpload = await miss(page, cdp, 7, (n) => window.__wiederhole(() => window.__rv.kern.szene.netzBauen(P, sel, ANS), n));
    // The GPU holds what the frames drew in full: after a frame of the whole site, after one
    // close to a line, and what the whole scene takes (every unit drawn in full at once).
    const gpu = () => page.evaluate(() => {
      const render = window.__rv.kern.render;
      const j = Math.min(260, P.leitungen.length - 1);
      const bild = () => { render.draw(); return render.gpuBytes(); };
      buildMesh();
      render.ansicht('start');
      const ganz = bild();
      cam.target = P.leitungen[j].achse[1].slice();
      cam.dist = 12;
      const nah = bild();
      render.ansicht('start');
      render.sicht.an = false;
      window.__rv.kern.instanzen.instanzen.stufen = false;
      const alles = bild();
      render.sicht.an = true;
      window.__rv.kern.instanzen.instanzen.stufen = true;
      buildMesh();
      return { ganz, nah, alles };
    });
    const bytesBestand = await gpu();
    const schaden = await miss(page, cdp, 5, (n) => window.__wiederhole(buildMesh, n), () => { ANS.modus = 'schaden'; });
    const eckenSchaden = await page.evaluate(() => window.__rv.state().vertCount);
    const bytesSchaden = await gpu();
    // What the bytes are: the manholes' triangles, the tubes' (the scene with tubes against the
    // scene with their thin axes instead), the balls' instances.
    const anteile = await page.evaluate(() => {
      const sz = window.__rv.kern.szene;
      const schaechte = P.schaechte.filter((s) => s && Array.isArray(s.mitte)).length * (2 * 32 * 36 + 8 * 30);
      sz.netzBauen(P, sel, ANS);
      const mit = sz.netzN / 9;
      sz.netzBauen(P, sel, { ...ANS, rohre: false });
      const ohne = sz.netzN / 9;
      buildMesh();
      return { schaechte: schaechte * 36, rohre: (mit - ohne) * 36, kugeln: window.__rv.kern.instanzen.kugelGpuBytes() };
    });
    const schadenOhneUpload = await miss(page, cdp, 5, (n) => window.__wiederhole(() => window.__rv.kern.szene.netzBauen(P, sel, ANS), n));
    await profil(page, 'buildMesh (Schäden)', 3, (n) => window.__wiederhole(buildMesh, n));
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
    const frame = await miss(page, cdp, 10, (n) => window.__wiederhole(() => { window.__rv.kern.render.draw(); window.__fertig(); }, n));
    // Close to one line of the site, as when looking at a part of it.
    const nahFrame = await miss(page, cdp, 10, (n) => window.__wiederhole(window.__drehFrame, n),
      () => { cam.target = P.leitungen[Math.min(260, P.leitungen.length - 1)].achse[1].slice(); cam.dist = 12; return window.__sichtBereit(); });
    const nahEcken = await page.evaluate(() => window.__rv.kern.render.gezeichnet);
    const auswahlNah = await miss(page, cdp, 10, (n) => {
      const a = Math.min(260, P.leitungen.length - 2);
      let i = a;
      return window.__wiederhole(() => {
        i = i === a ? a + 1 : a;
        selectLine(i);
        window.__rv.kern.render.draw();
        window.__fertig();
      }, n);
    });
    // Turning at a middle distance over the site's middle, half a turn: lines come into view
    // and are appended to what the GPU holds; the bytes uploaded on the way and held after.
    const drehen = await page.evaluate((runden) => {
      const render = window.__rv.kern.render;
      const gl = render.gl;
      let bytes = 0;
      const a = gl.bufferData.bind(gl);
      const b = gl.bufferSubData.bind(gl);
      gl.bufferData = (...x) => { bytes += typeof x[1] === 'number' ? x[1] : x[1].byteLength; return a(...x); };
      gl.bufferSubData = (...x) => { bytes += x[2].byteLength; return b(...x); };
      const mitte = P.leitungen[Math.floor(P.leitungen.length / 2)].achse[0];
      Object.assign(cam, { target: mitte.slice(), dist: 80, pitch: 0.6 });
      const t = [];
      for (let i = 0; i < runden; i++) {
        cam.yaw += Math.PI / runden;
        const t0 = performance.now();
        window.__drehFrame();
        t.push(performance.now() - t0);
      }
      gl.bufferData = a;
      gl.bufferSubData = b;
      t.sort((x, y) => x - y);
      return { ms: t[Math.floor(t.length / 2)], hoch: bytes, gehalten: render.gpuBytes() };
    }, jeNachModus(60, 4));
    await page.evaluate(() => { window.__rv.kern.render.ansicht('start'); });
    // Selecting another line as a click does, up to the frame drawn and finished by the GPU,
    // with the side panel laid out.
    const auswahl = await miss(page, cdp, 10, (n) => {
      let i = 0;
      return window.__wiederhole(() => {
        i = (i + 37) % P.leitungen.length;
        selectLine(i);
        window.__rv.kern.render.draw();
        window.__fertig();
      }, n);
    });
    kopf(p, 'Großes Gelände');
    zeile('buildMesh (Bestand)', bestand, 150, `, ${eckenBestand} Eckpunkte, ${(eckenBestand * 36 / 1048576).toFixed(0)} MB`);
    zeile('  davon ohne Hochladen', ohneUpload, 150);
    zeile('buildMesh (Schäden)', schaden, 150, `, ${eckenSchaden} Eckpunkte`);
    zeile('  davon ohne Hochladen', schadenOhneUpload, 150);
    const mb = (b) => b / 1048576;
    const gpuZeile = (was, b, ziel) => console.log(`${('GPU-Vertexdaten (' + was + ')').padEnd(30)} ${mb(b.ganz).toFixed(1).padStart(7)} MB ganze Ansicht, ` +
      `${mb(b.nah).toFixed(1)} MB nah an einer Leitung, ${mb(b.alles).toFixed(1)} MB alles voll gezeichnet` +
      (ziel ? ` · Ziel ${ziel} MB · Verhältnis (ganze Ansicht) ${(mb(b.ganz) / ziel).toFixed(2)}, (alles) ${(mb(b.alles) / ziel).toFixed(2)}` : ''));
    gpuZeile('Bestand', bytesBestand, 0);
    gpuZeile('Schäden', bytesSchaden, 16);
    console.log(`  die ganze Szene: Rohre ${mb(anteile.rohre).toFixed(1)} MB, Schächte ${mb(anteile.schaechte).toFixed(1)} MB, Kugeln als Instanzen ${mb(anteile.kugeln).toFixed(2)} MB`);
    zeile('Beschriftungen je Frame', labels, 8, `, ${zahl.alle} Beschriftungen, ${zahl.sichtbar} sichtbar`);
    zeile('  Kamera dreht sich', labelsBewegt, 8, ' (mit Layout der Beschriftungen)');
    zeile('Beschriftungen, 1. Frame', erstes, 8, ' (alle Textbreiten neu gemessen)');
    zeile('ganzer Frame (draw)', frame, 0);
    zeile('Frame nah an einer Leitung', nahFrame, 0, `, ${nahEcken} Eckpunkte gezeichnet`);
    console.log(`${'Drehen in 80 m Entfernung'.padEnd(30)} Wandzeit ${drehen.ms.toFixed(1).padStart(7)} ms je Frame (Median), ` +
      `${mb(drehen.hoch).toFixed(1)} MB hochgeladen, danach ${mb(drehen.gehalten).toFixed(1)} MB auf der GPU`);
    zeile('Leitung wählen bis Frame', auswahl, 50);
    zeile('  nah an den Leitungen', auswahlNah, 50);
  } finally {
    await schliessen();
  }
}

// Frame time while the camera turns, on a site of 40 lines with short texts and on the same
// site with three 1 MB texts; the goal is the short texts' frame time plus 10 %.
async function lang(browser, cdp) {
  const erg = {};
  const n = jeNachModus(40, 5);
  for (const [was, p] of [['kurz', projekt(n)], ['lang', langeTexte(projekt(n))]]) {
    const { page, schliessen } = await seite(browser, p);
    try {
      // The first observation's text shows in the panel, the id and the manhole name in
      // the plan; the start view shows them all.
      erg[was + 'Bestand'] = await miss(page, cdp, 15, (n) => window.__wiederhole(window.__drehFrame, n),
        () => { window.__rv.kern.render.ansicht('start'); });
      // The label layer alone, as the camera turns: where the texts cost.
      erg[was + 'Labels'] = await miss(page, cdp, 15, (n) => window.__wiederhole(() => {
        cam.yaw += 0.01;
        window.__rv.kern.kamera.neueMatrix();
        window.__rv.kern.labels.labelSchicht();
        document.body.getBoundingClientRect();
      }, n), () => { window.__rv.kern.render.ansicht('start'); });
      erg[was + 'Schaden'] = await miss(page, cdp, 15, (n) => window.__wiederhole(window.__drehFrame, n),
        () => { document.querySelector('[data-modus="schaden"]').click(); window.__rv.kern.render.ansicht('start'); });
      // the first frame measures each text once
      erg[was + 'Erstes'] = await miss(page, cdp, 3, (n) => window.__wiederhole(() => {
        window.__rv.kern.labels.LABEL_MASSE.forEach((m) => m.breiten.clear());
        window.__drehFrame();
      }, n));
    } finally {
      await schliessen();
    }
  }
  kopf(projekt(n), 'Lange Texte (1 MB Leitungsname, Feststellungstext, Schachtname)');
  zeile('Frame, kurze Texte (Bestand)', erg.kurzBestand, 0);
  zeile('Frame, 1 MB Texte (Bestand)', erg.langBestand, erg.kurzBestand.cpu * 1.1);
  zeile('Frame, kurze Texte (Schäden)', erg.kurzSchaden, 0);
  zeile('Frame, 1 MB Texte (Schäden)', erg.langSchaden, erg.kurzSchaden.cpu * 1.1);
  zeile('Beschriftungen, kurze Texte', erg.kurzLabels, 0);
  zeile('Beschriftungen, 1 MB Texte', erg.langLabels, erg.kurzLabels.cpu * 1.1);
  zeile('1. Frame, kurze Texte', erg.kurzErstes, 0, ' (alle Textbreiten neu gemessen)');
  zeile('1. Frame, 1 MB Texte', erg.langErstes, 0, ' (alle Textbreiten neu gemessen)');
}

async function viele(browser, cdp) {
  const p = vieleAufEinerLinie(jeNachModus(20000, 500));
  const { page, schliessen } = await seite(browser, p);
  try {
    // Switching as the button does, from "Bestand", up to the frame drawn and laid out.
    const wechsel = await miss(page, cdp, 5, (n) => window.__wiederhole(() => {
      document.querySelector('[data-modus="schaden"]').click();
      window.__drehFrame();
    }, n, () => { document.querySelector('[data-modus="bestand"]').click(); window.__drehFrame(); }));
    await profil(page, 'Moduswechsel nach Schäden', 3, (n) => window.__wiederhole(() => {
      document.querySelector('[data-modus="schaden"]').click();
      window.__drehFrame();
    }, n, () => { document.querySelector('[data-modus="bestand"]').click(); window.__drehFrame(); }));
    const ecken = await page.evaluate(() => window.__rv.state().vertCount);
    const bild = await miss(page, cdp, 15, (n) => window.__wiederhole(window.__drehFrame, n),
      () => { window.__rv.kern.render.ansicht('start'); return window.__sichtBereit(); });
    const nah = await miss(page, cdp, 15, (n) => window.__wiederhole(window.__drehFrame, n),
      () => { window.__rv.kern.render.ansicht('start'); cam.dist = 6; cam.target = [20, 0, -1.5]; return window.__sichtBereit(); });
    const nahEcken = await page.evaluate(() => window.__rv.kern.render.gezeichnet);
    kopf(p, 'Viele Feststellungen auf einer Leitung');
    zeile('Moduswechsel nach Schäden', wechsel, 200);
    const fps = (m) => `, ${(1000 / m.cpu).toFixed(1)} Frames/s (CPU), ${(1000 / m.wand).toFixed(1)} Frames/s (Wandzeit)`;
    zeile('Frame, Kamera dreht (ganz)', bild, 1000 / 30, fps(bild) + `, ${ecken} Eckpunkte`);
    zeile('Frame, Kamera dreht (nah)', nah, 1000 / 30, fps(nah) + `, ${nahEcken} Eckpunkte gezeichnet`);
  } finally {
    await schliessen();
  }
}

// One frame drawn whole as the camera turns, in a canvas of the given CSS size (null: as
// laid out), in "Bestand" or "Schäden".
async function grenzFall(page, cdp, modus, groesse) {
  await page.evaluate(([m, g]) => {
    const c = window.__rv.kern.kamera.canvas;
    c.style.width = g ? g[0] + 'px' : '';
    c.style.height = g ? g[1] + 'px' : '';
    document.querySelector('[data-modus="' + m + '"]').click();
    window.__rv.kern.render.ansicht('start');
  }, [modus, groesse]);
  await page.evaluate(() => window.__sichtBereit());
  const m = await miss(page, cdp, modus === 'schaden' ? 3 : 9, (n) => window.__wiederhole(window.__drehFrame, n));
  const info = await page.evaluate(() => {
    const c = window.__rv.kern.kamera.canvas;
    return { ecken: window.__rv.kern.render.gezeichnet, pixel: c.width * c.height, w: c.width, h: c.height };
  });
  return { ...m, ...info };
}

async function grenzen(browser, cdp) {
  const p = vieleAufEinerLinie(jeNachModus(20000, 500));
  const { page, schliessen } = await seite(browser, p);
  try {
    const f = {};
    for (const modus of ['bestand', 'schaden']) {
      for (const [was, groesse] of [['klein', [64, 48]], ['gross', null]]) f[modus + was] = await grenzFall(page, cdp, modus, groesse);
    }
    kopf(p, 'Was den Frame begrenzt (Kamera dreht, ganze Ansicht)');
    for (const [k, m] of Object.entries(f)) {
      zeile(`Frame ${k}`, m, 0, `, ${m.ecken} Eckpunkte, ${m.w}×${m.h} Pixel`);
    }
    const jeEcke = (f.schadenklein.gpu - f.bestandklein.gpu) / (f.schadenklein.ecken - f.bestandklein.ecken) * 1000;
    const jePixel = (f.schadengross.gpu - f.schadenklein.gpu) / (f.schadengross.pixel - f.schadenklein.pixel) * 1e6;
    const jePixelBestand = (f.bestandgross.gpu - f.bestandklein.gpu) / (f.bestandgross.pixel - f.bestandklein.pixel) * 1e6;
    console.log(`GPU-Prozess je Eckpunkt ${jeEcke.toFixed(3)} µs (Schäden gegen Bestand im kleinen Bild); ` +
      `je Bildpixel ${jePixel.toFixed(1)} ns (Schäden), ${jePixelBestand.toFixed(1)} ns (Bestand), groß gegen klein`);
    console.log(`Anteil der Eckpunkte am großen Frame (Schäden): ${(100 * jeEcke * f.schadengross.ecken / 1000 / f.schadengross.gpu).toFixed(0)} %`);
  } finally {
    await schliessen();
  }
}

(async () => {
  const browser = await h.starteBrowser(LLVMPIPE ? ['--use-gl=angle', '--use-angle=gl-egl', '--ignore-gpu-blocklist'] : []);
  try {
    const cdp = await browser.newBrowserCDPSession();
    const faelle = { gross, lang, viele, grenzen };
    for (const fall of gewaehlt.length ? gewaehlt : FAELLE) await faelle[fall](browser, cdp);
  } finally {
    await browser.close();
  }
})().catch((e) => { console.error(e); process.exit(1); });
