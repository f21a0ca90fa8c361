// The plan's renderer: one WebGL 1 program with a fixed light, one vertex buffer holding the
// whole plan, and frames only on request, at most one per display refresh. A second, small
// buffer holds lines built again after the scene (a selection change): their ranges in the
// big buffer are skipped and the small buffer is drawn instead. Of both buffers a frame
// draws only the pieces that lie in the camera's view (plan-sicht.js). The balls are drawn
// after them as instances (plan-instanzen.js) where the GPU can.

import { log } from './protokoll.js';
import { add, mul, sub } from './plan-mathe.js';
import { P, sel } from './zustand.js';
import { augePunkt, cam, canvas, M, neueMatrix, pixelJeMeter, setzeCanvas, weiteMatrix } from './kamera.js';
import { labelSchicht } from './plan-labels.js';
import { ausserhalb, boxSetzen, naechsteTiefe, sichtbareBereiche, sichtEbenen, stueckeSchneiden } from './plan-sicht.js';
import { rufe } from './vertrag.js';
import { planProgramm } from './plan-programm.js';
import { VORHALTEN_ECKEN, abbilden, auslegen, neuGehalten, segmente } from './plan-vorhalten.js';
import { instanzen, instanzenStart, kugelGpuBytes, kugelnLaden, kugelnZeichnen } from './plan-instanzen.js';

export let gl = null;
let prog = null;
let loc = null;
let buf = null;
let ersatzBuf = null;
// The stand-ins of thin lines and manholes (plan-striche.js) and their units.
let strichBuf = null;
let einheitenListe = [];
let grenzen = [];
// The scene as handed over, whether its array still holds it, and what the GPU's buffer holds
// of it (plan-vorhalten.js): each held unit's place, the scene's segments with theirs, the
// vertices the buffer has room for and uses.
let szene = new Float32Array(0);
let szeneGueltig = () => false;
let platz = new Map();
let segs = [];
let raum = 0;
let belegt = 0;
let glFehler = '';
// Vertices drawn per frame: the scene's, without the replaced lines, plus their replacements.
export let vertCount = 0;
let netzEcken = 0;
let linienBereiche = [];
let luecken = [];
let ersatzEcken = 0;
// The pieces of both buffers with their boxes; null while their boxes are still being
// worked out, and then a frame draws all.
let netzStuecke = null;
let ersatzStuecke = null;
// Vertices the last frame drew of both buffers, the pieces out of view left out; tests and
// benchmarks may turn the leaving out off (sicht.an) to compare.
export let gezeichnet = 0;
export const sicht = { an: true };
// The lines and manholes the last frame drew as their thin stand-ins.
export let duennGezeichnet = 0;
// The balls the last frame drew as instances, by segments (0: as points).
export let kugelStufen = {};
export let frames = 0;
// When the first frame with a project was drawn (performance.now()), for the start's timing.
export let ersterFrame = null;
let framePending = false;

// Created once at page start, before any project. Without WebGL `gl` stays null; the
// rest of the page keeps working and the open line reports it.
export function planStart() {
  setzeCanvas(document.querySelector('#gl'));
  if (!canvas) return;
  try {
    gl = canvas.getContext('webgl', { antialias: true });
    if (gl) {
      ({ prog, loc } = planProgramm(gl));
      buf = gl.createBuffer();
      ersatzBuf = gl.createBuffer();
      strichBuf = gl.createBuffer();
      instanzenStart(gl);
    }
  } catch (e) {
    gl = null;
    glFehler = e.message;
  }
  if (window.ResizeObserver) new ResizeObserver(() => redraw()).observe(canvas);
  window.addEventListener('resize', () => redraw());
}

// Written after the start line of the log, which the page writes once it is parsed.
export function meldeGlFehler() {
  if (glFehler) log('3D-Darstellung nicht verfügbar: ' + glFehler, 'err');
}

export function webglAktiv() {
  return !!gl;
}

