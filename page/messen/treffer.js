// What lies under a tap on the plan, as a point in project coordinates: a pipe (its axis), a
// manhole (the centre of its cover), a building outline of the site plan, and, where the tap
// hits none of these within the tolerance, a face of an official 3D building or the ground
// disk at height 0 (shown with the official buildings). Pure: imports nothing of the page;
// `sicht` brings the projection of the frame the user tapped on:
//   sicht.project(p) → [x, y, w] canvas pixels (w ≤ 0 behind the camera), sicht.ray the
//   ray under the tap (strahl.js), sicht.px, sicht.py the tap in canvas pixels, sicht.tol the
//   tolerance in canvas pixels.

import { naechsterAufStrecke } from './strahl.js';

function istPunkt(p) {
  return Array.isArray(p) && p.length >= 3 && p.every((x, i) => i > 2 || Number.isFinite(Number(x)));
}

function zahlen(p) {
  return [Number(p[0]), Number(p[1]), Number(p[2])];
}

function abstand2d(px, py, a, b) {
  const ex = b[0] - a[0];
  const ey = b[1] - a[1];
  const l2 = ex * ex + ey * ey || 1;
  const t = Math.max(0, Math.min(1, ((px - a[0]) * ex + (py - a[1]) * ey) / l2));
  return Math.hypot(px - (a[0] + ex * t), py - (a[1] + ey * t));
}

function lerp(a, b, t) {
  return [a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t, a[2] + (b[2] - a[2]) * t];
}

// The nearest segment of a polyline within the tolerance: { d, p, j, t } or null.
function naheStrecke(punkte, sicht, bisher) {
  let best = null;
  let bestD = bisher;
  for (let j = 0; j + 1 < punkte.length; j++) {
    const a = punkte[j];
    const b = punkte[j + 1];
    const pa = sicht.project(a);
    const pb = sicht.project(b);
    if (pa[2] <= 0 || pb[2] <= 0) continue;
    const d = abstand2d(sicht.px, sicht.py, pa, pb);
    if (d < bestD) {
      const t = sicht.ray ? naechsterAufStrecke(sicht.ray, a, b) : 0;
      bestD = d;
      best = { d, p: lerp(a, b, t), j, t };
    }
  }
  return best;
}

function polylinie(x) {
  return Array.isArray(x) ? x.filter(istPunkt).map(zahlen) : [];
}

function laenge(a, b) {
  return Math.hypot(b[0] - a[0], b[1] - a[1], b[2] - a[2]);
}

// Pipes, manholes and outlines: the nearest on the screen within the tolerance.
function einrasten(P, sicht) {
  let best = null;
  const nimm = (d, treffer) => {
    if (d < (best ? best.d : sicht.tol)) best = { d, ...treffer };
  };
  for (const s of Array.isArray(P.schaechte) ? P.schaechte : []) {
    if (!s || !istPunkt(s.mitte)) continue;
    const m = zahlen(s.mitte);
    const pm = sicht.project(m);
    if (pm[2] <= 0) continue;
    const r = Math.max(0, Number(s.radius) || 0);
    const pr = sicht.project([m[0] + r, m[1], m[2]]);
    const rand = pr[2] > 0 ? Math.hypot(pr[0] - pm[0], pr[1] - pm[1]) : 0;
    nimm(Math.max(0, Math.hypot(sicht.px - pm[0], sicht.py - pm[1]) - rand), { art: 'schacht', p: m, name: String(s.name ?? '') });
  }
  (Array.isArray(P.leitungen) ? P.leitungen : []).forEach((l, li) => {
    const pts = polylinie(l && l.achse);
    const s = naheStrecke(pts, sicht, best ? best.d : sicht.tol);
    if (!s) return;
    let achsMeter = 0;
    for (let j = 0; j < s.j; j++) achsMeter += laenge(pts[j], pts[j + 1]);
    achsMeter += laenge(pts[s.j], pts[s.j + 1]) * s.t;
    nimm(s.d, { art: 'leitung', p: s.p, l: li, id: String(l.id ?? ''), achsMeter });
  });
  for (const umriss of Array.isArray(P.gebaeude) ? P.gebaeude : []) {
    const s = naheStrecke(polylinie(umriss), sicht, best ? best.d : sicht.tol);
    if (s) nimm(s.d, { art: 'gebaeude', p: s.p });
  }
  return best;
}

