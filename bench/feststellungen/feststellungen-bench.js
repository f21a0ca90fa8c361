// Benchmark of the table of all observations ("🔎 Feststellungen") on a generated project of
// 500 lines with 100,000 observations, in headless Chromium on the page served by
// rovena-dienst: opening the table, one filter keystroke, a sort, and scrolling frames. The
// page work of a keystroke or a sort is its handler with the style and layout it causes,
// measured in the page round the event; scrolling moves the list one step per frame and
// counts the frames the page gets drawn per second, with the page work of each (the rows
// rebuilt, the scroll and its layout). Goals: under 50 ms page work per
// keystroke and per sort, 60 frames per second while scrolling.
//
//   node bench/feststellungen/feststellungen-bench.js [BUILD_DIR]   (default: build/)
//   RV_BENCH_KURZ=1: 50 lines with 1,000 observations, one round
'use strict';
const path = require('node:path');
process.env.RV_BUILD = path.resolve(process.argv[2] || process.env.RV_BUILD || path.join(__dirname, '..', '..', 'build'));
const h = require('../../tests/page/plan-hilfe.js');

const KURZ = process.env.RV_BENCH_KURZ === '1';
const LEITUNGEN = KURZ ? 50 : 500;
const JE_LEITUNG = KURZ ? 20 : 200;
const RUNDEN = KURZ ? 1 : 5;
const ZIEL_MS = 50;
const ZIEL_FPS = 60;

const CODES = ['BAB', 'BAC', 'BAJ', 'BBA', 'BBC', 'BCA', 'BCC', 'BDB', 'BAF', 'BDA'];
const TEXTE = ['Riss, längs', 'Rohrbruch', 'Verbindung verschoben', 'Wurzeleinwuchs', 'Ablagerungen', 'Anschluss',
  'Bogen', 'Bemerkung', 'Oberflächenschaden', 'Fremdkörper'];

let saat = 4711;
function zufall() {
  saat = (saat * 1103515245 + 12345) % 2147483648;
  return saat / 2147483648;
}

function projekt() {
  const leitungen = [];
  for (let i = 0; i < LEITUNGEN; i++) {
    const x = (i % 25) * 22;
    const y = Math.floor(i / 25) * 22;
    const L = 10 + Math.round(zufall() * 30);
    const feststellungen = [];
    for (let j = 0; j < JE_LEITUNG; j++) {
      const k = Math.floor(zufall() * CODES.length);
      const f = { station: Number((L * j / JE_LEITUNG).toFixed(2)), code: CODES[k], text: TEXTE[k] + ' ' + (j % 37), uhr: [Math.floor(zufall() * 12)] };
      const r = zufall();
      if (r < 0.1) f.klasse = 'A';
      else if (r < 0.3) f.klasse = 'B';
      else if (r < 0.5) f.klasse = 'C';
      if (zufall() < 0.05) f.foto = 'fotos/f' + j + '.jpg';
      feststellungen.push(f);
    }
    leitungen.push({ id: 'H' + String(i).padStart(3, '0'), achse: [[x, y, -1.5], [x + L, y, -1.6]], inspektionslaenge: L, dn: 150, feststellungen });
  }
  return { name: 'Benchmark Feststellungen', leitungen };
}

function median(a) {
  const s = a.slice().sort((x, y) => x - y);
  return s[Math.floor(s.length / 2)];
}

// The page work of one change in the table: the handler, then the style and layout it needs.
const MISS = `(was) => {
  const liste = document.getElementById('fstListe');
  const t0 = performance.now();
  was();
  liste.getBoundingClientRect();
  const z = liste.querySelector('.fstZeile');
  if (z) z.offsetTop;
  return performance.now() - t0;
}`;

async function miss(page, code, arg) {
  return page.evaluate(`(${MISS})(() => { ${code} })`.replace('__ARG__', JSON.stringify(arg)));
}

