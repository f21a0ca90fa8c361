// The plan's mesh: vertex counts of small scenes counted by hand, the section cut, tubes off,
// flow arrows and symbol sizes, built by the real page from small projects.
'use strict';
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const h = require('./plan-hilfe.js');

let browser;
let dienst;
let page;

before(async () => {
  dienst = await h.starteDienst(h.packe({ name: 'Szene', leitungen: [h.gerade('L1', 10)] }));
  browser = await h.starteBrowser();
  page = await h.seiteMitProjekt(browser, dienst.adresse);
});
after(async () => {
  await browser?.close();
  dienst?.stop();
});

// Builds the mesh of a project with the given selection and settings and yields its
// vertices as [x, y, z] positions; the page's own project and settings are restored after.
// Every scene built here also checks the count the build sizes its array by: it must be
// the vertices written (these scenes have no floors or measures, which modules add).
async function netz(projekt, einstellungen = {}, auswahl = 0) {
  const r = await page.evaluate(([p, e, s]) => {
    const szene = window.__rv.kern.szene;
    const alt = { ans: { ...ANS }, farbe: window.__rv.haken('schadenFarbe') };
    // Without the damage-class module the symbols take their colours by code; a module that
    // answers null draws no symbol.
    if (e.schadenModul === 'fehlt') rvHaken({ schadenFarbe: undefined });
    if (e.schadenModul === 'null') rvHaken({ schadenFarbe: () => null });
    delete e.schadenModul;
    Object.assign(ANS, { modus: 'bestand', rohre: true, schnitt: false, symbole: true, schrift: true }, e);
    // the balls as triangles, as where the GPU cannot draw instances (compared below)
    const instanzen = window.__rv.kern.instanzen.instanzen;
    const mitInstanzen = instanzen.an;
    instanzen.an = false;
    szene.netzBauen(p, s, ANS);
    instanzen.an = mitInstanzen;
    const pos = [];
    for (let i = 0; i < szene.netzN; i += 9) pos.push([szene.netzDaten[i], szene.netzDaten[i + 1], szene.netzDaten[i + 2]]);
    const n = szene.netzN / 9;
    const gezaehlt = szene.netzGezaehlt;
    Object.assign(ANS, alt.ans);
    rvHaken({ schadenFarbe: alt.farbe });
    buildMesh();
    return { n, pos, gezaehlt };
  }, [projekt, einstellungen, auswahl]);
  assert.equal(r.gezaehlt, r.n, 'vertices counted before the build: ' + JSON.stringify(einstellungen));
  return r;
}

const linie = (mehr) => Object.assign({ id: 'A', achse: [[0, 0, 0], [10, 0, 0]], inspektionslaenge: 10, dn: 200, material: 'STZ' }, mehr);
const projekt = (...leitungen) => ({ name: 't', leitungen });

// A tube section: 20 sides × (outer + inner wall) × 6 vertices per ring gap, and two end
// faces of 20 × 6; a ball of 8 × 8 quads has 384 vertices.
const ROHR_GERADE = 20 * 12 + 2 * 20 * 6;
const BALL8 = 8 * 8 * 6;

