// The plan's balls as instances in the real page: the same picture as the triangles drawn
// where the GPU has no ANGLE_instanced_arrays, far balls coarser or as points without a
// rebuild, and a selection that rescales the balls when drawn instead of building them again.
'use strict';
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const h = require('./plan-hilfe.js');

let browser;
let dienst;

// A line of 400 observations round the pipe, with a diameter change, beside a second line.
const PROJEKT = {
  name: 'Instanzen',
  leitungen: [
    h.gerade('A', 20, { feststellungen: [
      ...Array.from({ length: 400 }, (_, j) => ({ station: 0.05 * j, code: ['BAB', 'BAJ', 'BCA'][j % 3], uhr: [j % 12], klasse: j % 4 ? undefined : 'A' })),
      { station: 10, code: 'AEC', wert1: 150 }] }),
    h.gerade('B', 20, { y: 4, feststellungen: [{ station: 5, code: 'BCA' }, { station: 8, code: 'AEC', wert1: 250 }] }),
  ],
};

before(async () => {
  dienst = await h.starteDienst(h.packe(PROJEKT));
  browser = await h.starteBrowser();
});
after(async () => {
  await browser?.close();
  dienst?.stop();
});

// A page of the project in "Schäden"; `ohneInstanzen` hides the extension from the page.
async function seite(ohneInstanzen = false) {
  const context = await browser.newContext({ viewport: { width: 900, height: 600 } });
  if (ohneInstanzen) {
    await context.addInitScript(() => {
      const echt = WebGLRenderingContext.prototype.getExtension;
      WebGLRenderingContext.prototype.getExtension = function (name) {
        return name === 'ANGLE_instanced_arrays' ? null : echt.call(this, name);
      };
    });
  }
  const page = await context.newPage();
  await page.goto(dienst.adresse + '#app');
  await page.waitForFunction(() => window.__rv && window.__rv.state().log.some((z) => z.includes('] 3D:')));
  await page.click('[data-modus="schaden"]');
  return page;
}

// Draws one frame with the camera given and yields its pixels' digest and what it drew.
function bild(page, kamera) {
  return page.evaluate((k) => {
    Object.assign(cam, k);
    const render = window.__rv.kern.render;
    render.draw();
    const c = window.__rv.kern.kamera.canvas;
    const px = new Uint8Array(c.width * c.height * 4);
    render.gl.readPixels(0, 0, c.width, c.height, WebGLRenderingContext.RGBA, WebGLRenderingContext.UNSIGNED_BYTE, px);
    let summe = 0;
    for (let i = 0; i < px.length; i++) summe = (summe * 31 + px[i]) >>> 0;
    return { px: Array.from(px), summe, stufen: { ...render.kugelStufen }, duenn: render.duennGezeichnet, gpu: render.gpuBelegt(), ecken: window.__rv.state().vertCount };
  }, kamera);
}

const NAH = { target: [5, 0, 0], dist: 3, yaw: -0.9, pitch: 0.5 };

test('without ANGLE_instanced_arrays the balls are triangles, with the same picture and count', async () => {
  const mit = await seite();
  const ohne = await seite(true);
  try {
    assert.equal(await mit.evaluate(() => window.__rv.kern.instanzen.instanzen.an), true);
    assert.equal(await ohne.evaluate(() => window.__rv.kern.instanzen.instanzen.an), false);
    for (const [was, kamera] of [['close to the symbols', NAH], ['the whole line from above', { target: [10, 2, 0], dist: 14, yaw: -Math.PI / 2, pitch: 1.4 }]]) {
      const a = await bild(mit, kamera);
      const b = await bild(ohne, kamera);
      assert.equal(a.ecken, b.ecken, was + ': the vertices the scene stands for');
      assert.deepEqual(b.stufen, {}, was + ': no instances without the extension');
      let gesetzt = 0;
      let anders = 0;
      for (let i = 0; i < a.px.length; i += 4) {
        if (a.px[i + 3] || b.px[i + 3]) gesetzt++;
        if ([0, 1, 2, 3].some((k) => Math.abs(a.px[i + k] - b.px[i + k]) > 8)) anders++;
      }
      assert.ok(gesetzt > 5000, was + ': something is drawn');
      // the GPU places each ball's vertices in single precision; a few edge pixels may differ
      assert.ok(anders <= gesetzt * 0.002, `${was}: ${anders} of ${gesetzt} pixels differ`);
      assert.ok(a.gpu * 4 < b.gpu, `${was}: ${a.gpu} bytes on the GPU against ${b.gpu}`);
    }
  } finally {
    await mit.context().close();
    await ohne.context().close();
  }
});