// Uploads data into a kept buffer: written in place while it fits, so that switching modes
// back and forth needs no new storage. Like the scene's array the buffer stays as large as
// the largest data of the project; another project's data gets a buffer of its own size. The
// project is held weakly: a buffer not uploaded since a hand-over keeps no old project alive.
const puffer = new Map();      // buffer → { bytes, p: WeakRef of the project }
const fuerProjekt = (bytes) => ({ bytes, p: P ? new WeakRef(P) : null });

function hochladen(b, daten) {
  gl.bindBuffer(gl.ARRAY_BUFFER, b);
  const alt = puffer.get(b);
  // a much smaller upload (the held part of a site seen from afar) gives the storage back
  if (alt && daten.byteLength <= alt.bytes && daten.byteLength >= alt.bytes / 4 && alt.p && alt.p.deref() === P) {
    gl.bufferSubData(gl.ARRAY_BUFFER, 0, daten);
  } else {
    gl.bufferData(gl.ARRAY_BUFFER, daten, gl.STATIC_DRAW);
    puffer.set(b, fuerProjekt(daten.byteLength));
  }
}

// Takes over a built scene (nine floats per vertex) as the one vertex buffer, with each
// line's vertex range [start, end) in it by line index, and the balls built as instances
// (plan-kugeln.js) for project p; kugelEcken is the vertices they stand for.
export function ladeNetz(daten, bereiche = [], gueltig = () => true, p = P, kugelEcken = 0, einheiten = [], striche = new Float32Array(0)) {
  netzEcken = daten.length / 9;
  linienBereiche = bereiche;
  einheitenListe = einheiten.filter((u) => u.netz[1] > u.netz[0]);
  grenzen = [...bereiche.flat(), ...einheitenListe.flatMap((u) => u.netz)];
  luecken = [];
  ersatzEcken = 0;
  ersatzStuecke = [];
  vertCount = netzEcken + kugelEcken;
  if (gl) {
    netzStuecke = null;
    vermessen(daten, grenzen, 'netz', gueltig, (st) => { netzStuecke = st; einheitenBoxen(st); });
    szene = daten;
    szeneGueltig = gueltig;
    auslegenUndLaden([]);
    hochladen(strichBuf, striche);
    kugelnLaden(p);
  }
}

// Once the pieces' boxes are worked out, each unit's box is the union of its pieces' (a
// piece never crosses a unit's range), which holds whatever the modules drew along a line;
// until then the box its stand-in was built with serves.
function einheitenBoxen(stuecke) {
  let i = 0;
  for (const u of [...einheitenListe].sort((x, y) => x.netz[0] - y.netz[0])) {
    while (i < stuecke.length && stuecke[i].a < u.netz[0]) i++;
    const lo = [Infinity, Infinity, Infinity];
    const hi = [-Infinity, -Infinity, -Infinity];
    for (; i < stuecke.length && stuecke[i].e <= u.netz[1]; i++) {
      for (let k = 0; k < 3; k++) {
        lo[k] = Math.min(lo[k], stuecke[i].lo[k]);
        hi[k] = Math.max(hi[k], stuecke[i].hi[k]);
      }
    }
    if (lo[0] <= hi[0]) {
      u.lo = lo;
      u.hi = hi;
    }
  }
}

// Lays the buffer out anew: the scene's parts that belong to no unit, then the given units,
// with room to append half as many again (at least 16 Ki vertices, at most the budget).
function auslegenUndLaden(einheiten) {
  const l = auslegen(szene, einheitenListe, [...einheiten], netzEcken);
  raum = l.ende + Math.min(Math.max(l.ende >> 1, 16384), VORHALTEN_ECKEN);
  belegt = l.ende;
  platz = l.platz;
  gl.bindBuffer(gl.ARRAY_BUFFER, buf);
  gl.bufferData(gl.ARRAY_BUFFER, 36 * raum, gl.STATIC_DRAW);
  gl.bufferSubData(gl.ARRAY_BUFFER, 0, l.daten);
  puffer.set(buf, fuerProjekt(36 * raum));
  segs = segmente(netzEcken, einheitenListe, platz).segmente;
}

