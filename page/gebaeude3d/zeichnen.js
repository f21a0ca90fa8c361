// The buildings in the plan: triangulated, uploaded and checked once per project into one
// buffer in the plan's WebGL context, and drawn after the pipes in the mode chosen.

import { jetzt } from '../vertrag.js';
import { geb3dAufbau, geb3dListe } from './aufbau.js';
import { MODI } from './box.js';
import { geb3dLagekontrolle } from './lage.js';

export const SPEICHER = 'rv-geb3d-modus';

function gespeicherterModus() {
  try {
    const m = window.localStorage.getItem(SPEICHER);
    return MODI.includes(m) ? m : 'halb';
  } catch (e) {
    return 'halb';
  }
}

export const GEB3D = {
  buf: null,       // the GPU buffer, one per page
  anzahl: 0,       // vertices in it
  haeuser: 0,      // of which the buildings' (the ground disk follows)
  fuer: null,      // the project object it was built for
  modus: gespeicherterModus(),
  pruef: null,     // position check of that project
  triMs: 0,        // time of the last build's triangulation, its upload included,
  ladeMs: 0,       // of that upload alone,
  pruefMs: 0,      // and of its position check
};

// Where the vertices go: piece by piece into the buffer in the plan's WebGL context, or
// nowhere without WebGL, where only the position check is of use. The time spent handing
// them to the GPU is summed apart from the walk that makes them.
function glZiel(gl) {
  GEB3D.ladeMs = 0;
  if (!gl) return { anfang() {}, teil() {} };
  if (!GEB3D.buf) GEB3D.buf = gl.createBuffer();
  return {
    anfang(floats) {
      const t0 = performance.now();
      gl.bindBuffer(gl.ARRAY_BUFFER, GEB3D.buf);
      gl.bufferData(gl.ARRAY_BUFFER, floats * 4, gl.STATIC_DRAW);
      GEB3D.ladeMs += performance.now() - t0;
    },
    teil(stueck, vorher) {
      const t0 = performance.now();
      gl.bindBuffer(gl.ARRAY_BUFFER, GEB3D.buf);
      gl.bufferSubData(gl.ARRAY_BUFFER, vorher * 4, stueck);
      GEB3D.ladeMs += performance.now() - t0;
    },
  };
}

// Triangulates, uploads and checks once per project, after the project's first plan frame,
// which does not wait for the buildings; `fertig` runs when it is done (the box, a frame).
let geplantFuer = null;

export function geb3dBauenNachFrame(fertig) {
  const p = jetzt.P;
  if (GEB3D.fuer === p || geplantFuer === p) return;
  geplantFuer = p;
  // a frame callback runs in the same frame as the plan's, the timeout after it is drawn
  requestAnimationFrame(() => setTimeout(() => {
    geplantFuer = null;
    if (jetzt.P !== p) return;
    geb3dBauen();
    fertig();
  }, 0));
}

export function geb3dBauen() {
  const p = jetzt.P;
  if (GEB3D.fuer === p) return;
  GEB3D.fuer = p;
  GEB3D.anzahl = 0;
  GEB3D.haeuser = 0;
  GEB3D.pruef = null;
  if (geb3dListe(p).length === 0) return;
  const t0 = performance.now();
  const e = geb3dAufbau(p, glZiel(jetzt.planGl));
  GEB3D.haeuser = e.haeuser;
  GEB3D.anzahl = e.anzahl;
  const t1 = performance.now();
  GEB3D.pruef = geb3dLagekontrolle(p, e.fuss);
  GEB3D.triMs = t1 - t0;
  GEB3D.pruefMs = performance.now() - t1;
}

export function gebaeude3dZeichnen(gl, M, loc) {
  if (GEB3D.fuer !== jetzt.P) return;
  if (!GEB3D.anzahl || GEB3D.modus === 'aus' || !GEB3D.buf || !loc) return;
  gl.bindBuffer(gl.ARRAY_BUFFER, GEB3D.buf);
  gl.vertexAttribPointer(loc.p, 3, gl.FLOAT, false, 36, 0);
  gl.vertexAttribPointer(loc.n, 3, gl.FLOAT, false, 36, 12);
  gl.vertexAttribPointer(loc.c, 3, gl.FLOAT, false, 36, 24);
  if (GEB3D.modus === 'halb') {
    gl.enable(gl.BLEND);
    gl.blendFunc(gl.SRC_ALPHA, gl.ONE_MINUS_SRC_ALPHA);
    gl.depthMask(false);
    gl.uniform1f(loc.al, 0.32);
  } else {
    gl.disable(gl.BLEND);
    gl.depthMask(true);
    gl.uniform1f(loc.al, 1);
  }
  if (GEB3D.haeuser) gl.drawArrays(gl.TRIANGLES, 0, GEB3D.haeuser);
  gl.enable(gl.BLEND);
  gl.blendFunc(gl.SRC_ALPHA, gl.ONE_MINUS_SRC_ALPHA);
  gl.depthMask(false);
  gl.uniform1f(loc.al, 0.28);
  if (GEB3D.anzahl > GEB3D.haeuser) gl.drawArrays(gl.TRIANGLES, GEB3D.haeuser, GEB3D.anzahl - GEB3D.haeuser);
  gl.depthMask(true);
  gl.disable(gl.BLEND);
  gl.uniform1f(loc.al, 1);
}
