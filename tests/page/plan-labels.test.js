// The label layer over the plan: texts, classes and places of the labels, thinning by rank
// where they overlap, labels behind the camera, and the labels switch.
'use strict';
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const h = require('./plan-hilfe.js');

let browser;
let dienst;
let page;

// A (selected at the open) and B run side by side 5 cm apart, so their labels collide;
// C lies apart and carries a suggested change.
const PROJEKT = {
  name: 'Beschriftung',
  leitungen: [
    h.gerade('A', 10, { videos: [{ pfad: 'v.mp4' }], feststellungen: [
      { station: 3, code: 'BDB', text: 'Revisionsöffnung' }, { station: 5, code: 'AEC', wert1: 150 }] }),
    h.gerade('B', 10, { y: 0.05, feststellungen: [{ station: 3, code: 'BDB', text: 'Reinigungs-Öffnung' }] }),
    h.gerade('C<i>x</i>', 4, { y: 12, x0: 20, feststellungen: [{ station: 1, code: 'BDB', text: 'Materialwechsel auf PVC' }] }),
  ],
  schaechte: [{ name: 'S1', mitte: [0, -1, 1], radius: 0.5, sohle: -1 }, { name: 'S2', mitte: [34, 4, 1], radius: 0.5, sohle: -1 }],
};

before(async () => {
  dienst = await h.starteDienst(h.packe(PROJEKT));
  browser = await h.starteBrowser();
  page = await h.seiteMitProjekt(browser, dienst.adresse, { width: 1400, height: 800 });
});
after(async () => {
  await browser?.close();
  dienst?.stop();
});

// The last frame's labels, hidden ones included, with the places of the visible spans.
function labels() {
  return page.evaluate(() => {
    const spans = Array.from(document.querySelectorAll('#labels > span'));
    return window.__rv.kern.labels.labelListe.map((e) => {
      const s = spans.find((x) => x.textContent === e.text && x.className === e.klasse);
      return { text: e.text, klasse: e.klasse, sichtbar: e.sichtbar, imDom: !!s, html: s ? s.innerHTML : '',
        links: Number(e.x.toFixed(1)), oben: Number(e.y.toFixed(1)), spanLinks: s ? parseFloat(s.style.left) : null, spanOben: s ? parseFloat(s.style.top) : null };
    });
  });
}

async function frischerFrame() {
  await page.evaluate(() => redraw());
  await h.naechsterFrame(page);
}

test('texts and classes of the labels, in layer order', async () => {
  await page.evaluate(() => { window.__rv.kern.render.ansicht('start'); });
  await frischerFrame();
  const l = await labels();
  assert.deepEqual(l.map((x) => [x.text, x.klasse]), [
    ['Revisionsöffnung 3,00 m', 'revi'],
    ['Revisionsöffnung', 'revi fern'],
    ['A · DN 200 → 150', 'sel'],
    ['B · DN 200', ''],
    ['C<i>x</i> · DN 200', ''],
    ['Start 0 m', 'w ende'],
    ['Ende 10,00 m', 'w ende'],
    ['Schacht S1', 'schacht'],
    ['Schacht S2', 'schacht'],
    ['DN 150 ab 5,00 m', 'w ok'],
    ['PVC ? ab 1,00 m', 'w frage fern'],
  ]);
  assert.ok(!l.some((x) => /<i>/.test(x.html)), 'project text is escaped');
  assert.ok(l.every((x) => x.imDom === x.sichtbar), 'exactly the visible labels are spans in the layer');
});

