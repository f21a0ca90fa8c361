// Building the plan: one array of lit, coloured triangles (nine floats per vertex: position,
// normal, colour) from the project, the selected line and the view settings, handed to the
// renderer whole, and the balls (change marks, observation symbols) as instances where the
// GPU draws them so (plan-kugeln.js). A selection change alone rebuilds only the triangles of
// the two lines it touches (see auswahlZeichnen); the instances stay. With each line and
// manhole go its thin stand-in and its box (plan-striche.js).

import { add, cross, mul, sub } from './plan-mathe.js';
import { bahnAchsen, bahnPunkt, markerPos, pointAt, rohrBahn, uhrStunde } from './plan-geometrie.js';
import { rohrZustand } from './wechsel.js';
import { KIND } from './farben.js';
import { linienDatenVergessen, planLinienDaten } from './plan-linien.js';
import { ANS } from './einstellungen.js';
import { P, sel } from './zustand.js';
import { ersetzeLinien, ladeNetz, redraw } from './plan-render.js';
import { hat, rufe } from './vertrag.js';
import { netzBall, netzBlock, netzCyl, netzDaten, netzLeeren, netzLine, netzN, netzNull, netzUmlenken, netzV, netzZurueck } from './plan-netz.js';
import { aussenRadius, rohrEcken, rohrNetz } from './plan-rohr.js';
import { kugelDazu, kugelEcken, kugelLinie, kugelnLeeren } from './plan-kugeln.js';
import { instanzen } from './plan-instanzen.js';
import { einheiten, striche, stricheLeeren, strichLinie, strichSchacht } from './plan-striche.js';

// For the modules' drawing primitives and for tests, which read the built array here.
export { kugelTafel, netzBall, netzBlock, netzCyl, netzDaten, netzLine, netzN, netzV } from './plan-netz.js';

function flussPfeile(line, b, h, col) {
  const richtung = line.fliessrichtung;
  if (richtung !== 'mit' && richtung !== 'gegen') return;
  const n = Math.max(1, Math.round(b.L / 6));
  for (let q = 0; q < n; q++) {
    const s = b.L * (q + 0.5) / n;
    const a = bahnAchsen(b, s, null);
    const d = richtung === 'mit' ? a.f : mul(a.f, -1);
    const m = add(bahnPunkt(b, s), mul(a.oben, h + 0.12));
    const basis = sub(m, mul(d, 0.28));
    const spitze = add(m, mul(d, 0.28));
    netzCyl(sub(basis, mul(d, 0.3)), basis, 0.025, col, 6);
    const quer = cross(d, a.oben);
    for (let k = 0; k < 10; k++) {
      const wa = 2 * Math.PI * k / 10;
      const wb = 2 * Math.PI * (k + 1) / 10;
      const na = add(mul(a.oben, Math.cos(wa)), mul(quer, Math.sin(wa)));
      const nb = add(mul(a.oben, Math.cos(wb)), mul(quer, Math.sin(wb)));
      netzV(add(basis, mul(na, 0.09)), na, col);
      netzV(add(basis, mul(nb, 0.09)), nb, col);
      netzV(spitze, d, col);
    }
  }
}

function reviNetz(line, b, f, istSel, rohre) {
  const s = Number(f.station) || 0;
  const a = bahnAchsen(b, s, null);
  const c = bahnPunkt(b, s);
  const rho = rohrZustand(line, s, planLinienDaten(line).wirksame).dn / 2000;
  const aussen = rohre ? aussenRadius(rho) : 0.03;
  const rs = Math.max(0.04, 0.8 * rho);
  const kopf = add(c, mul(a.oben, aussen + 0.13));
  const deckel = add(kopf, mul(a.oben, 0.03));
  const schaft = istSel ? [1, 0.84, 0.25] : [0.85, 0.7, 0.22];
  const rand = istSel ? [1, 0.93, 0.55] : [0.9, 0.8, 0.45];
  netzCyl(add(c, mul(a.oben, 0.6 * aussen)), kopf, rs, schaft, 12);
  netzCyl(kopf, deckel, 1.3 * rs, rand, 12);
  const randPunkt = (q) => {
    const w = 2 * Math.PI * q / 12;
    return add(deckel, mul(add(mul(a.f, Math.cos(w)), mul(a.rechts, Math.sin(w))), 1.3 * rs));
  };
  for (let q = 0; q < 12; q++) {
    netzV(deckel, a.oben, rand);
    netzV(randPunkt(q), a.oben, rand);
    netzV(randPunkt(q + 1), a.oben, rand);
  }
}