test('vertex counts of small scenes', async () => {
  const aec = (station, wert1) => ({ station, code: 'AEC', wert1 });
  const faelle = [
    ['a straight tube', projekt(linie()), {}, ROHR_GERADE],
    ['a tube with one bend: nine more rings through the bend', projekt(linie({ achse: [[0, 0, 0], [5, 0, 0], [5, 5, 0]] })), {}, 10 * 240 + 240],
    ['two bends', projekt(linie({ achse: [[0, 0, 0], [4, 0, 0], [4, 4, 0], [8, 4, 0]], inspektionslaenge: 12 })), {}, 19 * 240 + 240],
    ['a diameter change splits the tube into two sections, with its mark', projekt(linie({ feststellungen: [aec(5, 150)] })), {}, 2 * ROHR_GERADE + BALL8],
    ['a change at station 0 does not split the tube', projekt(linie({ feststellungen: [aec(0, 150)] })), {}, ROHR_GERADE + BALL8],
    ['a change at the end does not split the tube', projekt(linie({ feststellungen: [aec(10, 150)] })), {}, ROHR_GERADE + BALL8],
    ['two changes at one station give one boundary', projekt(linie({ feststellungen: [aec(5, 150), { station: 5, code: 'AED', text: 'Werkstoff, PVC' }] })), {}, 2 * ROHR_GERADE + 2 * BALL8],
    ['a suggestion is marked but does not split the tube', projekt(linie({ feststellungen: [{ station: 5, code: 'BDB', text: 'Materialwechsel auf PVC' }] })), {}, ROHR_GERADE + BALL8],
    ['a discarded change neither splits nor is marked', projekt(linie({ feststellungen: [aec(5, 150)], wechsel: [{ autoId: 'auto-5-150', status: 'verworfen' }] })), {}, ROHR_GERADE],
    ['the section cut adds the two cut edges per ring gap', projekt(linie()), { schnitt: true }, ROHR_GERADE + 12],
    ['tubes off: the axis as a thin 6-sided line', projekt(linie()), { rohre: false }, 36],
    ['a bend with tubes off is just two segments', projekt(linie({ achse: [[0, 0, 0], [5, 0, 0], [5, 5, 0]] })), { rohre: false }, 72],
    ['a manhole: two rings of 32 segments and 8 five-sided posts', { name: 't', leitungen: [linie()], schaechte: [{ name: 'S', mitte: [0, 0, 2], radius: 0.5, sohle: 0 }] }, { rohre: false }, 36 + 2 * 32 * 36 + 8 * 30],
    ['a building outline of three segments', { name: 't', leitungen: [linie()], gebaeude: [[[0, 5, 0], [5, 5, 0], [5, 9, 0], [0, 9, 0]]] }, { rohre: false }, 36 + 3 * 36],
    ['a branch stub of 14 sides', projekt(linie({ abzweige: [{ basis: [5, 0, 0], spitze: [5, 1, 0] }] })), {}, ROHR_GERADE + 14 * 6],
    ['a revision opening: shaft, rim and lid', projekt(linie({ feststellungen: [{ station: 5, code: 'BDB', text: 'Revisionsöffnung' }] })), {}, ROHR_GERADE + 12 * 6 + 12 * 6 + 12 * 3],
  ];
  for (const [text, p, e, soll] of faelle) {
    const r = await netz(p, e);
    assert.equal(r.n, soll, text);
  }
});

test('flow arrows: one under 9 m, two at 9 m, pointing with or against the inspection', async () => {
  const PFEIL = 6 * 6 + 10 * 3;
  const faelle = [
    ['mit', 8.9, 1], ['mit', 9, 2], ['gegen', 9, 2], ['mit', 2, 1], ['mit', 30, 5], ['unbekannt', 9, 0], [undefined, 9, 0],
  ];
  for (const [richtung, L, anzahl] of faelle) {
    const l = linie({ achse: [[0, 0, 0], [L, 0, 0]], inspektionslaenge: L, fliessrichtung: richtung });
    const r = await netz(projekt(l), { rohre: false });
    assert.equal(r.n, 36 + anzahl * PFEIL, `${richtung} ${L} m`);
  }
  const ohneSchrift = await netz(projekt(linie({ fliessrichtung: 'mit' })), { rohre: false, schrift: false });
  assert.equal(ohneSchrift.n, 36, 'labels off hides the flow arrows');
  // The cone's tip is the third vertex of each head triangle, after the six-sided shaft.
  const spitze = async (richtung) => (await netz(projekt(linie({ fliessrichtung: richtung, achse: [[0, 0, 0], [4, 0, 0]], inspektionslaenge: 4 })), { rohre: false })).pos[36 + 36 + 2];
  const mit = await spitze('mit');
  const gegen = await spitze('gegen');
  assert.ok(Math.abs(mit[0] - 2.28) < 1e-5 && Math.abs(gegen[0] - 1.72) < 1e-5, `tips at ${mit[0]} and ${gegen[0]}`);
  assert.ok(Math.abs(mit[2] - 0.15) < 1e-5, 'the arrow floats 0.12 m above the thin axis');
});

test('the section cut opens the tube along its top', async () => {
  const hoechstes = (r) => Math.max(...r.pos.map((p) => p[2]));
  const ra = 0.1 + 0.013;
  const zu = await netz(projekt(linie()), {});
  const offen = await netz(projekt(linie()), { schnitt: true });
  assert.ok(Math.abs(hoechstes(zu) - ra) < 1e-5, 'closed tube reaches the crown');
  assert.ok(Math.abs(hoechstes(offen) - ra * Math.cos(0.22 * Math.PI)) < 1e-5, 'open over 0.44π at the top: ' + hoechstes(offen));
  // the wall still reaches the invert
  assert.ok(Math.abs(Math.min(...offen.pos.map((p) => p[2])) + ra) < 1e-5);
});

