// A face of an official building (a planar polygon in 3D) as triangles: its usable points
// and their ear clipping in the face's dominant plane. Pure.

const OHR_VERSUCHE = 5000;

function istPunkt(p) {
  return Array.isArray(p) && typeof p[0] === 'number' && typeof p[1] === 'number' && typeof p[2] === 'number' &&
    Number.isFinite(p[0]) && Number.isFinite(p[1]) && Number.isFinite(p[2]);
}

// The usable points of a face's outline: [x, y, z] with finite numbers (z 0 when missing).
// An outline of plain points, as nearly all are, is used as it is, without copies.
export function ringPunkte(ring) {
  if (!Array.isArray(ring)) return [];
  let alle = true;
  for (let i = 0; i < ring.length && alle; i++) alle = istPunkt(ring[i]);
  if (alle) return ring;
  const out = [];
  for (const p of ring) {
    if (!Array.isArray(p)) continue;
    const x = Number(p[0]), y = Number(p[1]), z = p[2] === undefined ? 0 : Number(p[2]);
    if (Number.isFinite(x) && Number.isFinite(y) && Number.isFinite(z)) out.push([x, y, z]);
  }
  return out;
}

// Scratch space, grown as needed and kept: the usable points of the face at hand (X, Y, Z),
// the ring of links of its ear clipping (VOR, NACH) and the triangles found as triples of point
// numbers (DREI). A neighbourhood has tens of thousands of faces: fresh arrays for each would
// cost more than the clipping itself, and so would copying all points into one large array
// first (see geb3dAufbau on fresh memory).
export let X, Y, Z, VOR, NACH, DREI;
function platzFuer(n) {
  if (X && X.length >= n) return;
  const k = Math.max(64, 2 * n);
  X = new Float64Array(k); Y = new Float64Array(k); Z = new Float64Array(k);
  VOR = new Int32Array(k); NACH = new Int32Array(k); DREI = new Int32Array(3 * k);
}
platzFuer(64);

// Reads a ring's usable points into X, Y, Z; gives their count. Numbers are taken as they
// are, anything else as Number() reads it, a missing z as 0.
export function ringLesen(ring) {
  if (!Array.isArray(ring)) return 0;
  platzFuer(ring.length);
  const px = X, py = Y, pz = Z;
  let n = 0;
  for (let i = 0; i < ring.length; i++) {
    const p = ring[i];
    if (!Array.isArray(p)) continue;
    let x = p[0], y = p[1], z = p[2];
    if (typeof x !== 'number') x = Number(x);
    if (typeof y !== 'number') y = Number(y);
    if (typeof z !== 'number') z = z === undefined ? 0 : Number(z);
    if (!Number.isFinite(x) || !Number.isFinite(y) || !Number.isFinite(z)) continue;
    px[n] = x; py[n] = y; pz[n] = z;
    n++;
  }
  return n;
}