function schachtNetz(s) {
  const m = s.mitte;
  if (!Array.isArray(m)) return;
  const r = Number(s.radius) || 0;
  const oben = Number(m[2]) || 0;
  const unten = Number.isFinite(Number(s.sohle)) ? Number(s.sohle) : oben;
  const col = [0.7, 0.78, 0.85];
  const start = netzN / 9;
  schachtRinge(m, r, oben, unten, col);
  strichSchacht(s, [start, netzN / 9], oben, unten, col);
}

function schachtRinge(m, r, oben, unten, col) {
  for (const z of [oben, unten]) {
    const ring = [];
    for (let k = 0; k <= 32; k++) {
      const w = k * Math.PI / 16;
      ring.push([m[0] + r * Math.cos(w), m[1] + r * Math.sin(w), z]);
    }
    netzLine(ring, 0.025, col);
  }
  for (let k = 0; k < 8; k++) {
    const w = k * Math.PI / 4;
    const x = m[0] + r * Math.cos(w);
    const y = m[1] + r * Math.sin(w);
    netzCyl([x, y, unten], [x, y, oben], 0.015, col, 5);
  }
}

function gueltigeAbzweige(line) {
  return (Array.isArray(line.abzweige) ? line.abzweige : []).filter((z) => z && Array.isArray(z.basis) && Array.isArray(z.spitze));
}

function flussPfeilZahl(line, b) {
  const richtung = line.fliessrichtung;
  return richtung === 'mit' || richtung === 'gegen' ? Math.max(1, Math.round(b.L / 6)) : 0;
}

// The damage symbols of a line: its observations with their colours (null draws none),
// asked of the damage-class module once per observation and build.
function schadenSymbole(line) {
  const feststellungen = Array.isArray(line.feststellungen) ? line.feststellungen.filter((f) => f && typeof f === 'object') : [];
  const modul = hat('schadenFarbe');
  return feststellungen.map((f) => ({ f, col: modul ? rufe('schadenFarbe', f) : KIND[f.code] }));
}

function mitSymbolen(ans) {
  return ans.modus === 'schaden' && ans.symbole;
}

// The vertices leitungNetz writes for a line, with what the measures module says it adds.
function leitungEcken(line, istSel, ans, symbole) {
  const b = rohrBahn(line);
  const daten = planLinienDaten(line);
  let n = ans.rohre ? rohrEcken(b, daten.wirksame, ans.schnitt) : Math.max(0, line.achse.length - 1) * 36;
  if (ans.schrift) n += flussPfeilZahl(line, b) * (36 + 30);
  n += gueltigeAbzweige(line).length * 84;
  if (!kugelnAlsInstanzen) n += daten.wechsel.length * 384;
  n += daten.revi.length * (2 * 72 + 36);
  if (symbole && !kugelnAlsInstanzen) {
    const ball = istSel ? 384 : 216;
    for (const { col } of symbole) if (col) n += ball;
  }
  if (ans.modus === 'sanierung') n += Number(rufe('massnEcken', line)) || 0;
  return n;
}

// Whether the build being made gives its balls as instances instead of triangles; a line
// built again for the selection gives none (its instances stay as they are).
let kugelnAlsInstanzen = false;
let kugelnSammeln = false;

