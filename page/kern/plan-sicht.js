// Which parts of the plan's vertex buffer a frame has to draw. The buffer is cut into pieces
// of consecutive triangles, each with the box that holds its vertices; a piece whose box lies
// wholly outside the camera's view gives no pixel and is left out of the draw. The scene is
// built along the lines (tube rings, then marks and symbols in station order), so a piece
// covers a small stretch, and a camera close to a large site or a long line draws only what
// it sees. Pieces never cross a line's range, so that a line drawn from elsewhere (after a
// selection change) leaves out whole pieces.

// Vertices per piece at most: a multiple of three, so pieces hold whole triangles.
export const STUECK_ECKEN = 3 * 2048;

// The pieces of n vertices that do not cross any of the given vertex indices: {a, e} for
// the vertex range [a, e), without their boxes yet.
export function stueckeSchneiden(n, grenzen = []) {
  const schnitte = [...new Set([0, n, ...grenzen.filter((g) => g > 0 && g < n)])].sort((x, y) => x - y);
  const stuecke = [];
  for (let s = 0; s + 1 < schnitte.length; s++) {
    for (let a = schnitte[s]; a < schnitte[s + 1]; a += STUECK_ECKEN) {
      stuecke.push({ a, e: Math.min(schnitte[s + 1], a + STUECK_ECKEN), lo: null, hi: null });
    }
  }
  return stuecke;
}

// Cuts daten (nine floats per vertex, positions first) into pieces and gives each the box of
// its vertices (lo, hi).
export function stueckeBilden(daten, grenzen = []) {
  const stuecke = stueckeSchneiden(Math.floor(daten.length / 9), grenzen);
  for (const s of stuecke) boxSetzen(daten, s);
  return stuecke;
}

// Sets the box of a piece from its vertices in daten.
export function boxSetzen(d, s) {
  const { a, e } = s;
  let x0 = Infinity, y0 = Infinity, z0 = Infinity;
  let x1 = -Infinity, y1 = -Infinity, z1 = -Infinity;
  for (let i = a * 9, ende = e * 9; i < ende; i += 9) {
    const x = d[i], y = d[i + 1], z = d[i + 2];
    if (x < x0) x0 = x;
    if (x > x1) x1 = x;
    if (y < y0) y0 = y;
    if (y > y1) y1 = y;
    if (z < z0) z0 = z;
    if (z > z1) z1 = z;
  }
  s.lo = [x0, y0, z0];
  s.hi = [x1, y1, z1];
}

// The six planes of the view (left, right, bottom, top, near, far) of a column-major view-
// projection matrix: a point p is inside when a·p + d >= 0 for each [a, b, c, d].
export function sichtEbenen(M) {
  const zeile = (r) => [M[r], M[4 + r], M[8 + r], M[12 + r]];
  const w = zeile(3);
  const ebenen = [];
  for (const r of [0, 1, 2]) {
    const z = zeile(r);
    ebenen.push(w.map((x, i) => x + z[i]), w.map((x, i) => x - z[i]));
  }
  return ebenen;
}

// True when the box lies wholly on the outer side of one plane. The box's corner farthest
// inside is tested, with a slack for the GPU's single precision.
export function ausserhalb(ebenen, lo, hi) {
  for (const [a, b, c, d] of ebenen) {
    const x = a >= 0 ? hi[0] : lo[0];
    const y = b >= 0 ? hi[1] : lo[1];
    const z = c >= 0 ? hi[2] : lo[2];
    const wert = a * x + b * y + c * z + d;
    const groesse = Math.abs(a * x) + Math.abs(b * y) + Math.abs(c * z) + Math.abs(d);
    if (wert < -1e-5 * groesse) return true;
  }
  return false;
}

// The vertex ranges [a, e) to draw: the pieces in view (all without a matrix), without those
// inside the skipped ranges (sorted, each made of whole pieces), adjacent ones joined.
export function sichtbareBereiche(stuecke, M, luecken = []) {
  const ebenen = M ? sichtEbenen(M) : [];
  const out = [];
  let l = 0;
  for (const s of stuecke) {
    while (l < luecken.length && luecken[l][1] <= s.a) l++;
    if (l < luecken.length && luecken[l][0] <= s.a && s.e <= luecken[l][1]) continue;
    if (ausserhalb(ebenen, s.lo, s.hi)) continue;
    const letzter = out[out.length - 1];
    if (letzter && letzter[1] === s.a) letzter[1] = s.e;
    else out.push([s.a, s.e]);
  }
  return out;
}

// The nearest view depth (clip w) of a box's points for a column-major view-projection
// matrix: w at the box's middle less its half extents weighed by the matrix's w row.
export function naechsteTiefe(lo, hi, M) {
  let w = M[15];
  for (let k = 0; k < 3; k++) {
    const mitte = (lo[k] + hi[k]) / 2;
    w += M[3 + 4 * k] * mitte - Math.abs(M[3 + 4 * k]) * (hi[k] - mitte);
  }
  return w;
}