// Appends units to the buffer; false when they do not fit.
function anhaengen(einheiten) {
  const n = einheiten.reduce((s, u) => s + u.netz[1] - u.netz[0], 0);
  if (belegt + n > raum) return false;
  gl.bindBuffer(gl.ARRAY_BUFFER, buf);
  for (const u of einheiten) {
    gl.bufferSubData(gl.ARRAY_BUFFER, 36 * belegt, szene.subarray(9 * u.netz[0], 9 * u.netz[1]));
    platz.set(u, belegt);
    belegt += u.netz[1] - u.netz[0];
  }
  segs = segmente(netzEcken, einheitenListe, platz).segmente;
  return true;
}

// Brings the units a frame needs onto the GPU: appended, together with those a wider view
// would need where they fit, or else in a new layout.
function bereitstellen(noetig, ohne, m) {
  const fehlen = noetig.filter((u) => !platz.has(u));
  if (!fehlen.length || !szeneGueltig()) return;
  const weit = m && sichtEbenen(weiteMatrix(1.6));
  const vorrat = einheitenListe.filter((u) => !ohne.has(u) && !(weit && ausserhalb(weit, u.lo, u.hi)));
  if (anhaengen([...new Set([...fehlen, ...vorrat.filter((u) => !platz.has(u))])]) || anhaengen(fehlen)) return;
  auslegenUndLaden(neuGehalten(noetig, vorrat, new Set(platz.keys())));
}

// Bytes of vertex data the plan uses on the GPU: of the scene's buffer only what it holds,
// and the balls' instances with their unit balls (gpuBytes: what is allocated).
export function gpuBelegt() {
  return 36 * belegt + kugelGpuBytes();
}

// Bytes of vertex data the plan keeps on the GPU: the scene's buffer, the lines built again,
// and the balls' instances with their unit balls.
export function gpuBytes() {
  let n = kugelGpuBytes();
  for (const { bytes } of puffer.values()) n += bytes;
  return n;
}

// Draws the lines with the given indices from `daten` (their vertices one after the other)
// instead of from the scene's buffer; an empty list draws the scene as uploaded. `gueltig`
// says whether `daten` still holds what was handed over.
export function ersetzeLinien(indizes, daten, gueltig = () => true, kugelEcken = 0) {
  luecken = indizes.map((i) => linienBereiche[i]).filter(Boolean).sort((a, b) => a[0] - b[0]);
  ersatzEcken = daten.length / 9;
  vertCount = netzEcken - luecken.reduce((s, [a, e]) => s + e - a, 0) + ersatzEcken + kugelEcken;
  if (gl) {
    ersatzStuecke = null;
    vermessen(daten, [], 'ersatz', gueltig, (st) => { ersatzStuecke = st; });
    hochladen(ersatzBuf, daten);
  }
}

// Reading every vertex for the boxes costs a large scene about as much as building it, so it
// is done after the scene is handed over, in slices between frames; a newer scene for the
// same buffer stops the older work, and so does data that `gueltig` no longer vouches for
// (its array written again): the frames then keep drawing all.
const VERMESSEN_JE_SCHRITT = 64;
const vermessenLaeuft = { netz: 0, ersatz: 0 };

function vermessen(daten, grenzen, welcher, gueltig, fertig) {
  const lauf = ++vermessenLaeuft[welcher];
  const stuecke = stueckeSchneiden(Math.floor(daten.length / 9), grenzen);
  let i = 0;
  const schritt = () => {
    if (vermessenLaeuft[welcher] !== lauf || !gueltig()) return;
    const ende = Math.min(stuecke.length, i + VERMESSEN_JE_SCHRITT);
    for (; i < ende; i++) boxSetzen(daten, stuecke[i]);
    if (i < stuecke.length) setTimeout(schritt, 0);
    else fertig(stuecke);
  };
  setTimeout(schritt, 0);
}