// Where the ray meets a flat polygon: the ray parameter, or null.
export function strahlFlaeche(ray, ring) {
  if (ring.length < 3) return null;
  // Newell's normal copes with rings whose first corners lie on one line
  const n = [0, 0, 0];
  for (let i = 0; i < ring.length; i++) {
    const a = ring[i];
    const b = ring[(i + 1) % ring.length];
    n[0] += (a[1] - b[1]) * (a[2] + b[2]);
    n[1] += (a[2] - b[2]) * (a[0] + b[0]);
    n[2] += (a[0] - b[0]) * (a[1] + b[1]);
  }
  const nd = n[0] * ray.d[0] + n[1] * ray.d[1] + n[2] * ray.d[2];
  if (Math.abs(nd) < 1e-12) return null;
  const a = ring[0];
  const s = (n[0] * (a[0] - ray.o[0]) + n[1] * (a[1] - ray.o[1]) + n[2] * (a[2] - ray.o[2])) / nd;
  if (!(s > 0)) return null;
  const q = [ray.o[0] + ray.d[0] * s, ray.o[1] + ray.d[1] * s, ray.o[2] + ray.d[2] * s];
  // inside test in the plane the normal is steepest to
  const gross = Math.abs(n[0]) > Math.abs(n[1]) ? (Math.abs(n[0]) > Math.abs(n[2]) ? 0 : 2) : (Math.abs(n[1]) > Math.abs(n[2]) ? 1 : 2);
  const u = gross === 0 ? 1 : 0;
  const v = gross === 2 ? 1 : 2;
  let innen = false;
  for (let i = 0, j = ring.length - 1; i < ring.length; j = i++) {
    const pi = ring[i];
    const pj = ring[j];
    if ((pi[v] > q[v]) !== (pj[v] > q[v]) && q[u] < ((pj[u] - pi[u]) * (q[v] - pi[v])) / (pj[v] - pi[v]) + pi[u]) innen = !innen;
  }
  return innen ? s : null;
}

function offizielle(P) {
  const u = P && P.umgebung && typeof P.umgebung === 'object' ? P.umgebung : null;
  return u && Array.isArray(u.gebaeude3d) ? u.gebaeude3d.filter((g) => g && Array.isArray(g.flaechen)) : [];
}

// Official buildings and the ground: the first along the ray.
function aufFlaeche(P, ray) {
  if (!ray) return null;
  const haeuser = offizielle(P);
  let best = null;
  for (const g of haeuser) {
    for (const f of g.flaechen) {
      const s = f ? strahlFlaeche(ray, polylinie(f.ring)) : null;
      if (s != null && (!best || s < best.s)) best = { s, art: 'gebaeude3d', id: String(g.id ?? '') };
    }
  }
  if (haeuser.length && Math.abs(ray.d[2]) > 1e-9) {
    const s = -ray.o[2] / ray.d[2];
    if (s > 0 && (!best || s < best.s)) best = { s, art: 'boden' };
  }
  if (!best) return null;
  const { s, ...rest } = best;
  return { ...rest, p: [ray.o[0] + ray.d[0] * s, ray.o[1] + ray.d[1] * s, ray.o[2] + ray.d[2] * s] };
}

// The point under the tap, or null when the tap hits nothing that can be measured.
export function triff(P, sicht) {
  if (!P) return null;
  const nah = einrasten(P, sicht);
  if (nah) {
    const { d, ...treffer } = nah;
    return treffer;
  }
  return aufFlaeche(P, sicht.ray);
}
