// Placing things on a line: stations to points on the straight axis, clock positions to points
// on the pipe wall, and the path with rounded bends along which the tube is drawn.

function geomLen(points) {
  let l = 0;
  for (let i = 1; i < points.length; i++) l += Math.hypot(...sub(points[i], points[i - 1]));
  return l;
}

function klemme(x, lo, hi) { return x < lo ? lo : x > hi ? hi : x; }

function pointAt(line, station) {
  const pts = line.achse;
  const G = geomLen(pts);
  const L = Number(line.inspektionslaenge) > 0 ? Number(line.inspektionslaenge) : G;
  let s = Number(station);
  if (!Number.isFinite(s)) s = 0;
  const t = (L > 0 ? klemme(s / L, 0, 1) : 0) * G;
  let acc = 0;
  for (let i = 0; i + 1 < pts.length; i++) {
    const seg = Math.hypot(...sub(pts[i + 1], pts[i]));
    if (acc + seg >= t) {
      if (seg === 0) return pts[i].slice(0, 3);
      return add(pts[i], mul(sub(pts[i + 1], pts[i]), (t - acc) / seg));
    }
    acc += seg;
  }
  return pts[pts.length - 1].slice(0, 3);
}

// The first clock value as hours, or null when the observation has no usable clock position.
function uhrStunde(f) {
  if (!Array.isArray(f.uhr) || !f.uhr.length) return null;
  const h = Number(f.uhr[0]);
  return Number.isFinite(h) ? h : null;
}

function markerPos(line, f, r) {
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

function rohrBahn(line) {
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

function bahnPunkt(b, station) {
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
function bahnAchsen(b, s, vorherOben) {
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

function istRevi(f) {
  return REVI_TEXT.test(f && f.text != null ? String(f.text) : '');
}

const ROHR_FARBEN = {
  steinzeug: { technisch: [[0.27, 0.63, 0.77], [0.36, 0.76, 0.83]], realistisch: [[0.64, 0.37, 0.21], [0.72, 0.47, 0.29]] },
  beton: { technisch: [[0.56, 0.61, 0.72], [0.66, 0.73, 0.82]], realistisch: [[0.53, 0.55, 0.54], [0.62, 0.62, 0.59]] },
  kunststoff: { technisch: [[0.26, 0.66, 0.48], [0.37, 0.8, 0.62]], realistisch: [[0.77, 0.45, 0.20], [0.85, 0.59, 0.32]] },
  guss: { technisch: [[0.55, 0.45, 0.7], [0.66, 0.57, 0.8]], realistisch: [[0.25, 0.26, 0.28], [0.36, 0.37, 0.39]] },
  sonst: { technisch: [[0.46, 0.57, 0.72], [0.56, 0.69, 0.85]], realistisch: [[0.59, 0.54, 0.45], [0.68, 0.64, 0.57]] },
};

function materialGruppe(material) {
  const m = material == null ? '' : String(material).toLowerCase();
  if (m.includes('steinzeug')) return 'steinzeug';
  if (m.includes('beton')) return 'beton';
  if (m.includes('pvc') || m.includes('kunststoff') || m.includes('pe') || m.includes('pp')) return 'kunststoff';
  if (m.includes('guss') || m === 'gg') return 'guss';
  return 'sonst';
}

// [outer wall, inner wall] colours of a material in the current colour scheme.
function rohrFarben(material) {
  return ROHR_FARBEN[materialGruppe(material)][planANS().real ? 'realistisch' : 'technisch'];
}

const KIND = {
  BAB: [0.97, 0.44, 0.44],
  BAC: [1, 0.3, 0.43],
  BAJ: [1, 0.73, 0.33],
  BCA: [0.34, 0.85, 0.94],
  BCC: [0.72, 0.77, 0.83],
};