test('symbols, change marks and revision openings sit on a radius of 0.03 with tubes off', async () => {
  const mitte = (pos) => [0, 1, 2].map((k) => (Math.max(...pos.map((p) => p[k])) + Math.min(...pos.map((p) => p[k]))) / 2);
  const hoehe = (pos) => Math.max(...pos.map((p) => p[2])) - Math.min(...pos.map((p) => p[2]));
  const symbol = { station: 5, code: 'BAB', uhr: [12], klasse: 'A' };
  const aus = await netz(projekt(linie({ feststellungen: [symbol] })), { rohre: false, modus: 'schaden', schadenModul: 'fehlt' });
  assert.equal(aus.n, 36 + BALL8, 'axis and one ball');
  const ball = aus.pos.slice(36);
  const c = mitte(ball);
  assert.ok(Math.abs(c[0] - 5) < 1e-5 && Math.abs(c[1]) < 1e-5 && Math.abs(c[2] - 0.0315) < 1e-5, 'centre at 12 o\'clock on 0.03: ' + c);
  assert.ok(Math.abs(hoehe(ball) - 2 * 0.1 * 0.9 * 1.15) < 1e-5, 'radius r × 0.9 × 1.15 on the selected line');

  const an = await netz(projekt(linie({ feststellungen: [symbol] })), { modus: 'schaden', schadenModul: 'fehlt' });
  assert.ok(Math.abs(mitte(an.pos.slice(ROHR_GERADE))[2] - 0.113 * 1.05) < 1e-5, 'with tubes on, on the outer wall');

  const mark = await netz(projekt(linie({ feststellungen: [{ station: 5, code: 'AEC', wert1: 150 }] })), { rohre: false });
  assert.ok(Math.abs(hoehe(mark.pos.slice(36)) - 2 * 0.03 * 1.5) < 1e-5, 'change mark 0.03 × 1.5 on the selected line');

  const revi = await netz(projekt(linie({ feststellungen: [{ station: 5, code: 'BDB', text: 'Reinigungsöffnung' }] })), { rohre: false });
  assert.ok(Math.abs(Math.max(...revi.pos.slice(36).map((p) => p[2])) - (0.03 + 0.13 + 0.03)) < 1e-5, 'lid 0.16 m above the thin radius');
});

test('observation symbols by mode, switch, clock position and selection', async () => {
  const festst = [
    { station: 2, code: 'BAB', uhr: [3] }, { station: 4, code: 'BCA' }, { station: 6, code: 'XYZ', uhr: [6] },
    { station: 8, code: 'BDB', text: 'Revisionsöffnung' },
  ];
  const zwei = projekt(linie({ feststellungen: festst }), linie({ id: 'B', achse: [[0, 3, 0], [10, 3, 0]], feststellungen: [{ station: 4, code: 'BCA' }] }));
  const revi = 12 * 6 * 2 + 12 * 3;
  const BALL6 = 6 * 6 * 6;
  const bestand = await netz(zwei, { rohre: false });
  assert.equal(bestand.n, 2 * 36 + revi, 'no symbols in mode bestand, the revision opening in every mode');
  const schaden = await netz(zwei, { rohre: false, modus: 'schaden', schadenModul: 'fehlt' });
  assert.equal(schaden.n, 2 * 36 + revi + 2 * BALL8 + BALL6, 'codes without a colour get no symbol; other lines get 6 × 6');
  const keine = await netz(zwei, { rohre: false, modus: 'schaden', schadenModul: 'null' });
  assert.equal(keine.n, 2 * 36 + revi, 'the damage-class module answering null means no symbol');
  const ohne = await netz(zwei, { rohre: false, modus: 'schaden', symbole: false });
  assert.equal(ohne.n, 2 * 36 + revi, 'symbols switched off');
  // without a clock position the symbol swallows the pipe: 1.9 r on the selected line, 1.14 r on others
  const hoehe = (pos) => Math.max(...pos.map((p) => p[2])) - Math.min(...pos.map((p) => p[2]));
  const einzeln = (s) => netz(projekt(linie({ feststellungen: [{ station: 4, code: 'BCA' }] }), linie({ id: 'B', achse: [[0, 3, 0], [10, 3, 0]] })), { rohre: false, modus: 'schaden', schadenModul: 'fehlt' }, s);
  assert.ok(Math.abs(hoehe((await einzeln(0)).pos.slice(36, 36 + BALL8)) - 2 * 0.1 * 1.9) < 1e-5);
  assert.ok(Math.abs(hoehe((await einzeln(1)).pos.slice(36, 36 + BALL6)) - 2 * 0.1 * 1.14) < 1e-5);
});