test('labels sit at their projected anchors', async () => {
  const r = await page.evaluate(() => {
    const k = window.__rv.kern.kamera.canvas.clientWidth / window.__rv.kern.kamera.canvas.width;
    const soll = (p) => project(p).slice(0, 2).map((x) => Number((x * k).toFixed(1)));
    return { start: soll([0, 0, 0]), name: soll([5, 0, 0]), revi: soll([3, 0, 0.2]), schacht: soll([0, -1, 1]) };
  });
  const l = await labels();
  const bei = (text) => { const x = l.find((y) => y.text === text); return [x.links, x.oben]; };
  assert.deepEqual(bei('Start 0 m'), r.start);
  assert.deepEqual(bei('A · DN 200 → 150'), r.name);
  assert.deepEqual(bei('Revisionsöffnung 3,00 m'), r.revi, 'revision labels are raised by 0.2 m');
  assert.deepEqual(bei('Schacht S1'), r.schacht);
  for (const x of l.filter((y) => y.sichtbar)) assert.deepEqual([x.spanLinks, x.spanOben], [x.links, x.oben], x.text);
});

test('overlapping labels are thinned by rank; rank 0 always stays', async () => {
  const l = await labels();
  const sichtbar = (text) => l.find((x) => x.text === text).sichtbar;
  for (const t of ['A · DN 200 → 150', 'Start 0 m', 'Ende 10,00 m', 'DN 150 ab 5,00 m']) assert.ok(sichtbar(t), t + ' visible');
  assert.equal(sichtbar('B · DN 200'), false, 'the other line\'s name is hidden under the selected line\'s');
  assert.equal(sichtbar('Revisionsöffnung'), false, 'so is its revision opening');
  assert.ok(sichtbar('C<i>x</i> · DN 200'), 'a label with room of its own stays');
  // The rule itself: no visible label of rank above 0 overlaps another visible one.
  const verletzt = await page.evaluate(() => {
    const els = Array.from(document.querySelectorAll('#labels > span'));
    const box = (e) => { const r = e.getBoundingClientRect(); return { l: r.left - 4, r: r.right + 4, o: r.top - 1, u: r.bottom + 1 }; };
    const ueber = (a, b) => a.l < b.r && b.l < a.r && a.o < b.u && b.o < a.u;
    const out = [];
    for (const a of els) for (const b of els) {
      if (a !== b && window.__rv.kern.labels.labelRang(a) > 0 && ueber(box(a), box(b))) out.push(a.textContent + ' / ' + b.textContent);
    }
    return out;
  });
  assert.deepEqual(verletzt, []);
  // The boxes the thinning works with are those the browser lays out.
  const abweichung = await page.evaluate(() => {
    const basis = document.querySelector('#labels').getBoundingClientRect();
    const spans = Array.from(document.querySelectorAll('#labels > span'));
    let max = 0;
    for (const e of window.__rv.kern.labels.labelListe.filter((x) => x.sichtbar)) {
      const r = spans.find((x) => x.textContent === e.text).getBoundingClientRect();
      max = Math.max(max, Math.abs(r.left - basis.left - e.l), Math.abs(r.right - basis.left - e.r),
        Math.abs(r.top - basis.top - e.o), Math.abs(r.bottom - basis.top - e.u));
    }
    return max;
  });
  assert.ok(abweichung < 0.5, 'computed label boxes match the laid-out spans: ' + abweichung);
});

test('the selected line\'s labels win over another line\'s after selecting it', async () => {
  await page.evaluate(() => selectLine(1));
  await frischerFrame();
  const l = await labels();
  const bei = (text) => l.find((x) => x.text === text);
  assert.equal(bei('B · DN 200').klasse, 'sel');
  assert.ok(bei('B · DN 200').sichtbar);
  assert.equal(bei('A · DN 200 → 150').sichtbar, false);
  assert.equal(bei('Revisionsöffnung 3,00 m').klasse, 'revi', 'B\'s opening with its station');
  assert.equal(bei('DN 150 ab 5,00 m').klasse, 'w ok fern');
  await page.evaluate(() => selectLine(0));
  await frischerFrame();
});

