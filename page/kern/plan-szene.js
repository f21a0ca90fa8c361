// Building the plan: one array of lit, coloured triangles (nine floats per vertex: position,
// normal, colour) from the project, the selected line and the view settings, uploaded whole.

// Grows by doubling and is reused between builds: a large site has millions of floats.
let netzDaten = new Float32Array(1 << 18);
let netzN = 0;

function netzPlatz(k) {
  if (netzN + k <= netzDaten.length) return;
  let neu = netzDaten.length * 2;
  while (neu < netzN + k) neu *= 2;
  const d = new Float32Array(neu);
  d.set(netzDaten.subarray(0, netzN));
  netzDaten = d;
}

function netzV9(px, py, pz, nx, ny, nz, r, g, b) {
  if (netzN + 9 > netzDaten.length) netzPlatz(9);
  const d = netzDaten;
  let i = netzN;
  d[i++] = px; d[i++] = py; d[i++] = pz;
  d[i++] = nx; d[i++] = ny; d[i++] = nz;
  d[i++] = r; d[i++] = g; d[i++] = b;
  netzN = i;
}

// One vertex; the sink that modules get as `v`.
function netzV(p, n, c) {
  netzV9(p[0], p[1], p[2], n[0], n[1], n[2], c[0], c[1], c[2]);
}

// A quad a-b-c-d as the triangles (a, b, c) and (a, c, d), each corner with its own normal.
function netzQuad(a, b, c, d, na, nb, nc, nd, col) {
  netzV(a, na, col); netzV(b, nb, col); netzV(c, nc, col);
  netzV(a, na, col); netzV(c, nc, col); netzV(d, nd, col);
}

// Side surface of a cylinder from a to b, smooth shaded, without caps.
function netzCyl(a, b, r, col, sides = 14) {
  const t = unit(sub(b, a));
  const ref = Math.abs(t[2]) > 0.9 ? [1, 0, 0] : [0, 0, 1];
  const u = unit(cross(t, ref));
  const w = cross(t, u);
  for (let k = 0; k < sides; k++) {
    const wa = 2 * Math.PI * k / sides;
    const wb = 2 * Math.PI * (k + 1) / sides;
    const na = add(mul(u, Math.cos(wa)), mul(w, Math.sin(wa)));
    const nb = add(mul(u, Math.cos(wb)), mul(w, Math.sin(wb)));
    const a1 = add(a, mul(na, r));
    const a2 = add(a, mul(nb, r));
    const b1 = add(b, mul(na, r));
    const b2 = add(b, mul(nb, r));
    netzV(a1, na, col); netzV(b1, na, col); netzV(b2, nb, col);
    netzV(a1, na, col); netzV(b2, nb, col); netzV(a2, nb, col);
  }
}

function netzLine(points, r, col) {
  for (let i = 0; i + 1 < points.length; i++) netzCyl(points[i], points[i + 1], r, col, 6);
}

function netzBall(m, r, col, n = 10) {
  const d = (a, b) => {
    const th = Math.PI * a / n;
    const ph = 2 * Math.PI * b / n;
    return [Math.sin(th) * Math.cos(ph), Math.sin(th) * Math.sin(ph), Math.cos(th)];
  };
  const pos = (q) => add(m, mul(q, r));
  for (let i = 0; i < n; i++) {
    for (let j = 0; j < n; j++) {
      const q0 = d(i, j);
      const q1 = d(i + 1, j);
      const q2 = d(i + 1, j + 1);
      const q3 = d(i, j + 1);
      netzQuad(pos(q0), pos(q1), pos(q2), pos(q3), q0, q1, q2, q3, col);
    }
  }
}

function aussenRadius(r) {
  return r + Math.max(0.008, 0.13 * r);
}

// Ring stations of one tube section: its ends and nine stations through every bend inside it.
function ringStationen(b, s0, s1) {
  const st = [s0, s1];
  for (let i = 1; i + 1 < b.pts.length; i++) {
    const rho = b.rad[i];
    if (rho < 0.000001) continue;
    for (let k = -4; k <= 4; k++) {
      const s = (b.cum[i] + rho * k / 4) / b.G * b.L;
      if (s > s0 && s < s1) st.push(s);
    }
  }
  return ohneDoppelte(st);
}

function ohneDoppelte(zahlen) {
  return zahlen.sort((a, b) => a - b).filter((x, i, a) => i === 0 || x !== a[i - 1]);
}