function kugel(art, i, m, r, col, faktor, n) {
  if (kugelnAlsInstanzen) {
    if (kugelnSammeln) kugelDazu(art, i, m, r, col);
  } else {
    netzBall(m, r * faktor, col, n);
  }
}

function leitungNetz(line, i, selIndex, ans, symbole = mitSymbolen(ans) ? schadenSymbole(line) : null) {
  const istSel = i === selIndex;
  const dn = Number(line.dn) || 150;
  const r = dn / 2000;
  const ra = aussenRadius(r);
  const b = rohrBahn(line);
  if (ans.rohre) {
    rohrNetz(line, istSel ? 1.25 : 0.82, ans);
  } else {
    netzLine(line.achse, istSel ? 0.035 : 0.02, istSel ? [0.33, 0.91, 0.82] : [0.4, 0.56, 0.71]);
  }
  const h = ans.rohre ? ra : 0.03;
  if (ans.schrift) flussPfeile(line, b, h, istSel ? [1, 1, 1] : [0.75, 0.82, 0.9]);
  for (const z of gueltigeAbzweige(line)) {
    netzCyl(z.basis, z.spitze, ans.rohre ? 0.8 * r : 0.015, [0.34, 0.85, 0.94], 14);
  }
  const markR = ans.rohre ? ra : 0.03;
  const daten = planLinienDaten(line);
  if (kugelnSammeln) kugelLinie(i);
  for (const w of daten.wechsel) {
    kugel('marke', i, pointAt(line, w.station), markR, w.status === 'vorschlag' ? [1, 0.76, 0.42] : [0.27, 0.89, 0.71], istSel ? 1.5 : 1.25, 8);
  }
  for (const f of daten.revi) reviNetz(line, b, f, istSel, ans.rohre);
  if (ans.modus === 'sanierung') rufe('massnNetz', line, netzV, netzBlock);
  if (symbole) {
    for (const { f, col } of symbole) {
      if (!col) continue;
      // as written before instancing: r × (0.9 | 1.9) × (1 | 0.6) × (1.15 | 1), so that
      // the triangles come out the same to the last bit
      const ohneAuswahl = r * (uhrStunde(f) !== null ? 0.9 : 1.9);
      const klasse = f.klasse ? 1.15 : 1;
      if (kugelnAlsInstanzen) kugel('symbol', i, markerPos(line, f, h), ohneAuswahl * klasse, col);
      else netzBall(markerPos(line, f, h), ohneAuswahl * (istSel ? 1 : 0.6) * klasse, col, istSel ? 8 : 6);
    }
  }
}

// Vertex range [start, end) of each line in the last netzBauen, by index in p.leitungen.
export let linienBereiche = [];

// Counts the builds: data handed over from netzDaten stays valid until the next one.
let netzStand = 0;

// The vertices the last netzBauen counted before it built: all but the floors.
export let netzGezaehlt = 0;

// The vertices of the site around the lines: building outlines and manholes.
function umfeldEcken(p) {
  let n = 0;
  for (const umriss of Array.isArray(p.gebaeude) ? p.gebaeude : []) {
    if (Array.isArray(umriss)) n += Math.max(0, umriss.length - 1) * 36;
  }
  for (const s of Array.isArray(p.schaechte) ? p.schaechte : []) {
    if (s && Array.isArray(s.mitte)) n += 2 * 32 * 36 + 8 * 30;
  }
  return n;
}

