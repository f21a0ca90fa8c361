// The rehabilitation preview's course and geometry without a page: kinds, durations, work
// steps, the hand-over of a sleeve to the sitting liners, the camera near the line's start,
// the milling window and finished openings; over the plan core's own path code.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import * as geometrie from '../../../page/kern/plan-geometrie.js';
import * as verlauf from '../../../page/innen/vorschau/verlauf.js';
import * as rohr from '../../../page/innen/vorschau/rohr.js';
import * as koerper from '../../../page/innen/vorschau/koerper.js';
import * as liner from '../../../page/innen/vorschau/liner.js';
import * as bild from '../../../page/innen/vorschau/bild.js';

const I = { ...verlauf, ...rohr, ...koerper, ...liner, ...bild };

const FARBE = { '#4c8dff': [0.3, 0.55, 1], '#e85a60': [0.91, 0.35, 0.38] };

// The preview's view of a straight line of length L with the given measures and marks.
function kontext(liste, { L = 20, dn = 200, loecher = [], p = new Map(), wechsel = [] } = {}) {
  const b = geometrie.rohrBahn({ achse: [[0, 0, -2], [L, 0, -2]], inspektionslaenge: L });
  return {
    b, L: b.L, pt: (s) => geometrie.bahnPunkt(b, s), fr: (s, o) => geometrie.bahnAchsen(b, s, o),
    dnStart: dn, dnWechsel: wechsel, loecher, liste, p, zeit: 1.3,
    hexFarbe: (h) => FARBE[h] || [0.9, 0.4, 0.4], meter: (m) => m.toFixed(2).replace('.', ',') + ' m',
  };
}

function zustand() {
  return { p: new Map(), queue: [], aktiv: null, pause: false, tempo: 1, modus: 'vorher', text: '', zeit: 0, kamNeu: false };
}

// Plays in frames of dt until the preview no longer leads; gives the seconds it led.
function spiele(S, liste, dt = 0.05) {
  let t = 0;
  while (I.sanVoran(S, liste, dt)) {
    t += dt;
    assert.ok(t < 100, 'the preview never ends');
  }
  return t + dt;
}

test('preview kind: the stored kind first, then the procedure, else no animation', () => {
  const faelle = [
    // [vorschau, typ, kind]
    ['abzweig', 'Anschluss einbinden', 'abzweig'],
    ['kurz', 'Hutprofil setzen', 'kurz'],
    ['pruefung', 'Dichtheitsprüfung', 'ohne'],
    ['pruefung', 'Streckenliner', 'strecke'],
    [undefined, 'Kurzliner', 'kurz'],
    [undefined, 'Bogenliner', 'bogen'],
    [undefined, 'Abzweig auffräsen', 'abzweig'],
    [undefined, 'Abzweig öffnen / erhalten', 'abzweig'],
    [undefined, 'abzweig klein', 'ohne'],
    [undefined, 'Fräsarbeiten', 'ohne'],
    [undefined, undefined, 'ohne'],
    [42, 'Kurzliner', 'kurz'],
  ];
  for (const [vorschau, typ, art] of faelle) assert.equal(I.sanArt({ vorschau, typ }), art, `${vorschau} / ${typ}`);
});

test('durations: played through frame by frame at each speed', () => {
  const faelle = [
    // [measure, tempo, seconds]
    [{ id: 'a', typ: 'Streckenliner', von: 0, bis: 10 }, 1, 9.5],
    [{ id: 'a', typ: 'Streckenliner', von: 0, bis: 10 }, 0.5, 19],
    [{ id: 'a', typ: 'Streckenliner', von: 2, bis: 42 }, 1, 22],
    [{ id: 'a', typ: 'Streckenliner', von: 2, bis: 2.5 }, 1, 6],
    [{ id: 'a', typ: 'Kurzliner', von: 1, bis: 1.6 }, 2.5, 3.6],
    [{ id: 'a', typ: 'Bogenliner', von: 1, bis: 1.6 }, 1, 10],
    [{ id: 'a', typ: 'Abzweig auffräsen', von: 4, bis: 4 }, 1, 8],
    [{ id: 'a', typ: 'Dichtheitsprüfung', von: 0, bis: 9 }, 1, 2.5],
  ];
  for (const [m, tempo, soll] of faelle) {
    const S = zustand();
    S.tempo = tempo;
    I.sanBeginne(S, ['a'], []);
    I.sanNaechste(S);
    const ist = spiele(S, [m], 0.05);
    assert.ok(Math.abs(ist - soll) < 0.051, `${m.typ} at ${tempo}: ${ist} s instead of ${soll} s`);
    assert.equal(S.modus, 'nachher');
    assert.equal(S.text, 'Fertig – so sieht die Leitung nach der Sanierung aus.');
  }
});

