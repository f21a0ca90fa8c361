// Drawing the scene's balls (plan-kugeln.js) as instances of a few unit balls through
// ANGLE_instanced_arrays: one buffer of seven floats per ball instead of n × n × 6 vertices
// of nine floats. Without the extension the scene writes its balls as triangles, as before.
//
// The instances are cut into pieces of a line's consecutive balls, each with its box. A frame
// leaves out the pieces out of view and draws each of the others with the detail its nearest
// ball needs on screen (level of detail, chosen per frame, no rebuild): the full ball, a ball
// of 4 × 4 quads below KUGEL_GROB_PIXEL of radius, a point below KUGEL_PUNKT_PIXEL.

import { kugelProgramm } from './plan-programm.js';
import { kugelGitter } from './plan-netz.js';
import { KUGEL_ARTEN, KUGEL_FLOATS, kugeln } from './plan-kugeln.js';
import { ausserhalb, naechsteTiefe, sichtEbenen } from './plan-sicht.js';

// Radius on screen in canvas pixels below which a ball is drawn coarser or as a point.
export const KUGEL_GROB_PIXEL = 1.5;
export const KUGEL_PUNKT_PIXEL = 0.8;
const STUECK_KUGELN = 64;
const STUFEN = [8, 6, 4];

// an: the scene draws its balls as instances (the extension is there); tests and benchmarks
// may turn it off to compare with the triangles. stufen: false turns the level of detail off,
// here and for the thin lines and manholes (plan-striche.js): everything is drawn in full.
export const instanzen = { an: false, stufen: true };

let gl = null;
let ext = null;
let prg = null;
let formBuf = null;
let folgeBuf = null;
let kugelBuf = null;
let kugelBytes = 0;
let kugelFuer = null;
// per segment count n: where its unit ball's vertex order starts in folgeBuf (in indices) and
// how many it has; its distinct directions are in formBuf, each once (0: the point, a vertex
// of its own there)
const formen = new Map();
let formEcken = 0;
let stuecke = [];

export function instanzenStart(g) {
  ext = g.getExtension('ANGLE_instanced_arrays');
  if (!ext) return;
  gl = g;
  prg = kugelProgramm(g);
  // Drawn indexed, a ball of n × n quads costs the GPU (n + 1)² vertices instead of 6n².
  const punkte = [];
  const folge = [];
  for (const n of STUFEN) {
    const k = kugelGitter(n);
    const basis = punkte.length / 3;
    formen.set(n, { a: folge.length, n: k.folge.length });
    punkte.push(...k.punkte);
    folge.push(...k.folge.map((x) => x + basis));
  }
  formen.set(0, { a: punkte.length / 3, n: 1 });
  punkte.push(0, 0, 0);
  formEcken = punkte.length / 3;
  formBuf = g.createBuffer();
  g.bindBuffer(g.ARRAY_BUFFER, formBuf);
  g.bufferData(g.ARRAY_BUFFER, new Float32Array(punkte), g.STATIC_DRAW);
  folgeBuf = g.createBuffer();
  g.bindBuffer(g.ELEMENT_ARRAY_BUFFER, folgeBuf);
  g.bufferData(g.ELEMENT_ARRAY_BUFFER, new Uint16Array(folge), g.STATIC_DRAW);
  kugelBuf = g.createBuffer();
  instanzen.an = true;
}

// Bytes of vertex data on the GPU for the balls: the instances and the unit balls.
export function kugelGpuBytes() {
  return gl ? kugelBytes + formEcken * 12 : 0;
}

// Takes over the instances of the last build: one buffer, the marks first, and the pieces
// with their boxes. `p` is the project, whose largest scene the buffer keeps room for.
export function kugelnLaden(p) {
  stuecke = [];
  if (!gl) return;
  const marken = kugeln.marke;
  const alle = new Float32Array((marken.n + kugeln.symbol.n) * KUGEL_FLOATS);
  alle.set(marken.daten.subarray(0, marken.n * KUGEL_FLOATS));
  alle.set(kugeln.symbol.daten.subarray(0, kugeln.symbol.n * KUGEL_FLOATS), marken.n * KUGEL_FLOATS);
  gl.bindBuffer(gl.ARRAY_BUFFER, kugelBuf);
  if (alle.byteLength <= kugelBytes && kugelFuer === p) {
    gl.bufferSubData(gl.ARRAY_BUFFER, 0, alle);
  } else {
    gl.bufferData(gl.ARRAY_BUFFER, Math.max(alle.byteLength, 4), gl.STATIC_DRAW);
    gl.bufferSubData(gl.ARRAY_BUFFER, 0, alle);
    kugelBytes = alle.byteLength;
    kugelFuer = p;
  }
  for (const [art, versatz] of [['marke', 0], ['symbol', marken.n]]) {
    const faktor = Math.max(...KUGEL_ARTEN[art].faktor);
    kugeln[art].bereiche.forEach(([a, e], linie) => {
      for (let s = a; s < e; s += STUECK_KUGELN) stuecke.push(kugelStueck(alle, art, linie, versatz + s, versatz + Math.min(e, s + STUECK_KUGELN), faktor));
    });
  }
}

