// From a point on the plan's canvas to the ray of world points under it, and the nearest
// points of a ray and a segment. Matrices are 16 numbers in column-major order, as the plan's.
// Pure: imports nothing of the page.

// The inverse of a 4×4 matrix; null when it has none.
export function invertiere(m) {
  const a = m;
  const inv = new Array(16);
  inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] + a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
  inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] - a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
  inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] + a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
  inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] - a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
  inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] - a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
  inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] + a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
  inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] - a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
  inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] + a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
  inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] + a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
  inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] - a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
  inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] + a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
  inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] - a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
  inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] - a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
  inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] + a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
  inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] - a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
  inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] + a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
  const det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
  if (!det) return null;
  return inv.map((x) => x / det);
}

function punktAus(inv, x, y, z) {
  const w = inv[3] * x + inv[7] * y + inv[11] * z + inv[15];
  return [
    (inv[0] * x + inv[4] * y + inv[8] * z + inv[12]) / w,
    (inv[1] * x + inv[5] * y + inv[9] * z + inv[13]) / w,
    (inv[2] * x + inv[6] * y + inv[10] * z + inv[14]) / w,
  ];
}

// The ray under canvas pixel (px, py) of a canvas of breite × hoehe pixels: origin on the near
// plane and unit direction into the scene; null without an invertible matrix.
export function strahl(M, px, py, breite, hoehe) {
  const inv = M && invertiere(M);
  if (!inv) return null;
  const x = (px / breite) * 2 - 1;
  const y = 1 - (py / hoehe) * 2;
  const nah = punktAus(inv, x, y, -1);
  const fern = punktAus(inv, x, y, 1);
  const d = [fern[0] - nah[0], fern[1] - nah[1], fern[2] - nah[2]];
  const l = Math.hypot(d[0], d[1], d[2]);
  if (!(l > 0)) return null;
  return { o: nah, d: [d[0] / l, d[1] / l, d[2] / l] };
}

// The parameter t in [0, 1] of the point of segment a–b nearest to the ray (the ray's own
// parameter kept at 0 or more).
export function naechsterAufStrecke(ray, a, b) {
  const u = [b[0] - a[0], b[1] - a[1], b[2] - a[2]];
  const w = [a[0] - ray.o[0], a[1] - ray.o[1], a[2] - ray.o[2]];
  const d = ray.d;
  const uu = u[0] * u[0] + u[1] * u[1] + u[2] * u[2];
  if (!(uu > 0)) return 0;
  const ud = u[0] * d[0] + u[1] * d[1] + u[2] * d[2];
  const uw = u[0] * w[0] + u[1] * w[1] + u[2] * w[2];
  const dw = d[0] * w[0] + d[1] * w[1] + d[2] * w[2];
  const nenner = uu - ud * ud;
  // parallel: any t is as near; the start will do
  let t = nenner > 1e-12 ? (ud * dw - uw) / nenner : 0;
  t = Math.max(0, Math.min(1, t));
  return t;
}
