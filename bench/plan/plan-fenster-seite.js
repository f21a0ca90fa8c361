// Page script of the window benchmark (RV_TEST_SKRIPT, run by plan-fenster.js): frames of the
// site with many observations as the camera turns, in "Bestand" and "Schäden", in a small and
// in the laid-out canvas, and close to the line; the median wall time of a frame drawn and
// finished.
const warte = (ms) => new Promise((r) => setTimeout(r, ms));
for (let i = 0; i < 1200 && !(typeof P !== 'undefined' && P); i++) await warte(100);
if (typeof P === 'undefined' || !P) return { fehler: 'kein Projekt geladen' };
const render = window.__rv.kern.render;
if (!render.gl) return { fehler: 'kein WebGL' };
const canvas = window.__rv.kern.kamera.canvas;
const pixel = new Uint8Array(4);
function frame() {
  cam.yaw += 0.01;
  render.draw();
  render.gl.readPixels(0, 0, 1, 1, render.gl.RGBA, render.gl.UNSIGNED_BYTE, pixel);
}
const faelle = [];
for (const [modus, was, groesse] of [['bestand', 'klein', [64, 48]], ['bestand', 'gross', null],
  ['schaden', 'klein', [64, 48]], ['schaden', 'gross', null], ['schaden', 'nah', null]]) {
  canvas.style.width = groesse ? groesse[0] + 'px' : '';
  canvas.style.height = groesse ? groesse[1] + 'px' : '';
  document.querySelector('[data-modus="' + modus + '"]').click();
  render.ansicht('start');
  // close to the line, as plan-bench.js viele looks at it
  if (was === 'nah') { cam.dist = 6; cam.target = [20, 0, -1.5]; }
  while (!render.sichtBereit()) await warte(10);
  frame();
  const n = Number(window.__planFensterRunden || (modus === 'schaden' ? 3 : 9));
  const t = [];
  for (let i = 0; i < n; i++) {
    const t0 = performance.now();
    frame();
    t.push(performance.now() - t0);
    await warte(0);
  }
  t.sort((a, b) => a - b);
  faelle.push({ fall: modus + was, ms: t[Math.floor(n / 2)], ecken: render.gezeichnet, w: canvas.width, h: canvas.height });
}
const gl = render.gl;
const info = gl.getExtension('WEBGL_debug_renderer_info');
return { faelle, renderer: (info ? gl.getParameter(info.UNMASKED_RENDERER_WEBGL) : gl.getParameter(gl.RENDERER)) + ', ' + gl.getParameter(gl.VERSION) };
