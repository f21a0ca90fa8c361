'use strict';
// A day of use repeats a few steps hundreds of times: the interior view and the PDF viewer
// opened and closed, lines switched, projects handed over, the file checked, the table of
// all observations looked at. In headless Chromium against rovena-dienst on the demo
// project: repeating a step leaves no more nodes, listeners or documents behind than doing
// it once, a hand-over lets the project shown before go, whatever views it was seen in, and
// the closed interior view gives its drawing buffer back.

const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');
const h = require('./panel-hilfe');

const DEMO = path.join(h.BUILD, 'demo.rv3d');

let b;
let d;

before(async () => {
  b = await h.browser();
  d = await h.dienst(DEMO);
});

after(async () => {
  if (d) d.stop();
  if (b) await b.close();
});

// The steps, each run in the page and ending where it began. The interior view is left in
// "Nachher", so that the preview's sitting liners are built too; the table of all
// observations makes its index when it opens.
const SCHRITTE = {
  async innen(page) {
    await page.evaluate(async () => {
      const I = window.__rvInnen;
      I.oeffne();
      document.getElementById('snach').click();
      const n = I.zustand().bilder;
      await new Promise((ok) => { const f = () => (I.zustand().bilder > n + 1 ? ok() : requestAnimationFrame(f)); f(); });
      I.schliesse();
    });
  },
  async pdf(page) {
    await page.click('#doksBtn');
    await page.click('#dokListe .dokKnopf');
    await page.waitForFunction(() => window.__rvDok.zustand().gezeichneteSeiten.includes(1), null, { timeout: 60000 });
    await page.click('#pdfAnsicht button[data-pdf="zu"]');
  },
  // to another line with a video and back
  async linie(page) {
    for (const ziel of ['andere', 'erste']) {
      await page.evaluate((z) => {
        const mit = P.leitungen.map((l, i) => (l.videos && l.videos.length ? i : -1)).filter((i) => i >= 0);
        selectLine(z === 'erste' ? mit[0] : mit[1]);
      }, ziel);
      await page.waitForFunction(() => document.getElementById('video').readyState >= 1);
    }
  },
  async uebergabe(page) {
    await h.oeffneAppErneut(page);
  },
  async tabelle(page) {
    await page.evaluate(() => {
      window.__rvFeststellungen.oeffne();
      window.__rvFeststellungen.schliesse();
    });
  },
  async pruefen(page) {
    const vorher = await page.evaluate(() => window.__rv.state().log.length);
    await page.click('#pruefen');
    await page.waitForFunction((n) => window.__rv.state().log.slice(n).some((z) => / Dateien unversehrt|BESCHÄDIGT|FEHLER/.test(z)),
      vorher, { timeout: 60000 });
  },
};

async function sammle(cdp) {
  for (let i = 0; i < 3; i++) await cdp.send('HeapProfiler.collectGarbage');
}

// What the page holds after a full collection. The check log keeps its lines by design; its
// nodes are left out.
async function zaehle(page, cdp) {
  await sammle(cdp);
  const z = await cdp.send('Memory.getDOMCounters');
  const imLog = await page.evaluate(() => {
    const w = document.createTreeWalker(document.getElementById('log'), NodeFilter.SHOW_ALL);
    let n = 0;
    while (w.nextNode()) n++;
    return n;
  });
  return { dokumente: z.documents, knoten: z.nodes - imLog, lauscher: z.jsEventListeners };
}

async function seite() {
  const page = await h.seite(b);
  await h.oeffneApp(page, d.url);
  await page.waitForFunction(() => document.getElementById('video').readyState >= 1);
  return { page, cdp: await page.context().newCDPSession(page) };
}

for (const [name, schritt] of Object.entries(SCHRITTE)) {
  test(`${name}, five times more: no node, listener or document more than after the first`, async () => {
    const { page, cdp } = await seite();
    try {
      await schritt(page);
      const einmal = await zaehle(page, cdp);
      for (let i = 0; i < 5; i++) await schritt(page);
      const danach = await zaehle(page, cdp);
      // fewer nodes are fine: what the first run left for a moment (a notice) may be gone
      assert.deepEqual({ ...danach, knoten: Math.max(danach.knoten, einmal.knoten) }, einmal);
      assert.deepEqual(page.fehler, []);
    } finally {
      await page.close();
    }
  });
}

test('a hand-over lets the project shown before go, after the interior view, the PDF viewer, the table and the check', async () => {
  const { page, cdp } = await seite();
  try {
    for (const name of ['innen', 'pdf', 'linie', 'tabelle', 'pruefen']) await SCHRITTE[name](page);
    await page.evaluate(() => { window.__vorher = { P: new WeakRef(P), RV: new WeakRef(RV) }; });
    await SCHRITTE.uebergabe(page);
    await sammle(cdp);
    assert.deepEqual(await page.evaluate(() => ({ P: !window.__vorher.P.deref(), RV: !window.__vorher.RV.deref() })),
      { P: true, RV: true });
    assert.deepEqual(page.fehler, []);
  } finally {
    await page.close();
  }
});

test('closed, the interior view keeps no drawing buffer of the window\'s size; opened again it draws at its size', async () => {
  const { page } = await seite();
  try {
    const leinwand = () => page.evaluate(() => {
      const c = document.getElementById('igl');
      return { pixel: c.width * c.height, layout: c.clientWidth * c.clientHeight };
    });
    await SCHRITTE.innen(page);
    assert.ok((await leinwand()).pixel <= 1);
    await page.evaluate(() => window.__rvInnen.oeffne());
    await page.waitForFunction(() => window.__rvInnen.zustand().bilder > 0 && document.getElementById('igl').width > 1);
    const offen = await leinwand();
    assert.ok(offen.layout > 100000 && offen.pixel >= offen.layout, JSON.stringify(offen));
  } finally {
    await page.close();
  }
});