test('the course: a queue in order, a paused preview only counts its time, a measure gone meanwhile is skipped', () => {
  const liste = [
    { id: 1, typ: 'Kurzliner', von: 1, bis: 1.5 },
    { id: 2, typ: 'Sonstige Maßnahme', von: 3, bis: 3 },
    { id: 3, typ: 'Sonstige Maßnahme', von: 4, bis: 4 },
  ];
  const S = zustand();
  I.sanBeginne(S, [1, 2, 3], []);
  assert.equal(S.modus, 'spielt');
  I.sanNaechste(S);
  assert.equal(S.aktiv, '1');
  assert.equal(S.kamNeu, true);
  S.pause = true;
  const r = I.sanVoran(S, liste, 0.5);
  assert.deepEqual([r.m.id, r.t, S.zeit], [1, 0, 0.5]);
  S.pause = false;
  assert.ok(Math.abs(I.sanVoran(S, liste, 0.09).t - 0.01) < 1e-12);
  // measure 2 removed from the line while 1 plays: 1 ends, 2 is skipped, 3 plays
  const ohne2 = [liste[0], liste[2]];
  I.sanVoran(S, ohne2, 9);
  assert.equal(S.aktiv, '2');
  assert.deepEqual(I.sanVoran(S, ohne2, 0.01), { m: null });
  assert.equal(S.aktiv, '3');
  assert.equal(I.sanVoran(S, ohne2, 0.01).m.id, 3);
  assert.equal(I.sanVoran(S, ohne2, 3), null);
  assert.equal(S.modus, 'nachher');
  assert.deepEqual([...S.p], [['1', 1], ['2', 0], ['3', 1]]);
});

test('"⏭ Schritt": to the end of the work step, paused; at the end the next measure starts paused', () => {
  const liste = [
    { id: 'k', typ: 'Kurzliner', von: 1, bis: 1.6 },
    { id: 'a', typ: 'Abzweig auffräsen', von: 4, bis: 4 },
  ];
  const faelle = [
    // [progress before, progress after, playing afterwards]
    [0.1, 0.35, 'k'], [0.347, 0.35, 'k'], [0.349, 0.55, 'k'], [0.35, 0.55, 'k'], [0.7, 0.8, 'k'], [0.799, 1, 'a'], [0.8, 1, 'a'],
  ];
  for (const [vor, nach, aktiv] of faelle) {
    const S = zustand();
    I.sanBeginne(S, ['k', 'a'], []);
    I.sanNaechste(S);
    S.p.set('k', vor);
    assert.equal(I.sanSpringe(S, liste), true);
    assert.deepEqual([S.p.get('k'), S.aktiv, S.pause, S.kamNeu], [nach, aktiv, true, true], `from ${vor}`);
    if (aktiv === 'a') assert.equal(S.p.get('a'), 0);
  }
  // the last step of the last measure ends the preview
  const S = zustand();
  I.sanBeginne(S, ['a'], ['k']);
  I.sanNaechste(S);
  S.p.set('a', 0.9);
  I.sanSpringe(S, liste);
  assert.deepEqual([S.modus, S.aktiv, S.p.get('a')], ['nachher', null, 1]);
  assert.equal(I.sanSpringe(S, liste), false);
});