test('far balls are drawn with fewer segments or as points, far lines as lines, without a rebuild', async () => {
  const page = await seite();
  try {
    // a whole build calls the storeys' hook once
    await page.evaluate(() => {
      window.__aufrufe = 0;
      const alt = window.__rv.haken('geschossNetz');
      rvHaken({ geschossNetz: (...a) => { window.__aufrufe++; return alt && alt(...a); } });
    });
    const faelle = [
      // [camera, segments of the balls drawn: the selected line's 8, the other's 6, 4 coarse,
      // 0 points; the lines drawn as lines, their tubes thinner than a pixel]
      ['close', NAH, (s) => s[8] > 0 && !s[4] && !s[0], 0],
      // the pieces nearest the camera keep their segments
      ['farther', { target: [10, 2, 0], dist: 45 }, (s) => s[4] > 300 && !s[0], 0],
      // 401 symbols and the mark on the first line, a symbol each for the second's two observations and its mark
      ['far', { target: [10, 2, 0], dist: 400 }, (s) => s[0] === 405 && Object.keys(s).length === 1, 2],
      ['close again', NAH, (s) => s[8] > 0 && !s[0], 0],
    ];
    for (const [was, kamera, erwartet, duenn] of faelle) {
      const b = await bild(page, kamera);
      assert.ok(erwartet(b.stufen), was + ': ' + JSON.stringify(b.stufen));
      assert.equal(b.duenn, duenn, was + ': lines drawn as lines');
      assert.ok(b.px.some((x) => x), was + ': something is drawn');
    }
    assert.equal(await page.evaluate(() => window.__aufrufe), 0, 'the scene stays as built');
  } finally {
    await page.context().close();
  }
});

test('a selection rescales the balls when drawn: the instances stay, the picture is that of a rebuild', async () => {
  const page = await seite();
  try {
    await page.evaluate(() => {
      window.__bytes = 0;
      const gl = window.__rv.kern.render.gl;
      gl.bufferData = ((echt) => (z, d, a) => { window.__bytes += typeof d === 'number' ? d : d.byteLength; return echt(z, d, a); })(gl.bufferData.bind(gl));
      gl.bufferSubData = ((echt) => (z, o, d) => { window.__bytes += d.byteLength; return echt(z, o, d); })(gl.bufferSubData.bind(gl));
    });
    const kamera = { target: [10, 2, 0], dist: 9, yaw: -1.2, pitch: 0.8 };
    const vorher = await bild(page, kamera);
    assert.ok(vorher.stufen[8] >= 400, 'the selected line\'s balls in full: ' + JSON.stringify(vorher.stufen));
    await page.evaluate(() => selectLine(1));
    const teil = await bild(page, kamera);
    const hoch = await page.evaluate(() => window.__bytes);
    // 401 balls as triangles of 6 × 6 quads would be 401 × 216 × 36 bytes
    assert.ok(hoch < 401 * 216 * 36 / 10, hoch + ' bytes uploaded for the selection');
    // the first line's 401 symbols now with 6 segments; the marks keep 8, as do the second line's symbols
    assert.deepEqual(teil.stufen, { 6: 401, 8: 4 }, 'now the other line\'s balls in full');
    assert.notEqual(teil.summe, vorher.summe, 'the picture changed');
    await page.evaluate(() => buildMesh());
    const ganz = await bild(page, kamera);
    assert.equal(teil.summe, ganz.summe, 'the same pixels as a rebuild');
    assert.deepEqual(teil.stufen, ganz.stufen);
  } finally {
    await page.context().close();
  }
});

// The GPU holds the triangles only of the lines that frames drew in full: seen from afar, where
// both lines are thin, their tubes leave the buffer; close to them they come back, and the
// picture is the one drawn with the whole scene on the GPU.
test('the GPU holds the triangles of what the frames draw in full', async () => {
  const page = await seite();
  try {
    const FERN = { target: [10, 2, 0], dist: 400, yaw: -0.6, pitch: 0.75 };
    const fern = await page.evaluate((k) => { Object.assign(cam, k); buildMesh(); return null; }, FERN).then(() => bild(page, FERN));
    assert.equal(fern.duenn, 2);
    const nah = await bild(page, NAH);
    const voll = await page.evaluate(() => {
      const render = window.__rv.kern.render;
      render.sicht.an = false;
      window.__rv.kern.instanzen.instanzen.stufen = false;
      render.draw();
      const b = render.gpuBelegt();
      render.sicht.an = true;
      window.__rv.kern.instanzen.instanzen.stufen = true;
      return b;
    });
    const szene = await page.evaluate(() => window.__rv.kern.szene.netzN * 4);
    assert.ok(fern.gpu < voll - szene * 0.9, `from afar ${fern.gpu} bytes, with the whole scene ${voll} (${szene} of triangles)`);
    assert.ok(nah.gpu > fern.gpu, `close ${nah.gpu} bytes against ${fern.gpu}`);
    const wieder = await bild(page, NAH);
    assert.equal(wieder.summe, nah.summe, 'the same picture close again');
    await page.evaluate(() => { window.__rv.kern.render.sicht.an = false; });
    const alles = await bild(page, NAH);
    await page.evaluate(() => { window.__rv.kern.render.sicht.an = true; });
    assert.equal(alles.summe, nah.summe, 'the picture drawn with everything held');
  } finally {
    await page.context().close();
  }
});