// Whether the frames already leave out what is out of view (tests wait for it).
export function sichtBereit() {
  return !!netzStuecke && (!ersatzEcken || !!ersatzStuecke);
}

function zeigeAttribute(b) {
  gl.bindBuffer(gl.ARRAY_BUFFER, b);
  gl.vertexAttribPointer(loc.p, 3, gl.FLOAT, false, 36, 0);
  gl.vertexAttribPointer(loc.n, 3, gl.FLOAT, false, 36, 12);
  gl.vertexAttribPointer(loc.c, 3, gl.FLOAT, false, 36, 24);
}

function zeichneBereiche(b, bereiche) {
  if (!bereiche.length) return;
  zeigeAttribute(b);
  for (const [a, e] of bereiche) {
    gl.drawArrays(gl.TRIANGLES, a, e - a);
    gezeichnet += e - a;
  }
}

// The units thinner on screen than their threshold, which the frame draws as their stand-ins;
// never those that the selection drew again (they are in luecken, drawn from the small buffer).
function duenneEinheiten(pp) {
  if (!instanzen.stufen) return [];
  const ersetzt = new Set(luecken.map(([a]) => a));
  return einheitenListe.filter((u) => {
    if (ersetzt.has(u.netz[0])) return false;
    const w = naechsteTiefe(u.lo, u.hi, M);
    return w > 0.05 && u.breite * pp / w < u.schwelle;
  });
}

function zeichneStriche(duenn, ebenen) {
  if (!duenn.length) return;
  zeigeAttribute(strichBuf);
  let lauf = null;
  const zeichne = () => {
    if (lauf) gl.drawArrays(gl.LINES, lauf[0], lauf[1] - lauf[0]);
    if (lauf) gezeichnet += lauf[1] - lauf[0];
    lauf = null;
  };
  for (const u of duenn) {
    if (ebenen && ausserhalb(ebenen, u.lo, u.hi)) continue;
    if (lauf && lauf[1] === u.strich[0]) lauf[1] = u.strich[1];
    else { zeichne(); lauf = u.strich.slice(); }
  }
  zeichne();
}

function zeichneNetz() {
  gezeichnet = 0;
  const m = sicht.an ? M : null;
  const alle = (n) => [{ a: 0, e: n, lo: null, hi: null }];
  const ebenen = m && sichtEbenen(m);
  const duenn = duenneEinheiten(pixelJeMeter());
  // the units drawn in full here: not thin, not drawn again for the selection, in view
  const ohne = new Set(duenn);
  for (const [a] of luecken) for (const u of einheitenListe) if (u.netz[0] === a) ohne.add(u);
  const noetig = einheitenListe.filter((u) => !ohne.has(u) && !(ebenen && ausserhalb(ebenen, u.lo, u.hi)));
  bereitstellen(noetig, ohne, m);
  // what the buffer does not hold is never drawn from it
  const fehlt = einheitenListe.filter((u) => !platz.has(u)).map((u) => u.netz);
  const weg = [...luecken, ...duenn.map((u) => u.netz), ...fehlt].sort((a, b) => a[0] - b[0]);
  const bereiche = sichtbareBereiche(netzStuecke || stueckeSchneiden(netzEcken, grenzen), netzStuecke && m, weg);
  zeichneBereiche(buf, abbilden(bereiche, segs));
  if (ersatzEcken) zeichneBereiche(ersatzBuf, sichtbareBereiche(ersatzStuecke || alle(ersatzEcken), ersatzStuecke && m));
  zeichneStriche(duenn, ebenen);
  duennGezeichnet = duenn.length;
}

export function redraw() {
  if (framePending) return;
  framePending = true;
  requestAnimationFrame(draw);
}

function resize() {
  const d = Math.min(window.devicePixelRatio || 1, 2);
  const w = Math.max(1, Math.floor(canvas.clientWidth * d));
  const h = Math.max(1, Math.floor(canvas.clientHeight * d));
  if (canvas.width !== w) canvas.width = w;
  if (canvas.height !== h) canvas.height = h;
}

