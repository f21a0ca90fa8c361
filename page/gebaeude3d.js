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

  // Scratch space of the ear clipping, grown as needed and kept: a neighbourhood has tens of
  // thousands of faces, and fresh arrays for each would cost more than the clipping itself.
  let U = new Float64Array(64), V = new Float64Array(64), VOR = new Int32Array(64), NACH = new Int32Array(64);
  function platzFuer(n) {
    if (U.length >= n) return;
    const k = 2 * n;
    U = new Float64Array(k); V = new Float64Array(k); VOR = new Int32Array(k); NACH = new Int32Array(k);
  }

  // Ear clipping in the face's dominant plane; appends index triples into `pts` to `out`,
  // counter-clockwise in that plane. The remaining corners form a ring of links, scanned from
  // the first after each ear cut. A polygon without a further ear (a self-intersecting one)
  // keeps the triangles found until then.
  function ohrIndizes(pts, out) {
    const n = pts.length;
    if (n < 3) return out;
    let nx = 0, ny = 0, nz = 0;
    for (let i = 0; i < n; i++) {
      const a = pts[i], b = pts[i + 1 === n ? 0 : i + 1];
      nx += (a[1] - b[1]) * (a[2] + b[2]);
      ny += (a[2] - b[2]) * (a[0] + b[0]);
      nz += (a[0] - b[0]) * (a[1] + b[1]);
    }
    const ax = Math.abs(nx), ay = Math.abs(ny), az = Math.abs(nz);
    let iu = 0, iv = 1;
    if (az >= ax && az >= ay) { iu = 0; iv = 1; } else if (ax >= ay) { iu = 1; iv = 2; } else { iu = 0; iv = 2; }
    platzFuer(n);
    const u = U, v = V, vor = VOR, nach = NACH;
    let flaeche = 0;
    for (let i = 0; i < n; i++) { u[i] = pts[i][iu]; v[i] = pts[i][iv]; }
    for (let i = 0; i < n; i++) {
      const j = i + 1 === n ? 0 : i + 1;
      flaeche += u[i] * v[j] - u[j] * v[i];
    }
    // counter-clockwise: the points in their order, else in reverse order from the last
    const rueck = flaeche < 0;
    for (let i = 0; i < n; i++) {
      const frueher = i === 0 ? n - 1 : i - 1, spaeter = i + 1 === n ? 0 : i + 1;
      vor[i] = rueck ? spaeter : frueher;
      nach[i] = rueck ? frueher : spaeter;
    }
    let kopf = rueck ? n - 1 : 0;
    let rest = n;
    let versuche = 0;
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
        out.push(i0, i1, i2);
        nach[i0] = i2;
        vor[i2] = i0;
        if (i1 === kopf) kopf = i2;
        rest--;
        gefunden = true;
        break;
      }
      if (!gefunden) break;
    }
    if (rest === 3) out.push(kopf, nach[kopf], vor[kopf]);
    return out;
  }

  // A face's outline → its triangles, each a triple of the face's own 3D points.
  function geb3dDreiecke(ring) {
    const pts = ringPunkte(ring);
    const idx = ohrIndizes(pts, []);
    const out = [];
    for (let i = 0; i < idx.length; i += 3) out.push([pts[idx[i]], pts[idx[i + 1]], pts[idx[i + 2]]]);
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

  // Writes one vertex at float offset o; gives the offset after it.
  function ecke(daten, o, x, y, z, nx, ny, nz, c) {
    daten[o] = x; daten[o + 1] = y; daten[o + 2] = z;
    daten[o + 3] = nx; daten[o + 4] = ny; daten[o + 5] = nz;
    daten[o + 6] = c[0]; daten[o + 7] = c[1]; daten[o + 8] = c[2];
    return o + 9;
  }

  // All vertices (nine floats: position, normal, colour) of the buildings and then of the
  // ground disk. `haeuser` vertices belong to the buildings. The loop writes straight into
  // one array: a neighbourhood has tens of thousands of faces, and small arrays per vertex
  // would cost more than the triangulation.
  function geb3dEcken(projekt) {
    const liste = geb3dListe(projekt);
    const flaechen = [];
    let hoechstens = 0;
    for (const b of liste) {
      const haupt = b.hauptgebaeude === true;
      for (const f of (Array.isArray(b.flaechen) ? b.flaechen : [])) {
        if (!f || typeof f !== 'object') continue;
        const pts = ringPunkte(f.ring);
        if (pts.length < 3) continue;
        const dach = f.art === 'dach';
        flaechen.push(pts, dach ? (haupt ? FARBE.dachHaupt : FARBE.dach) : (haupt ? FARBE.wandHaupt : FARBE.wand));
        hoechstens += pts.length - 2;
      }
    }
    const daten = new Float32Array((hoechstens + SCHEIBE_TEILE) * 27);
    let o = 0;
    const idx = [];
    for (let f = 0; f < flaechen.length; f += 2) {
      const pts = flaechen[f], farbe = flaechen[f + 1];
      idx.length = 0;
      ohrIndizes(pts, idx);
      for (let i = 0; i < idx.length; i += 3) {
        const a = pts[idx[i]], b = pts[idx[i + 1]], c = pts[idx[i + 2]];
        const ux = b[0] - a[0], uy = b[1] - a[1], uz = b[2] - a[2];
        const vx = c[0] - a[0], vy = c[1] - a[1], vz = c[2] - a[2];
        let nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
        const l = Math.sqrt(nx * nx + ny * ny + nz * nz);
        if (l > 0) { nx /= l; ny /= l; nz /= l; }
        o = ecke(daten, o, a[0], a[1], a[2], nx, ny, nz, farbe);
        o = ecke(daten, o, b[0], b[1], b[2], nx, ny, nz, farbe);
        o = ecke(daten, o, c[0], c[1], c[2], nx, ny, nz, farbe);
      }
    }
    const haeuser = o / 9;
    if (haeuser === 0) return { daten: new Float32Array(0), haeuser: 0, anzahl: 0, scheibe: null };
    const scheibe = geb3dScheibe(projekt);
    const [mx, my] = scheibe.mitte;
    const r = scheibe.radius;
    for (let i = 0; i < SCHEIBE_TEILE; i++) {
      const w0 = (i / SCHEIBE_TEILE) * 2 * Math.PI, w1 = ((i + 1) / SCHEIBE_TEILE) * 2 * Math.PI;
      o = ecke(daten, o, mx, my, SCHEIBE_Z, 0, 0, 1, FARBE.boden);
      o = ecke(daten, o, mx + r * Math.cos(w0), my + r * Math.sin(w0), SCHEIBE_Z, 0, 0, 1, FARBE.boden);
      o = ecke(daten, o, mx + r * Math.cos(w1), my + r * Math.sin(w1), SCHEIBE_Z, 0, 0, 1, FARBE.boden);
    }
    return { daten: daten.subarray(0, o), haeuser, anzahl: o / 9, scheibe };
  }

  function abstandZurStrecke(px, py, ax, ay, bx, by) {
    const dx = bx - ax, dy = by - ay;
    const ll = dx * dx + dy * dy;
    let t = ll > 0 ? ((px - ax) * dx + (py - ay) * dy) / ll : 0;
    t = t < 0 ? 0 : t > 1 ? 1 : t;
    const ex = px - (ax + t * dx), ey = py - (ay + t * dy);
    return Math.sqrt(ex * ex + ey * ey);
  }

  // Footprint edges near the outlines are filed in square cells under every cell within 3 m of
  // them, so that a corner is measured only against the edges of its own cell.
  const LAGE_ZELLE = 8;
  const zelle = (x, y) => (Math.floor(x / LAGE_ZELLE) + 0x8000) * 0x10000 + (Math.floor(y / LAGE_ZELLE) + 0x8000);

  // Position check: how far the corners of the site plan's own building outlines lie from
  // the official footprints (the bottom edges of the walls), counting the corners within
  // 3 m. null when there is nothing to compare.
  function geb3dLagekontrolle(projekt) {
    const ecken = [];
    for (const umriss of (projekt && Array.isArray(projekt.gebaeude) ? projekt.gebaeude : [])) {
      const pts = ringPunkte(umriss);
      // an outline closed by repeating its first point has that corner once
      const n = pts.length > 1 && Math.abs(pts[0][0] - pts[pts.length - 1][0]) < 0.01 &&
        Math.abs(pts[0][1] - pts[pts.length - 1][1]) < 0.01 ? pts.length - 1 : pts.length;
      for (let i = 0; i < n; i++) ecken.push(pts[i]);
    }
    if (ecken.length === 0) return null;
    // Only edges that reach within 3 m of the outlines' box can be near a corner: a town's
    // other buildings are passed over without filing them.
    let bx0 = Infinity, by0 = Infinity, bx1 = -Infinity, by1 = -Infinity;
    for (const p of ecken) {
      if (p[0] < bx0) bx0 = p[0];
      if (p[0] > bx1) bx1 = p[0];
      if (p[1] < by0) by0 = p[1];
      if (p[1] > by1) by1 = p[1];
    }
    bx0 -= LAGE_WEITE; by0 -= LAGE_WEITE; bx1 += LAGE_WEITE; by1 += LAGE_WEITE;
    let fussKanten = 0;
    const kanten = [];
    for (const b of geb3dListe(projekt)) {
      const flaechen = Array.isArray(b.flaechen) ? b.flaechen : [];
      const ringe = [];
      let zmin = Infinity;
      for (const f of flaechen) {
        const pts = f && typeof f === 'object' ? ringPunkte(f.ring) : [];
        ringe.push(pts);
        for (let i = 0; i < pts.length; i++) if (pts[i][2] < zmin) zmin = pts[i][2];
      }
      const unten = zmin + LAGE_HOEHE;
      for (let k = 0; k < flaechen.length; k++) {
        if (!flaechen[k] || flaechen[k].art !== 'wand') continue;
        const pts = ringe[k];
        for (let i = 0; i < pts.length; i++) {
          const a = pts[i], e = pts[i + 1 === pts.length ? 0 : i + 1];
          if (!(a[2] < unten && e[2] < unten)) continue;
          const dx = e[0] - a[0], dy = e[1] - a[1];
          if (dx * dx + dy * dy <= LAGE_KANTE * LAGE_KANTE) continue;
          fussKanten++;
          if (Math.max(a[0], e[0]) < bx0 || Math.min(a[0], e[0]) > bx1 || Math.max(a[1], e[1]) < by0 || Math.min(a[1], e[1]) > by1) continue;
          kanten.push(a[0], a[1], e[0], e[1]);
        }
      }
    }
    if (fussKanten === 0) return null;
    const zellen = new Map();
    for (let i = 0; i < kanten.length; i += 4) {
      const x0 = Math.floor((Math.min(kanten[i], kanten[i + 2]) - LAGE_WEITE) / LAGE_ZELLE);
      const x1 = Math.floor((Math.max(kanten[i], kanten[i + 2]) + LAGE_WEITE) / LAGE_ZELLE);
      const y0 = Math.floor((Math.min(kanten[i + 1], kanten[i + 3]) - LAGE_WEITE) / LAGE_ZELLE);
      const y1 = Math.floor((Math.max(kanten[i + 1], kanten[i + 3]) + LAGE_WEITE) / LAGE_ZELLE);
      for (let x = x0; x <= x1; x++) {
        for (let y = y0; y <= y1; y++) {
          const key = zelle(x * LAGE_ZELLE, y * LAGE_ZELLE);
          const liste = zellen.get(key);
          if (liste) liste.push(i); else zellen.set(key, [i]);
        }
      }
    }
    const nah = [];
    for (const p of ecken) {
      let d = Infinity;
      for (const i of zellen.get(zelle(p[0], p[1])) || []) {
        const x = abstandZurStrecke(p[0], p[1], kanten[i], kanten[i + 1], kanten[i + 2], kanten[i + 3]);
        if (x < d) d = x;
      }
      if (d <= LAGE_WEITE) nah.push(d);
    }
    if (nah.length === 0) return { ecken: 0, gesamt: ecken.length };
    return {
      ecken: nah.length,
      gesamt: ecken.length,
      mittel: nah.reduce((s, d) => s + d, 0) / nah.length,
      max: Math.max(...nah),
    };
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
    GEB3D_TEXT, MODI, geb3dListe, geb3dDreiecke, geb3dScheibe, geb3dEcken, geb3dLagekontrolle,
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
    offen: null,     // vertices built but not yet uploaded (built before the first frame)
    bauMs: 0,        // time of the last build: triangulation and position check
    ladeMs: 0,       // and of its upload
  };

  // Triangulates and checks once per project; uploads when a GL context is at hand, else at
  // the next frame.
  function geb3dBauen(gl) {
    const p = P;
    if (GEB3D.fuer !== p) {
      GEB3D.fuer = p;
      GEB3D.anzahl = 0;
      GEB3D.haeuser = 0;
      GEB3D.offen = null;
      GEB3D.pruef = null;
      if (geb3dListe(p).length > 0) {
        const t0 = performance.now();
        const e = geb3dEcken(p);
        GEB3D.haeuser = e.haeuser;
        GEB3D.anzahl = e.anzahl;
        GEB3D.offen = e.anzahl > 0 ? e.daten : null;
        GEB3D.pruef = geb3dLagekontrolle(p);
        GEB3D.bauMs = performance.now() - t0;
      }
    }
    if (gl && GEB3D.offen) {
      const t0 = performance.now();
      if (!GEB3D.buf) GEB3D.buf = gl.createBuffer();
      gl.bindBuffer(gl.ARRAY_BUFFER, GEB3D.buf);
      gl.bufferData(gl.ARRAY_BUFFER, GEB3D.offen, gl.STATIC_DRAW);
      GEB3D.offen = null;
      GEB3D.ladeMs = performance.now() - t0;
    }
  }

  function gebaeude3dZeichnen(gl, M, loc) {
    geb3dBauen(gl);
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
    if (n > 0 && GEB3D.fuer !== p) geb3dBauen(null);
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
      anzahl: GEB3D.anzahl, haeuser: GEB3D.haeuser, modus: GEB3D.modus, bauMs: GEB3D.bauMs, ladeMs: GEB3D.ladeMs,
      gebaeude: geb3dListe(P).length, pruef: GEB3D.pruef ? { ...GEB3D.pruef } : null,
    }),
    modus: geb3dModus,
  });
})();
