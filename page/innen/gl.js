// The pipe's own WebGL context: its program (the lamp at the camera is the only light), its
// buffers for the tube, the sitting liners and the preview's moving parts, and drawing one.

import { I } from './zustand.js';
import { el } from './seite.js';

const VS = `
attribute vec3 p;
attribute vec3 n;
attribute vec3 c;
uniform mat4 m;
varying vec3 vc;
varying vec3 vn;
varying vec3 vp;
varying float vw;
void main() {
  vec4 q = m * vec4(p, 1.0);
  gl_Position = q;
  vc = c;
  vn = n;
  vp = p;
  vw = q.w;
}`;

// The only light is the lamp at the camera: the wall fades into the dark with distance.
const FS = `
precision mediump float;
varying vec3 vc;
varying vec3 vn;
varying vec3 vp;
varying float vw;
void main() {
  float grain = sin(131.0 * vp.x + 79.0 * vp.y + 97.0 * vp.z) * sin(217.0 * vp.y - 53.0 * vp.z) * 0.05;
  float lamp = clamp(0.97 / (1.0 + 0.9 * vw * vw), 0.03, 1.0);
  gl_FragColor = vec4(clamp(vc * (1.0 + grain) * lamp, 0.0, 1.0), 1.0);
}`;

// the context and what lives in it, null until the view's first opening
export let G = null;

function shader(gl, art, quelle) {
  const s = gl.createShader(art);
  gl.shaderSource(s, quelle);
  gl.compileShader(s);
  if (!gl.getShaderParameter(s, gl.COMPILE_STATUS)) {
    throw new Error('Shader der Innenansicht kann nicht übersetzt werden: ' + gl.getShaderInfoLog(s));
  }
  return s;
}

// Sets up the context on the view's canvas once; false without WebGL. Throws when the
// program cannot be built.
export function starteGl() {
  if (G) return true;
  const c = el('igl');
  let gl = null;
  try {
    gl = c.getContext('webgl', { antialias: true });
  } catch {
    gl = null;
  }
  if (!gl) return false;
  const prog = gl.createProgram();
  gl.attachShader(prog, shader(gl, gl.VERTEX_SHADER, VS));
  gl.attachShader(prog, shader(gl, gl.FRAGMENT_SHADER, FS));
  gl.linkProgram(prog);
  if (!gl.getProgramParameter(prog, gl.LINK_STATUS)) {
    throw new Error('Shader-Programm der Innenansicht kann nicht gebunden werden: ' + gl.getProgramInfoLog(prog));
  }
  G = {
    gl, prog, c, groesse: null,
    loc: { p: gl.getAttribLocation(prog, 'p'), n: gl.getAttribLocation(prog, 'n'), c: gl.getAttribLocation(prog, 'c'), m: gl.getUniformLocation(prog, 'm') },
    // the tube, the sitting liners and the moving parts of the preview
    rohr: gl.createBuffer(), sitz: gl.createBuffer(), dyn: gl.createBuffer(),
  };
  // The canvas's size as the last layout left it, so that a frame reads no layout after the
  // frame's own changes to the display and caption. Unknown (a hidden canvas, a window being
  // resized) it is read from the page.
  if (typeof ResizeObserver === 'function') {
    new ResizeObserver(() => {
      G.groesse = c.clientWidth > 0 && c.clientHeight > 0 ? { w: c.clientWidth, h: c.clientHeight } : null;
      I.schmutzig = true;
    }).observe(c);
  }
  return true;
}

// Draws `ecken` vertices of a buffer of nine floats each (position, normal, colour).
export function zeichnePuffer(puffer, ecken) {
  const gl = G.gl;
  gl.bindBuffer(gl.ARRAY_BUFFER, puffer);
  gl.vertexAttribPointer(G.loc.p, 3, gl.FLOAT, false, 36, 0);
  gl.vertexAttribPointer(G.loc.n, 3, gl.FLOAT, false, 36, 12);
  gl.vertexAttribPointer(G.loc.c, 3, gl.FLOAT, false, 36, 24);
  gl.drawArrays(gl.TRIANGLES, 0, ecken);
}