test('a manhole behind the camera has no label', async () => {
  await page.evaluate(() => {
    // stand between the lines and S2, looking away from S2: it is behind the eye
    cam.target = [10, 0, 0];
    cam.yaw = Math.atan2(4 - 0, 34 - 10);
    cam.pitch = 0.1;
    cam.dist = 12;
  });
  await frischerFrame();
  const r = await page.evaluate(() => ({ w: project([34, 4, 1])[2], texte: window.__rv.kern.labels.labelListe.map((e) => e.text) }));
  assert.ok(r.w <= 0, 'S2 is behind the camera');
  assert.ok(!r.texte.includes('Schacht S2'), r.texte.join(' | '));
  assert.ok(r.texte.includes('Schacht S1'));
  await page.evaluate(() => window.__rv.kern.render.ansicht('start'));
});

test('labels switched off keep start, end, manholes and changes', async () => {
  await page.evaluate(() => { ANS.schrift = false; buildMesh(); });
  await frischerFrame();
  const texte = (await labels()).map((x) => x.text);
  const spans = await page.evaluate(() => document.querySelectorAll('#labels > span').length);
  await page.evaluate(() => { ANS.schrift = true; buildMesh(); });
  await frischerFrame();
  assert.deepEqual(texte, ['Start 0 m', 'Ende 10,00 m', 'Schacht S1', 'Schacht S2', 'DN 150 ab 5,00 m', 'PVC ? ab 1,00 m']);
  assert.ok(spans > 0 && spans <= texte.length);
});

test('label styles', async () => {
  const st = await page.evaluate(() => {
    const s = (klasse) => {
      const e = document.createElement('span');
      e.className = klasse;
      e.textContent = 'Probe';
      document.querySelector('#labels').appendChild(e);
      const c = getComputedStyle(e);
      const out = [c.color, c.fontWeight, c.fontSize, c.opacity, c.whiteSpace];
      e.remove();
      return out;
    };
    return { grund: s(''), sel: s('sel'), revi: s('revi'), reviFern: s('revi fern'), ende: s('w ende'), ok: s('w ok'),
      frage: s('w frage fern'), schacht: s('schacht'), ebene: getComputedStyle(document.querySelector('#labels')).pointerEvents };
  });
  assert.deepEqual(st.grund, ['rgb(168, 199, 227)', '400', '12px', '1', 'nowrap']);
  assert.deepEqual(st.sel, ['rgb(214, 255, 246)', '700', '12px', '1', 'nowrap']);
  assert.deepEqual(st.revi, ['rgb(255, 224, 122)', '700', '12px', '1', 'nowrap']);
  assert.deepEqual(st.reviFern, ['rgb(255, 224, 122)', '400', '11px', '0.85', 'nowrap']);
  assert.deepEqual(st.ende, ['rgb(255, 255, 255)', '600', '12px', '1', 'nowrap']);
  assert.deepEqual(st.ok, ['rgb(144, 255, 224)', '700', '12px', '1', 'nowrap']);
  assert.deepEqual(st.frage, ['rgb(255, 224, 160)', '400', '11px', '0.8', 'nowrap']);
  assert.deepEqual(st.schacht, ['rgb(207, 224, 238)', '600', '12px', '1', 'nowrap']);
  assert.equal(st.ebene, 'none', 'the layer lets taps through to the plan');
});

