// Page script of the window benchmark (RV_TEST_SKRIPT, run by plan-fenster.js): the start's
// timing up to the first plan frame, and when asked (window.__planFensterAuswahl) the selection
// of lines in the whole view, from the call up to the frame drawn and finished by the GPU.
const warte = (ms) => new Promise((r) => setTimeout(r, ms));
const render = window.__rv.kern.render;
for (let i = 0; i < 1200 && !render.ersterFrame; i++) await warte(50);
if (!render.ersterFrame) return { fehler: 'kein Plan gezeichnet' };
const nav = performance.getEntriesByType('navigation')[0] || {};
const start = {
  zeitNull: performance.timeOrigin,
  antwort: nav.responseStart,
  geparst: nav.domContentLoadedEventStart,
  geladen: nav.loadEventEnd,
  ersterFrame: render.ersterFrame,
  marken: performance.getEntriesByType('mark').filter((m) => m.name.startsWith('rv-')).map((m) => [m.name, m.startTime]),
  skripte: performance.getEntriesByType('resource').filter((e) => e.initiatorType === 'script')
    .map((e) => ({ name: e.name.replace(/^.*\//, ''), ms: e.responseEnd - e.startTime, bytes: e.encodedBodySize })),
};
let auswahl = null;
if (window.__planFensterAuswahl && render.gl) {
  render.ansicht('start');
  while (!render.sichtBereit()) await warte(10);
  const pixel = new Uint8Array(4);
  const n = Number(window.__planFensterRunden || 5);
  const t = [];
  let i = 0;
  for (let r = 0; r <= n; r++) {
    i = (i + 37) % P.leitungen.length;
    const t0 = performance.now();
    selectLine(i);
    render.draw();
    render.gl.readPixels(0, 0, 1, 1, render.gl.RGBA, render.gl.UNSIGNED_BYTE, pixel);
    if (r) t.push(performance.now() - t0);
    await warte(0);
  }
  t.sort((a, b) => a - b);
  auswahl = { ms: t[Math.floor(t.length / 2)], ecken: render.gezeichnet, gpu: render.gpuBytes() };
}
return { start, auswahl };