// Ear clipping of the n points in X, Y, Z in their dominant plane; writes the triangles into
// DREI as triples of point numbers, counter-clockwise in that plane, and gives their count.
// The remaining corners form a ring of links, scanned from the first after each ear cut. A
// polygon without a further ear (a self-intersecting one) keeps the triangles found until
// then. Triangles, and quads whose first corner is an ear (nearly all faces of a town), take
// a short way to exactly the triangles the full scan would cut.
export function ohrIndizes(n) {
  if (n < 3) return 0;
  const px = X, py = Y, pz = Z, vor = VOR, nach = NACH, out = DREI;
  let nx = 0, ny = 0, nz = 0;
  for (let a = 0; a < n; a++) {
    const b = a + 1 === n ? 0 : a + 1;
    nx += (py[a] - py[b]) * (pz[a] + pz[b]);
    ny += (pz[a] - pz[b]) * (px[a] + px[b]);
    nz += (px[a] - px[b]) * (py[a] + py[b]);
  }
  const ax = Math.abs(nx), ay = Math.abs(ny), az = Math.abs(nz);
  // the plane's coordinates: x and y, y and z, or x and z
  const zOben = az >= ax && az >= ay, xOben = !zOben && ax >= ay;
  const u = xOben ? py : px, v = zOben ? py : pz;
  let flaeche = 0;
  for (let i = 0; i < n; i++) {
    const j = i + 1 === n ? 0 : i + 1;
    flaeche += u[i] * v[j] - u[j] * v[i];
  }
  // counter-clockwise: the points in their order, else in reverse order from the last
  const rueck = flaeche < 0;
  if (n === 3) {
    // the scan's closing triangle: head, its successor, its predecessor
    if (rueck) { out[0] = 2; out[1] = 1; out[2] = 0; } else { out[0] = 0; out[1] = 1; out[2] = 2; }
    return 1;
  }
  if (n === 4) {
    // the scan's first candidate is the head with its neighbours; when it is an ear, the
    // other three close the face
    const i0 = rueck ? 0 : 3, i1 = rueck ? 3 : 0, i2 = rueck ? 2 : 1, p = rueck ? 1 : 2;
    const u0 = u[i0], v0 = v[i0], u1 = u[i1], v1 = v[i1], u2 = u[i2], v2 = v[i2], up = u[p], vp = v[p];
    if ((u1 - u0) * (v2 - v0) - (v1 - v0) * (u2 - u0) > 1e-9 &&
        !((u1 - u0) * (vp - v0) - (v1 - v0) * (up - u0) >= 0 &&
          (u2 - u1) * (vp - v1) - (v2 - v1) * (up - u1) >= 0 &&
          (u0 - u2) * (vp - v2) - (v0 - v2) * (up - u2) >= 0)) {
      out[0] = i0; out[1] = i1; out[2] = i2;
      out[3] = i2; out[4] = p; out[5] = i0;
      return 2;
    }
  }
  for (let i = 0; i < n; i++) {
    const frueher = i === 0 ? n - 1 : i - 1, spaeter = i + 1 === n ? 0 : i + 1;
    vor[i] = rueck ? spaeter : frueher;
    nach[i] = rueck ? frueher : spaeter;
  }
  let kopf = rueck ? n - 1 : 0;
  let rest = n;
  let versuche = 0;
  let m = 0;
  while (rest > 3 && versuche++ < OHR_VERSUCHE) {
    let gefunden = false;
    for (let k = 0, i1 = kopf; k < rest; k++, i1 = nach[i1]) {
      const i0 = vor[i1], i2 = nach[i1];
      const u0 = u[i0], v0 = v[i0], u1 = u[i1], v1 = v[i1], u2 = u[i2], v2 = v[i2];
      if ((u1 - u0) * (v2 - v0) - (v1 - v0) * (u2 - u0) <= 1e-9) continue;
      let frei = true;
      for (let p = nach[i2]; p !== i0; p = nach[p]) {
        const up = u[p], vp = v[p];
        if ((u1 - u0) * (vp - v0) - (v1 - v0) * (up - u0) >= 0 &&
            (u2 - u1) * (vp - v1) - (v2 - v1) * (up - u1) >= 0 &&
            (u0 - u2) * (vp - v2) - (v0 - v2) * (up - u2) >= 0) { frei = false; break; }
      }
      if (!frei) continue;
      out[m] = i0; out[m + 1] = i1; out[m + 2] = i2;
      m += 3;
      nach[i0] = i2;
      vor[i2] = i0;
      if (i1 === kopf) kopf = i2;
      rest--;
      gefunden = true;
      break;
    }
    if (!gefunden) break;
  }
  if (rest === 3) { out[m] = kopf; out[m + 1] = nach[kopf]; out[m + 2] = vor[kopf]; m += 3; }
  return m / 3;
}

// A face's outline → its triangles, each a triple of the face's own 3D points.
export function geb3dDreiecke(ring) {
  const pts = ringPunkte(ring);
  const k = ohrIndizes(ringLesen(ring));
  const out = [];
  for (let i = 0; i < 3 * k; i += 3) out.push([pts[DREI[i]], pts[DREI[i + 1]], pts[DREI[i + 2]]]);
  return out;
}