// Long project texts: a line id and a manhole name of 200,000 characters. The layer cuts the
// labels at the stage's edges; the spans hold only what falls on the stage, and each visible
// character sits where it sits when the whole text is laid out.
test('very long texts: only the part on the stage becomes a span, each character in its place', async () => {
  // counting words, so that every piece of the text occurs once in it
  const zahlen = Array.from({ length: 40000 }, (_, i) => 'Nr.' + i + 'ä').join(' ').slice(0, 200000);
  const lang = (anfang) => anfang + ' ' + zahlen;
  const p = {
    name: 'Lang',
    leitungen: [h.gerade('A', 10), h.gerade(lang('B'), 10, { y: 6 })],
    schaechte: [{ name: lang('S1'), mitte: [5, -4, 0], radius: 0.5, sohle: -1 }],
  };
  const d = await h.starteDienst(h.packe(p, 'lang'));
  const seite = await h.seiteMitProjekt(browser, d.adresse, { width: 1200, height: 700 });
  try {
    // top view, then pan so that the long name's anchor lies far left of the stage: its
    // text still reaches over the whole stage
    const faelle = [
      ['start view', () => window.__rv.kern.render.ansicht('start')],
      ['top view', () => window.__rv.kern.render.ansicht('oben')],
      ['anchors far off the stage', () => { window.__rv.kern.render.ansicht('oben'); cam.target = [60, 2, 0]; cam.dist = 12; }],
    ];
    for (const [fall, kamera] of faelle) {
      await seite.evaluate(kamera);
      await seite.evaluate(() => redraw());
      await h.naechsterFrame(seite);
      const r = await seite.evaluate(() => {
        const schicht = document.querySelector('#labels');
        const basis = schicht.getBoundingClientRect();
        const liste = window.__rv.kern.labels.labelListe;
        const out = [];
        for (const e of liste.filter((x) => x.text.length > 100000)) {
          const span = Array.from(schicht.children).find((s) => s.className === e.klasse && e.text.includes(s.textContent) && s.textContent.length > 0);
          if (!e.sichtbar || !span) { out.push({ text: e.text.slice(0, 12), sichtbar: e.sichtbar, span: !!span }); continue; }
          // the same label laid out whole, as a span of its class at its anchor
          const ganz = document.createElement('span');
          ganz.className = e.klasse;
          ganz.textContent = e.text;
          ganz.style.left = e.x.toFixed(1) + 'px';
          ganz.style.top = e.y.toFixed(1) + 'px';
          ganz.style.visibility = 'hidden';
          schicht.appendChild(ganz);
          const teil = span.textContent;
          const von = e.text.indexOf(teil);
          // characters at the stage's left edge, middle and right edge
          const proben = [];
          const zeichenBei = (knoten, i) => { const rg = document.createRange(); rg.setStart(knoten, i); rg.setEnd(knoten, i + 1); return rg.getBoundingClientRect(); };
          for (let j = 0; j < teil.length; j++) {
            const z = zeichenBei(span.firstChild, j);
            const xs = z.left - basis.left;
            if (proben.length === 0 ? xs >= 0 : (proben.length === 1 ? xs >= basis.width / 2 : xs >= basis.width - 20)) {
              const w = zeichenBei(ganz.firstChild, von + j);
              proben.push([Math.abs(z.left - w.left), Math.abs(z.top - w.top), Math.abs(w.left - basis.left - e.l)]);
              if (proben.length === 3) break;
            }
          }
          // is anything of the whole label on the stage left out of the span?
          const erstes = zeichenBei(span.firstChild, 0).left - basis.left;
          const letztes = zeichenBei(span.firstChild, teil.length - 1).right - basis.left;
          ganz.remove();
          out.push({ text: e.text.slice(0, 12), sichtbar: true, span: true, laenge: teil.length, einmal: e.text.indexOf(teil, von + 1) < 0,
            proben, deckt: erstes <= Math.max(0, e.l) + 1 && letztes >= Math.min(basis.width, e.r) - 1 });
        }
        return out;
      });
      assert.equal(r.length, 2, fall + ': both long labels are in the list');
      for (const x of r) {
        assert.ok(x.sichtbar && x.span, `${fall}: ${x.text}… is shown`);
        assert.ok(x.laenge < 2000, `${fall}: ${x.text}… span holds ${x.laenge} characters`);
        assert.ok(x.einmal, `${fall}: ${x.text}… the span's part occurs once in the text`);
        assert.ok(x.deckt, `${fall}: ${x.text}… covers all of the label that lies on the stage`);
        assert.equal(x.proben.length, 3, `${fall}: ${x.text}… characters sampled`);
        // The pieces are measured apart, the whole text is shaped at once: the places drift
        // apart by far less than a character over the label's length.
        for (const [dx, dy, ab] of x.proben) {
          assert.ok(dx < 1 + 1e-4 * ab && dy < 0.5, `${fall}: ${x.text}… character ${ab.toFixed(0)} px into the label off by ${dx}, ${dy} px`);
        }
      }
    }
  } finally {
    await seite.close();
    d.stop();
  }
});