test('a short liner: the sleeve moves with the packer until 0.55, then sits in the static buffer', () => {
  const m = { id: 'k', typ: 'Kurzliner', von: 5, bis: 5.6, farbe: '#e85a60' };
  const liste = [m];
  const k = kontext(liste);
  const ecken = (t) => {
    k.p = new Map([['k', t]]);
    const aus = I.ausgabe();
    const bild = I.sanBild(k, m, t, aus);
    return { bewegt: aus.n / 9, sitzend: I.fertigDaten(k, m).length / 9, bild, aus };
  };
  const vor = ecken(0.549);
  const nach = ecken(0.55);
  // the sleeve: 20 segments × 2 triangles per ring step, 21 steps (5.0, 5.01 … 5.58, 5.6)
  assert.equal(vor.bewegt - nach.bewegt, 21 * 20 * 6);
  assert.equal(vor.sitzend, 0);
  assert.ok(nach.sitzend > 0);
  assert.notEqual(I.fertigKennung({ ...k, p: new Map([['k', 0.549]]) }, m), I.fertigKennung({ ...k, p: new Map([['k', 0.55]]) }, m));
  // the sitting liner lies 4 mm inside the wall of DN 200
  const r = [];
  for (let i = 0; i < nach.sitzend; i++) {
    const d = I.fertigDaten(k, m);
    r.push(Math.hypot(d[9 * i + 1], d[9 * i + 2] + 2));
    if (r.length > 40) break;
  }
  for (const x of r) assert.ok(Math.abs(x - 0.096) < 1e-6, String(x));
  assert.match(vor.bild.text, /^Packer wird aufgeblasen/);
  assert.equal(nach.bild.text, 'Aushärten – der Kurzliner verklebt mit der Rohrwand, die Schäden darunter sind überdeckt');
  // the camera comes in and goes back out
  assert.ok(Math.abs(ecken(0).bild.cam - (5 - 0.08 - 0.3 - 0.8)) < 1e-9);
  assert.ok(Math.abs(ecken(0.5).bild.cam - (5 - 0.08 - 0.3)) < 1e-9);
  assert.equal(ecken(0.9).bild.text, 'Packer fährt zurück – der Kurzliner sitzt');
  assert.equal(I.sanBild(k, { ...m, typ: 'Hutprofil', vorschau: 'bogen' }, 0.6, I.ausgabe()).text,
    'Aushärten – der Hutprofil verklebt mit der Rohrwand, die Schäden darunter sind überdeckt');
});

test('a long liner: the camera keeps 5 cm from the start and stays inside the line; the text counts metres', () => {
  const m = { id: 's', typ: 'Streckenliner', von: 0, bis: 10, farbe: '#4c8dff' };
  const k = kontext([m], { L: 10 });
  for (const t of [0, 0.01, 0.02]) assert.equal(I.sanBild(k, m, t, I.ausgabe()).cam, 0.05, `at ${t}`);
  const mitte = I.sanBild(k, m, 0.425, I.ausgabe());
  assert.ok(Math.abs(mitte.cam - (5 - 0.33)) < 1e-9);
  assert.equal(mitte.text, 'Schlauchliner wird eingestülpt – 5,00 m von 10,00 m');
  const aus = I.ausgabe();
  const ende = I.sanBild(k, m, 0.85, aus);
  assert.deepEqual([aus.n, ende.text], [0, 'Der Liner härtet aus – neue, glatte Rohrwand. Anschlüsse sind zunächst überdeckt.']);
  assert.ok(ende.cam <= 9.95);
  assert.equal(I.sanBild(k, { ...m, typ: 'Schlauchliner Nadelfilz', vorschau: 'strecke' }, 0.085, I.ausgabe()).text,
    'Schlauchliner Nadelfilz wird eingebracht – 1,00 m von 10,00 m');
  // the inverted part reaches back at most 0.7 m behind the camera
  const teile = I.ausgabe();
  I.sanBild(k, m, 0.6, teile);
  let min = Infinity;
  for (let i = 0; i < teile.n; i += 9) min = Math.min(min, teile.d[i]);
  const cam = I.sanBild(k, m, 0.6, I.ausgabe()).cam;
  assert.ok(min >= cam - 0.7 - 0.11 && min < cam, `${min} vs camera ${cam}`);
});