function kugelStueck(d, art, linie, a, e, faktor) {
  const lo = [Infinity, Infinity, Infinity];
  const hi = [-Infinity, -Infinity, -Infinity];
  let rmax = 0;
  for (let j = a * KUGEL_FLOATS; j < e * KUGEL_FLOATS; j += KUGEL_FLOATS) {
    const r = d[j + 3] * faktor;
    if (r > rmax) rmax = r;
    for (let k = 0; k < 3; k++) {
      if (d[j + k] - r < lo[k]) lo[k] = d[j + k] - r;
      if (d[j + k] + r > hi[k]) hi[k] = d[j + k] + r;
    }
  }
  return { art, linie, a, e, lo, hi, rmax: rmax / faktor };
}

// The segments a piece is drawn with: its nearest ball's radius on screen against the
// thresholds (0: points). The nearest depth of the box bounds that of every ball in it.
function stufe(s, n, faktor, M, pp) {
  if (!instanzen.stufen) return n;
  const w = naechsteTiefe(s.lo, s.hi, M);
  if (w <= 0.05) return n;
  const px = s.rmax * faktor * pp / w;
  if (px < KUGEL_PUNKT_PIXEL) return 0;
  if (px < KUGEL_GROB_PIXEL) return Math.min(n, 4);
  return n;
}

// Draws the balls in view with the current selection; yields the vertices drawn, and in
// `zaehler` the instances per segment count. The caller restores its own program after.
export function kugelnZeichnen(M, selIndex, auge, pp, sichtAn, zaehler = null) {
  if (!gl || !stuecke.length) return 0;
  const loc = prg.loc;
  gl.useProgram(prg.prog);
  gl.uniformMatrix4fv(loc.m, false, new Float32Array(M));
  gl.uniform1f(loc.al, 1);
  gl.uniform3f(loc.auge, auge[0], auge[1], auge[2]);
  gl.bindBuffer(gl.ARRAY_BUFFER, formBuf);
  gl.enableVertexAttribArray(loc.d);
  gl.vertexAttribPointer(loc.d, 3, gl.FLOAT, false, 12, 0);
  ext.vertexAttribDivisorANGLE(loc.d, 0);
  gl.bindBuffer(gl.ARRAY_BUFFER, kugelBuf);
  gl.enableVertexAttribArray(loc.k);
  gl.enableVertexAttribArray(loc.c);
  ext.vertexAttribDivisorANGLE(loc.k, 1);
  ext.vertexAttribDivisorANGLE(loc.c, 1);
  const punkte = (an) => {
    ext.vertexAttribDivisorANGLE(loc.k, an ? 0 : 1);
    ext.vertexAttribDivisorANGLE(loc.c, an ? 0 : 1);
    if (an) {
      gl.disableVertexAttribArray(loc.d);
      gl.vertexAttrib3f(loc.d, 0, 0, 0);
    } else {
      gl.enableVertexAttribArray(loc.d);
    }
  };
  const ebenen = sichtAn ? sichtEbenen(M) : null;
  let ecken = 0;
  let lauf = null;
  const zeichne = () => {
    if (!lauf) return;
    const form = formen.get(lauf.n);
    gl.vertexAttribPointer(loc.k, 4, gl.FLOAT, false, 4 * KUGEL_FLOATS, 4 * KUGEL_FLOATS * lauf.a);
    gl.vertexAttribPointer(loc.c, 3, gl.FLOAT, false, 4 * KUGEL_FLOATS, 4 * KUGEL_FLOATS * lauf.a + 16);
    gl.uniform1f(loc.f, lauf.f);
    gl.uniform1f(loc.pp, lauf.n ? 0 : pp);
    if (lauf.n) {
      gl.bindBuffer(gl.ELEMENT_ARRAY_BUFFER, folgeBuf);
      ext.drawElementsInstancedANGLE(gl.TRIANGLES, form.n, gl.UNSIGNED_SHORT, 2 * form.a, lauf.e - lauf.a);
    } else {
      // Points need no instancing: one vertex per ball, read straight from the instances.
      // (A software GPU pays for every instance as for a draw of its own.)
      punkte(true);
      gl.drawArrays(gl.POINTS, 0, lauf.e - lauf.a);
      punkte(false);
    }
    ecken += form.n * (lauf.e - lauf.a);
    if (zaehler) zaehler[lauf.n] = (zaehler[lauf.n] || 0) + lauf.e - lauf.a;
    lauf = null;
  };
  for (const s of stuecke) {
    if (ebenen && ausserhalb(ebenen, s.lo, s.hi)) { zeichne(); continue; }
    const art = KUGEL_ARTEN[s.art];
    const w = s.linie === selIndex ? 1 : 0;
    const f = art.faktor[w];
    const n = stufe(s, art.n[w], f, M, pp);
    if (lauf && lauf.n === n && lauf.f === f && lauf.e === s.a) lauf.e = s.e;
    else { zeichne(); lauf = { n, f, a: s.a, e: s.e }; }
  }
  zeichne();
  ext.vertexAttribDivisorANGLE(loc.k, 0);
  ext.vertexAttribDivisorANGLE(loc.c, 0);
  for (const a of [loc.d, loc.k, loc.c]) gl.disableVertexAttribArray(a);
  return ecken;
}
