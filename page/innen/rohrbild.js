// One frame of the pipe: the tube's mesh built when the line, the project or the visible
// measures change, the camera at its station looking along the path, then the preview.

import {
  jetzt, rohrBahn, bahnPunkt, bahnAchsen, rohrZustand, alleWechsel, wirksameWechsel, KIND, planMathe,
} from '../vertrag.js';
import { zahl } from './zahl.js';
import { massnEintraege } from './massn-wand.js';
import { netzDaten } from './rohrnetz.js';
import { I, SAN, SAN_BILD } from './zustand.js';
import { linie } from './seite.js';
import { hexFarbe, massnKennung, massnSichtbar } from './massnahmen.js';
import { G, zeichnePuffer } from './gl.js';
import { sanZeichnen } from './vorschau/zeichnen.js';

// The tube's vertex array is kept from build to build: a fresh array of this size costs the
// page far more than filling it (every one of its pages is mapped and cleared anew), and the
// mesh is bounded to about 12 MB whatever the line's length. For the same reason the GL
// buffer keeps its storage while a mesh fits in it; only the first `ecken` are drawn.
let netzVorrat = null;
let rohrBytes = 0;

function baueNetz(l) {
  const t0 = performance.now();
  const h = { rohrBahn, bahnPunkt, bahnAchsen, rohrZustand, alleWechsel, wirksameWechsel, KIND };
  const { b, daten } = netzDaten(l, h, massnEintraege(massnSichtbar(l), hexFarbe), netzVorrat);
  if (!netzVorrat || daten.length > netzVorrat.length) netzVorrat = daten;
  const gl = G.gl;
  gl.bindBuffer(gl.ARRAY_BUFFER, G.rohr);
  if (daten.byteLength <= rohrBytes) {
    gl.bufferSubData(gl.ARRAY_BUFFER, 0, daten);
  } else {
    gl.bufferData(gl.ARRAY_BUFFER, daten, gl.STATIC_DRAW);
    rohrBytes = daten.byteLength;
  }
  I.bahn = b;
  I.dnStart = zahl(l.dn) || 150;
  I.dnWechsel = wirksameWechsel(l).filter((w) => w.typ === 'dn');
  I.netz = { ecken: daten.length / 9, leitung: l, projekt: jetzt.P, massn: massnKennung(l) };
  I.bauten++;
  I.netzMs = performance.now() - t0;
}

export function zeichne() {
  const l = linie();
  if (!I.offen || !l || !G) return;
  if (!I.netz || I.netz.leitung !== l || I.netz.projekt !== jetzt.P || I.netz.massn !== massnKennung(l)) baueNetz(l);
  const gl = G.gl;
  const c = G.c;
  const pr = Math.min(window.devicePixelRatio || 1, 2);
  const gr = G.groesse || { w: c.clientWidth, h: c.clientHeight };
  const bw = Math.max(1, Math.round(gr.w * pr));
  const bh = Math.max(1, Math.round(gr.h * pr));
  if (c.width !== bw || c.height !== bh) {
    c.width = bw;
    c.height = bh;
  }
  gl.viewport(0, 0, bw, bh);
  gl.clearColor(0, 0, 0, 1);
  gl.clear(gl.COLOR_BUFFER_BIT | gl.DEPTH_BUFFER_BIT);
  gl.enable(gl.DEPTH_TEST);
  const b = I.bahn;
  const s = Math.max(0.03, Math.min(b.L - 0.03, I.m));
  const ax = bahnAchsen(b, s);
  const auge = bahnPunkt(b, s);
  const cp = Math.cos(I.pitch);
  const blick = [0, 1, 2].map((a) => ax.f[a] * cp * Math.cos(I.yaw) + ax.rechts[a] * cp * Math.sin(I.yaw) + ax.oben[a] * Math.sin(I.pitch));
  const pm = planMathe;
  const M = pm.mm(pm.persp(1.35, bw / bh, 0.008, 60), pm.look(auge, pm.add(auge, blick), ax.oben));
  gl.useProgram(G.prog);
  gl.uniformMatrix4fv(G.loc.m, false, new Float32Array(M));
  for (const a of [G.loc.p, G.loc.n, G.loc.c]) gl.enableVertexAttribArray(a);
  zeichnePuffer(G.rohr, I.netz.ecken);
  if (SAN.modus !== 'vorher') sanZeichnen(gl);
  else SAN_BILD.sitzend = SAN_BILD.bewegt = 0;
  I.bilder++;
}