test('the selected line is drawn brighter than the others', async () => {
  const farben = await page.evaluate(() => {
    const szene = window.__rv.kern.szene;
    szene.netzBauen({ name: 't', leitungen: [
      { id: 'A', achse: [[0, 0, 0], [10, 0, 0]], inspektionslaenge: 10, dn: 200, material: 'Steinzeug' },
      { id: 'B', achse: [[0, 3, 0], [10, 3, 0]], inspektionslaenge: 10, dn: 200, material: 'Steinzeug' }] }, 1, ANS);
    const erste = (v) => Array.from(szene.netzDaten.subarray(v * 9 + 6, v * 9 + 9));
    const r = { a: erste(0), b: erste(480) };
    buildMesh();
    return r;
  });
  const nahe = (a, b) => a.every((x, i) => Math.abs(x - b[i]) < 1e-5);
  assert.ok(nahe(farben.a, [0.27 * 0.82, 0.63 * 0.82, 0.77 * 0.82]), 'other line: 0.82 × the outer wall colour ' + farben.a);
  assert.ok(nahe(farben.b, [0.27 * 1.25, 0.63 * 1.25, 0.77 * 1.25]), 'selected line: 1.25 × ' + farben.b);
});

// Where the GPU draws instances, the balls leave the triangles and become instances of the
// unit ball: the scene's other triangles stay as they were, and each instance, scaled as the
// selection scales it when drawn, is the very ball the triangles had.
test('balls as instances: the same balls as the triangles, the rest of the scene unchanged', async () => {
  const festst = [
    { station: 2, code: 'BAB', uhr: [3] }, { station: 4, code: 'BCA' }, { station: 6, code: 'BAJ', uhr: [6], klasse: 'B' },
    { station: 7, code: 'AEC', wert1: 150 }, { station: 8, code: 'BDB', text: 'Materialwechsel auf PVC' },
  ];
  const zwei = projekt(linie({ feststellungen: festst }), linie({ id: 'B', achse: [[0, 3, 0], [10, 3, 0]], feststellungen: [{ station: 4, code: 'BCA', klasse: 'A' }, { station: 5, code: 'AEC', wert1: 100 }] }));
  const faelle = [
    ['damage mode, first line selected', { modus: 'schaden' }, 0],
    ['damage mode, second line selected', { modus: 'schaden' }, 1],
    ['damage mode, tubes off', { modus: 'schaden', rohre: false }, 0],
    ['stock mode: only the change marks', { modus: 'bestand' }, 1],
  ];
  for (const [was, e, s] of faelle) {
    const r = await page.evaluate(([p, e, s]) => {
      const k = window.__rv.kern;
      const alt = { ...ANS };
      Object.assign(ANS, { rohre: true, schnitt: false, symbole: true, schrift: true }, e);
      const ecken = (d, n) => {
        const l = [];
        for (let i = 0; i < 9 * n; i += 9) l.push([d[i], d[i + 1], d[i + 2]]);
        return l;
      };
      k.instanzen.instanzen.an = false;
      k.szene.netzBauen(p, s, ANS);
      const dreiecke = ecken(k.szene.netzDaten, k.szene.netzN / 9);
      k.instanzen.instanzen.an = true;
      k.szene.netzBauen(p, s, ANS);
      const netz = ecken(k.szene.netzDaten, k.szene.netzN / 9);
      const kugeln = [];
      for (const [art, liste] of Object.entries(k.kugeln.kugeln)) {
        liste.bereiche.forEach(([a, e], linie) => {
          const w = linie === s ? 1 : 0;
          const n = k.kugeln.KUGEL_ARTEN[art].n[w];
          const tafel = k.szene.kugelTafel(n);
          for (let j = a; j < e; j++) {
            const d = liste.daten.subarray(j * 7, j * 7 + 7);
            const r = Math.fround(d[3] * k.kugeln.KUGEL_ARTEN[art].faktor[w]);
            for (let t = 0; t < tafel.length; t += 3) kugeln.push([0, 1, 2].map((q) => d[q] + tafel[t + q] * r));
          }
        });
      }
      const zahl = k.kugeln.kugelEcken(s);
      Object.assign(ANS, alt);
      buildMesh();
      // each coordinate as a sorted list: the positions agree to single precision, not bit for bit
      const achsen = (l) => [0, 1, 2].map((q) => l.map((v) => v[q]).sort((a, b) => a - b));
      return { dreiecke: achsen(dreiecke), beide: achsen([...netz, ...kugeln]), netz: netz.length, zahl, kugeln: kugeln.length };
    }, [zwei, e, s]);
    assert.ok(r.kugeln > 0, was + ': there are balls');
    assert.equal(r.zahl, r.kugeln, was + ': the vertices the instances stand for');
    assert.equal(r.netz + r.zahl, r.dreiecke[0].length, was + ': the triangles lose exactly the balls');
    for (let q = 0; q < 3; q++) {
      const weg = Math.max(...r.beide[q].map((x, i) => Math.abs(x - r.dreiecke[q][i])));
      assert.ok(weg < 1e-5, `${was}: coordinate ${q} of the same vertices, off by ${weg}`);
    }
  }
});