// The hollow tube of one line, in sections between the changes in force.
function rohrNetz(line, hell, ans) {
  const b = rohrBahn(line);
  const wirksame = wirksameWechsel(line);
  const w0 = ans.schnitt ? 0.22 * Math.PI : 0;
  const w1 = ans.schnitt ? 1.78 * Math.PI : 2 * Math.PI;
  const stationen = [0, b.L];
  for (const w of wirksame) {
    const s = Number(w.station);
    if (s > 0 && s < b.L) stationen.push(s);
  }
  const grenzen = ohneDoppelte(stationen);
  let oben = null;
  for (let q = 0; q + 1 < grenzen.length; q++) {
    const s0 = grenzen[q];
    const s1 = grenzen[q + 1];
    const z = rohrZustand(line, (s0 + s1) / 2, wirksame);
    const r = z.dn / 2000;
    const ra = aussenRadius(r);
    const [fa, fi] = rohrFarben(z.material);
    const ca = mul(fa, hell);
    const ci = mul(fi, hell);
    const ringe = ringStationen(b, s0, s1).map((s) => {
      const c = bahnPunkt(b, s);
      const ax = bahnAchsen(b, s, oben);
      oben = ax.oben;
      const n = [];
      const o = [];
      const i = [];
      for (let k = 0; k <= 20; k++) {
        const w = w0 + (w1 - w0) * k / 20;
        const nk = add(mul(ax.oben, Math.cos(w)), mul(ax.rechts, Math.sin(w)));
        n.push(nk);
        o.push(add(c, mul(nk, ra)));
        i.push(add(c, mul(nk, r)));
      }
      return { f: ax.f, n, o, i };
    });
    for (let j = 0; j + 1 < ringe.length; j++) {
      const A = ringe[j];
      const B = ringe[j + 1];
      for (let k = 0; k < 20; k++) {
        netzQuad(A.o[k], A.o[k + 1], B.o[k + 1], B.o[k], A.n[k], A.n[k + 1], B.n[k + 1], B.n[k], ca);
        netzQuad(B.i[k], B.i[k + 1], A.i[k + 1], A.i[k], B.n[k], B.n[k + 1], A.n[k + 1], A.n[k], ci);
      }
      if (ans.schnitt) {
        for (const k of [0, 20]) {
          const na = cross(A.f, A.n[k]);
          const nb = cross(B.f, B.n[k]);
          netzQuad(A.o[k], B.o[k], B.i[k], A.i[k], na, nb, nb, na, ci);
        }
      }
    }
    for (const R of [ringe[0], ringe[ringe.length - 1]]) {
      for (let k = 0; k < 20; k++) netzQuad(R.o[k], R.o[k + 1], R.i[k + 1], R.i[k], R.f, R.f, R.f, R.f, ca);
    }
  }
}

function flussPfeile(line, b, h, col) {
  const richtung = line.fliessrichtung;
  if (richtung !== 'mit' && richtung !== 'gegen') return;
  const n = Math.max(1, Math.round(b.L / 6));
  for (let q = 0; q < n; q++) {
    const s = b.L * (q + 0.5) / n;
    const a = bahnAchsen(b, s, null);
    const d = richtung === 'mit' ? a.f : mul(a.f, -1);
    const m = add(bahnPunkt(b, s), mul(a.oben, h + 0.12));
    const basis = sub(m, mul(d, 0.28));
    const spitze = add(m, mul(d, 0.28));
    netzCyl(sub(basis, mul(d, 0.3)), basis, 0.025, col, 6);
    const quer = cross(d, a.oben);
    for (let k = 0; k < 10; k++) {
      const wa = 2 * Math.PI * k / 10;
      const wb = 2 * Math.PI * (k + 1) / 10;
      const na = add(mul(a.oben, Math.cos(wa)), mul(quer, Math.sin(wa)));
      const nb = add(mul(a.oben, Math.cos(wb)), mul(quer, Math.sin(wb)));
      netzV(add(basis, mul(na, 0.09)), na, col);
      netzV(add(basis, mul(nb, 0.09)), nb, col);
      netzV(spitze, d, col);
    }
  }
}

function reviNetz(line, b, f, istSel, rohre) {
  const s = Number(f.station) || 0;
  const a = bahnAchsen(b, s, null);
  const c = bahnPunkt(b, s);
  const rho = rohrZustand(line, s).dn / 2000;
  const aussen = rohre ? aussenRadius(rho) : 0.03;
  const rs = Math.max(0.04, 0.8 * rho);
  const kopf = add(c, mul(a.oben, aussen + 0.13));
  const deckel = add(kopf, mul(a.oben, 0.03));
  const schaft = istSel ? [1, 0.84, 0.25] : [0.85, 0.7, 0.22];
  const rand = istSel ? [1, 0.93, 0.55] : [0.9, 0.8, 0.45];
  netzCyl(add(c, mul(a.oben, 0.6 * aussen)), kopf, rs, schaft, 12);
  netzCyl(kopf, deckel, 1.3 * rs, rand, 12);
  const randPunkt = (q) => {
    const w = 2 * Math.PI * q / 12;
    return add(deckel, mul(add(mul(a.f, Math.cos(w)), mul(a.rechts, Math.sin(w))), 1.3 * rs));
  };
  for (let q = 0; q < 12; q++) {
    netzV(deckel, a.oben, rand);
    netzV(randPunkt(q), a.oben, rand);
    netzV(randPunkt(q + 1), a.oben, rand);
  }
}

