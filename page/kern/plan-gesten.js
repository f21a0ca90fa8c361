// Pointer gestures on the plan: orbit, pan (right or middle button, or Shift), two-finger
// pinch and pan, wheel zoom, and a tap that picks a line.

import { add, klemme, mul } from './plan-mathe.js';
import { cam, canvas, M, project } from './kamera.js';
import { P } from './zustand.js';
import { redraw } from './plan-render.js';
import { selectLine } from './panel.js';
import { rufe } from './vertrag.js';

const zeiger = new Map();
let geste = null;
export let moved = false;

function camRichtungen() {
  const sp = Math.sin(cam.pitch);
  return {
    rechts: [-Math.sin(cam.yaw), Math.cos(cam.yaw), 0],
    hoch: [-sp * Math.cos(cam.yaw), -sp * Math.sin(cam.yaw), Math.cos(cam.pitch)],
  };
}

// Moves the target so that the plan follows a drag of dx, dy CSS pixels.
function planVerschieben(dx, dy) {
  const k = cam.dist / Math.max(1, canvas.clientHeight);
  const { rechts, hoch } = camRichtungen();
  cam.target = add(cam.target, add(mul(rechts, -dx * k), mul(hoch, dy * k)));
}

function zeigerRunter(e) {
  try { canvas.setPointerCapture(e.pointerId); } catch (_) { /* pointer already gone */ }
  zeiger.set(e.pointerId, [e.clientX, e.clientY]);
  moved = false;
  geste = null;
}

function zeigerBewegt(e) {
  const vorher = zeiger.get(e.pointerId);
  if (!vorher) return;
  zeiger.set(e.pointerId, [e.clientX, e.clientY]);
  if (zeiger.size === 1) {
    const dx = e.clientX - vorher[0];
    const dy = e.clientY - vorher[1];
    if (Math.abs(dx) + Math.abs(dy) > 2) moved = true;
    if ((e.buttons & 2) || (e.buttons & 4) || e.shiftKey) {
      planVerschieben(dx, dy);
    } else {
      cam.yaw -= dx * 0.008;
      cam.pitch = klemme(cam.pitch + dy * 0.008, -1.45, 1.55);
    }
  } else if (zeiger.size === 2) {
    moved = true;
    const [a, b] = [...zeiger.values()];
    const d = Math.hypot(a[0] - b[0], a[1] - b[1]);
    const mitte = [(a[0] + b[0]) / 2, (a[1] + b[1]) / 2];
    if (geste && d > 0) {
      cam.dist = klemme(cam.dist * (geste.d / d), 1, 500);
      planVerschieben(mitte[0] - geste.mitte[0], mitte[1] - geste.mitte[1]);
    }
    geste = { d, mitte };
  } else {
    return;
  }
  redraw();
}

function zeigerHoch(e) {
  if (!zeiger.has(e.pointerId)) return;
  zeiger.delete(e.pointerId);
  geste = null;
  if (moved || !P || zeiger.size) return;
  if (rufe('planTippen', e.clientX, e.clientY)) return;
  const i = pickLine(e.clientX, e.clientY);
  if (i >= 0) selectLine(i);
}

function zeigerWeg(e) {
  zeiger.delete(e.pointerId);
  geste = null;
}

function radDrehen(e) {
  e.preventDefault();
  // Line and page deltas (some mice, other engines) are turned into pixels first.
  const f = e.deltaMode === 1 ? 16 : e.deltaMode === 2 ? canvas.clientHeight : 1;
  cam.dist = klemme(cam.dist * Math.exp(e.deltaY * f * 0.001), 1, 500);
  redraw();
}

export function planGesten(c) {
  c.style.touchAction = 'none';
  c.addEventListener('contextmenu', (e) => e.preventDefault());
  c.addEventListener('pointerdown', zeigerRunter);
  c.addEventListener('pointermove', zeigerBewegt);
  c.addEventListener('pointerup', zeigerHoch);
  c.addEventListener('pointercancel', zeigerWeg);
  c.addEventListener('wheel', radDrehen, { passive: false });
}

// The line whose projected axis passes nearest to a client position, within 30 device pixels;
// -1 when none does. Segments with an end behind the camera are skipped.
export function pickLine(clientX, clientY) {
  const p = P;
  if (!p || !M) return -1;
  const r = canvas.getBoundingClientRect();
  if (!r.width || !r.height) return -1;
  const px = (clientX - r.left) * canvas.width / r.width;
  const py = (clientY - r.top) * canvas.height / r.height;
  const tol = 30 * (window.devicePixelRatio || 1);
  let best = -1;
  let bestD = tol;
  p.leitungen.forEach((l, i) => {
    const pts = l.achse || [];
    for (let j = 0; j + 1 < pts.length; j++) {
      const a = project(pts[j]);
      const b = project(pts[j + 1]);
      if (a[2] <= 0 || b[2] <= 0) continue;
      const ex = b[0] - a[0];
      const ey = b[1] - a[1];
      const l2 = ex * ex + ey * ey || 1;
      const t = klemme(((px - a[0]) * ex + (py - a[1]) * ey) / l2, 0, 1);
      const d = Math.hypot(px - (a[0] + ex * t), py - (a[1] + ey * t));
      if (d < bestD) {
        bestD = d;
        best = i;
      }
    }
  });
  return best;
}
