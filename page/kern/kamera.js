// The plan's orbit camera, the canvas it looks through, and the projection of world points to
// canvas pixels that labels, picking and the feature modules use.

import { add, look, mm, mul, persp } from './plan-mathe.js';

export const cam = { yaw: -0.6, pitch: 0.75, dist: 40, target: [0, 0, 0] };

// The plan's canvas; null on a page without one.
export let canvas = null;

// The last frame's view-projection matrix; null before the first frame with a project.
export let M = null;

export function setzeCanvas(c) {
  canvas = c;
}

export function augePunkt() {
  const cp = Math.cos(cam.pitch);
  return add(cam.target, mul([cp * Math.cos(cam.yaw), cp * Math.sin(cam.yaw), Math.sin(cam.pitch)], cam.dist));
}

// The vertical field of view, in radians.
const SICHTWINKEL = 0.8;

// Canvas pixels that one metre covers at view depth w = 1 (divide by w for a point's depth):
// the screen size of small things, for the level of detail.
export function pixelJeMeter() {
  return canvas.height / 2 / Math.tan(SICHTWINKEL / 2);
}

// The view-projection matrix of the same eye with a field of view `faktor` times as wide:
// what comes into view when the camera turns a little.
export function weiteMatrix(faktor) {
  return mm(persp(SICHTWINKEL * faktor, canvas.width / canvas.height, 0.05, 2000), look(augePunkt(), cam.target, [0, 0, 1]));
}

export function neueMatrix() {
  M = mm(persp(SICHTWINKEL, canvas.width / canvas.height, 0.05, 2000), look(augePunkt(), cam.target, [0, 0, 1]));
}

// [x, y, w]: canvas pixels and the depth sign (w <= 0 lies behind the camera).
export function project(p) {
  if (!M) return [0, 0, -1];
  const x = M[0] * p[0] + M[4] * p[1] + M[8] * p[2] + M[12];
  const y = M[1] * p[0] + M[5] * p[1] + M[9] * p[2] + M[13];
  const w = M[3] * p[0] + M[7] * p[1] + M[11] * p[2] + M[15];
  return [(x / w * 0.5 + 0.5) * canvas.width, (1 - (y / w * 0.5 + 0.5)) * canvas.height, w];
}