export function draw() {
  framePending = false;
  if (!canvas) return;
  resize();
  if (gl) {
    gl.viewport(0, 0, canvas.width, canvas.height);
    gl.clearColor(0, 0, 0, 0);
    gl.clear(gl.COLOR_BUFFER_BIT | gl.DEPTH_BUFFER_BIT);
  }
  if (!P) return;
  neueMatrix();
  if (gl) {
    gl.enable(gl.DEPTH_TEST);
    gl.disable(gl.BLEND);
    gl.useProgram(prog);
    gl.enableVertexAttribArray(loc.p);
    gl.enableVertexAttribArray(loc.n);
    gl.enableVertexAttribArray(loc.c);
    gl.uniformMatrix4fv(loc.m, false, new Float32Array(M));
    gl.uniform1f(loc.al, 1);
    zeichneNetz();
    kugelStufen = {};
    gezeichnet += kugelnZeichnen(M, sel, augePunkt(), pixelJeMeter(), sicht.an, kugelStufen);
    if (instanzen.an) {
      // the buildings draw with the plan's program and its attributes
      gl.useProgram(prog);
      gl.enableVertexAttribArray(loc.p);
      gl.enableVertexAttribArray(loc.n);
      gl.enableVertexAttribArray(loc.c);
    }
    rufe('gebaeude3dZeichnen', gl, M, loc);
  }
  if (!frames) {
    ersterFrame = performance.now();
    performance.mark('rv-erster-frame');
  }
  frames++;
  labelSchicht();
}

export function fitView() {
  const p = P;
  if (!p) return;
  const lo = [Infinity, Infinity, Infinity];
  const hi = [-Infinity, -Infinity, -Infinity];
  const nimm = (q) => {
    if (!Array.isArray(q)) return;
    for (let k = 0; k < 3; k++) {
      const x = Number(q[k]);
      if (!Number.isFinite(x)) continue;
      if (x < lo[k]) lo[k] = x;
      if (x > hi[k]) hi[k] = x;
    }
  };
  for (const l of p.leitungen || []) for (const q of l.achse || []) nimm(q);
  for (const umriss of Array.isArray(p.gebaeude) ? p.gebaeude : []) for (const q of umriss || []) nimm(q);
  if (!(lo[0] <= hi[0] && lo[1] <= hi[1] && lo[2] <= hi[2])) return;
  cam.target = mul(add(lo, hi), 0.5);
  cam.dist = Math.max(5, Math.hypot(...sub(hi, lo)));
  redraw();
}

export function ansicht(art) {
  if (!P) return;
  fitView();
  if (art === 'oben') {
    cam.yaw = -Math.PI / 2;
    cam.pitch = 1.55;
  } else {
    cam.yaw = -0.6;
    cam.pitch = 0.75;
  }
  redraw();
}

// Turns the camera to a point of the plan: the view keeps its direction and comes close
// enough (12 m at most) to show a single observation or measure there. `hoeher` (CSS pixels)
// puts the point that far above the plan's middle, for a view whose lower part is covered.
export function zeigeImPlan(p, hoeher = 0) {
  if (!P || !Array.isArray(p)) return;
  cam.dist = Math.min(cam.dist, 12);
  let ziel = [Number(p[0]) || 0, Number(p[1]) || 0, Number(p[2]) || 0];
  if (hoeher && canvas && canvas.clientHeight) {
    const meter = hoeher * (canvas.height / canvas.clientHeight) * cam.dist / pixelJeMeter();
    const sp = Math.sin(cam.pitch);
    // the screen's up direction in the plan, as panning uses it
    const hoch = [-sp * Math.cos(cam.yaw), -sp * Math.sin(cam.yaw), Math.cos(cam.pitch)];
    ziel = sub(ziel, mul(hoch, meter));
  }
  cam.target = ziel;
  redraw();
}
