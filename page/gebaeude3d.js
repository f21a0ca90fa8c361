'use strict';
// Official 3D buildings of the surroundings (LoD2 roofs and walls as planar polygons): turned
// into triangles once per project, drawn from one shared buffer after the pipes, either
// half-transparent, opaque or not at all, with a half-transparent ground disk at height 0;
// the official footprints are compared with the site plan's building outlines, and a box in
// the side panel sums it up.
//
// The first part is pure and also loads under node (the logic tests import it); the second
// part draws, keeps the mode and registers the hooks.

(function () {
  // --- pure ------------------------------------------------------------------

  const MODI = ['halb', 'voll', 'aus'];
  const GEB3D_TEXT = {
    halb: '🏠 Gebäude: halbtransparent',
    voll: '🏠 Gebäude: voll',
    aus: '🏠 Gebäude: aus',
  };
  const FARBE = {
    dachHaupt: [0.86, 0.36, 0.28],
    dach: [0.62, 0.42, 0.38],
    wandHaupt: [0.95, 0.91, 0.82],
    wand: [0.78, 0.78, 0.76],
    boden: [0.42, 0.55, 0.4],
  };
  const SCHEIBE_TEILE = 64;
  const SCHEIBE_Z = -0.02;
  const OHR_VERSUCHE = 5000;
  const LAGE_HOEHE = 0.3;       // footprint edges lie this close above the building's lowest point
  const LAGE_KANTE = 0.05;      // shorter footprint edges are noise
  const LAGE_WEITE = 3;         // corners farther from every footprint belong to no building
  const LAGE_GUT = 0.3;         // a mean distance up to this is shown as good

  // The buildings of a project: the records of `umgebung.gebaeude3d` that are objects.
  function geb3dListe(projekt) {
    const u = projekt && projekt.umgebung;
    const g = u && typeof u === 'object' ? u.gebaeude3d : undefined;
    return Array.isArray(g) ? g.filter((b) => b && typeof b === 'object') : [];
  }

  function istPunkt(p) {
    return Array.isArray(p) && typeof p[0] === 'number' && typeof p[1] === 'number' && typeof p[2] === 'number' &&
      Number.isFinite(p[0]) && Number.isFinite(p[1]) && Number.isFinite(p[2]);
  }

  // The usable points of a face's outline: [x, y, z] with finite numbers (z 0 when missing).
  // An outline of plain points, as nearly all are, is used as it is, without copies.
  function ringPunkte(ring) {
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
  // the ring of links of its ear clipping (VOR, NACH), the triangles found as triples of point
  // numbers (DREI), and the wall edges of the building at hand (KANTEN, six numbers each). A
  // neighbourhood has tens of thousands of faces: fresh arrays for each would cost more than
  // the clipping itself, and so would copying all points into one large array first (see
  // geb3dAufbau on fresh memory).
  let X, Y, Z, VOR, NACH, DREI;
  let KANTEN = new Float64Array(6 * 64);
  function platzFuer(n) {
    if (X && X.length >= n) return;
    const k = Math.max(64, 2 * n);
    X = new Float64Array(k); Y = new Float64Array(k); Z = new Float64Array(k);
    VOR = new Int32Array(k); NACH = new Int32Array(k); DREI = new Int32Array(3 * k);
  }
  platzFuer(64);

  // Reads a ring's usable points into X, Y, Z; gives their count. Numbers are taken as they
  // are, anything else as Number() reads it, a missing z as 0.
  function ringLesen(ring) {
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
  function ohrIndizes(n) {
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
  function geb3dDreiecke(ring) {
    const pts = ringPunkte(ring);
    const k = ohrIndizes(ringLesen(ring));
    const out = [];
    for (let i = 0; i < 3 * k; i += 3) out.push([pts[DREI[i]], pts[DREI[i + 1]], pts[DREI[i + 2]]]);
    return out;
  }

  // The ground disk: radius from the fetched area (three quarters of it, 60 m when missing,
  // kept between 30 and 120 m) round the mean of all line axis points.
  function geb3dScheibe(projekt) {
    const u = projekt && projekt.umgebung && typeof projekt.umgebung === 'object' ? projekt.umgebung : {};
    let r = Number(u.radius);
    if (!Number.isFinite(r) || r === 0) r = 60;
    const radius = Math.min(120, Math.max(30, 0.75 * r));
    let sx = 0, sy = 0, k = 0;
    const leitungen = projekt && Array.isArray(projekt.leitungen) ? projekt.leitungen : [];
    for (const l of leitungen) {
      for (const p of (l && Array.isArray(l.achse) ? l.achse : [])) {
        if (!Array.isArray(p)) continue;
        const x = Number(p[0]), y = Number(p[1]);
        if (!Number.isFinite(x) || !Number.isFinite(y)) continue;
        sx += x; sy += y; k++;
      }
    }
    return { radius, mitte: k ? [sx / k, sy / k] : [0, 0] };
  }

  // All vertices (nine floats: position, normal, colour) of the buildings and then of the
  // ground disk, handed piece by piece to `ziel`: `ziel.anfang(floats)` once with the most
  // floats to come, then `ziel.teil(stueck, vorher)` with each filled piece of a kept block and
  // the floats handed over before it. Gives `haeuser`, the vertices of the buildings, `anzahl`,
  // all vertices, the ground disk and `fuss`, the footprint edges for the position check
  // (ax, ay, ex, ey each), found on the same walk through the faces. Everything is read from
  // the project once: a neighbourhood has tens of thousands of faces. The kept block spares
  // the page an array of all vertices: fresh memory costs a page fault per 4 KB written, and
  // the vertices of a town fill thousands of pages.
  //
  // Each long loop sits in a function of its own: the engine compiles a hot loop while it
  // runs, and code after it in the same function, not run yet, would throw that work away.
  function geb3dAufbau(projekt, ziel) {
    const liste = geb3dListe(projekt);
    const grenze = obergrenzen(liste);
    const fuss = { kanten: new Float64Array(4 * grenze.wandKanten), anzahl: 0 };
    AB.ziel = ziel;
    AB.vorher = 0;
    if (grenze.dreiecke > 0) ziel.anfang((grenze.dreiecke + SCHEIBE_TEILE) * 27);
    let o = 0;
    for (let b = 0; b < liste.length; b++) o = hausSchreiben(liste[b], o, fuss);
    const kanten = fuss.kanten.subarray(0, 4 * fuss.anzahl);
    const haeuser = (AB.vorher + o) / 9;
    const scheibe = haeuser > 0 ? geb3dScheibe(projekt) : null;
    if (scheibe) abgeben(scheibeSchreiben(scheibe, platz(o, SCHEIBE_TEILE)));
    AB.ziel = null;
    return { haeuser, anzahl: AB.vorher / 9, scheibe, fuss: kanten };
  }

  // The same with all vertices in one array `daten`.
  function geb3dEcken(projekt) {
    let daten = new Float32Array(0);
    const e = geb3dAufbau(projekt, {
      anfang: (floats) => { daten = new Float32Array(floats); },
      teil: (stueck, vorher) => daten.set(stueck, vorher),
    });
    return { ...e, daten: daten.subarray(0, e.anzahl * 9) };
  }

  // The walk's kept block of vertices, where its pieces go, and how many floats went there.
  const AB = { block: new Float32Array(0), ziel: null, vorher: 0 };
  // 16,384 triangles (1.8 MB) a piece: with a quarter of that, the GPU process spent about
  // 200 ms more CPU on the same upload of a town; larger pieces saved nothing more.
  const BLOCK_DREIECKE = 16384;

  // Hands the block's first o floats over; gives the offset to write on at: 0.
  function abgeben(o) {
    if (o > 0) AB.ziel.teil(AB.block.subarray(0, o), AB.vorher);
    AB.vorher += o;
    return 0;
  }

  // Room in the block for k more triangles after float o: hands the block over when it is
  // too full, and grows it for a face larger than it; gives the offset to write on at.
  function platz(o, k) {
    if (o + 27 * k <= AB.block.length) return o;
    o = abgeben(o);
    if (27 * k > AB.block.length) AB.block = new Float32Array(27 * Math.max(k, BLOCK_DREIECKE));
    return o;
  }

  // Triangles of all faces together, at most (a face of n points gives at most n − 2), and
  // edges of all walls: so that each array is made once at its size.
  function obergrenzen(liste) {
    let dreiecke = 0, wandKanten = 0;
    for (let b = 0; b < liste.length; b++) {
      const flaechen = liste[b].flaechen;
      if (!Array.isArray(flaechen)) continue;
      for (let k = 0; k < flaechen.length; k++) {
        const f = flaechen[k];
        if (!f || typeof f !== 'object' || !Array.isArray(f.ring)) continue;
        if (f.ring.length > 2) dreiecke += f.ring.length - 2;
        if (f.art === 'wand') wandKanten += f.ring.length;
      }
    }
    return { dreiecke, wandKanten };
  }

  // One building's faces as triangles into the block from float o on, its footprint edges
  // after those in `fuss`; gives the offset after its vertices.
  function hausSchreiben(haus, o, fuss) {
    const flaechen = haus.flaechen;
    if (!Array.isArray(flaechen)) return o;
    const haupt = haus.hauptgebaeude === true;
    let zmin = Infinity, kanten = 0;
    for (let k = 0; k < flaechen.length; k++) {
      const f = flaechen[k];
      if (!f || typeof f !== 'object') continue;
      const n = ringLesen(f.ring);
      for (let i = 0; i < n; i++) if (Z[i] < zmin) zmin = Z[i];
      if (f.art === 'wand') kanten = kantenMerken(n, kanten);
      if (n < 3) continue;
      const farbe = f.art === 'dach' ? (haupt ? FARBE.dachHaupt : FARBE.dach) : (haupt ? FARBE.wandHaupt : FARBE.wand);
      o = dreieckeSchreiben(ohrIndizes(n), farbe[0], farbe[1], farbe[2], platz(o, n - 2));
    }
    fussKantenFinden(kanten, zmin + LAGE_HOEHE, fuss);
    return o;
  }

  // The k triangles in DREI as vertices with the triangle's unit normal and the colour into the
  // block from float o on; gives the offset after them.
  function dreieckeSchreiben(k, r, g, b, o) {
    const px = X, py = Y, pz = Z, drei = DREI, daten = AB.block;
    for (let t = 0; t < 3 * k; t += 3) {
      const a = drei[t], e = drei[t + 1], c = drei[t + 2];
      const ux = px[e] - px[a], uy = py[e] - py[a], uz = pz[e] - pz[a];
      const vx = px[c] - px[a], vy = py[c] - py[a], vz = pz[c] - pz[a];
      let nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
      const l = Math.sqrt(nx * nx + ny * ny + nz * nz);
      if (l > 0) { nx /= l; ny /= l; nz /= l; }
      for (let j = 0; j < 3; j++) {
        const q = drei[t + j];
        daten[o] = px[q]; daten[o + 1] = py[q]; daten[o + 2] = pz[q];
        daten[o + 3] = nx; daten[o + 4] = ny; daten[o + 5] = nz;
        daten[o + 6] = r; daten[o + 7] = g; daten[o + 8] = b;
        o += 9;
      }
    }
    return o;
  }

  // Keeps the edges of the wall in X, Y, Z after the building's first `kanten` ones; gives
  // their new number.
  function kantenMerken(n, kanten) {
    if (KANTEN.length < 6 * (kanten + n)) {
      const mehr = new Float64Array(12 * (kanten + n));
      mehr.set(KANTEN.subarray(0, 6 * kanten));
      KANTEN = mehr;
    }
    const px = X, py = Y, pz = Z, ka = KANTEN;
    for (let i = 0, o = 6 * kanten; i < n; i++, o += 6) {
      const e = i + 1 === n ? 0 : i + 1;
      ka[o] = px[i]; ka[o + 1] = py[i]; ka[o + 2] = pz[i];
      ka[o + 3] = px[e]; ka[o + 4] = py[e]; ka[o + 5] = pz[e];
    }
    return kanten + n;
  }

  // Of the building's wall edges, the footprint ones: both ends below `hoehe` (close above the
  // building's lowest point), longer than the noise.
  function fussKantenFinden(kanten, hoehe, fuss) {
    const ka = KANTEN, aus = fuss.kanten;
    let m = 4 * fuss.anzahl;
    for (let o = 0; o < 6 * kanten; o += 6) {
      if (!(ka[o + 2] < hoehe && ka[o + 5] < hoehe)) continue;
      const dx = ka[o + 3] - ka[o], dy = ka[o + 4] - ka[o + 1];
      if (dx * dx + dy * dy <= LAGE_KANTE * LAGE_KANTE) continue;
      aus[m] = ka[o]; aus[m + 1] = ka[o + 1]; aus[m + 2] = ka[o + 3]; aus[m + 3] = ka[o + 4];
      m += 4;
    }
    fuss.anzahl = m / 4;
  }

  function scheibeSchreiben(scheibe, o) {
    const daten = AB.block;
    const [mx, my] = scheibe.mitte;
    const r = scheibe.radius;
    const [br, bg, bb] = FARBE.boden;
    for (let i = 0; i < SCHEIBE_TEILE; i++) {
      const w0 = (i / SCHEIBE_TEILE) * 2 * Math.PI, w1 = ((i + 1) / SCHEIBE_TEILE) * 2 * Math.PI;
      const rand = [mx, my, mx + r * Math.cos(w0), my + r * Math.sin(w0), mx + r * Math.cos(w1), my + r * Math.sin(w1)];
      for (let j = 0; j < 6; j += 2) {
        daten[o] = rand[j]; daten[o + 1] = rand[j + 1]; daten[o + 2] = SCHEIBE_Z;
        daten[o + 3] = 0; daten[o + 4] = 0; daten[o + 5] = 1;
        daten[o + 6] = br; daten[o + 7] = bg; daten[o + 8] = bb;
        o += 9;
      }
    }
    return o;
  }

  function abstandZurStrecke(px, py, ax, ay, bx, by) {
    const dx = bx - ax, dy = by - ay;
    const ll = dx * dx + dy * dy;
    let t = ll > 0 ? ((px - ax) * dx + (py - ay) * dy) / ll : 0;
    t = t < 0 ? 0 : t > 1 ? 1 : t;
    const ex = px - (ax + t * dx), ey = py - (ay + t * dy);
    return Math.sqrt(ex * ex + ey * ey);
  }


  // The plan's corners are filed in square cells, so that a footprint edge is measured only
  // against the corners of the cells within 3 m of it.
  const LAGE_ZELLE = 8;
  const zelle = (ix, iy) => (ix + 0x8000) * 0x10000 + (iy + 0x8000);

  // Position check: how far the corners of the site plan's own building outlines lie from
  // the official footprints (the bottom edges of the walls), counting the corners within
  // 3 m. null when there is nothing to compare. `fuss` are the footprint edges from
  // geb3dEcken when they are at hand already.
  function geb3dLagekontrolle(projekt, fuss) {
    const ecken = [];
    for (const umriss of (projekt && Array.isArray(projekt.gebaeude) ? projekt.gebaeude : [])) {
      const pts = ringPunkte(umriss);
      // an outline closed by repeating its first point has that corner once
      const n = pts.length > 1 && Math.abs(pts[0][0] - pts[pts.length - 1][0]) < 0.01 &&
        Math.abs(pts[0][1] - pts[pts.length - 1][1]) < 0.01 ? pts.length - 1 : pts.length;
      for (let i = 0; i < n; i++) ecken.push(pts[i][0], pts[i][1]);
    }
    if (ecken.length === 0) return null;
    const kanten = fuss || geb3dEcken(projekt).fuss;
    if (kanten.length === 0) return null;
    const lage = {
      ecken: Float64Array.from(ecken),
      zellen: new Map(),
      // only edges that reach within 3 m of the corners' box can be near one
      box: [Infinity, Infinity, -Infinity, -Infinity],
      abstand: new Float64Array(ecken.length / 2).fill(Infinity),
    };
    for (let c = 0; c < ecken.length; c += 2) {
      const key = zelle(Math.floor(ecken[c] / LAGE_ZELLE), Math.floor(ecken[c + 1] / LAGE_ZELLE));
      const liste = lage.zellen.get(key);
      if (liste) liste.push(c); else lage.zellen.set(key, [c]);
      lage.box[0] = Math.min(lage.box[0], ecken[c] - LAGE_WEITE);
      lage.box[1] = Math.min(lage.box[1], ecken[c + 1] - LAGE_WEITE);
      lage.box[2] = Math.max(lage.box[2], ecken[c] + LAGE_WEITE);
      lage.box[3] = Math.max(lage.box[3], ecken[c + 1] + LAGE_WEITE);
    }
    kantenMessen(kanten, lage);
    const nah = Array.from(lage.abstand).filter((d) => d <= LAGE_WEITE);
    if (nah.length === 0) return { ecken: 0, gesamt: lage.abstand.length };
    return {
      ecken: nah.length,
      gesamt: lage.abstand.length,
      mittel: nah.reduce((s, d) => s + d, 0) / nah.length,
      max: Math.max(...nah),
    };
  }

  // Measures the footprint edges near the corners' box against the corners nearby, keeping
  // each corner's least distance.
  function kantenMessen(kanten, lage) {
    const [bx0, by0, bx1, by1] = lage.box;
    for (let i = 0; i < kanten.length; i += 4) {
      const ax = kanten[i], ay = kanten[i + 1], ex = kanten[i + 2], ey = kanten[i + 3];
      if (Math.max(ax, ex) < bx0 || Math.min(ax, ex) > bx1 || Math.max(ay, ey) < by0 || Math.min(ay, ey) > by1) continue;
      kanteMessen(ax, ay, ex, ey, lage);
    }
  }

  function kanteMessen(ax, ay, ex, ey, lage) {
    const { ecken, zellen, abstand } = lage;
    const x0 = Math.floor((Math.min(ax, ex) - LAGE_WEITE) / LAGE_ZELLE), x1 = Math.floor((Math.max(ax, ex) + LAGE_WEITE) / LAGE_ZELLE);
    const y0 = Math.floor((Math.min(ay, ey) - LAGE_WEITE) / LAGE_ZELLE), y1 = Math.floor((Math.max(ay, ey) + LAGE_WEITE) / LAGE_ZELLE);
    // A long edge spans more cells than there are corners: then all corners are measured,
    // which changes no distance within 3 m.
    if ((x1 - x0 + 1) * (y1 - y0 + 1) > abstand.length) {
      for (let c = 0; c < ecken.length; c += 2) {
        const d = abstandZurStrecke(ecken[c], ecken[c + 1], ax, ay, ex, ey);
        if (d < abstand[c / 2]) abstand[c / 2] = d;
      }
      return;
    }
    for (let x = x0; x <= x1; x++) {
      for (let y = y0; y <= y1; y++) {
        const liste = zellen.get(zelle(x, y));
        if (!liste) continue;
        for (let k = 0; k < liste.length; k++) {
          const c = liste[k];
          const d = abstandZurStrecke(ecken[c], ecken[c + 1], ax, ay, ex, ey);
          if (d < abstand[c / 2]) abstand[c / 2] = d;
        }
      }
    }
  }

  const ZAHL = new Intl.NumberFormat('de-DE', { maximumFractionDigits: 2 });
  function geb3dZahl(x) {
    const n = Number(x);
    return ZAHL.format(Number.isFinite(n) ? n : 0);
  }

  // "2026-03-10" → "10.03.2026"
  function geb3dDatum(text) {
    return String(text).split('-').reverse().join('.');
  }

  // The summary box's lines, each {teile: [{text, fett?, umbruch?}], farbe?, klein?}; null when
  // the box stays hidden. Text only: the page escapes it when it makes markup.
  function geb3dBoxZeilen(projekt, pruef) {
    const liste = geb3dListe(projekt);
    const u = projekt && projekt.umgebung && typeof projekt.umgebung === 'object' ? projekt.umgebung : null;
    if (liste.length === 0) {
      return u && u.hinweis != null && String(u.hinweis) !== '' ? [{ teile: [{ text: String(u.hinweis) }] }] : null;
    }
    const zeilen = [];
    const kopf = [{ text: liste.length + ' Gebäude', fett: true }, { text: ' im Umkreis von ' + geb3dZahl(u.radius) + ' m' }];
    const haupt = liste.find((b) => b.hauptgebaeude === true);
    if (haupt) kopf.push({ text: ' · Hauptgebäude ' + String(haupt.id ?? '') + ', ' + geb3dZahl(haupt.hoehe) + ' m hoch' });
    zeilen.push({ teile: kopf });
    if (pruef && pruef.ecken > 0) {
      const cm = (m) => Math.round(m * 100) + ' cm';
      zeilen.push({
        farbe: pruef.mittel <= LAGE_GUT ? '#7fe0b0' : '#ffb86b',
        teile: [{ text: 'Lagekontrolle: DXF-Gebäudeumriss ↔ amtlicher Umriss im Mittel ' + cm(pruef.mittel) +
          ', höchstens ' + cm(pruef.max) + ' (' + pruef.ecken + ' von ' + pruef.gesamt + ' Ecken)' }],
      });
    } else if (pruef) {
      zeilen.push({
        farbe: '#ffb86b',
        teile: [{ text: 'Lagekontrolle: Keine DXF-Gebäudeecke liegt näher als 3 m an einem amtlichen Gebäude – Lage bitte prüfen.' }],
      });
    }
    const quelle = [String(u.hoehenbezug ?? ''), 'Quelle: ' + String(u.quelle ?? '') +
      (u.abgerufen ? ' · abgerufen ' + geb3dDatum(u.abgerufen) : '')];
    zeilen.push({ klein: true, teile: quelle.map((text, i) => ({ text, umbruch: i > 0 })) });
    return zeilen;
  }

  function naechsterModus(m) {
    return MODI[(MODI.indexOf(m) + 1) % MODI.length];
  }

  const rein = {
    GEB3D_TEXT, MODI, geb3dListe, geb3dDreiecke, geb3dScheibe, geb3dAufbau, geb3dEcken, geb3dLagekontrolle,
    geb3dZahl, geb3dDatum, geb3dBoxZeilen, naechsterModus,
  };
  if (typeof window === 'undefined') {
    module.exports = rein;
    return;
  }

  // --- in the page -------------------------------------------------------------

  const SPEICHER = 'rv-geb3d-modus';

  function gespeicherterModus() {
    try {
      const m = window.localStorage.getItem(SPEICHER);
      return MODI.includes(m) ? m : 'halb';
    } catch (e) {
      return 'halb';
    }
  }

  const GEB3D = {
    buf: null,       // the GPU buffer, one per page
    anzahl: 0,       // vertices in it
    haeuser: 0,      // of which the buildings' (the ground disk follows)
    fuer: null,      // the project object it was built for
    modus: gespeicherterModus(),
    pruef: null,     // position check of that project
    triMs: 0,        // time of the last build's triangulation, its upload included,
    ladeMs: 0,       // of that upload alone,
    pruefMs: 0,      // and of its position check
  };

  // Where the vertices go: piece by piece into the buffer in the plan's WebGL context, or
  // nowhere without WebGL, where only the position check is of use. The time spent handing
  // them to the GPU is summed apart from the walk that makes them.
  function glZiel(gl) {
    GEB3D.ladeMs = 0;
    if (!gl) return { anfang() {}, teil() {} };
    if (!GEB3D.buf) GEB3D.buf = gl.createBuffer();
    return {
      anfang(floats) {
        const t0 = performance.now();
        gl.bindBuffer(gl.ARRAY_BUFFER, GEB3D.buf);
        gl.bufferData(gl.ARRAY_BUFFER, floats * 4, gl.STATIC_DRAW);
        GEB3D.ladeMs += performance.now() - t0;
      },
      teil(stueck, vorher) {
        const t0 = performance.now();
        gl.bindBuffer(gl.ARRAY_BUFFER, GEB3D.buf);
        gl.bufferSubData(gl.ARRAY_BUFFER, vorher * 4, stueck);
        GEB3D.ladeMs += performance.now() - t0;
      },
    };
  }

  // Triangulates, uploads and checks once per project, as it opens.
  function geb3dBauen() {
    const p = P;
    if (GEB3D.fuer === p) return;
    GEB3D.fuer = p;
    GEB3D.anzahl = 0;
    GEB3D.haeuser = 0;
    GEB3D.pruef = null;
    if (geb3dListe(p).length === 0) return;
    const t0 = performance.now();
    const e = geb3dAufbau(p, glZiel(planGl));
    GEB3D.haeuser = e.haeuser;
    GEB3D.anzahl = e.anzahl;
    const t1 = performance.now();
    GEB3D.pruef = geb3dLagekontrolle(p, e.fuss);
    GEB3D.triMs = t1 - t0;
    GEB3D.pruefMs = performance.now() - t1;
  }

  function gebaeude3dZeichnen(gl, M, loc) {
    geb3dBauen();
    if (!GEB3D.anzahl || GEB3D.modus === 'aus' || !GEB3D.buf || !loc) return;
    gl.bindBuffer(gl.ARRAY_BUFFER, GEB3D.buf);
    gl.vertexAttribPointer(loc.p, 3, gl.FLOAT, false, 36, 0);
    gl.vertexAttribPointer(loc.n, 3, gl.FLOAT, false, 36, 12);
    gl.vertexAttribPointer(loc.c, 3, gl.FLOAT, false, 36, 24);
    if (GEB3D.modus === 'halb') {
      gl.enable(gl.BLEND);
      gl.blendFunc(gl.SRC_ALPHA, gl.ONE_MINUS_SRC_ALPHA);
      gl.depthMask(false);
      gl.uniform1f(loc.al, 0.32);
    } else {
      gl.disable(gl.BLEND);
      gl.depthMask(true);
      gl.uniform1f(loc.al, 1);
    }
    if (GEB3D.haeuser) gl.drawArrays(gl.TRIANGLES, 0, GEB3D.haeuser);
    gl.enable(gl.BLEND);
    gl.blendFunc(gl.SRC_ALPHA, gl.ONE_MINUS_SRC_ALPHA);
    gl.depthMask(false);
    gl.uniform1f(loc.al, 0.28);
    if (GEB3D.anzahl > GEB3D.haeuser) gl.drawArrays(gl.TRIANGLES, GEB3D.haeuser, GEB3D.anzahl - GEB3D.haeuser);
    gl.depthMask(true);
    gl.disable(gl.BLEND);
    gl.uniform1f(loc.al, 1);
  }

  function boxHtml(zeilen) {
    return zeilen.map((z) => {
      const stil = 'font-size:' + (z.klein ? '11.5px' : '13px') + ';color:' + (z.farbe || (z.klein ? '#9db0c2' : 'inherit'));
      const inhalt = z.teile.map((t) => (t.umbruch ? '<br>' : '') + (t.fett ? '<b>' + esc(t.text) + '</b>' : esc(t.text))).join('');
      return '<div class="geb3dZeile" style="' + stil + '">' + inhalt + '</div>';
    }).join('');
  }

  function gebaeude3dLeiste() {
    const p = P;
    const n = geb3dListe(p).length;
    const knopf = document.getElementById('geb3dBtn');
    if (knopf) {
      knopf.hidden = n === 0;
      knopf.textContent = GEB3D_TEXT[GEB3D.modus];
      knopf.classList.toggle('active', GEB3D.modus !== 'aus');
    }
    const box = document.getElementById('geb3dBox');
    const inhalt = document.getElementById('geb3d');
    if (!box || !inhalt) return;
    if (n > 0 && GEB3D.fuer !== p) geb3dBauen();
    const zeilen = p ? geb3dBoxZeilen(p, n > 0 ? GEB3D.pruef : null) : null;
    box.hidden = !zeilen;
    inhalt.innerHTML = zeilen ? boxHtml(zeilen) : '';
  }

  function geb3dModus(m) {
    if (!MODI.includes(m)) return;
    GEB3D.modus = m;
    try { window.localStorage.setItem(SPEICHER, m); } catch (e) { /* the mode then lasts until the page closes */ }
    gebaeude3dLeiste();
    redraw();
  }

  const knopf = document.getElementById('geb3dBtn');
  if (knopf) knopf.addEventListener('click', () => geb3dModus(naechsterModus(GEB3D.modus)));
  const stil = document.createElement('style');
  stil.textContent = '#geb3d .geb3dZeile { line-height: 1.45; margin: 2px 0; }';
  document.head.append(stil);
  rvHaken({ gebaeude3dZeichnen, gebaeude3dLeiste });
  gebaeude3dLeiste();

  // for automation
  window.__rvGeb3d = Object.freeze({
    zustand: () => ({
      anzahl: GEB3D.anzahl, haeuser: GEB3D.haeuser, modus: GEB3D.modus,
      triMs: GEB3D.triMs, ladeMs: GEB3D.ladeMs, pruefMs: GEB3D.pruefMs,
      gebaeude: geb3dListe(P).length, pruef: GEB3D.pruef ? { ...GEB3D.pruef } : null,
    }),
    modus: geb3dModus,
  });
})();