function schachtNetz(s) {
  const m = s.mitte;
  if (!Array.isArray(m)) return;
  const r = Number(s.radius) || 0;
  const oben = Number(m[2]) || 0;
  const unten = Number.isFinite(Number(s.sohle)) ? Number(s.sohle) : oben;
  const col = [0.7, 0.78, 0.85];
  for (const z of [oben, unten]) {
    const ring = [];
    for (let k = 0; k <= 32; k++) {
      const w = k * Math.PI / 16;
      ring.push([m[0] + r * Math.cos(w), m[1] + r * Math.sin(w), z]);
    }
    netzLine(ring, 0.025, col);
  }
  for (let k = 0; k < 8; k++) {
    const w = k * Math.PI / 4;
    const x = m[0] + r * Math.cos(w);
    const y = m[1] + r * Math.sin(w);
    netzCyl([x, y, unten], [x, y, oben], 0.015, col, 5);
  }
}

function leitungNetz(line, i, selIndex, ans) {
  const istSel = i === selIndex;
  const dn = Number(line.dn) || 150;
  const r = dn / 2000;
  const ra = aussenRadius(r);
  const b = rohrBahn(line);
  if (ans.rohre) {
    rohrNetz(line, istSel ? 1.25 : 0.82, ans);
  } else {
    netzLine(line.achse, istSel ? 0.035 : 0.02, istSel ? [0.33, 0.91, 0.82] : [0.4, 0.56, 0.71]);
  }
  const h = ans.rohre ? ra : 0.03;
  if (ans.schrift) flussPfeile(line, b, h, istSel ? [1, 1, 1] : [0.75, 0.82, 0.9]);
  for (const z of Array.isArray(line.abzweige) ? line.abzweige : []) {
    if (z && Array.isArray(z.basis) && Array.isArray(z.spitze)) {
      netzCyl(z.basis, z.spitze, ans.rohre ? 0.8 * r : 0.015, [0.34, 0.85, 0.94], 14);
    }
  }
  const markR = (ans.rohre ? ra : 0.03) * (istSel ? 1.5 : 1.25);
  const daten = planLinienDaten(line);
  for (const w of daten.wechsel) {
    netzBall(pointAt(line, w.station), markR, w.status === 'vorschlag' ? [1, 0.76, 0.42] : [0.27, 0.89, 0.71], 8);
  }
  const feststellungen = Array.isArray(line.feststellungen) ? line.feststellungen.filter((f) => f && typeof f === 'object') : [];
  for (const f of daten.revi) reviNetz(line, b, f, istSel, ans.rohre);
  if (ans.modus === 'sanierung' && typeof massnNetz === 'function') massnNetz(line, netzV);
  if (ans.modus === 'schaden' && ans.symbole) {
    for (const f of feststellungen) {
      const col = typeof schadenFarbe === 'function' ? schadenFarbe(f) : KIND[f.code];
      if (!col) continue;
      const groesse = r * (uhrStunde(f) !== null ? 0.9 : 1.9) * (istSel ? 1 : 0.6) * (f.klasse ? 1.15 : 1);
      netzBall(markerPos(line, f, h), groesse, col, istSel ? 8 : 6);
    }
  }
}

function buildMesh() {
  const p = planProjekt();
  netzN = 0;
  planLinienCache = new WeakMap();
  if (p) {
    const ans = planANS();
    const selIndex = typeof sel === 'number' ? sel : 0;
    for (const umriss of Array.isArray(p.gebaeude) ? p.gebaeude : []) {
      if (Array.isArray(umriss)) netzLine(umriss, 0.05, [0.55, 0.63, 0.72]);
    }
    for (const s of Array.isArray(p.schaechte) ? p.schaechte : []) if (s) schachtNetz(s);
    if (typeof geschossNetz === 'function') geschossNetz(netzLine, netzCyl);
    p.leitungen.forEach((line, i) => leitungNetz(line, i, selIndex, ans));
  }
  vertCount = netzN / 9;
  if (gl) {
    gl.bindBuffer(gl.ARRAY_BUFFER, buf);
    gl.bufferData(gl.ARRAY_BUFFER, netzDaten.subarray(0, netzN), gl.STATIC_DRAW);
  }
}
