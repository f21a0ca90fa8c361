// Placing things on a line: stations to points on the straight axis, clock positions to points
// on the pipe wall, and the path with rounded bends along which the tube is drawn.

import { add, cross, dot, klemme, mul, sub, unit } from './plan-mathe.js';

// Lengths with plain numbers: every damage symbol places itself with several of these.
function abstand(a, b) {
  return Math.hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
}

export function geomLen(points) {
  let l = 0;
  for (let i = 1; i < points.length; i++) l += abstand(points[i], points[i - 1]);
  return l;
}

export function pointAt(line, station) {
  const pts = line.achse;
  const G = geomLen(pts);
  const L = Number(line.inspektionslaenge) > 0 ? Number(line.inspektionslaenge) : G;
  let s = Number(station);
  if (!Number.isFinite(s)) s = 0;
  const t = (L > 0 ? klemme(s / L, 0, 1) : 0) * G;
  let acc = 0;
  for (let i = 0; i + 1 < pts.length; i++) {
    const a = pts[i];
    const b = pts[i + 1];
    const seg = abstand(b, a);
    if (acc + seg >= t) {
      if (seg === 0) return a.slice(0, 3);
      const f = (t - acc) / seg;
      return [a[0] + (b[0] - a[0]) * f, a[1] + (b[1] - a[1]) * f, a[2] + (b[2] - a[2]) * f];
    }
    acc += seg;
  }
  return pts[pts.length - 1].slice(0, 3);
}

// The station where a line's station scale ends; the axis length stands in when it is missing.
export function stationsEnde(line) {
  const L = Number(line.inspektionslaenge);
  if (L > 0) return L;
  return geomLen(line.achse || []);
}

// The first clock value as hours, or null when the observation has no usable clock position.
export function uhrStunde(f) {
  if (!Array.isArray(f.uhr) || !f.uhr.length) return null;
  const h = Number(f.uhr[0]);
  return Number.isFinite(h) ? h : null;
}

export function markerPos(line, f, r) {
  const c = pointAt(line, f.station);
  const h = uhrStunde(f);
  if (h === null) return c;
  const L = stationsEnde(line);
  const s = Number(f.station) || 0;
  const t = unit(sub(pointAt(line, Math.min(L, s + 0.05)), pointAt(line, Math.max(0, s - 0.05))));
  const up = unit(sub([0, 0, 1], mul(t, t[2])));
  const right = cross(t, up);
  const a = (((h % 12) + 12) % 12) / 12 * 2 * Math.PI;
  return add(c, mul(add(mul(up, Math.cos(a)), mul(right, Math.sin(a))), r * 1.05));
}

export function rohrBahn(line) {
  const pts = line.achse;
  const len = [];
  const cum = [0];
  for (let i = 0; i + 1 < pts.length; i++) {
    len.push(Math.hypot(...sub(pts[i + 1], pts[i])));
    cum.push(cum[i] + len[i]);
  }
  const total = cum[cum.length - 1];
  const G = total || 1;
  const L = Number(line.inspektionslaenge) > 0 ? Number(line.inspektionslaenge) : total || 1;
  // Corner radius of each inner axis point; 0 at both ends.
  const rad = pts.map((p, i) => (i === 0 || i === pts.length - 1) ? 0 : Math.min(0.32, 0.28 * len[i - 1], 0.28 * len[i]));
  return { pts, len, cum, G, L, rad };
}

export function bahnPunkt(b, station) {
  const t = klemme(station / b.L, 0, 1) * b.G;
  const { pts, cum, len, rad } = b;
  for (let i = 1; i + 1 < pts.length; i++) {
    const r = rad[i];
    if (r < 0.000001 || t < cum[i] - r || t > cum[i] + r) continue;
    const P = pts[i];
    const A = add(P, mul(unit(sub(pts[i - 1], P)), r));
    const C = add(P, mul(unit(sub(pts[i + 1], P)), r));
    const u = (t - (cum[i] - r)) / (2 * r);
    return add(add(mul(A, (1 - u) * (1 - u)), mul(P, 2 * u * (1 - u))), mul(C, u * u));
  }
  for (let j = 0; j < len.length; j++) {
    if (cum[j + 1] >= t) {
      const f = len[j] > 0 ? klemme((t - cum[j]) / len[j], 0, 1) : 0;
      return add(pts[j], mul(sub(pts[j + 1], pts[j]), f));
    }
  }
  return pts[pts.length - 1].slice(0, 3);
}

// Local axes along the path. On a (nearly) vertical stretch "up" is undefined; the previous
// ring's up is carried on so that the tube does not twist there.
export function bahnAchsen(b, s, vorherOben) {
  const f = unit(sub(bahnPunkt(b, Math.min(b.L, s + 0.03)), bahnPunkt(b, Math.max(0, s - 0.03))));
  let oben = sub([0, 0, 1], mul(f, f[2]));
  if (Math.hypot(...oben) > 0.08) {
    oben = unit(oben);
  } else if (vorherOben) {
    oben = unit(sub(vorherOben, mul(f, dot(vorherOben, f))));
    if (!oben[0] && !oben[1] && !oben[2]) oben = [0, 1, 0];
  } else {
    oben = [0, 1, 0];
  }
  return { f, oben, rechts: cross(f, oben) };
}

const REVI_TEXT = /revi(?:sions)?[\s.\-]*(?:ö|oe)ffnung|reinigungs[\s\-]*(?:ö|oe)ffnung/i;

export function istRevi(f) {
  return REVI_TEXT.test(f && f.text != null ? String(f.text) : '');
}
