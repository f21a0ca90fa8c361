// Benchmark of the 3D plan on a large generated site: 500 lines with 20,000 observations.
// Prints the scene build time, the vertex count and the label layer's time per frame, each
// against its goal, measured in headless Chromium on the page served by rovena-dienst.
//
//   node bench/plan/plan-bench.js [BUILD_DIR]      (default: build/)
'use strict';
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

function median(xs) {
  const s = xs.slice().sort((a, b) => a - b);
  return s[Math.floor(s.length / 2)];
}

(async () => {
  const p = projekt();
  const dienst = await h.starteDienst(h.packe(p, 'bench'));
  const browser = await h.starteBrowser();
  try {
    const page = await h.seiteMitProjekt(browser, dienst.adresse, { width: 1400, height: 900 });
    const r = await page.evaluate(() => {
      const zeit = (f, n) => {
        const t = [];
        for (let i = 0; i < n; i++) { const t0 = performance.now(); f(); t.push(performance.now() - t0); }
        t.sort((a, b) => a - b);
        return t[Math.floor(n / 2)];
      };
      const ergebnis = {};
      ANS.schrift = true;
      ANS.modus = 'bestand';
      zeit(buildMesh, 2);
      ergebnis.bestand = { ms: zeit(buildMesh, 7), ecken: vertCount };
      ANS.modus = 'schaden';
      zeit(buildMesh, 2);
      ergebnis.schaden = { ms: zeit(buildMesh, 7), ecken: vertCount };
      ANS.modus = 'bestand';
      buildMesh();
      draw();
      zeit(labelSchicht, 3);
      ergebnis.labels = { ms: zeit(labelSchicht, 21), anzahl: document.querySelectorAll('#labels > span').length,
        sichtbar: Array.from(document.querySelectorAll('#labels > span')).filter((s) => s.style.visibility !== 'hidden').length };
      ergebnis.frame = zeit(draw, 11);
      return ergebnis;
    });
    const feststellungen = p.leitungen.reduce((s, l) => s + l.feststellungen.length, 0);
    console.log(`Plan-Benchmark: ${p.leitungen.length} Leitungen, ${feststellungen} Feststellungen, ${p.schaechte.length} Schächte (Chromium headless, SwiftShader)`);
    console.log(`buildMesh (Bestand):   ${r.bestand.ms.toFixed(1)} ms, ${r.bestand.ecken} Eckpunkte · Ziel 150 ms · Verhältnis ${(r.bestand.ms / 150).toFixed(2)}`);
    console.log(`buildMesh (Schäden):   ${r.schaden.ms.toFixed(1)} ms, ${r.schaden.ecken} Eckpunkte · Ziel 150 ms · Verhältnis ${(r.schaden.ms / 150).toFixed(2)}`);
    console.log(`Beschriftungsebene:    ${r.labels.ms.toFixed(2)} ms je Frame, ${r.labels.anzahl} Beschriftungen (${r.labels.sichtbar} sichtbar) · Ziel 8 ms · Verhältnis ${(r.labels.ms / 8).toFixed(2)}`);
    console.log(`ganzer Frame (draw):   ${r.frame.toFixed(2)} ms (GPU-Arbeit in SwiftShader nur teilweise enthalten)`);
  } finally {
    await browser.close();
    dienst.stop();
  }
})().catch((e) => { console.error(e); process.exit(1); });