// The scene of a project with a selected line and view settings, into netzDaten[0, netzN).
export function netzBauen(p, selIndex, ans) {
  netzStand++;
  netzNull();
  stricheLeeren();
  netzGezaehlt = 0;
  linienDatenVergessen();
  linienBereiche = [];
  kugelnLeeren();
  kugelnAlsInstanzen = instanzen.an;
  if (!p) return;
  const symbole = p.leitungen.map((line) => (mitSymbolen(ans) ? schadenSymbole(line) : null));
  let ecken = umfeldEcken(p);
  p.leitungen.forEach((line, i) => { ecken += leitungEcken(line, i === selIndex, ans, symbole[i]); });
  netzGezaehlt = ecken;
  netzLeeren(p, 9 * ecken);
  for (const umriss of Array.isArray(p.gebaeude) ? p.gebaeude : []) {
    if (Array.isArray(umriss)) netzLine(umriss, 0.05, [0.55, 0.63, 0.72]);
  }
  for (const s of Array.isArray(p.schaechte) ? p.schaechte : []) if (s) schachtNetz(s);
  rufe('geschossNetz', netzLine, netzCyl);
  kugelnSammeln = kugelnAlsInstanzen;
  try {
    p.leitungen.forEach((line, i) => {
      const start = netzN / 9;
      leitungNetz(line, i, selIndex, ans, symbole[i]);
      linienBereiche.push([start, netzN / 9]);
      const istSel = i === selIndex;
      strichLinie(line, [start, netzN / 9], istSel ? 1.25 : 0.82, ans.rohre, istSel ? [0.33, 0.91, 0.82] : [0.4, 0.56, 0.71]);
    });
  } finally {
    kugelnSammeln = false;
  }
}

// What the uploaded scene was built from: the project, the selected line and the settings.
let gebaut = null;

function ansSchluessel() {
  return JSON.stringify(ANS) + instanzen.an;
}

// Builds the open project's scene and hands it to the renderer.
export function buildMesh() {
  netzBauen(P, sel, ANS);
  gebaut = { p: P, sel, ans: ansSchluessel() };
  const stand = netzStand;
  ladeNetz(netzDaten.subarray(0, netzN), linienBereiche, () => stand === netzStand, P, kugelnAlsInstanzen ? kugelEcken(sel) : 0,
    einheiten, striche.daten.subarray(0, 9 * striche.n));
}

// The lines with the given indices as they look with the current selection, one after the
// other, built into an array of their own that is kept for the next selection (the scene's
// array stays as uploaded).
let linienDaten = new Float32Array(1 << 16);
let linienStand = 0;

function linienNetz(indizes) {
  linienStand++;
  const symbole = indizes.map((i) => (mitSymbolen(ANS) ? schadenSymbole(P.leitungen[i]) : null));
  let ecken = 0;
  indizes.forEach((i, k) => { ecken += leitungEcken(P.leitungen[i], i === sel, ANS, symbole[k]); });
  if (linienDaten.length < 9 * ecken) linienDaten = new Float32Array(9 * ecken);
  const szene = netzUmlenken(linienDaten);
  let gebaut = null;
  try {
    indizes.forEach((i, k) => leitungNetz(P.leitungen[i], i, sel, ANS, symbole[k]));
  } finally {
    gebaut = netzZurueck(szene);
  }
  linienDaten = gebaut.daten;
  return gebaut.daten.subarray(0, gebaut.n);
}

// After a selection change: the selection changes only the colours and sizes of the line
// that was selected when the scene was built and of the one selected now, so only these two
// are built again and drawn in place of theirs. Anything else changed since the build (the
// project, a setting) rebuilds the whole scene.
export function auswahlZeichnen() {
  if (!gebaut || gebaut.p !== P || !P || gebaut.ans !== ansSchluessel()) {
    neuZeichnen();
    return;
  }
  const indizes = sel === gebaut.sel ? [] : [gebaut.sel, sel].filter((i) => i >= 0 && i < linienBereiche.length);
  const stand = linienStand + 1;
  ersetzeLinien(indizes, linienNetz(indizes), () => stand === linienStand, kugelnAlsInstanzen ? kugelEcken(sel) : 0);
  redraw();
}

// After any change that the plan shows: rebuild the scene and draw a frame.
export function neuZeichnen() {
  buildMesh();
  redraw();
}
