// The plan's renderer in the real page: pixels of the selected tube, picking by tap, frames
// on request, camera gestures, the views, and a page without WebGL.
'use strict';
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const h = require('./plan-hilfe.js');

let browser;
let dienst;

// Two parallel lines 6 m apart: the first (stoneware, blue) has a video and is selected at
// the open; the second is PVC (green); a short third one lies further north.
const PROJEKT = {
  name: 'Darstellung',
  leitungen: [
    h.gerade('A', 12, { material: 'STZ', videos: [{ pfad: 'fehlt.mp4' }] }),
    h.gerade('B', 12, { y: 6, material: 'PVC' }),
    h.gerade('C', 4, { y: 14, material: 'Beton' }),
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

// CSS position in the viewport of a world point, through the page's own projection.
function bildschirm(page, punkt) {
  return page.evaluate((p) => {
    const q = project(p);
    const r = window.__rv.kern.kamera.canvas.getBoundingClientRect();
    const k = window.__rv.kern.kamera.canvas.clientWidth / window.__rv.kern.kamera.canvas.width;
    return { x: r.left + q[0] * k, y: r.top + q[1] * k, w: q[2], px: q[0], py: q[1] };
  }, punkt);
}

// The colour of one canvas pixel, read in the same task as a freshly drawn frame.
function pixel(page, px, py) {
  return page.evaluate(([x, y]) => {
    window.__rv.kern.render.draw();
    const d = new Uint8Array(4);
    window.__rv.kern.render.gl.readPixels(Math.round(x), window.__rv.kern.kamera.canvas.height - 1 - Math.round(y), 1, 1, WebGLRenderingContext.RGBA, WebGLRenderingContext.UNSIGNED_BYTE, d);
    return Array.from(d);
  }, [px, py]);
}

test('before any project the camera moves, the canvas stays empty and a tap selects nothing', async () => {
  const page = await browser.newPage({ viewport: { width: 1400, height: 800 } });
  await page.goto(dienst.adresse);
  await page.waitForFunction(() => window.__rv && typeof cam === 'object');
  const vorher = await page.evaluate(() => ({ ...cam }));
  // Real pointer input on the empty stage: the drop zone over it must let gestures through.
  await page.mouse.move(200, 200);
  await page.mouse.down();
  for (let i = 1; i <= 4; i++) await page.mouse.move(200 + 15 * i, 200 + 7.5 * i);
  await page.mouse.up();
  await page.mouse.click(300, 300);
  await page.mouse.wheel(0, 300);
  await h.naechsterFrame(page);
  const r = await page.evaluate(() => {
    window.__rv.kern.render.draw();
    const d = new Uint8Array(window.__rv.kern.kamera.canvas.width * window.__rv.kern.kamera.canvas.height * 4);
    window.__rv.kern.render.gl.readPixels(0, 0, window.__rv.kern.kamera.canvas.width, window.__rv.kern.kamera.canvas.height, WebGLRenderingContext.RGBA, WebGLRenderingContext.UNSIGNED_BYTE, d);
    return { cam: { ...cam }, sel, leer: d.every((x) => x === 0), M: window.__rv.kern.kamera.M };
  });
  assert.ok(Math.abs(r.cam.yaw - (vorher.yaw - 60 * 0.008)) < 1e-9, 'dragging turns the camera');
  assert.ok(r.cam.pitch > vorher.pitch, 'and tilts it');
  assert.ok(Math.abs(r.cam.dist - 40 * Math.exp(0.3)) < 1e-6, 'the wheel zooms out');
  assert.ok(r.leer, 'nothing is drawn without a project');
  assert.equal(r.sel, 0);
  assert.equal(r.M, null, 'no matrix before the first frame with a project');
  await page.close();
});

test('the open fits the camera, draws the selected tube and logs the plan line', async () => {
  const page = await h.seiteMitProjekt(browser, dienst.adresse, { width: 1400, height: 800 });
  const s = await page.evaluate(() => window.__rv.state());
  const zeile = s.log.find((z) => z.includes('] 3D: '));
  assert.match(zeile, /\] 3D: 3 Leitungen, \d+ Eckpunkte, WebGL aktiv$/);
  assert.equal(Number(/(\d+) Eckpunkte/.exec(zeile)[1]), s.vertCount);
  assert.deepEqual(s.cam.target, [6, 7, 0], 'target in the middle of all axis points');
  assert.ok(Math.abs(s.cam.dist - Math.hypot(12, 14)) < 1e-9, 'distance = diagonal of the bounds');
  assert.equal(s.sel, 0);
  const a = await bildschirm(page, [6, 0, 0]);
  const [r, g, b, al] = await pixel(page, a.px, a.py);
  assert.equal(al, 255, 'opaque at the selected tube');
  assert.ok(b > g && g > r && r > 40, `stoneware blue at the selected line's axis: ${[r, g, b]}`);
  const leer = await bildschirm(page, [6, 3, 0]);
  assert.deepEqual(await pixel(page, leer.px, leer.py), [0, 0, 0, 0], 'transparent where nothing is drawn');
  await page.close();
});

test('a tap on another line selects it, a tap on empty space or a drag does not', async () => {
  const page = await h.seiteMitProjekt(browser, dienst.adresse, { width: 1400, height: 800 });
  const b = await bildschirm(page, [9, 6, 0]);
  const vorher = await pixel(page, b.px, b.py);
  await page.mouse.click(b.x + 8, b.y + 5);
  await h.naechsterFrame(page);
  assert.equal(await page.evaluate(() => sel), 1, 'the tap near line B selects it');
  const nachher = await pixel(page, b.px, b.py);
  assert.ok(nachher[1] > vorher[1] + 20, `line B is drawn brighter once selected: ${vorher} → ${nachher}`);
  assert.ok(nachher[1] > nachher[2] && nachher[2] > nachher[0], 'in PVC green');

  const leer = await bildschirm(page, [8, 10, 0]);
  await page.mouse.click(leer.x, leer.y);
  await h.naechsterFrame(page);
  assert.equal(await page.evaluate(() => sel), 1, 'a tap on empty space changes nothing');

  const a = await bildschirm(page, [6, 0, 0]);
  await page.mouse.move(a.x, a.y);
  await page.mouse.down();
  await page.mouse.move(a.x + 5, a.y, { steps: 1 });
  await page.mouse.move(a.x, a.y, { steps: 1 });
  await page.mouse.up();
  assert.equal(await page.evaluate(() => sel), 1, 'a press with a move of more than 2 px is a drag, not a tap');
  await page.close();
});

// The whole canvas as drawn now, and the hooks called while `tu` runs in the page.
function nachAuswahl(page, tu) {
  return page.evaluate((quelle) => {
    const aufrufe = { geschossNetz: 0, massnNetz: [] };
    const alt = { g: window.__rv.haken('geschossNetz'), m: window.__rv.haken('massnNetz') };
    rvHaken({
      geschossNetz: (...a) => { aufrufe.geschossNetz++; return alt.g && alt.g(...a); },
      massnNetz: (line, ...a) => { aufrufe.massnNetz.push(line.id); return alt.m && alt.m(line, ...a); },
    });
    (0, eval)(quelle)();
    rvHaken({ geschossNetz: alt.g, massnNetz: alt.m });
    const render = window.__rv.kern.render;
    render.draw();
    const c = window.__rv.kern.kamera.canvas;
    const d = new Uint8Array(c.width * c.height * 4);
    render.gl.readPixels(0, 0, c.width, c.height, WebGLRenderingContext.RGBA, WebGLRenderingContext.UNSIGNED_BYTE, d);
    let summe = 0;
    for (let i = 0; i < d.length; i++) summe = (summe * 31 + d[i]) >>> 0;
    return { aufrufe, ecken: render.vertCount, summe, gesetzt: d.some((x) => x) };
  }, '(' + tu + ')');
}

test('a selection change builds only the two lines it touches and draws what a full rebuild draws', async () => {
  const page = await h.seiteMitProjekt(browser, dienst.adresse, { width: 1000, height: 700 });
  await page.evaluate(() => { ANS.modus = 'sanierung'; buildMesh(); });
  const faelle = [
    // [what happens, selections in order, massnNetz calls expected for the last one]
    ['the first selection after a build', [2], ['A', 'C']],
    ['another line: the built one and the new one', [2, 1], ['A', 'B']],
    ['back to the line selected at the build', [2, 0], []],
  ];
  for (const [was, folge, linien] of faelle) {
    await page.evaluate(() => { selectLine(0); buildMesh(); });
    for (const i of folge.slice(0, -1)) await page.evaluate((j) => selectLine(j), i);
    const letzte = folge[folge.length - 1];
    const teil = await nachAuswahl(page, `() => selectLine(${letzte})`);
    assert.equal(teil.aufrufe.geschossNetz, 0, was + ': the scene is not rebuilt');
    assert.deepEqual(teil.aufrufe.massnNetz.sort(), linien, was);
    const ganz = await nachAuswahl(page, '() => buildMesh()');
    assert.equal(ganz.aufrufe.geschossNetz, 1);
    assert.deepEqual(ganz.aufrufe.massnNetz, ['A', 'B', 'C']);
    assert.ok(ganz.gesetzt, 'the plan is drawn');
    assert.equal(teil.ecken, ganz.ecken, was + ': vertex count');
    assert.equal(teil.summe, ganz.summe, was + ': the same pixels');
  }
  // A setting changed without a rebuild: the selection then rebuilds all.
  const nachSchalter = await nachAuswahl(page, '() => { ANS.rohre = false; selectLine(1); }');
  assert.equal(nachSchalter.aufrufe.geschossNetz, 1);
  assert.deepEqual(nachSchalter.aufrufe.massnNetz, ['A', 'B', 'C']);
  await page.evaluate(() => { ANS.rohre = true; ANS.modus = 'bestand'; buildMesh(); });
  await page.close();
});

test('a line with its segments behind the camera cannot be picked', async () => {
  const page = await h.seiteMitProjekt(browser, dienst.adresse, { width: 1400, height: 800 });
  const r = await page.evaluate(() => {
    // look north from just south of line C: lines A and B lie behind the eye
    cam.target = [2, 19, 0];
    cam.yaw = -Math.PI / 2;
    cam.pitch = 0.2;
    cam.dist = 6;
    window.__rv.kern.render.draw();
    const q = project([6, 0, 0]);
    const rect = window.__rv.kern.kamera.canvas.getBoundingClientRect();
    const k = window.__rv.kern.kamera.canvas.clientWidth / window.__rv.kern.kamera.canvas.width;
    return { w: q[2], x: rect.left + q[0] * k, y: rect.top + q[1] * k, innen: q[0] > 0 && q[0] < window.__rv.kern.kamera.canvas.width && q[1] > 0 && q[1] < window.__rv.kern.kamera.canvas.height };
  });
  assert.ok(r.w < 0, 'line A is behind the camera');
  if (r.innen) {
    await page.mouse.click(r.x, r.y);
    await h.naechsterFrame(page);
  }
  assert.equal(await page.evaluate(() => sel), 0, 'a tap there selects nothing');
  const gewaehlt = await page.evaluate(([x, y]) => window.__rv.kern.gesten.pickLine(x, y), [r.x, r.y]);
  assert.equal(gewaehlt, -1, 'the mirrored projection of a line behind the eye is not picked');
  await page.close();
});

test('many redraw calls in one handler give one frame', async () => {
  const page = await h.seiteMitProjekt(browser, dienst.adresse);
  const vorher = await page.evaluate(() => window.__rv.kern.render.frames);
  await page.evaluate(() => { for (let i = 0; i < 50; i++) redraw(); });
  await h.naechsterFrame(page);
  await h.naechsterFrame(page);
  assert.equal(await page.evaluate(() => window.__rv.kern.render.frames), vorher + 1);
  await page.close();
});

test('gestures: right button pans without a context menu, wheel zoom is held within 1 to 500', async () => {
  const page = await h.seiteMitProjekt(browser, dienst.adresse);
  await page.evaluate(() => {
    window.__kontext = 0;
    window.__rv.kern.kamera.canvas.addEventListener('contextmenu', (e) => { if (e.defaultPrevented) window.__kontext++; else window.__kontext = -100; });
  });
  const vorher = await page.evaluate(() => structuredClone(cam));
  const box = await page.locator('#gl').boundingBox();
  await page.mouse.move(box.x + 300, box.y + 300);
  await page.mouse.down({ button: 'right' });
  await page.mouse.move(box.x + 400, box.y + 300, { steps: 5 });
  await page.mouse.up({ button: 'right' });
  const nachher = await page.evaluate(() => ({ cam: structuredClone(cam), kontext: window.__kontext, hoehe: window.__rv.kern.kamera.canvas.clientHeight }));
  assert.equal(nachher.cam.yaw, vorher.yaw, 'panning does not turn');
  const k = vorher.dist / nachher.hoehe;
  const soll = [vorher.target[0] + Math.sin(vorher.yaw) * 100 * k, vorher.target[1] - Math.cos(vorher.yaw) * 100 * k];
  assert.ok(Math.abs(nachher.cam.target[0] - soll[0]) < 1e-6 && Math.abs(nachher.cam.target[1] - soll[1]) < 1e-6,
    `target moved against the drag: ${nachher.cam.target} vs ${soll}`);
  assert.ok(nachher.kontext >= 0, 'no context menu');

  await page.keyboard.down('Shift');
  await page.mouse.move(box.x + 300, box.y + 300);
  await page.mouse.down();
  await page.mouse.move(box.x + 300, box.y + 350, { steps: 2 });
  await page.mouse.up();
  await page.keyboard.up('Shift');
  const shift = await page.evaluate(() => structuredClone(cam));
  assert.equal(shift.pitch, vorher.pitch, 'Shift + drag pans instead of orbiting');
  assert.ok(shift.target[2] > nachher.cam.target[2], 'dragging down moves the target up');

  for (let i = 0; i < 40; i++) await page.mouse.wheel(0, 1000);
  assert.equal(await page.evaluate(() => cam.dist), 500);
  for (let i = 0; i < 40; i++) await page.mouse.wheel(0, -1000);
  assert.equal(await page.evaluate(() => cam.dist), 1);
  await page.close();
});

test('the fit may go beyond the zoom limit for a large site, the wheel brings it back within', async () => {
  const page = await h.seiteMitProjekt(browser, dienst.adresse);
  const gross = h.packe({ name: 'Großes Gebiet', leitungen: [h.gerade('West', 10), h.gerade('Ost', 10, { x0: 590, y: 300 })],
    gebaeude: [[[0, -200, 0], [20, -200, 0]]] });
  await h.oeffneDatei(page, gross);
  const dist = await page.evaluate(() => cam.dist);
  assert.ok(Math.abs(dist - Math.hypot(600, 500)) < 1e-6, 'lines and building outlines together: ' + dist);
  await page.mouse.move(300, 300);
  await page.mouse.wheel(0, -1);
  await h.naechsterFrame(page);
  assert.equal(await page.evaluate(() => cam.dist), 500);
  await page.close();
});

test('two-finger pinch zooms and is held within its limits', async () => {
  const page = await h.seiteMitProjekt(browser, dienst.adresse);
  const r = await page.evaluate(() => {
    const ev = (typ, id, x, y) => window.__rv.kern.kamera.canvas.dispatchEvent(new PointerEvent(typ, { pointerId: id, clientX: x, clientY: y, bubbles: true, pointerType: 'touch', isPrimary: id === 1 }));
    const d0 = cam.dist;
    ev('pointerdown', 1, 300, 300);
    ev('pointerdown', 2, 400, 300);
    ev('pointermove', 2, 401, 300); // starts the gesture at distance 101
    ev('pointermove', 2, 502, 300); // twice as far apart: half the distance
    const halb = cam.dist / d0;
    for (let i = 0; i < 30; i++) ev('pointermove', 2, 502 + (i + 1) * 200, 300);
    const min = cam.dist;
    const gewaehlt = sel;
    ev('pointerup', 2, 6502, 300);
    ev('pointerup', 1, 300, 300);
    return { halb, min, gewaehlt, nach: sel };
  });
  assert.ok(Math.abs(r.halb - 101 / 202) < 1e-9, 'spreading two fingers to twice the distance halves the distance: ' + r.halb);
  assert.equal(r.min, 1, 'held at 1');
  assert.equal(r.nach, r.gewaehlt, 'lifting the fingers after a pinch selects nothing');
  await page.close();
});

test('"Draufsicht" refits and looks down with north at the top; "Ansicht zurücksetzen" returns', async () => {
  const page = await h.seiteMitProjekt(browser, dienst.adresse);
  await page.evaluate(() => { cam.target = [100, 100, 0]; cam.dist = 3; redraw(); });
  await page.click('#tTop');
  await h.naechsterFrame(page);
  const oben = await page.evaluate(() => {
    const s = structuredClone(cam);
    return { cam: s, nord: project([6, 12, 0]), mitte: project(s.target), ost: project([16, 7, 0]) };
  });
  assert.deepEqual(oben.cam.target, [6, 7, 0], 'refitted');
  assert.equal(oben.cam.pitch, 1.55);
  assert.ok(oben.nord[1] < oben.mitte[1] - 50, 'north is up on the screen');
  assert.ok(oben.ost[0] > oben.mitte[0] + 50, 'east is to the right');
  await page.click('#tReset');
  const start = await page.evaluate(() => structuredClone(cam));
  assert.equal(start.yaw, -0.6);
  assert.equal(start.pitch, 0.75);
  await page.close();
});

// Two ways a web view can leave the plan without WebGL: no context at all, and a shader that
// does not compile (its log is reported).
const OHNE_WEBGL = [
  ['no WebGL context', () => {
    const orig = HTMLCanvasElement.prototype.getContext;
    HTMLCanvasElement.prototype.getContext = function (art, ...rest) {
      return /webgl/.test(art) ? null : orig.call(this, art, ...rest);
    };
  }, null],
  ['a shader that does not compile', () => {
    const orig = WebGLRenderingContext.prototype.getShaderParameter;
    WebGLRenderingContext.prototype.getShaderParameter = function (s, p) { return p === this.COMPILE_STATUS ? false : orig.call(this, s, p); };
    WebGLRenderingContext.prototype.getShaderInfoLog = () => 'ERROR: 0:1: kaputt';
  }, '3D-Darstellung nicht verfügbar: Shader kann nicht übersetzt werden: ERROR: 0:1: kaputt'],
];

for (const [fall, vorbereiten, meldung] of OHNE_WEBGL) {
  test(`without WebGL (${fall}) the project still opens, with labels and picking`, async () => {
    const ctx = await browser.newContext({ viewport: { width: 1000, height: 700 } });
    await ctx.addInitScript(vorbereiten);
    const page = await ctx.newPage();
    page.on('dialog', (d) => d.dismiss());
    await page.goto(dienst.adresse + '#app');
    await page.waitForFunction(() => window.__rv && window.__rv.state().log.some((z) => z.includes('] 3D: ')));
    await h.naechsterFrame(page);
    const r = await page.evaluate(() => ({
      log: window.__rv.state().log,
      klasse: Array.from(document.querySelectorAll('#log div')).find((d) => d.textContent.includes('] 3D: ')).className,
      labels: Array.from(document.querySelectorAll('#labels span')).map((s) => s.textContent),
      gl: window.__rv.kern.render.gl,
    }));
    assert.match(r.log.find((z) => z.includes('] 3D: ')), /3D: 3 Leitungen, \d+ Eckpunkte, WebGL NICHT verfügbar$/);
    assert.equal(r.klasse, 'err');
    assert.equal(r.gl, null);
    if (meldung) assert.ok(r.log.some((z) => z.endsWith('] ' + meldung)), r.log.join('\n'));
    assert.ok(r.labels.includes('A · DN 200') && r.labels.includes('Start 0 m'), r.labels.join(' | '));
    const b = await bildschirm(page, [6, 6, 0]);
    await page.mouse.click(b.x, b.y);
    assert.equal(await page.evaluate(() => sel), 1, 'a tap still selects');
    await ctx.close();
  });
}

// A frame leaves out the parts of the scene outside the view: with the camera close to a site
// of many lines and one line of many observations, it draws fewer vertices and the same
// pixels as a frame that draws everything, also after a selection change.
test('parts out of view are left out of the frame, the pixels stay the same', async () => {
  const lang = h.gerade('Lang', 100, { achse: [[0, 0, 0], [50, 0, 0], [80, 30, 0]], inspektionslaenge: 92.43,
    feststellungen: Array.from({ length: 3000 }, (_, j) => ({ station: j * 0.03, code: ['BAB', 'BAJ', 'BCA'][j % 3], uhr: [j % 12], klasse: j % 2 ? 'A' : undefined })) });
  const gitter = Array.from({ length: 36 }, (_, i) => h.gerade('G' + i, 8, { x0: (i % 6) * 12, y: 10 + Math.floor(i / 6) * 12, material: i % 2 ? 'PVC' : 'STZ' }));
  const d = await h.starteDienst(h.packe({ name: 'Sicht', leitungen: [lang, ...gitter] }, 'sicht'));
  const page = await h.seiteMitProjekt(browser, d.adresse, { width: 900, height: 600 });
  try {
    // Balls far away are drawn coarser (the level of detail, tested on its own): here every
    // ball keeps its segments, so that the counts are those of the scene.
    await page.evaluate(() => { window.__rv.kern.instanzen.instanzen.stufen = false; document.querySelector('[data-modus="schaden"]').click(); });
    const faelle = [
      // [camera, the share of the vertices drawn at most]
      ['the whole site', () => window.__rv.kern.render.ansicht('start'), 1],
      ['close to the long line\'s start', () => { cam.target = [3, 0, 0]; cam.dist = 4; cam.yaw = -0.6; cam.pitch = 0.5; }, 0.5],
      ['along the long line, low', () => { cam.target = [40, 0, 0]; cam.dist = 6; cam.yaw = Math.PI; cam.pitch = 0.05; }, 0.9],
      ['from above, zoomed into the grid', () => { cam.target = [28, 46, 0]; cam.dist = 8; cam.yaw = -Math.PI / 2; cam.pitch = 1.55; }, 0.5],
      ['after selecting a grid line, close to it', () => { selectLine(8); cam.target = [24, 22, 0]; cam.dist = 5; cam.yaw = 0.3; cam.pitch = 0.6; }, 0.5],
      ['the long line selected again, close to its bend', () => { selectLine(0); cam.target = [50, 0, 0]; cam.dist = 3; cam.yaw = 2; cam.pitch = 0.3; }, 0.5],
    ];
    for (const [fall, kamera, anteil] of faelle) {
      await page.evaluate((q) => (0, eval)(q)(), '(' + kamera + ')');
      // the pieces' boxes are worked out after a build, between frames
      await page.waitForFunction(() => window.__rv.kern.render.sichtBereit());
      const r = await page.evaluate(() => {
        const render = window.__rv.kern.render;
        const c = window.__rv.kern.kamera.canvas;
        const bild = () => {
          render.draw();
          const px = new Uint8Array(c.width * c.height * 4);
          render.gl.readPixels(0, 0, c.width, c.height, WebGLRenderingContext.RGBA, WebGLRenderingContext.UNSIGNED_BYTE, px);
          let summe = 0;
          for (let i = 0; i < px.length; i++) summe = (summe * 31 + px[i]) >>> 0;
          return { summe, gezeichnet: render.gezeichnet, gesetzt: px.some((x) => x) };
        };
        const mit = bild();
        render.sicht.an = false;
        const ohne = bild();
        render.sicht.an = true;
        return { mit, ohne, ecken: render.vertCount };
      });
      assert.ok(r.ohne.gesetzt, fall + ': something is drawn');
      assert.equal(r.mit.summe, r.ohne.summe, fall + ': the same pixels');
      assert.equal(r.ohne.gezeichnet, r.ecken, fall + ': without leaving out, all vertices are drawn');
      assert.ok(r.mit.gezeichnet <= r.ecken * anteil, `${fall}: ${r.mit.gezeichnet} of ${r.ecken} vertices drawn`);
    }
  } finally {
    await page.close();
    d.stop();
  }
});
