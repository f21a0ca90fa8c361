#!/usr/bin/env node
// The PDF viewer on the demo's 300-page report (rovena-dienst + Chromium, 1400 × 900), in
// ghostscript's default layout and linearised:
// - bytes and requests of the entry until page 1 is drawn (anchor: 1.5 MB) and the time to
//   page 1, with pdf.js already loaded (a small report was opened first) and cold;
// - then scrolling screen by screen through all pages, each visible page drawn: canvases held
//   and the memory of the page's processes (renderer and GPU, resident set from /proc) after
//   page 1, at every 50th page and at the end, and their peak (anchor: the figure after page 1;
//   goal: flat, not growing with the page count).
//
//   RV_BUILD=build node bench/page/dokumente-bench.js [--ohne-scrollen]
//
// The short mode (RV_BENCH_KURZ=1) scrolls through the first five pages only.
'use strict';
const fs = require('node:fs');
const path = require('node:path');
const h = require('../../tests/page/panel-hilfe');
const { jeNachModus } = require('../kurz.js');

const MB = 1048576;
const ZIEL_BYTES = 1.5 * MB;

// Resident memory (and its high-water mark) of Chromium's renderer and GPU processes, in MiB.
async function prozessSpeicher(browser) {
  const cdp = await browser.newBrowserCDPSession();
  const { processInfo } = await cdp.send('SystemInfo.getProcessInfo');
  await cdp.detach();
  let rss = 0;
  let spitze = 0;
  for (const p of processInfo) {
    if (p.type !== 'renderer' && p.type !== 'GPU') continue;
    try {
      const status = fs.readFileSync('/proc/' + p.id + '/status', 'utf8');
      rss += Number(/VmRSS:\s+(\d+)/.exec(status)[1]) / 1024;
      spitze += Number(/VmHWM:\s+(\d+)/.exec(status)[1]) / 1024;
    } catch (e) { /* ended meanwhile */ }
  }
  return { rss, spitze };
}

async function warteGezeichnet(page, seite) {
  await page.waitForFunction((s) => window.__rvDok.zustand().gezeichneteSeiten.includes(s), seite, { timeout: 120000 });
}

async function oeffne(page, titel) {
  await page.click('#doksBtn');
  await page.locator('#dokListe .dokKnopf', { hasText: titel }).first().click();
}

async function messe(b, url, titel, warm, scrollen) {
  const page = await h.seite(b, 1400, 900);
  await h.oeffneApp(page, url);
  if (warm) {
    await oeffne(page, 'Schachtprotokoll');
    await warteGezeichnet(page, 1);
    await page.keyboard.press('Escape');
  }
  const lesen = [];
  page.on('request', (r) => {
    const m = /bytes=(\d+)-(\d+)/.exec(r.headers().range || '');
    if (r.url().includes('gesamtbericht') && m) lesen.push(Number(m[2]) + 1 - Number(m[1]));
  });
  const t0 = Date.now();
  await oeffne(page, titel);
  await warteGezeichnet(page, 1);
  const ms = Date.now() - t0;
  const bis1 = { anfragen: lesen.length, bytes: lesen.reduce((s, n) => s + n, 0), ms };
  if (!scrollen) { await page.close(); return { bis1 }; }

  const verlauf = [];
  const probe = async (seite) => {
    const z = await page.evaluate(() => window.__rvDok.zustand());
    verlauf.push({ seite, leinwaende: z.leinwaende, ...(await prozessSpeicher(b)) });
  };
  await probe(1);
  const seiten = (await page.evaluate(() => window.__rvDok.zustand())).seiten;
  const n = jeNachModus(seiten, Math.min(seiten, 5));
  for (let s = 2; s <= n; s++) {
    await page.evaluate((i) => document.querySelector('#pdfSeiten .pdfSeite[data-seite="' + i + '"]').scrollIntoView(), s);
    await warteGezeichnet(page, s);
    if (s % 50 === 0 || s === n) await probe(s);
  }
  const alle = { anfragen: lesen.length, bytes: lesen.reduce((x, k) => x + k, 0) };
  await page.close();
  return { bis1, verlauf, alle };
}

async function main() {
  const scrollen = !process.argv.includes('--ohne-scrollen');
  const demo = path.join(h.BUILD, 'demo.rv3d');
  const d = await h.dienst(demo);
  const b = await h.browser();
  try {
    for (const [art, titel] of [['Standardaufbau (ghostscript)', 'Gesamtbericht Kanalnetz Gießen-Nord'],
      ['linearisiert', '(für schnelle Webanzeige)']]) {
      const kalt = await messe(b, d.url, titel, false, false);
      const warm = await messe(b, d.url, titel, true, scrollen);
      console.log(`\n${art}:`);
      for (const [wie, m] of [['kalt (pdf.js wird geladen)', kalt.bis1], ['warm (pdf.js geladen)', warm.bis1]]) {
        console.log(`  bis Seite 1 ${wie}: ${m.anfragen} Anfragen, ${(m.bytes / MB).toFixed(2)} MiB `
          + `(${(m.bytes / ZIEL_BYTES).toFixed(2)} × Ziel 1,5 MiB), ${m.ms} ms`);
      }
      if (!warm.verlauf) continue;
      const v = warm.verlauf;
      for (const p of v) console.log(`  Seite ${String(p.seite).padStart(3)}: ${p.leinwaende} Leinwände, `
        + `Renderer+GPU ${p.rss.toFixed(0)} MiB (Spitze bisher ${p.spitze.toFixed(0)} MiB)`);
      const ende = v[v.length - 1];
      console.log(`  nach allen Seiten: ${(ende.rss / v[0].rss).toFixed(2)} × Speicher nach Seite 1, `
        + `höchstens ${Math.max(...v.map((p) => p.leinwaende))} Leinwände zugleich; `
        + `gelesen insgesamt ${warm.alle.anfragen} Anfragen, ${(warm.alle.bytes / MB).toFixed(1)} MiB`);
    }
  } finally {
    await b.close();
    d.stop();
  }
}

main().catch((e) => { console.error(e); process.exit(1); });