test('the milling robot: the known or assumed place, the window cut from the sitting liner, the opening after milling', () => {
  const liner = { id: 's', typ: 'Streckenliner', von: 0, bis: 10, farbe: '#4c8dff' };
  const fraese = { id: 'a', typ: 'Abzweig auffräsen', von: 4.1, bis: 4.1 };
  const weit = { id: 'b', typ: 'Anschluss einbinden', vorschau: 'abzweig', von: 7, bis: 7 };
  const loch = { st: 4.0, a0: Math.PI / 2, rr: 0.05 };
  const k = kontext([liner, fraese, weit], { L: 10, loecher: [loch] });
  k.p = new Map([['s', 1]]);
  const texte = (m) => [0.1, 0.35, 0.6, 0.9].map((t) => I.sanBild(k, m, t, I.ausgabe()).text);
  assert.deepEqual(texte(fraese), [
    'Fräsroboter fährt zum Anschluss', 'Fräskopf wird ausgerichtet (3 Uhr)',
    'Der Liner wird am Anschluss aufgefräst', 'Der Anschluss ist wieder offen – der Roboter fährt zurück',
  ]);
  assert.equal(texte(weit)[1], 'Fräskopf wird ausgerichtet (12 Uhr, Lage angenommen)');
  assert.equal(I.sanBild(kontext([fraese], { loecher: [loch] }), fraese, 0.6, I.ausgabe()).text,
    'Der Anschluss wird nachgefräst (an dieser Stelle liegt kein Liner)');
  assert.deepEqual(I.abzweigLage(k, 4.1), { st: 4.0, a: Math.PI / 2, rr: 0.05, bekannt: true });
  assert.deepEqual(I.abzweigLage(k, 4.36), { st: 4.36, a: 0, rr: 0.05, bekannt: false });
  // while the robot works, the sitting liner leaves out its window, which the moving parts draw
  const ganz = I.fertigDaten(k, null).length;
  const ohneFenster = I.fertigDaten(k, fraese).length;
  assert.ok(ohneFenster < ganz);
  // the window lies round the connection at 4.0 m, not round the measure's 4.1 m
  assert.deepEqual(I.fraesFenster(k, fraese), [4.0 - 0.4, 4.0 + 0.4]);
  const spaeter = (t) => {
    const aus = I.ausgabe();
    I.sanBild(k, fraese, t, aus);
    return aus.n / 9;
  };
  // the growing opening leaves quads out of the window's liner piece
  assert.ok(spaeter(0.84) < spaeter(0.41));
  // finished: the opening is cut from the sitting liner
  k.p.set('a', 1);
  assert.deepEqual(I.loecherFertig(k), [{ st: 4.0, a: Math.PI / 2, rr: 0.05, bekannt: true }]);
  assert.ok(I.fertigDaten(k, null).length < ganz);
  assert.equal(I.sitzt(liner, 0.849), false);
  assert.equal(I.sitzt(liner, 0.85), true);
  assert.equal(I.sitzt(fraese, 1), false);
});

test('no animation: a note and the camera before the measure', () => {
  const m = { id: 'o', typ: 'Dichtheitsprüfung', vorschau: 'pruefung', von: 2, bis: 9 };
  const aus = I.ausgabe();
  const b = I.sanBild(kontext([m], { dn: 150 }), m, 0.5, aus);
  assert.deepEqual(b, { cam: 2 - 0.225 - 0.1, text: 'Dichtheitsprüfung: Für dieses Verfahren gibt es noch keine Animation.' });
  assert.equal(aus.n, 0);
  assert.equal(I.sanBild(kontext([m]), { ...m, von: 0 }, 0, I.ausgabe()).cam, 0.05);
});

test('radii: diameter changes from their station on, later liners inside earlier ones', () => {
  const a = { id: 'a', typ: 'Streckenliner', von: 0, bis: 10 };
  const b = { id: 'b', typ: 'Kurzliner', von: 2, bis: 3 };
  const k = kontext([a, b], { dn: 150, wechsel: [{ typ: 'dn', station: 5, wert: '200' }, { typ: 'dn', station: '7', wert: 'x' }] });
  const faelle = [[4.9999, 0.075], [4.99999995, 0.1], [5, 0.1], [8, 0.1]];
  for (const [s, r] of faelle) assert.equal(I.radiusBei(k, s), r, `at ${s}`);
  const tube = I.ausgabe();
  I.rohrStueck(k, tube, 1, 1.003, () => 0.05, [1, 1, 1]);
  assert.equal(tube.n, 0, 'a piece under 4 mm is left out');
  I.rohrStueck(k, tube, -1, 0.1, () => 0.05, [1, 1, 1], { N: 6, ds: 0.04 });
  assert.equal(tube.n, 3 * 6 * 6 * 9, 'stations 0, 0.04, 0.08, 0.1 inside the line');
  const rod = I.ausgabe();
  I.stab(rod, [0, 0, 0], [0, 0, 1], 0.01, [1, 0, 0], 5);
  assert.equal(rod.n, 5 * 4 * 3 * 9);
});