async function main() {
  const browser = await h.starteBrowser();
  const dienst = await h.starteDienst(h.packe(projekt(), 'feststellungen-bench'));
  try {
    const page = await h.seiteMitProjekt(browser, dienst.adresse, { width: 1400, height: 900 });
    const gesamt = await page.evaluate(() => window.__rv.state().P.leitungen.reduce((s, l) => s + l.feststellungen.length, 0));
    const oeffnen = [];
    const tasten = [];
    const sortieren = [];
    for (let r = 0; r < RUNDEN; r++) {
      // a new project object each round, so that the table builds its index again
      await page.evaluate(() => { window.__rvFeststellungen.schliesse(); });
      await page.evaluate(() => window.__rv.open('app'));
      await page.waitForFunction((n) => window.__rv.state().log.filter((z) => z.includes(' 3D: ')).length > n, r);
      oeffnen.push(await miss(page, 'window.__rvFeststellungen.oeffne();'));
      for (const text of ['B', 'BA', 'BAB', 'BAB r', 'BAB ri', 'riss', 'h12', '']) {
        tasten.push(await miss(page, `const s = document.getElementById('fstSuche'); s.value = ${JSON.stringify(text)}; s.dispatchEvent(new Event('input'));`));
      }
      for (const spalte of ['station', 'code', 'text', 'leitung', 'klasse']) {
        sortieren.push(await miss(page, `document.querySelector('[data-spalte="${spalte}"]').click();`));
      }
    }
    // Scrolling: one step of 180 px per frame through the sorted list, as a fast wheel does.
    const rollen = await page.evaluate((frames) => new Promise((fertig) => {
      const liste = document.getElementById('fstListe');
      const arbeit = [];
      let n = 0;
      let t0 = 0;
      const schritt = (t) => {
        if (n === 0) t0 = t;
        if (n === frames) {
          fertig({ fps: frames / ((t - t0) / 1000), arbeitMs: arbeit.sort((a, b) => a - b)[Math.floor(arbeit.length / 2)], schlimmstMs: Math.max(...arbeit) });
          return;
        }
        // the rows the last step's scroll rebuilt ran earlier in this frame, from its start on
        const a = Math.min(performance.now(), t);
        liste.scrollTop += 180;
        liste.dispatchEvent(new Event('scroll'));
        liste.getBoundingClientRect();
        arbeit.push(performance.now() - a);
        n++;
        requestAnimationFrame(schritt);
      };
      requestAnimationFrame(schritt);
    }), KURZ ? 30 : 240);
    const zeilen = await page.evaluate(() => window.__rvFeststellungen.zustand().zeilen);
    const o = median(oeffnen);
    const t = median(tasten);
    const tMax = Math.max(...tasten);
    const s = median(sortieren);
    const sMax = Math.max(...sortieren);
    console.log(`Feststellungen: ${LEITUNGEN} Leitungen, ${gesamt} Feststellungen, ${RUNDEN} Runde(n); ${zeilen} Zeilen im Dokument`);
    console.log(`  Tabelle öffnen (Index, Filter, Zeilen):  ${o.toFixed(1)} ms`);
    console.log(`  Filter je Tastendruck:  Median ${t.toFixed(1)} ms, schlimmster ${tMax.toFixed(1)} ms   Ziel < ${ZIEL_MS} ms: ${(t / ZIEL_MS).toFixed(2)} (schlimmster ${(tMax / ZIEL_MS).toFixed(2)}) des Ziels`);
    console.log(`  Sortieren:  Median ${s.toFixed(1)} ms, schlimmster ${sMax.toFixed(1)} ms   Ziel < ${ZIEL_MS} ms: ${(s / ZIEL_MS).toFixed(2)} (schlimmster ${(sMax / ZIEL_MS).toFixed(2)}) des Ziels`);
    console.log(`  Rollen:  ${rollen.fps.toFixed(1)} Bilder/s (Ziel ${ZIEL_FPS}: ${(rollen.fps / ZIEL_FPS).toFixed(2)}), Seitenarbeit je Bild Median ${rollen.arbeitMs.toFixed(2)} ms, schlimmstes ${rollen.schlimmstMs.toFixed(2)} ms`);
    await page.close();
  } finally {
    dienst.stop();
    await browser.close();
  }
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
