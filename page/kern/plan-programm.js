// The plan's GPU programs: the lit, coloured triangles of the scene (nine floats per vertex)
// and the balls drawn as instances of one unit ball. Both share the fixed light, which lies
// in world space and lights both sides alike, so faces need no winding.

export const PLAN_VS = `
attribute vec3 p;
attribute vec3 n;
attribute vec3 c;
uniform mat4 m;
varying vec3 vn;
varying vec3 vc;
void main() {
  gl_Position = m * vec4(p, 1.0);
  vn = n;
  vc = c;
}`;

const PLAN_FS = `
precision mediump float;
uniform float al;
varying vec3 vn;
varying vec3 vc;
void main() {
  float l = 0.35 + 0.65 * abs(dot(normalize(vn), normalize(vec3(0.3, 0.5, 0.8))));
  gl_FragColor = vec4(vc * l, al);
}`;

// One ball per instance: d is a direction of the unit ball, its position and its normal at
// once; k the instance's centre and radius, c its colour; f scales the radius for the
// selection. Drawn as points (pp > 0: canvas pixels per metre at depth 1), a ball is a square
// of its diameter on screen, lit as its middle facing the eye is.
const KUGEL_VS = `
attribute vec3 d;
attribute vec4 k;
attribute vec3 c;
uniform mat4 m;
uniform float f;
uniform float pp;
uniform vec3 auge;
varying vec3 vn;
varying vec3 vc;
void main() {
  float r = k.w * f;
  gl_Position = m * vec4(k.xyz + d * r, 1.0);
  vn = pp > 0.0 ? auge - k.xyz : d;
  vc = c;
  gl_PointSize = max(1.0, 2.0 * r * pp / gl_Position.w);
}`;

export function shader(gl, art, quelle) {
  const s = gl.createShader(art);
  gl.shaderSource(s, quelle);
  gl.compileShader(s);
  if (!gl.getShaderParameter(s, gl.COMPILE_STATUS)) {
    throw new Error('Shader kann nicht übersetzt werden: ' + gl.getShaderInfoLog(s));
  }
  return s;
}

function programm(gl, vs, fs, attribute, uniforms) {
  const p = gl.createProgram();
  gl.attachShader(p, shader(gl, gl.VERTEX_SHADER, vs));
  gl.attachShader(p, shader(gl, gl.FRAGMENT_SHADER, fs));
  gl.linkProgram(p);
  if (!gl.getProgramParameter(p, gl.LINK_STATUS)) {
    throw new Error('Shader-Programm kann nicht gebunden werden: ' + gl.getProgramInfoLog(p));
  }
  const loc = {};
  for (const a of attribute) loc[a] = gl.getAttribLocation(p, a);
  for (const u of uniforms) loc[u] = gl.getUniformLocation(p, u);
  return { prog: p, loc };
}

export function planProgramm(gl) {
  return programm(gl, PLAN_VS, PLAN_FS, ['p', 'n', 'c'], ['m', 'al']);
}

export function kugelProgramm(gl) {
  return programm(gl, KUGEL_VS, PLAN_FS, ['d', 'k', 'c'], ['m', 'al', 'f', 'pp', 'auge']);
}
