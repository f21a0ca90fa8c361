'use strict';
// Interior view: the inspection workplace laid over the whole window, with the line's video on
// the left and a schematic pipe seen from inside on the right, coupled by time anchors.
//
// The file has three parts:
//   1. time anchors and the pipe's marks and colours: pure functions of project records,
//      also loaded by node's test runner (nothing below touches the page before part 2);
//   2. the workplace: state `I`, surface, inputs, frame loop, heads-up display, bar, detail;
//   3. the pipe: its own WebGL context, mesh and frame.
// Planned rehabilitation measures reach the view only through `massnahmenVon` and the other
// measure helpers; the preview of the rehabilitation work plugs in at the places marked
// "Sanierungsvorschau".

(function (global) {
  // ------------------------------------------------------------------ 1. pure logic

  const EPS = 0.000001;

  function zahl(v) {
    return typeof v === 'number' ? v : (v == null || v === '' ? NaN : Number(v));
  }

  function ersterVideo(l) {
    return l && Array.isArray(l.videos) && l.videos[0] && typeof l.videos[0] === 'object' ? l.videos[0] : null;
  }

  function synchronisation(l) {
    const v = ersterVideo(l);
    const s = v && v.synchronisation;
    return s && typeof s === 'object' ? s : {};
  }

  function gespeicherteAnker(l) {
    const a = synchronisation(l).anker;
    return Array.isArray(a) ? a : [];
  }

  // The station where the line's scale ends: its inspection length, else the axis length.
  function laengeVon(l) {
    const L = zahl(l && l.inspektionslaenge);
    if (L > 0) return L;
    const pts = l && Array.isArray(l.achse) ? l.achse : [];
    let g = 0;
    for (let i = 1; i < pts.length; i++) {
      g += Math.hypot(pts[i][0] - pts[i - 1][0], pts[i][1] - pts[i - 1][1], pts[i][2] - pts[i - 1][2]);
    }
    return g;
  }

  function bestaetigt(l) {
    return ersterVideo(l) !== null && synchronisation(l).status === 'bestaetigt' && gespeicherteAnker(l).length >= 2;
  }

  function xmlAnker(l) {
    const liste = l && Array.isArray(l.feststellungen) ? l.feststellungen : [];
    const punkte = [];
    for (const e of liste) {
      if (!e || e.xmlZeitSek == null) continue;
      const meter = zahl(e.station);
      const zeit = zahl(e.xmlZeitSek);
      if (!Number.isFinite(meter) || !Number.isFinite(zeit)) continue;
      punkte.push({ meter, zeit });
    }
    punkte.sort((a, b) => a.zeit - b.zeit || a.meter - b.meter);
    return punkte.filter((p, i) => i === 0 || p.zeit !== punkte[i - 1].zeit);
  }

  function kopplung(l) {
    if (!ersterVideo(l)) return null;
    if (bestaetigt(l)) return { art: 'bestaetigt', anker: gespeicherteAnker(l) };
    const xml = xmlAnker(l);
    return xml.length >= 2 ? { art: 'xml', anker: xml } : null;
  }

  // Piecewise-linear value over pairs [x, y] sorted by x, extrapolated along the end segments.
  function umrechnen(paare, x) {
    if (!paare || paare.length < 2) return undefined;
    let i = 1;
    while (i < paare.length - 1 && x > paare[i][0]) i++;
    const [x0, y0] = paare[i - 1];
    const [x1, y1] = paare[i];
    if (Math.abs(x1 - x0) < EPS) return y0;
    return y0 + (x - x0) * (y1 - y0) / (x1 - x0);
  }

  // Support points as numbers; an anchor that is not two finite numbers cannot place anything.
  function paareAus(anker, x, y) {
    const out = [];
    for (const a of anker) {
      if (!a) continue;
      const px = zahl(a[x]);
      const py = zahl(a[y]);
      if (Number.isFinite(px) && Number.isFinite(py)) out.push([px, py]);
    }
    return out;
  }

  function zeitFuer(l, m, nurBestaetigt) {
    const k = kopplung(l);
    if (!k || (nurBestaetigt && k.art !== 'bestaetigt')) return undefined;
    const x = zahl(m);
    if (!Number.isFinite(x)) return undefined;
    const sortiert = paareAus(k.anker, 'meter', 'zeit').sort((a, b) => a[0] - b[0] || a[1] - b[1]);
    // At one metre the earliest time counts: the moment the camera arrives there.
    const paare = [];
    for (const p of sortiert) {
      if (paare.length && !(p[0] > paare[paare.length - 1][0] + EPS)) continue;
      paare.push(p);
    }
    if (paare.length < 2) return undefined;
    let t;
    if (k.art === 'xml' && x <= paare[0][0]) t = paare[0][1];
    else if (k.art === 'xml' && x >= paare[paare.length - 1][0]) t = paare[paare.length - 1][1];
    else t = umrechnen(paare, x);
    return t < 0 ? 0 : t;
  }

  function meterFuer(l, t) {
    const k = kopplung(l);
    if (!k) return undefined;
    const x = zahl(t);
    if (!Number.isFinite(x)) return undefined;
    const paare = paareAus(k.anker, 'zeit', 'meter').sort((a, b) => a[0] - b[0] || a[1] - b[1]);
    if (paare.length < 2) return undefined;
    let m;
    if (k.art === 'xml' && x <= paare[0][0]) m = paare[0][1];
    else if (k.art === 'xml' && x >= paare[paare.length - 1][0]) m = paare[paare.length - 1][1];
    else m = umrechnen(paare, x);
    const L = laengeVon(l);
    return m < 0 ? 0 : m > L ? L : m;
  }

  // A video time as mm:ss.
  function zeit(t) {
    const x = zahl(t);
    if (!Number.isFinite(x)) return '–';
    const min = Math.floor(x / 60);
    const sek = Math.floor(((x % 60) + 60) % 60);
    return String(min).padStart(2, '0') + ':' + String(sek).padStart(2, '0');
  }

  // ---- Sanierungsvorschau, pure part: preview kinds, work steps, timing and the geometry of
  // the preview's parts. `k` is the preview's view of the line (see sanKontext in part 2):
  // path `b` and length `L`, `pt(s)`, `fr(s, oben)`, diameters `dnStart`/`dnWechsel`, the
  // connection marks `loecher`, the line's measures `liste` in execution order, the progress
  // map `p`, the preview time `zeit`, `hexFarbe` and `meter`.

  const SAN_ARTEN = ['ohne', 'kurz', 'bogen', 'strecke', 'abzweig'];

  // Ends of the work steps of each kind, as progress values.
  const SAN_STUFEN = {
    kurz: [0.35, 0.55, 0.7, 0.8, 1],
    bogen: [0.35, 0.55, 0.7, 0.8, 1],
    strecke: [0.85, 1],
    abzweig: [0.3, 0.4, 0.85, 1],
    ohne: [1],
  };

  function sanArt(m) {
    const v = m && m.vorschau;
    if (typeof v === 'string' && SAN_ARTEN.includes(v)) return v;
    const typ = m && typeof m.typ === 'string' ? m.typ : '';
    if (typ === 'Streckenliner') return 'strecke';
    if (typ === 'Kurzliner') return 'kurz';
    if (typ === 'Bogenliner') return 'bogen';
    if (typ.startsWith('Abzweig')) return 'abzweig';
    return 'ohne';
  }

  // Seconds a measure plays at tempo 1.
  function sanDauer(m) {
    const art = sanArt(m);
    if (art === 'kurz') return 9;
    if (art === 'bogen') return 10;
    if (art === 'abzweig') return 8;
    if (art === 'strecke') {
      const d = 5 + 0.45 * ((zahl(m.bis) || 0) - (zahl(m.von) || 0));
      return Math.min(22, Math.max(6, d));
    }
    return 2.5;
  }

  // The end of the work step that follows progress t: the first step end more than a hair above.
  function sanStufeEnde(m, t) {
    for (const e of SAN_STUFEN[sanArt(m)]) if (e > t + 0.002) return e;
    return 1;
  }

  function sitzt(m, t) {
    const art = sanArt(m);
    if (art === 'strecke') return t >= 0.85;
    return (art === 'kurz' || art === 'bogen') && t >= 0.55;
  }

  function fortschrittVon(p, m) {
    const x = p.get(String(m.id));
    return typeof x === 'number' ? x : 0;
  }

  function glatt(u) {
    const x = u < 0 ? 0 : u > 1 ? 1 : u;
    return x * x * (3 - 2 * x);
  }

  function mix(a, b, u) {
    const x = u < 0 ? 0 : u > 1 ? 1 : u;
    if (typeof a === 'number') return a + (b - a) * x;
    return [a[0] + (b[0] - a[0]) * x, a[1] + (b[1] - a[1]) * x, a[2] + (b[2] - a[2]) * x];
  }

  // How far the camera stays from the work in a narrow pipe and still shows something.
  function nahAbstand(r) {
    return Math.max(0.18, 3 * r);
  }

  function linerFarbe(c) {
    return [0.6 * c[0] + 0.36, 0.6 * c[1] + 0.368, 0.6 * c[2] + 0.38];
  }

  // A liner's shading: its full colour at the ends, thin rings every 10 cm, lit from above.
  function linerTon(m, c) {
    const von = zahl(m.von);
    const bis = zahl(m.bis);
    const lc = linerFarbe(c);
    // one colour record per liner, overwritten per quad: the tube copies it at once
    const f3 = [0, 0, 0];
    return (s, w) => {
      if (Math.abs(s - von) <= 0.03 || Math.abs(s - bis) <= 0.03) return c;
      let f = 0.8 + 0.2 * Math.cos(w);
      if (((s % 0.1) + 0.1) % 0.1 < 0.012) f *= 0.9;
      f3[0] = lc[0] * f;
      f3[1] = lc[1] * f;
      f3[2] = lc[2] * f;
      return f3;
    };
  }

  function radiusBei(k, s) {
    let dn = k.dnStart;
    for (const w of k.dnWechsel) {
      if (zahl(w.station) > s + 0.0000001) break;
      const v = zahl(w.wert);
      if (v > 0) dn = v;
    }
    return dn / 2000;
  }

  // Later liners lie inside earlier ones.
  function linerRadius(k, m, s) {
    const i = k.liste.indexOf(m);
    return radiusBei(k, s) - 0.004 - 0.0025 * Math.max(0, i);
  }

  // Where a connection measure works: the nearest connection mark within 0.35 m, else the
  // crown at the measure's station with an assumed opening of 5 cm.
  function abzweigLage(k, st) {
    let best = null;
    for (const mk of k.loecher) {
      if (!best || Math.abs(mk.st - st) < Math.abs(best.st - st)) best = mk;
    }
    if (best && Math.abs(best.st - st) < 0.35) return { st: best.st, a: best.a0, rr: best.rr, bekannt: true };
    return { st, a: 0, rr: 0.05, bekannt: false };
  }

  function loecherFertig(k) {
    const out = [];
    for (const m of k.liste) {
      if (sanArt(m) === 'abzweig' && fortschrittVon(k.p, m) >= 1) out.push(abzweigLage(k, zahl(m.von)));
    }
    return out;
  }

  // The stretch round the connection the robot works at, which the moving parts draw while the
  // opening grows. Centred on the connection rather than the measure's station, which may lie
  // up to 0.35 m beside it: else the edge of a wide opening would stay covered until the end.
  function fraesFenster(k, aktiv) {
    if (!aktiv || sanArt(aktiv) !== 'abzweig') return null;
    const st = abzweigLage(k, zahl(aktiv.von)).st;
    return [st - 0.4, st + 0.4];
  }

  function fertigKennung(k, aktiv) {
    const liste = k.liste.map((m) => [m.id, sitzt(m, fortschrittVon(k.p, m)), m.von, m.bis, m.farbe]);
    return JSON.stringify([liste, loecherFertig(k), fraesFenster(k, aktiv)]);
  }

  function v3(a, b, s) {
    return [a[0] + b[0] * s, a[1] + b[1] * s, a[2] + b[2] * s];
  }

  function kreuz(a, b) {
    return [a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]];
  }

  function einheit(a) {
    const n = Math.hypot(a[0], a[1], a[2]) || 1;
    return [a[0] / n, a[1] / n, a[2] / n];
  }

  // Vertex data that grows as parts are added: `d` holds `n` floats, nine per vertex.
  function ausgabe(platz) {
    return { d: new Float32Array(platz || 9 * 4096), n: 0 };
  }

  function daten(aus) {
    return aus.d.subarray(0, aus.n);
  }

  // Room for one more vertex: the array doubles when full.
  function platz(aus) {
    if (aus.n + 9 > aus.d.length) {
      const d = new Float32Array(2 * aus.d.length);
      d.set(aus.d);
      aus.d = d;
    }
    return aus.d;
  }

  function punkt(aus, p, n, c) {
    const d = platz(aus);
    const o = aus.n;
    d[o] = p[0]; d[o + 1] = p[1]; d[o + 2] = p[2];
    d[o + 3] = n[0]; d[o + 4] = n[1]; d[o + 5] = n[2];
    d[o + 6] = c[0]; d[o + 7] = c[1]; d[o + 8] = c[2];
    aus.n = o + 9;
  }

  // cos and sin of the ring angles 2π j / N, per segment count
  const KREISE = new Map();
  function kreis(N) {
    let c = KREISE.get(N);
    if (!c) {
      c = { cs: new Float64Array(N + 1), sn: new Float64Array(N + 1) };
      for (let j = 0; j <= N; j++) {
        c.cs[j] = Math.cos((2 * Math.PI * j) / N);
        c.sn[j] = Math.sin((2 * Math.PI * j) / N);
      }
      KREISE.set(N, c);
    }
    return c;
  }

  // Point j of a ring (six floats each: position, normal) as one vertex in colour c.
  function ringPunkt(aus, R, j, c) {
    const d = platz(aus);
    const o = aus.n;
    const i = 6 * j;
    d[o] = R[i]; d[o + 1] = R[i + 1]; d[o + 2] = R[i + 2];
    d[o + 3] = R[i + 3]; d[o + 4] = R[i + 4]; d[o + 5] = R[i + 5];
    d[o + 6] = c[0]; d[o + 7] = c[1]; d[o + 8] = c[2];
    aus.n = o + 9;
  }

  // A tube following the path from `von` to `bis`; `radFn(s)` its radius, `col` a colour or a
  // shading function (s, w). Options: N segments, ring step ds, openings left out (st, a, rr),
  // tief: lowered along the frame's `oben` (a hose on the sole).
  function rohrStueck(k, aus, von, bis, radFn, col, opt) {
    const o = opt || {};
    const N = o.N || 24;
    const ds = o.ds || 0.04;
    const tief = o.tief || 0;
    const loecher = o.loecher || [];
    const a = Math.max(0, von);
    const e = Math.min(k.L, bis);
    if (!(e - a >= 0.004)) return;
    const st = [a];
    for (let j = Math.ceil(a / ds); j * ds < e - 0.001; j++) if (j * ds > a + 0.001) st.push(j * ds);
    st.push(e);
    const ton = typeof col === 'function' ? col : null;
    const { cs, sn } = kreis(N);
    let A = new Float64Array(6 * (N + 1));
    let B = new Float64Array(6 * (N + 1));
    let oben = null;
    for (let i = 0; i < st.length; i++) {
      const s = st[i];
      const ax = k.fr(s, oben);
      oben = ax.oben;
      const p = k.pt(s);
      const r = radFn(s);
      const ob = ax.oben;
      const re = ax.rechts;
      for (let j = 0; j <= N; j++) {
        const q = 6 * j;
        for (let x = 0; x < 3; x++) {
          const d = ob[x] * cs[j] + re[x] * sn[j];
          B[q + x] = p[x] - ob[x] * tief + d * r;
          B[q + 3 + x] = d;
        }
      }
      if (i > 0) {
        const sm = (st[i - 1] + s) / 2;
        const rm = radFn(sm);
        for (let j = 0; j < N; j++) {
          const w = (2 * Math.PI * (j + 0.5)) / N;
          let offen = false;
          for (const l of loecher) {
            if (Math.hypot(sm - l.st, wdiff(w, l.a) * rm) < l.rr) { offen = true; break; }
          }
          if (offen) continue;
          const f = ton ? ton(sm, w) : col;
          ringPunkt(aus, A, j, f); ringPunkt(aus, B, j, f); ringPunkt(aus, B, j + 1, f);
          ringPunkt(aus, A, j, f); ringPunkt(aus, B, j + 1, f); ringPunkt(aus, A, j + 1, f);
        }
      }
      const t = A;
      A = B;
      B = t;
    }
  }

  // A straight rod from p0 to p1 with closed ends.
  function stab(aus, p0, p1, rad, col, N) {
    const n = N || 8;
    const t = einheit([p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]]);
    const ref = Math.abs(t[2]) > 0.9 ? [1, 0, 0] : [0, 0, 1];
    const u = einheit(kreuz(t, ref));
    const v = kreuz(t, u);
    for (let j = 0; j < n; j++) {
      const w0 = (2 * Math.PI * j) / n;
      const w1 = (2 * Math.PI * (j + 1)) / n;
      const d0 = v3(v3([0, 0, 0], u, Math.cos(w0)), v, Math.sin(w0));
      const d1 = v3(v3([0, 0, 0], u, Math.cos(w1)), v, Math.sin(w1));
      const a0 = v3(p0, d0, rad);
      const a1 = v3(p0, d1, rad);
      const b0 = v3(p1, d0, rad);
      const b1 = v3(p1, d1, rad);
      punkt(aus, a0, d0, col); punkt(aus, b0, d0, col); punkt(aus, b1, d1, col);
      punkt(aus, a0, d0, col); punkt(aus, b1, d1, col); punkt(aus, a1, d1, col);
      punkt(aus, p0, t, col); punkt(aus, a1, t, col); punkt(aus, a0, t, col);
      punkt(aus, p1, t, col); punkt(aus, b0, t, col); punkt(aus, b1, t, col);
    }
  }

  // The sitting liners: each sitting measure's range, the milling window cut out, the finished
  // openings left out.
  function fertigDaten(k, aktiv) {
    const aus = ausgabe();
    const fenster = fraesFenster(k, aktiv);
    const loecher = loecherFertig(k);
    for (const m of k.liste) {
      if (!sitzt(m, fortschrittVon(k.p, m))) continue;
      const von = zahl(m.von);
      const bis = zahl(m.bis);
      const teile = [];
      if (fenster && fenster[0] < bis && fenster[1] > von) {
        teile.push([von, Math.min(bis, fenster[0])], [Math.max(von, fenster[1]), bis]);
      } else {
        teile.push([von, bis]);
      }
      const ton = linerTon(m, k.hexFarbe(m.farbe));
      for (const [a, e] of teile) {
        if (e > a) rohrStueck(k, aus, a, e, (s) => linerRadius(k, m, s), ton, { loecher });
      }
    }
    return daten(aus);
  }

  const DUNKEL = [0.17, 0.18, 0.2];
  const SCHLAUCH = [0.1, 0.1, 0.11];
  const ORANGE = [0.9, 0.52, 0.12];

  // The packer setting a sleeve (short and bend liners).
  function bildPacker(k, m, t, aus, art) {
    const von = zahl(m.von);
    const bis = zahl(m.bis);
    const mid = (von + bis) / 2;
    const r = radiusBei(k, mid);
    const len = Math.max(0.2, bis - von);
    const pl = len + 0.16;
    const camFest = Math.max(0.05, von - 0.08 - nahAbstand(r));
    const camStart = Math.max(0.05, camFest - 0.8);
    const start = camStart + nahAbstand(r) + pl / 2;
    const packer = art === 'bogen' ? 'Flexibler Packer' : 'Packer';
    const liner = m.vorschau ? String(m.typ ?? '') : art === 'bogen' ? 'Bogenliner' : 'Kurzliner';
    let c = mid;
    let rad = r - 0.008;
    let cam = camFest;
    let text;
    if (t < 0.35) {
      const u = glatt(t / 0.35);
      c = mix(start, mid, u);
      cam = mix(camStart, camFest, u);
      rad = 0.55 * r;
      text = packer + ' mit getränkter Manschette fährt ein';
    } else if (t < 0.55) {
      rad = mix(0.55 * r, r - 0.008, glatt((t - 0.35) / 0.2));
      text = packer + ' wird aufgeblasen – die Manschette legt sich an die Rohrwand';
    } else if (t < 0.7) {
      text = 'Aushärten – der ' + liner + ' verklebt mit der Rohrwand, die Schäden darunter sind überdeckt';
    } else if (t < 0.8) {
      rad = mix(r - 0.008, 0.5 * r, glatt((t - 0.7) / 0.1));
      text = packer + ' wird entlastet';
    } else {
      const u = glatt((t - 0.8) / 0.2);
      cam = mix(camFest, camStart, u);
      c = mix(mid, start, u);
      rad = 0.5 * r;
      text = packer + ' fährt zurück – der ' + liner + ' sitzt';
    }
    const pv = Math.max(0.01, c - pl / 2);
    const pb = Math.min(k.L - 0.01, c + pl / 2);
    rohrStueck(k, aus, pv, pb, (s) => rad * Math.min(1, 0.5 + 0.5 * Math.min(s - pv, pb - s) / 0.05), DUNKEL, { N: 20, ds: 0.03 });
    stab(aus, k.pt(pv), k.pt(pv + 0.004), 0.5 * rad, DUNKEL);
    stab(aus, k.pt(pb - 0.004), k.pt(pb), 0.5 * rad, DUNKEL);
    rohrStueck(k, aus, cam + 0.1, pv, () => 0.008, SCHLAUCH, { N: 8, ds: 0.1, tief: r - 0.014 });
    if (t < 0.55) {
      const lc = linerFarbe(k.hexFarbe(m.farbe));
      rohrStueck(k, aus, c - len / 2, c + len / 2, () => rad + 0.004, lc, { N: 20, ds: 0.03 });
    }
    return { cam, text };
  }

  // A long liner inverted through the line.
  function bildStrecke(k, m, t, aus) {
    const von = zahl(m.von);
    const bis = zahl(m.bis);
    const front = von + (bis - von) * Math.min(1, t / 0.85);
    let cam = front - Math.max(0.25, 3.3 * radiusBei(k, front));
    cam = Math.min(k.L - 0.05, Math.max(Math.min(von + 0.05, k.L - 0.05), cam));
    if (t >= 0.85) return { cam, text: 'Der Liner härtet aus – neue, glatte Rohrwand. Anschlüsse sind zunächst überdeckt.' };
    const c = k.hexFarbe(m.farbe);
    rohrStueck(k, aus, Math.max(von, cam - 0.7), front, (s) => linerRadius(k, m, s), linerTon(m, c), { N: 24, ds: 0.04 });
    const r = linerRadius(k, m, front);
    const lc = linerFarbe(c);
    const kopf = [Math.min(1, lc[0] * 1.15), Math.min(1, lc[1] * 1.15), Math.min(1, lc[2] * 1.15)];
    rohrStueck(k, aus, front, front + 0.14, (s) => r * (1 - 0.62 * glatt((s - front) / 0.14)), kopf, { ds: 0.02 });
    if (front + 0.145 < k.L) stab(aus, k.pt(front + 0.14), k.pt(front + 0.145), 0.38 * r, kopf);
    const was = m.vorschau ? String(m.typ ?? '') + ' wird eingebracht' : 'Schlauchliner wird eingestülpt';
    return { cam, text: was + ' – ' + k.meter(front - von) + ' von ' + k.meter(bis - von) };
  }

  // A milling robot reopening a connection.
  function bildAbzweig(k, m, t, aus) {
    const a = abzweigLage(k, zahl(m.von));
    const st = a.st;
    const r = radiusBei(k, st);
    const cam = Math.max(0.05, st - nahAbstand(r) - 0.2);
    const park = cam + 0.1;
    const ziel = Math.max(park, st - 0.17);
    const liner = k.liste.filter((x) => sitzt(x, fortschrittVon(k.p, x)) && zahl(x.von) <= st && zahl(x.bis) >= st);
    let stunde = Math.round((a.a / (2 * Math.PI)) * 12) % 12;
    if (stunde === 0) stunde = 12;
    let cS = ziel;
    let arm = 1;
    let fraest = false;
    let text;
    if (t < 0.3) {
      cS = mix(park, ziel, glatt(t / 0.3));
      arm = 0;
      text = 'Fräsroboter fährt zum Anschluss';
    } else if (t < 0.4) {
      arm = glatt((t - 0.3) / 0.1);
      text = 'Fräskopf wird ausgerichtet (' + stunde + ' Uhr' + (a.bekannt ? '' : ', Lage angenommen') + ')';
    } else if (t < 0.85) {
      fraest = true;
      text = liner.length ? 'Der Liner wird am Anschluss aufgefräst' : 'Der Anschluss wird nachgefräst (an dieser Stelle liegt kein Liner)';
    } else {
      const u = glatt((t - 0.85) / 0.15);
      cS = mix(ziel, park, u);
      arm = 1 - u;
      text = 'Der Anschluss ist wieder offen – der Roboter fährt zurück';
    }
    // the sitting liners inside the milling window, with the opening as far as it is milled
    const offen = a.rr * Math.min(1, Math.max(0, (t - 0.4) / 0.45));
    const fenster = fraesFenster(k, m);
    const loecher = loecherFertig(k);
    if (offen > 0) loecher.push({ st, a: a.a, rr: offen });
    for (const x of k.liste) {
      if (!sitzt(x, fortschrittVon(k.p, x))) continue;
      const v = Math.max(zahl(x.von), fenster[0]);
      const b = Math.min(zahl(x.bis), fenster[1]);
      if (b > v) rohrStueck(k, aus, v, b, (s) => linerRadius(k, x, s), linerTon(x, k.hexFarbe(x.farbe)), { loecher });
    }
    // the robot
    const koerper = (s) => 0.3 * r * Math.min(1, 0.6 + 0.4 * Math.min(s - (cS - 0.1), cS + 0.1 - s) / 0.03);
    rohrStueck(k, aus, cS - 0.1, cS + 0.1, koerper, ORANGE, { N: 14, ds: 0.02, tief: 0.5 * r });
    const unten = (s) => {
      const ax = k.fr(s);
      return v3(k.pt(s), ax.oben, -0.5 * r);
    };
    stab(aus, unten(cS - 0.1), unten(cS - 0.096), 0.18 * r, ORANGE);
    stab(aus, unten(cS + 0.096), unten(cS + 0.1), 0.18 * r, ORANGE);
    // the arm and the milling head
    const fs = k.fr(st);
    const dirH = v3(v3([0, 0, 0], fs.oben, Math.cos(a.a)), fs.rechts, Math.sin(a.a));
    const H = v3(k.pt(st), dirH, r - 0.012);
    const e1 = fs.f;
    const e2 = kreuz(dirH, e1);
    const fa = k.fr(cS + 0.1);
    const fuss = v3(k.pt(cS + 0.1), fa.oben, -0.5 * r);
    const ruhe = v3(fuss, fa.f, 0.08);
    let spitze = mix(ruhe, H, arm);
    if (fraest) {
      const phi = 7 * k.zeit;
      spitze = v3(H, v3(v3([0, 0, 0], e1, Math.cos(phi)), e2, Math.sin(phi)), 0.9 * offen);
    }
    stab(aus, fuss, spitze, 0.007, [0.75, 0.76, 0.78]);
    stab(aus, v3(spitze, dirH, -0.016), v3(spitze, dirH, 0.004), 0.011, [0.6, 0.6, 0.62]);
    for (let j = 0; j < 4; j++) {
      const beta = 25 * k.zeit + (j * Math.PI) / 2;
      stab(aus, spitze, v3(spitze, v3(v3([0, 0, 0], e1, Math.cos(beta)), e2, Math.sin(beta)), 0.018), 0.004, [1, 0.85, 0.3], 5);
    }
    if (fraest) {
      const span = liner.length ? linerFarbe(k.hexFarbe(liner[0].farbe)) : [0.8, 0.7, 0.5];
      for (let j = 0; j < 12; j++) {
        const alter = (((1.6 * k.zeit + j / 12) % 1) + 1) % 1;
        let q = v3(H, dirH, -(0.02 + 0.1 * alter));
        q = v3(q, fs.oben, -0.22 * alter * alter);
        q = v3(q, e1, Math.sin(2.4 * j) * 0.06 * alter);
        stab(aus, q, v3(q, e1, 0.008), 0.004, span, 4);
      }
    }
    return { cam, text };
  }

  // Draws the moving parts of measure m at progress t into `aus`; gives the camera station and
  // the step text.
  function sanBild(k, m, t, aus) {
    const art = sanArt(m);
    if (art === 'kurz' || art === 'bogen') return bildPacker(k, m, t, aus, art);
    if (art === 'strecke') return bildStrecke(k, m, t, aus);
    if (art === 'abzweig') return bildAbzweig(k, m, t, aus);
    const von = zahl(m.von) || 0;
    return {
      cam: Math.max(0.05, von - nahAbstand(radiusBei(k, von)) - 0.1),
      text: String(m.typ ?? '') + ': Für dieses Verfahren gibt es noch keine Animation.',
    };
  }

  // ---- the preview's course, on the state S (see SAN in part 2) and the line's measures

  // Starts playing `ids`, the measures in `schonFertig` counted as done.
  function sanBeginne(S, ids, schonFertig) {
    S.p = new Map(schonFertig.map((id) => [String(id), 1]));
    S.queue = ids.map(String);
    S.pause = false;
    S.modus = 'spielt';
    S.aktiv = null;
  }

  // Takes the next measure from the queue; false when the queue is used up (the preview ends
  // showing the line as carried out so far).
  function sanNaechste(S) {
    if (!S.queue.length) {
      S.aktiv = null;
      S.modus = 'nachher';
      S.text = 'Fertig – so sieht die Leitung nach der Sanierung aus.';
      return false;
    }
    S.aktiv = S.queue.shift();
    S.p.set(S.aktiv, 0);
    S.kamNeu = true;
    return true;
  }

  // The course of one frame of dt seconds: the playing measure and its progress afterwards,
  // or null when the preview does not lead this frame.
  function sanVoran(S, liste, dt) {
    if (S.modus !== 'spielt') return null;
    let m = liste.find((x) => String(x.id) === S.aktiv);
    if (!m) {
      sanNaechste(S);
      return S.modus === 'spielt' ? { m: null } : null;
    }
    S.zeit += dt;
    if (!S.pause) {
      const t = Math.min(1, fortschrittVon(S.p, m) + (dt * S.tempo) / sanDauer(m));
      S.p.set(S.aktiv, t);
      if (t >= 1) {
        if (!sanNaechste(S)) return null;
        m = liste.find((x) => String(x.id) === S.aktiv);
        if (!m) return { m: null };
      }
    }
    return { m, t: fortschrittVon(S.p, m) };
  }

  // "⏭ Schritt": to the end of the playing work step, paused; at the end of a measure the next
  // one starts paused at 0.
  function sanSpringe(S, liste) {
    if (S.modus !== 'spielt' || S.aktiv == null) return false;
    const m = liste.find((x) => String(x.id) === S.aktiv);
    if (!m) return false;
    const e = sanStufeEnde(m, fortschrittVon(S.p, m));
    S.pause = true;
    S.kamNeu = true;
    if (e >= 1) {
      S.p.set(S.aktiv, 1);
      sanNaechste(S);
    } else {
      S.p.set(S.aktiv, e);
    }
    return true;
  }

  // Observations that only record where the inspection began or ended, or a remark: neither
  // listed nor marked in the pipe.
  const OHNE_MARKE = new Set(['BCD', 'BCE', 'BDC', 'BDE']);

  function gelistet(e) {
    return !!e && !OHNE_MARKE.has(e.code);
  }

  function winkel(h) {
    return ((((h % 12) + 12) % 12) / 12) * 2 * Math.PI;
  }

  function wdiff(a, b) {
    let d = (a - b) % (2 * Math.PI);
    if (d > Math.PI) d -= 2 * Math.PI;
    if (d < -Math.PI) d += 2 * Math.PI;
    return d;
  }

  const ROSA = [0.91, 0.64, 0.82];

  // Where an observation sits on the wall, from its text first, then from its clock field.
  function uhrArt(e) {
    const text = e.text == null ? '' : String(e.text);
    const bereich = /(\d{1,2})\s*-\s*(\d{1,2})\s*Uhr/.exec(text);
    if (bereich) {
      const h1 = Number(bereich[1]);
      const h2 = Number(bereich[2]);
      return { art: h1 % 12 === h2 % 12 ? 'voll' : 'bogen', a0: winkel(h1), a1: winkel(h2) };
    }
    const eine = /(\d{1,2})\s*Uhr/.exec(text);
    if (eine) return { art: 'punkt', a0: winkel(Number(eine[1])), a1: winkel(Number(eine[1])) };
    const uhr = Array.isArray(e.uhr) ? e.uhr.map(zahl) : [];
    if (uhr.length >= 2 && Number.isFinite(uhr[0]) && Number.isFinite(uhr[1]) && winkel(uhr[0]) !== winkel(uhr[1])) {
      return { art: 'bogen', a0: winkel(uhr[0]), a1: winkel(uhr[1]) };
    }
    if (uhr.length >= 1 && Number.isFinite(uhr[0]) && winkel(uhr[0]) !== 0) {
      return { art: 'punkt', a0: winkel(uhr[0]), a1: winkel(uhr[0]) };
    }
    return { art: 'voll', a0: 0, a1: 0 };
  }

  // The connection's diameter in millimetres from the number `wert1` starts with.
  function anschlussDn(e) {
    const m = /^\s*(\d+(?:[.,]\d+)?)/.exec(e.wert1 == null ? '' : String(e.wert1));
    const d = m ? Number(m[1].replace(',', '.')) : 0;
    return d > 0 ? d : 100;
  }

  // One mark per listed observation with a readable station, in list order; `i` is its index
  // in the line's observations. An observation without a station has no place on the wall.
  function marken(l, kind) {
    const farben = kind || global.KIND || {};
    const liste = l && Array.isArray(l.feststellungen) ? l.feststellungen : [];
    const rohrR = (zahl(l.dn) || 150) / 2000;
    const out = [];
    liste.forEach((e, i) => {
      if (!gelistet(e)) return;
      const st = zahl(e.station);
      if (!Number.isFinite(st)) return;
      const lage = uhrArt(e);
      const col = Array.isArray(farben[e.code]) ? farben[e.code] : ROSA;
      const mk = { i, st, col, art: lage.art, a0: lage.a0, a1: lage.a1 };
      if (e.code === 'BCA') {
        mk.art = 'loch';
        mk.rr = Math.min(0.9 * rohrR, anschlussDn(e) / 2000);
      }
      out.push(mk);
    });
    return out;
  }

  function materialfarbe(material) {
    const m = material == null ? '' : String(material).toLowerCase();
    if (m.includes('guss') || m === 'gg') return [0.36, 0.37, 0.39];
    if (m.includes('steinzeug')) return [0.72, 0.47, 0.29];
    if (m.includes('beton')) return [0.62, 0.62, 0.59];
    if (m.includes('pvc') || m.includes('kunststoff') || m.includes('pe') || m.includes('pp')) return [0.85, 0.59, 0.32];
    return [0.68, 0.64, 0.57];
  }

  const LOCH = [0.03, 0.04, 0.05];

  // The marks that can touch the quads of one ring step (start station s, length ds), in list
  // order, each with its distance d from the step's middle. A full ring covers every quad of
  // the step, so no later mark is ever reached.
  function ringMarken(marks, s, ds) {
    const out = [];
    for (const mk of marks) {
      const d = s + ds / 2 - mk.st;
      if (Math.abs(d) > 0.25) continue;
      if (mk.art !== 'loch' && Math.abs(d) > Math.max(0.03, 0.75 * ds)) continue;
      out.push({ mk, d });
      if (mk.art === 'voll') break;
    }
    return out;
  }

  // The colour the first of a ring step's marks gives the quad at angle w (local radius r), or
  // null when none covers it.
  function markeBei(treffer, w, r) {
    for (const { mk, d } of treffer) {
      if (mk.art === 'loch') {
        const e = Math.hypot(d, wdiff(w, mk.a0) * r);
        if (e < mk.rr) return LOCH;
        if (e < mk.rr + 0.018) return mk.col;
      } else if (mk.art === 'voll') {
        return mk.col;
      } else if (mk.art === 'punkt') {
        if (Math.abs(wdiff(w, mk.a0)) < 0.3) return mk.col;
      } else {
        const span = (mk.a1 - mk.a0 + 2 * Math.PI) % (2 * Math.PI);
        const rel = (w - mk.a0 + 4 * Math.PI) % (2 * Math.PI);
        if (rel <= span) return mk.col;
      }
    }
    return null;
  }

  function aufSohle(w) {
    return Math.abs(wdiff(w, Math.PI)) < 0.45;
  }

  // Whether a ring step of start station s and length ds crosses a full metre.
  function vollerMeter(s, ds) {
    // a hair of tolerance: j × ds lands a hair below a whole metre in floating point
    return Math.floor(s + ds + 1e-9) !== Math.floor(s + 1e-9) && s > 0.01;
  }

  // The factor on the material colour of quad (j, k): noise from an integer hash (the same on
  // every build), darker on the sole, brighter on a full metre.
  function wandFaktor(j, k, sohle, meterRing) {
    const H = (Math.imul(j, 73856093) ^ Math.imul(k, 19349663)) >>> 0;
    let f = 1 + (H % 100) / 1250 - 0.04;
    if (sohle) f *= 0.78;
    if (meterRing) f *= 1.45;
    return f;
  }

  // The colour of one wall quad: material, sole, per-quad noise, full-metre rings, then the
  // first mark that covers the quad.
  function wandfarbe(basis, marks, s, w, r, ds, j, k) {
    const mk = markeBei(ringMarken(marks, s, ds), w, r);
    if (mk) return mk;
    const f = wandFaktor(j, k, aufSohle(w), vollerMeter(s, ds));
    return [basis[0] * f, basis[1] * f, basis[2] * f];
  }

  function mische(a, b, t) {
    return [a[0] * (1 - t) + b[0] * t, a[1] * (1 - t) + b[1] * t, a[2] * (1 - t) + b[2] * t];
  }

  // Measures as wall entries, shortest first; a point measure covers 10 cm on either side.
  function massnEintraege(massn, hexFarbe) {
    const out = [];
    for (const m of massn) {
      let von = zahl(m.von);
      let bis = zahl(m.bis);
      if (!Number.isFinite(von) || !Number.isFinite(bis)) continue;
      if (bis - von < 0.05) { von -= 0.1; bis += 0.1; }
      out.push({ von, bis, len: bis - von, col: hexFarbe(m.farbe) });
    }
    return out.sort((a, b) => a.len - b.len);
  }

  // The measures over station mid, shortest first, and the colour of the first whose 5 cm end
  // ring covers it (null when none does).
  function massnBei(eintraege, mid) {
    const hier = eintraege.filter((e) => mid >= e.von && mid <= e.bis);
    let ende = null;
    for (const e of hier) {
      if (mid - e.von < 0.05 || e.bis - mid < 0.05) {
        ende = e.col;
        break;
      }
    }
    return { hier, ende };
  }

  // Measures on the wall colour c of a quad v away from the sole: solid 5 cm ends, the longer
  // measures as bands beside the sole, and a tint of the shortest one.
  function massnFarbe(c, bei, v) {
    const hier = bei.hier;
    if (!hier.length) return c;
    if (bei.ende) return bei.ende;
    for (let i = 1; i <= 4 && i < hier.length; i++) {
      if ((i - 1) * 0.3 <= v && v < i * 0.3) return mische(c, hier[i].col, 0.85);
    }
    return mische(c, hier[0].col, hier[0].len >= 3 ? 0.35 : 0.7);
  }

  function mitMassn(c, eintraege, mid, w) {
    return massnFarbe(c, massnBei(eintraege, mid), Math.abs(wdiff(w, Math.PI)));
  }

  // Ring stations of a path of length L: every 4 cm up to 56 m, at most 1400 steps beyond.
  function ringStationen(L) {
    const ds = Math.max(0.04, L / 1400);
    const schritte = Math.max(1, Math.ceil(L / ds - 1e-9));
    const out = new Float64Array(schritte + 1);
    for (let j = 0; j < schritte; j++) out[j] = Math.min(L, j * ds);
    out[schritte] = L;
    return out;
  }

  // Marks within reach of a station, in list order; marks sorted by station make this cheap.
  function markenBei(sortiert, mid) {
    let lo = 0;
    let hi = sortiert.length;
    while (lo < hi) {
      const h = (lo + hi) >> 1;
      if (sortiert[h].st < mid - 0.26) lo = h + 1;
      else hi = h;
    }
    const out = [];
    for (let i = lo; i < sortiert.length && sortiert[i].st <= mid + 0.26; i++) out.push(sortiert[i]);
    return out.length > 1 ? out.sort((a, b) => a.i - b.i) : out;
  }

  const N_UMFANG = 40;
  // the ring of a change that is only a hint, and of one in force
  const WECHSEL_HINWEIS = [1, 0.76, 0.42];
  const WECHSEL_FEST = [0.27, 0.89, 0.71];

  // The N + 1 points of one ring (the last repeats the first) as position and inward normal,
  // six floats each, written into pn.
  function ringPunkte(pn, c, ax, r, cs, sn) {
    for (let k = 0; k <= N_UMFANG; k++) {
      for (let a = 0; a < 3; a++) {
        const d = ax.oben[a] * cs[k] + ax.rechts[a] * sn[k];
        pn[6 * k + a] = c[a] + d * r;
        pn[6 * k + 3 + a] = -d;
      }
    }
  }

  // Writes one vertex (the point at offset i of a ring, then the colour) at o; gives the next
  // offset.
  function ecke(out, o, pn, i, r, g, b) {
    out[o] = pn[i]; out[o + 1] = pn[i + 1]; out[o + 2] = pn[i + 2];
    out[o + 3] = pn[i + 3]; out[o + 4] = pn[i + 4]; out[o + 5] = pn[i + 5];
    out[o + 6] = r; out[o + 7] = g; out[o + 8] = b;
    return o + 9;
  }

  // Writes quad k between rings A and B as two triangles, (A k, B k, B k+1) and (A k, B k+1,
  // A k+1), in one colour at offset o; gives the next offset.
  function quadSchreiben(out, o, pa, pb, k, r, g, b) {
    const i = 6 * k;
    o = ecke(out, o, pa, i, r, g, b);
    o = ecke(out, o, pb, i, r, g, b);
    o = ecke(out, o, pb, i + 6, r, g, b);
    o = ecke(out, o, pa, i, r, g, b);
    o = ecke(out, o, pb, i + 6, r, g, b);
    return ecke(out, o, pa, i + 6, r, g, b);
  }

  // The tube's vertices: nine floats per vertex (position, inward normal, colour). `h` holds
  // the plan's path and change helpers (rohrBahn, bahnPunkt, bahnAchsen, rohrZustand,
  // alleWechsel, wirksameWechsel, KIND); `massn` the visible measures as wall entries. The
  // vertices go into the front of `vorrat` when it is long enough, else into a new array.
  //
  // Everything that is the same for a whole ring step (the change ring, the material, the
  // marks within reach, the measures over it) is decided once per step; only the angle tests
  // run per quad.
  function netzDaten(l, h, massn, vorrat) {
    const b = h.rohrBahn(l);
    const L = b.L;
    const N = N_UMFANG;
    const stationen = ringStationen(L);
    const marks = marken(l, h.KIND).sort((a, b2) => a.st - b2.st || a.i - b2.i);
    const wechsel = h.alleWechsel(l).filter((w) => Number.isFinite(zahl(w.station)));
    const stWechsel = wechsel.map((w) => zahl(w.station));
    const wirksame = h.wirksameWechsel(l);
    const cs = new Float64Array(N + 1);
    const sn = new Float64Array(N + 1);
    for (let k = 0; k <= N; k++) {
      cs[k] = Math.cos((2 * Math.PI * k) / N);
      sn[k] = Math.sin((2 * Math.PI * k) / N);
    }
    // per segment: its middle angle, whether it lies on the sole, its angular distance from it
    const wk = new Float64Array(N);
    const sohle = new Uint8Array(N);
    const vk = new Float64Array(N);
    for (let k = 0; k < N; k++) {
      wk[k] = (2 * Math.PI * (k + 0.5)) / N;
      sohle[k] = aufSohle(wk[k]) ? 1 : 0;
      vk[k] = Math.abs(wdiff(wk[k], Math.PI));
    }
    const farben = new Map();
    const materialVon = (m) => {
      if (!farben.has(m)) farben.set(m, materialfarbe(m));
      return farben.get(m);
    };
    const laenge = (stationen.length - 1) * N * 6 * 9;
    const out = vorrat && vorrat.length >= laenge ? vorrat.subarray(0, laenge) : new Float32Array(laenge);
    // the previous and the current ring's points; Float32 like the output, whose values they are
    let pa = new Float32Array(6 * (N + 1));
    let pb = new Float32Array(6 * (N + 1));
    let oben = null;
    let vorher = 0;
    let o = 0;
    for (let j = 0; j < stationen.length; j++) {
      const s = stationen[j];
      const ax = h.bahnAchsen(b, s, oben);
      oben = ax.oben;
      ringPunkte(pb, h.bahnPunkt(b, s), ax, h.rohrZustand(l, s, wirksame).dn / 2000, cs, sn);
      if (j > 0) {
        const sA = vorher;
        const mid = (sA + s) / 2;
        const ds = s - sA;
        let fest = null;
        for (let i = 0; i < wechsel.length; i++) {
          if (stWechsel[i] >= sA - 0.02 && stWechsel[i] < s + 0.02) {
            fest = wechsel[i].status === 'vorschlag' ? WECHSEL_HINWEIS : WECHSEL_FEST;
            break;
          }
        }
        let treffer = null;
        let bei = null;
        let basis = null;
        let r = 0;
        let meterRing = false;
        if (!fest) {
          bei = massnBei(massn, mid);
          fest = bei.ende;
        }
        if (!fest) {
          const zustand = h.rohrZustand(l, mid, wirksame);
          basis = materialVon(zustand.material);
          r = zustand.dn / 2000;
          treffer = ringMarken(markenBei(marks, mid), sA, ds);
          meterRing = vollerMeter(sA, ds);
        }
        for (let k = 0; k < N; k++) {
          let cr;
          let cg;
          let cb;
          if (fest) {
            cr = fest[0]; cg = fest[1]; cb = fest[2];
          } else {
            let c = treffer.length ? markeBei(treffer, wk[k], r) : null;
            if (c) {
              cr = c[0]; cg = c[1]; cb = c[2];
            } else {
              const f = wandFaktor(j, k, sohle[k] === 1, meterRing);
              cr = basis[0] * f; cg = basis[1] * f; cb = basis[2] * f;
            }
            if (bei.hier.length) {
              c = massnFarbe([cr, cg, cb], bei, vk[k]);
              cr = c[0]; cg = c[1]; cb = c[2];
            }
          }
          o = quadSchreiben(out, o, pa, pb, k, cr, cg, cb);
        }
      }
      const t = pa;
      pa = pb;
      pb = t;
      vorher = s;
    }
    return { b, daten: out };
  }

  const REIN = {
    bestaetigt, xmlAnker, kopplung, umrechnen, zeitFuer, meterFuer, zeit, marken, materialfarbe,
    wandfarbe, mitMassn, massnEintraege, ringStationen, wdiff, laengeVon, netzDaten,
  };
  const SAN_REIN = {
    sanArt, sanDauer, sanStufeEnde, sitzt, linerFarbe, linerTon, radiusBei, abzweigLage, loecherFertig,
    fraesFenster, fertigKennung, fertigDaten, rohrStueck, stab, sanBild, sanBeginne, sanNaechste, sanVoran, sanSpringe,
    ausgabe, daten,
  };
  if (typeof document === 'undefined') {
    if (typeof module === 'object' && module && module.exports) module.exports = { ...REIN, ...SAN_REIN };
    return;
  }

  // ------------------------------------------------------------------ 2. the workplace

  const W = global;
  const video = document.getElementById('video');

  const I = {
    offen: false, m: 0.5, yaw: 0, pitch: 0, fahrt: 0, tempo: 0.25, gewaehlt: null, ziel: null,
    anker: [], schmutzig: true, bahn: null, netz: null, massnAus: false, zuletzt: 0, bilder: 0,
    eigenBis: 0, dnStart: 150, dnWechsel: [],
    // the preview's moving parts of the current frame (vertex data), none outside playing
    dynAus: null,
    // how often the tube mesh was built and how long the last build took (ms), and for which
    // project the lists were filled
    bauten: 0, netzMs: 0, projekt: null,
  };
  let gebaut = false;
  let schleife = false;

  // ---- Sanierungsvorschau: the rehabilitation preview. The line's measures are played as a
  // schematic animation in the pipe; the course and the geometry are the pure functions of
  // part 1, this is their state, controls, caption and buffers.
  const SAN = {
    p: new Map(), queue: [], aktiv: null, pause: false, tempo: 1, modus: 'vorher', text: '', zeit: 0, kamNeu: false,
  };
  // the sitting liners' buffer: for which line, project and key it was built, its vertex count
  // and how often it was built
  const SITZ = { leitung: null, projekt: null, kennung: null, ecken: 0, bauten: 0 };
  // what the last frame drew of the preview: vertices of the sitting liners and moving parts
  const SAN_BILD = { sitzend: 0, bewegt: 0 };
  let sanK = null;
  // the moving parts' vertex data, kept from frame to frame: a fresh array per frame costs the
  // page more in garbage collection than filling it
  let sanAus = null;

  // The line's measures in execution order; none without the measures module.
  function sanListe(l) {
    if (!l || typeof W.massnahmenVon !== 'function') return [];
    const liste = W.massnahmenVon(l);
    return Array.isArray(liste) ? liste : [];
  }

  function sanBereich(m, l) {
    return typeof W.mBereich === 'function' ? W.mBereich(m, l) : '';
  }

  // The preview's view of the line for the pure functions; the path and marks are kept per line.
  function sanKontext(l) {
    if (!sanK || sanK.l !== l || sanK.projekt !== W.P) {
      const b = I.netz && I.netz.leitung === l && I.bahn ? I.bahn : W.rohrBahn(l);
      sanK = {
        l, projekt: W.P, b, L: b.L,
        pt: (s) => W.bahnPunkt(b, s),
        fr: (s, oben) => W.bahnAchsen(b, s, oben),
        dnStart: zahl(l.dn) || 150,
        dnWechsel: W.wirksameWechsel(l).filter((w) => w.typ === 'dn'),
        loecher: marken(l, W.KIND).filter((mk) => mk.art === 'loch'),
        hexFarbe, meter,
      };
    }
    sanK.liste = sanListe(l);
    sanK.p = SAN.p;
    sanK.zeit = SAN.zeit;
    return sanK;
  }

  function sanAktiv(liste) {
    return SAN.aktiv == null ? null : liste.find((m) => String(m.id) === SAN.aktiv) || null;
  }

  // Refreshes the controls and the caption from the state.
  function sanAnzeige() {
    if (!gebaut) return;
    const liste = sanListe(linie());
    const leer = liste.length === 0;
    const spielt = SAN.modus === 'spielt';
    el('svor').classList.toggle('an', SAN.modus === 'vorher');
    el('snach').classList.toggle('an', SAN.modus === 'nachher');
    for (const id of ['salle', 'seine', 'snach', 'swahl']) el(id).disabled = leer;
    el('spause').disabled = !spielt;
    el('sschritt').disabled = !spielt;
    el('spause').textContent = SAN.pause ? '▶ Weiter' : '⏸ Pause';
    el('skeine').hidden = !leer;
    el('isan').hidden = SAN.modus === 'vorher';
    schreibe(el('isantext'), 'textContent', SAN.text);
  }

  // "Vorher" or "Nachher": the line as inspected or with all measures carried out.
  function sanSetze(modus) {
    SAN.queue = [];
    SAN.aktiv = null;
    SAN.pause = false;
    I.dynAus = null;
    const liste = sanListe(linie());
    SAN.p = new Map(modus === 'nachher' ? liste.map((m) => [String(m.id), 1]) : []);
    SAN.modus = modus === 'nachher' ? 'nachher' : 'vorher';
    SAN.text = SAN.modus === 'nachher' ? 'Nachher: So sieht die Leitung aus, wenn alle geplanten Maßnahmen ausgeführt sind.' : '';
    sanAnzeige();
    setzeMeter(I.m);
  }

  function sanStart(ids, schonFertig) {
    sanBeginne(SAN, ids, schonFertig);
    I.fahrt = 0;
    I.ziel = null;
    knoepfe();
    I.yaw = 0;
    I.pitch = 0;
    if (video) video.pause();
    sanWeiter();
    sanAnzeige();
  }

  // The queue used up: the line as carried out, the camera set again for the display.
  function sanEnde() {
    I.dynAus = null;
    sanAnzeige();
    setzeMeter(I.m);
  }

  function sanWeiter() {
    if (!sanNaechste(SAN)) sanEnde();
  }

  function sanSchritt() {
    const spielteVorher = SAN.modus === 'spielt';
    if (!sanSpringe(SAN, sanListe(linie()))) return;
    if (spielteVorher && SAN.modus !== 'spielt') sanEnde();
    sanAnzeige();
    I.schmutzig = true;
  }

  // First step of every frame: plays the preview and tells whether it leads the camera.
  function sanTakt(dt) {
    if (SAN.modus !== 'spielt') return false;
    const l = linie();
    const liste = sanListe(l);
    const r = sanVoran(SAN, liste, dt);
    if (SAN.modus !== 'spielt') {
      sanEnde();
      return false;
    }
    if (!r || !r.m) return !!r;
    if (!sanAus) sanAus = ausgabe();
    sanAus.n = 0;
    const bild = sanBild(sanKontext(l), r.m, r.t, sanAus);
    I.dynAus = daten(sanAus);
    SAN.text = 'Maßnahme ' + (liste.indexOf(r.m) + 1) + ' von ' + liste.length + ' · ' + (r.m.typ ?? '') + ' ' +
      sanBereich(r.m, l) + ': ' + bild.text;
    schreibe(el('isantext'), 'textContent', SAN.text);
    if (!SAN.pause || SAN.kamNeu) {
      setzeMeter(bild.cam);
      SAN.kamNeu = false;
    }
    I.schmutzig = true;
    return true;
  }

  // Moving the metre slider by hand pauses a playing preview.
  function sanPausiere() {
    if (SAN.modus !== 'spielt' || SAN.pause) return;
    SAN.pause = true;
    sanAnzeige();
  }

  // A line taken over: its measures in the selector, the preview back to "Vorher".
  function sanUebernimm(l) {
    const liste = sanListe(l);
    el('swahl').replaceChildren(...liste.map((m, i) => {
      const o = document.createElement('option');
      o.value = String(m.id);
      o.textContent = (i + 1) + '. ' + (m.typ ?? '') + ' ' + sanBereich(m, l);
      return o;
    }));
    sanSetze('vorher');
  }

  function baueFertig(l, kennung) {
    const k = sanKontext(l);
    const d = fertigDaten(k, sanAktiv(k.liste));
    const gl = G.gl;
    gl.bindBuffer(gl.ARRAY_BUFFER, G.sitz);
    gl.bufferData(gl.ARRAY_BUFFER, d, gl.STATIC_DRAW);
    Object.assign(SITZ, { leitung: l, projekt: W.P, kennung, ecken: d.length / 9 });
    SITZ.bauten++;
  }

  // Draws the sitting liners and the moving parts after the pipe.
  function sanZeichnen(gl) {
    const l = linie();
    const k = sanKontext(l);
    const kennung = fertigKennung(k, sanAktiv(k.liste));
    if (SITZ.leitung !== l || SITZ.projekt !== W.P || SITZ.kennung !== kennung) baueFertig(l, kennung);
    if (SITZ.ecken) zeichnePuffer(G.sitz, SITZ.ecken);
    SAN_BILD.sitzend = SITZ.ecken;
    SAN_BILD.bewegt = 0;
    if (SAN.modus === 'spielt' && I.dynAus && I.dynAus.length) {
      gl.bindBuffer(gl.ARRAY_BUFFER, G.dyn);
      gl.bufferData(gl.ARRAY_BUFFER, I.dynAus, gl.DYNAMIC_DRAW);
      SAN_BILD.bewegt = I.dynAus.length / 9;
      zeichnePuffer(G.dyn, SAN_BILD.bewegt);
    }
  }

  function sanVerdrahte() {
    el('svor').addEventListener('click', () => sanSetze('vorher'));
    el('snach').addEventListener('click', () => sanSetze('nachher'));
    el('salle').addEventListener('click', () => sanStart(sanListe(linie()).map((m) => m.id), []));
    el('seine').addEventListener('click', () => {
      const liste = sanListe(linie());
      const i = liste.findIndex((m) => String(m.id) === el('swahl').value);
      if (i >= 0) sanStart([liste[i].id], liste.slice(0, i).map((m) => m.id));
    });
    el('spause').addEventListener('click', () => {
      if (SAN.modus !== 'spielt') return;
      SAN.pause = !SAN.pause;
      sanAnzeige();
    });
    el('sschritt').addEventListener('click', sanSchritt);
    el('stempo').addEventListener('change', (ev) => { SAN.tempo = Number(ev.target.value) || 1; });
  }

  function sanInfo() {
    const liste = sanListe(linie());
    return {
      modus: SAN.modus, aktiv: SAN.aktiv, pause: SAN.pause, text: SAN.text,
      fortschritt: liste.map((m) => ({ typ: m.typ, p: Math.round(fortschrittVon(SAN.p, m) * 1000) / 1000 })),
      bewegteEcken: SAN_BILD.bewegt,
      sitzendeEcken: SAN_BILD.sitzend,
      sitzBauten: SITZ.bauten,
    };
  }
  // ---- end of the preview

  function linie() {
    const P = W.P;
    return P && Array.isArray(P.leitungen) ? P.leitungen[W.sel] || null : null;
  }

  function meter(m) {
    return W.meterText(m);
  }

  function el(id) {
    return document.getElementById(id);
  }

  function folgt() {
    const c = el('ifolgen');
    return !c || c.checked;
  }

  // ---- time anchors in the page

  function springeVideo(t) {
    if (!video || !(video.getAttribute('src') || video.currentSrc)) return;
    if (typeof t !== 'number' || !Number.isFinite(t)) return;
    if (Math.abs(video.currentTime - t) < 0.15) return;
    I.eigenBis = performance.now() + 700;
    const d = video.duration;
    video.currentTime = Number.isFinite(d) && d < t ? d : t;
  }

  function rvZeit(l, station) {
    return zeitFuer(l, station, true);
  }

  // The target time of an observation chosen here, or undefined.
  function zielZeit(l, e) {
    const k = kopplung(l);
    if (!k || !folgt()) return undefined;
    if (k.art === 'xml' && e.xmlZeitSek != null && Number.isFinite(zahl(e.xmlZeitSek))) return zahl(e.xmlZeitSek);
    return zeitFuer(l, e.station, false);
  }

  function zeigeSync() {
    const l = linie();
    const s = el('isync');
    if (!l || !s) return;
    const k = kopplung(l);
    if (!ersterVideo(l)) s.textContent = 'Kein Video für diese Leitung';
    else if (k && k.art === 'bestaetigt') s.textContent = '✓ Video und Meter synchronisiert (bestätigt, ' + k.anker.length + ' Zeitanker)';
    else if (k) s.textContent = 'Rohr läuft nach den XML-Zeiten mit (' + k.anker.length + ' Stützstellen, ungeprüft: an den Feststellungen genau, dazwischen geschätzt)';
    else s.textContent = 'Video und Rohr sind nicht gekoppelt (keine Zeiten in der XML, keine Zeitanker)';
    s.className = k && k.art === 'bestaetigt' ? 'ok' : k ? 'warn' : 'muted';
    el('ifolgenL').hidden = !k;
  }

  function videoHinweis() {
    const l = linie();
    const note = el('ivnote');
    const info = el('ivinfo');
    if (!note || !l) return;
    const v = ersterVideo(l);
    let text = '';
    if (!v) text = 'Für diese Leitung ist kein Video im Projekt. Es kann im Rovena Studio hinzugefügt werden.';
    else if (video && video.error) {
      text = 'Dieses Video kann nicht abgespielt werden (Fehler ' + video.error.code + '). Bitte die Projektdatei im Rovena Studio ' +
        'neu erstellen lassen; dabei wird das Video als MP4 (H.264) umgewandelt.';
    }
    note.textContent = text;
    note.hidden = !text;
    info.textContent = v ? String(v.quelleOriginal || v.pfad || '') : '';
  }

  // ---- camera

  function setzeMeter(m, opt) {
    const l = linie();
    // before the first opening there is no surface to show the camera on
    if (!l || !gebaut) return;
    const L = laengeVon(l);
    let x = zahl(m);
    if (!Number.isFinite(x)) x = 0;
    I.m = x < 0 ? 0 : x > L ? L : x;
    el('imeter').value = String(I.m);
    const zahlFeld = el('imzahl');
    if (document.activeElement !== zahlFeld) zahlFeld.value = I.m.toFixed(2);
    zeigeHud(l);
    if (opt && opt.video && folgt()) {
      const t = zeitFuer(l, I.m, false);
      if (t !== undefined) springeVideo(t);
    }
    I.schmutzig = true;
  }

  function knoepfe() {
    el('ivor').classList.toggle('an', I.fahrt === 1);
    el('iback').classList.toggle('an', I.fahrt === -1);
  }

  function halteAn() {
    I.ziel = null;
  }

  // ---- measures: visible only with the measures module, the box ticked and no preview shown

  function massnSichtbar(l) {
    if (I.massnAus || SAN.modus !== 'vorher' || typeof W.massnahmenVon !== 'function') return [];
    const liste = W.massnahmenVon(l);
    return Array.isArray(liste) ? liste : [];
  }

  function massnKennung(l) {
    return JSON.stringify(massnSichtbar(l).map((m) => [m.von, m.bis, m.farbe]));
  }

  // A colour for markup: only "#" and six hexadecimal digits pass, as the pipe draws it.
  function cssFarbe(h) {
    return /^#[0-9a-f]{6}$/i.test(String(h)) ? String(h) : '#e66666';
  }

  function quadrat(m) {
    return '<span style="color:' + cssFarbe(m.farbe) + '">■</span>';
  }

  // ---- heads-up display

  // Writes a text or markup only when it differs from what the element shows: the preview
  // rewrites its caption and the display in every frame, and an unchanged text written again
  // would still cost the page a new layout.
  function schreibe(e, feld, wert) {
    if (e._geschrieben === wert) return;
    e._geschrieben = wert;
    e[feld] = wert;
  }

  function zeigeHud(l) {
    const esc = W.esc;
    const z = W.rohrZustand(l, I.m);
    let kopf = '<b>' + esc(meter(I.m)) + '</b> von ' + esc(meter(laengeVon(l))) + ' · <b>DN ' + esc(z.dn) + ' · ' +
      esc(z.material) + '</b>';
    if (l.fliessrichtung === 'mit') kopf += ' · Blick in Fließrichtung';
    else if (l.fliessrichtung === 'gegen') kopf += ' · Blick gegen Fließrichtung';
    const zeilen = [kopf];
    const wechsel = W.alleWechsel(l).filter((w) => Number.isFinite(zahl(w.station)));
    const wert = (w) => W.wechselText(w).replace(/ \?$/, '');
    let zuletzt = null;
    let naechster = null;
    for (const w of wechsel) {
      if (zahl(w.station) <= I.m + 0.005) zuletzt = w;
      else if (!naechster) naechster = w;
    }
    if (zuletzt && I.m - zahl(zuletzt.station) < 1) {
      const frage = zuletzt.status === 'vorschlag';
      zeilen.push('<span class="' + (frage ? 'warn' : 'ok') + '">' + (frage ? 'Möglicher Wechsel (unbestätigt) bei ' : 'Wechsel bei ') +
        esc(meter(zahl(zuletzt.station))) + ': ' + esc(wert(zuletzt)) + '</span>');
    }
    if (naechster) {
      const frage = naechster.status === 'vorschlag';
      zeilen.push('<span class="' + (frage ? 'warn' : 'ok') + '">in ' + esc(meter(zahl(naechster.station) - I.m)) +
        (frage ? ': möglicher Wechsel auf ' : ': Wechsel auf ') + esc(wert(naechster)) + '</span>');
    }
    const massn = massnSichtbar(l);
    for (const m of massn) {
      if (I.m >= zahl(m.von) - 0.1 && I.m <= zahl(m.bis) + 0.1) {
        const bereich = typeof W.mBereich === 'function' ? W.mBereich(m, l) : '';
        zeilen.push(quadrat(m) + ' Geplant: ' + esc(m.typ) + ' · ' + esc(bereich));
      }
    }
    let vorn = null;
    for (const m of massn) {
      const von = zahl(m.von);
      if (von > I.m + 0.1 && (!vorn || von < zahl(vorn.von))) vorn = m;
    }
    if (vorn) zeilen.push(quadrat(vorn) + ' in ' + esc(meter(zahl(vorn.von) - I.m)) + ': ' + esc(vorn.typ));
    schreibe(el('ihud'), 'innerHTML', zeilen.join('<br>'));
  }

  // ---- observation bar and detail

  function rgb(c) {
    return 'rgb(' + Math.trunc(c[0] * 255) + ',' + Math.trunc(c[1] * 255) + ',' + Math.trunc(c[2] * 255) + ')';
  }

  function stationText(e) {
    const s = zahl(e.station);
    return Number.isFinite(s) ? meter(s) : '–';
  }

  function zeigeLeiste(l) {
    const esc = W.esc;
    const bar = el('ievents');
    const farben = new Map(marken(l).map((mk) => [mk.i, mk.col]));
    const liste = Array.isArray(l.feststellungen) ? l.feststellungen : [];
    const teile = [];
    liste.forEach((e, i) => {
      if (!gelistet(e)) return;
      const text = Array.from(e.text == null ? '' : String(e.text)).slice(0, 55).join('');
      const titel = (e.code ?? '') + ' · XML-Zeit ' + (e.xmlZeit == null ? 'unbekannt' : e.xmlZeit);
      teile.push('<button type="button" data-i="' + i + '" style="border-left-color:' + rgb(farben.get(i) || ROSA) +
        '" title="' + esc(titel) + '">' + esc(stationText(e) + ' · ' + text) + (e.foto ? ' 📷' : '') + '</button>');
    });
    bar.innerHTML = teile.length ? teile.join('') : '<div class="muted">Keine Feststellungen</div>';
  }

  const DETAIL_FOTO = W.urlHalter ? W.urlHalter() : null;

  function uhrText(uhr) {
    return uhr.map((h) => {
      const x = zahl(h);
      if (!Number.isFinite(x)) return String(h);
      const r = ((x % 12) + 12) % 12;
      return String(r === 0 ? 12 : r);
    }).join('–');
  }

  function zeigeDetail(l, e) {
    const esc = W.esc;
    const d = el('idetail');
    if (DETAIL_FOTO) DETAIL_FOTO.freigeben();
    d.replaceChildren();
    if (e.foto) {
      try {
        const RV = W.RV;
        const url = RV.urlOf(e.foto, 'image/jpeg');
        const img = document.createElement('img');
        img.src = DETAIL_FOTO ? DETAIL_FOTO.setze(url, RV.blobUrls) : url;
        img.alt = 'Foto';
        d.append(img);
      } catch (err) {
        const fehlt = document.createElement('div');
        fehlt.className = 'err';
        fehlt.textContent = err instanceof Error ? err.message : String(err);
        d.append(fehlt);
      }
    }
    let h = '<b>' + esc(stationText(e) + ' · ' + (e.code ?? '')) + '</b> ' + esc(e.text ?? '');
    if (Array.isArray(e.uhr) && e.uhr.length) h += ' · Lage ' + esc(uhrText(e.uhr)) + ' Uhr';
    const k = kopplung(l);
    const t = zielZeit(l, e);
    h += '<br>';
    if (t !== undefined) {
      h += esc(k.art === 'bestaetigt'
        ? 'Video springt auf ' + zeit(t) + ' (bestätigte Synchronisation).'
        : 'Video springt auf ' + zeit(t) + ' (XML-Zeit, ungeprüft – bitte mit dem eingeblendeten Meterzähler vergleichen).');
    } else {
      const x = e.xmlZeit == null || e.xmlZeit === '' ? '–' : e.xmlZeit;
      h += esc('XML-Zeit ' + x + ' – Video und Rohr sind nicht gekoppelt.');
      if (e.xmlZeitSek != null && Number.isFinite(zahl(e.xmlZeitSek)) && ersterVideo(l)) {
        h += ' <button type="button" id="ixmlzeit">' + esc('▶ Video zur XML-Zeit ' + x + ' (Vorschlag)') + '</button>';
      }
    }
    const text = document.createElement('div');
    text.innerHTML = h;
    d.append(text);
    const knopf = el('ixmlzeit');
    if (knopf) {
      knopf.addEventListener('click', () => {
        if (!video) return;
        video.currentTime = zahl(e.xmlZeitSek);
        const p = video.play();
        if (p) p.catch(() => {});
      });
    }
  }

  function waehle(i, opt) {
    const l = linie();
    if (!l || !gebaut || !Array.isArray(l.feststellungen)) return;
    const e = l.feststellungen[i];
    if (!e) return;
    I.gewaehlt = i;
    for (const b of el('ievents').querySelectorAll('button[data-i]')) {
      b.classList.toggle('sel', Number(b.dataset.i) === i);
      if (Number(b.dataset.i) === i) b.scrollIntoView({ block: 'nearest', inline: 'nearest' });
    }
    const st = zahl(e.station);
    const L = laengeVon(l);
    if (Number.isFinite(st)) I.ziel = Math.min(L, Math.max(0, st - 0.35));
    I.fahrt = 0;
    knoepfe();
    I.yaw = 0;
    I.pitch = 0;
    zeigeDetail(l, e);
    const t = zielZeit(l, e);
    if (t !== undefined && !(opt && opt.ohneVideo)) springeVideo(t);
    I.schmutzig = true;
  }

  // ---- taking over the line

  function uebernimmLeitung() {
    const l = linie();
    if (!l || !gebaut) return;
    const P = W.P;
    I.projekt = P;
    const wahl = el('ileitung');
    wahl.replaceChildren(...P.leitungen.map((x, i) => {
      const o = document.createElement('option');
      o.value = String(i);
      o.textContent = (x.id ?? '') + ' · DN ' + (x.dn ?? '') + ' · ' + (x.inspektionslaenge ?? '') + ' m' + (ersterVideo(x) ? ' · 📹' : '');
      o.selected = i === W.sel;
      return o;
    }));
    el('ititel').textContent = 'Innenansicht';
    const L = laengeVon(l);
    for (const id of ['imeter', 'imzahl']) el(id).max = String(L);
    I.anker = gespeicherteAnker(l).map((a) => ({ ...a }));
    I.gewaehlt = null;
    I.ziel = null;
    I.fahrt = 0;
    I.yaw = 0;
    I.pitch = 0;
    knoepfe();
    zeigeLeiste(l);
    if (DETAIL_FOTO) DETAIL_FOTO.freigeben();
    el('idetail').textContent = 'Feststellung auswählen: Die Kamera fährt im Rohr an die Stelle.';
    sanUebernimm(l);
    setzeMeter(Math.min(0.5, L));
    zeigeSync();
    videoHinweis();
  }

  // ---- opening and closing

  function oeffne() {
    if (!W.P || !linie()) return;
    if (!gebaut) baueOberflaeche();
    let ok = false;
    try {
      ok = initGl();
    } catch (err) {
      if (W.log) W.log('FEHLER: ' + (err instanceof Error ? err.message : String(err)), 'err');
    }
    if (!ok) {
      alert('3D-Darstellung (WebGL) ist auf diesem Gerät nicht verfügbar.');
      return;
    }
    I.offen = true;
    el('innen').classList.add('offen');
    if (video) el('ivideohost').append(video);
    I.netz = null;
    uebernimmLeitung();
    I.zuletzt = performance.now();
    if (!schleife) {
      schleife = true;
      requestAnimationFrame(takt);
    }
  }

  function schliesse() {
    if (!I.offen) return;
    I.offen = false;
    I.fahrt = 0;
    knoepfe();
    el('innen').classList.remove('offen');
    const box = el('videobox');
    if (video && box) box.insertBefore(video, el('vinfo'));
    if (W.redraw) W.redraw();
  }

  // ---- the frame loop

  function folgeVideo(l) {
    if (!video || !folgt() || video.paused || video.seeking) return;
    const m = meterFuer(l, video.currentTime);
    if (m !== undefined && Math.abs(m - I.m) > 0.002) setzeMeter(m);
  }

  function takt(jetzt) {
    if (!I.offen) {
      schleife = false;
      return;
    }
    const dt = Math.min(0.1, Math.max(0, (jetzt - I.zuletzt) / 1000));
    I.zuletzt = jetzt;
    // a project handed over while the view is open: take its selected line
    if (W.P !== I.projekt) {
      I.netz = null;
      uebernimmLeitung();
    }
    const l = linie();
    if (l) {
      if (sanTakt(dt)) {
        // the preview placed the camera
      } else if (I.ziel !== null) {
        const d = I.ziel - I.m;
        if (Math.abs(d) < 0.005) {
          setzeMeter(I.ziel);
          I.ziel = null;
        } else {
          setzeMeter(I.m + d * Math.min(1, 6 * dt));
        }
      } else if (I.fahrt !== 0) {
        const n = I.m + I.fahrt * I.tempo * dt;
        setzeMeter(n, { video: true });
        if (n <= 0 || n >= laengeVon(l)) {
          I.fahrt = 0;
          knoepfe();
        }
      } else {
        folgeVideo(l);
      }
      if (I.schmutzig) {
        I.schmutzig = false;
        zeichne();
      }
    }
    requestAnimationFrame(takt);
  }

  // ---- the surface, built on the first opening

  const STIL = `
#innen { display: none; position: fixed; inset: 0; z-index: 40; background: #0c1422; flex-direction: column;
  gap: 8px; padding: 10px; overflow: auto; box-sizing: border-box; }
#innen.offen { display: flex; }
#innen .itop, #innen .ictl { display: flex; flex-wrap: wrap; gap: 8px; align-items: center; }
#innen .itop { justify-content: space-between; }
#innen .itop > div { display: flex; gap: 8px; align-items: center; flex-wrap: wrap; }
#innen .ictl { padding: 7px 9px; font-size: 13px; }
#innen .ictl button { padding: 6px 10px; min-height: 34px; font-size: 13px; }
#innen button.an { background: #156b64; border-color: #42c7b2; }
#innen button:disabled, #innen select:disabled { opacity: 0.45; }
#innen .igrid { flex: 1; display: grid; grid-template-columns: minmax(0, 1fr) minmax(0, 1fr); gap: 10px; min-height: 260px; }
#innen .ipane { background: #0a1421; border: 1px solid #36506a; border-radius: 9px; display: flex;
  flex-direction: column; overflow: hidden; min-height: 0; }
#innen .ipane > h4 { margin: 0; padding: 8px 10px; background: #1b3045; font-size: 13px; font-weight: 600; }
#ivideohost { flex: 1; display: flex; align-items: center; justify-content: center; min-height: 180px; background: #050a11; }
#ivideohost video { width: 100%; height: 100%; max-height: none; border-radius: 0; }
#innen .ipipe { position: relative; flex: 1; min-height: 180px; background: #000; }
#igl { position: absolute; inset: 0; width: 100%; height: 100%; display: block; touch-action: none; cursor: grab; }
#ihud { position: absolute; top: 8px; left: 8px; font-size: 12px; background: #101c2bd0; border: 1px solid #314257;
  border-radius: 7px; padding: 5px 8px; pointer-events: none; }
#isan { position: absolute; left: 8px; right: 8px; bottom: 8px; font-size: 14px; font-weight: 600; background: #101c2be8;
  border: 1px solid #42c7b2; border-radius: 8px; padding: 7px 10px; pointer-events: none; }
#isan[hidden] { display: none; }
#isan small { font-weight: 400; font-size: 11px; color: #9eb2c8; }
#swahl { max-width: 230px; }
#imeter { flex: 1; min-width: 120px; }
#imzahl { width: 86px; }
#innen input[type=text], #innen select { background: #0e1b2a; color: #eef5fa; border: 1px solid #3a536b;
  border-radius: 7px; padding: 6px; font: inherit; }
/* WebKitGTK draws native selectors light, under the light text: draw them as the fields */
#innen select { -webkit-appearance: none; appearance: none; padding-right: 22px;
  background: #0e1b2a url("data:image/svg+xml,%3Csvg xmlns='http://www.w3.org/2000/svg' width='10' height='6'%3E%3Cpath d='M0 0h10L5 6z' fill='%23eef5fa'/%3E%3C/svg%3E") no-repeat right 7px center; }
#ievents { display: flex; gap: 6px; overflow-x: auto; flex-shrink: 0; }
#ievents button { flex: none; min-width: 160px; max-width: 220px; width: 190px; text-align: left; font-size: 11px;
  white-space: normal; padding: 7px; min-height: 52px; border-left: 4px solid; }
#ievents button.sel { border-color: #4ce1c2; background: #16473f; }
#idetail { display: flex; gap: 10px; align-items: flex-start; font-size: 12px; color: #b4c9d8; min-height: 34px; }
#idetail img { max-height: 110px; border-radius: 6px; }
#idetail button { min-height: 30px; padding: 4px 9px; font-size: 12px; }
#innen .inote { padding: 9px 12px; font-size: 12px; line-height: 1.5; background: #34291e; color: #ffe4bc;
  border-top: 1px solid #815f39; }
#ivinfo { padding: 4px 10px; }
@media (max-width: 760px) {
  #innen .igrid { grid-template-columns: minmax(0, 1fr); flex: none; }
  #innen .ipane { overflow: visible; }
  #innen .ipipe { flex: none; min-height: 46vh; }
  #ivideohost { flex: none; min-height: 150px; max-height: 30vh; }
  #ivideohost video { max-height: 30vh; }
  #ihud { font-size: 11px; right: 8px; }
  #innen .itop, #innen .itop > div { flex-wrap: nowrap; }
  #ivinfo, #innen .ihinweis { display: none; }
}`;

  const MARKUP = `
<div class="itop">
  <div><b id="ititel">Innenansicht</b><select id="ileitung" aria-label="Leitung"></select></div>
  <button type="button" id="izu">✕ Außenansicht</button>
</div>
<div class="igrid">
  <section class="ipane">
    <h4>📹 Inspektionsvideo</h4>
    <div id="ivideohost"></div>
    <div id="ivnote" class="inote" hidden></div>
    <div id="ivinfo" class="muted"></div>
  </section>
  <section class="ipane">
    <h4>🧱 Virtuelles Rohr von innen (schematisch, keine Rekonstruktion aus dem Video)</h4>
    <div class="ipipe"><canvas id="igl"></canvas><div id="ihud"></div><div id="isan" hidden><span id="isantext"></span><br><small>Schematische Darstellung – keine Ausführungsplanung</small></div></div>
    <div class="ictl">
      <button type="button" id="iback" title="Kamerafahrt zurück">◀ Fahrt</button>
      <button type="button" id="ivor" title="Kamerafahrt vorwärts">Fahrt ▶</button>
      <select id="itempo" title="Geschwindigkeit der Kamerafahrt">
        <option value="0.1">langsam</option><option value="0.25" selected>normal</option><option value="0.6">schnell</option>
      </select>
      <input type="range" id="imeter" min="0" max="1" step="0.01" value="0" aria-label="Meter">
      <input type="text" id="imzahl" inputmode="decimal" min="0" max="1" step="0.01" aria-label="Meter als Zahl"> m
      <button type="button" id="igerade" title="Blick wieder in Fahrtrichtung">Blick geradeaus</button>
    </div>
    <div class="ictl" id="isanctl">
      <b>Sanierungsvorschau</b>
      <button type="button" id="svor" title="Bestand, wie inspiziert">Vorher</button>
      <button type="button" id="snach" title="alle geplanten Maßnahmen ausgeführt">Nachher</button>
      <button type="button" id="salle" class="primary">▶ Sanierung abspielen</button>
      <select id="swahl" aria-label="einzelne Maßnahme"></select>
      <button type="button" id="seine" title="nur die gewählte Maßnahme zeigen (frühere gelten als ausgeführt)">▶ Diese</button>
      <button type="button" id="spause">⏸ Pause</button>
      <button type="button" id="sschritt" title="zum Ende des laufenden Arbeitsschritts springen">⏭ Schritt</button>
      <select id="stempo" title="Geschwindigkeit der Vorschau">
        <option value="0.5">langsam</option><option value="1" selected>normal</option><option value="2.5">schnell</option>
      </select>
      <span id="skeine" class="muted">Für diese Leitung sind keine Sanierungsmaßnahmen geplant.</span>
    </div>
    <div class="ictl muted ihinweis">Ziehen: umsehen · Mausrad oder ← →: fahren · helle Ringe: volle Meter · farbige Marken: Feststellungen in ihrer Uhrzeigerlage</div>
  </section>
</div>
<div class="ictl">
  <b>Feststellungen</b><span id="isync"></span>
  <label id="ifolgenL"><input type="checkbox" id="ifolgen" checked> Rohr folgt dem Video</label>
  <label><input type="checkbox" id="imass" checked> Sanierungsmaßnahmen zeigen</label>
</div>
<div id="ievents"></div>
<div id="idetail"></div>`;

  // Elements where the arrow keys and Escape belong to the element itself.
  function eingabeFokus() {
    const a = document.activeElement;
    return !!a && (a.tagName === 'INPUT' || a.tagName === 'SELECT' || a.tagName === 'TEXTAREA' || a.isContentEditable);
  }

  function baueOberflaeche() {
    gebaut = true;
    const stil = document.createElement('style');
    stil.textContent = STIL;
    document.head.append(stil);
    const div = document.createElement('div');
    div.id = 'innen';
    div.innerHTML = MARKUP;
    document.body.append(div);
    verdrahte();
  }

  // All of the view's event wiring.
  function verdrahte() {
    el('izu').addEventListener('click', schliesse);
    el('ileitung').addEventListener('change', (ev) => {
      W.selectLine(Number(ev.target.value));
      uebernimmLeitung();
    });
    el('imeter').addEventListener('input', (ev) => {
      halteAn();
      I.fahrt = 0;
      knoepfe();
      sanPausiere();
      setzeMeter(Number(ev.target.value), { video: SAN.modus !== 'spielt' });
    });
    el('imzahl').addEventListener('change', (ev) => {
      const x = Number(String(ev.target.value).trim().replace(',', '.'));
      if (String(ev.target.value).trim() === '' || !Number.isFinite(x)) return;
      halteAn();
      setzeMeter(x, { video: true });
    });
    el('imzahl').addEventListener('blur', () => { el('imzahl').value = I.m.toFixed(2); });
    el('ivor').addEventListener('click', () => {
      halteAn();
      I.fahrt = I.fahrt === 1 ? 0 : 1;
      knoepfe();
    });
    el('iback').addEventListener('click', () => {
      halteAn();
      I.fahrt = I.fahrt === -1 ? 0 : -1;
      knoepfe();
    });
    el('itempo').addEventListener('change', (ev) => { I.tempo = Number(ev.target.value); });
    el('igerade').addEventListener('click', () => {
      I.yaw = 0;
      I.pitch = 0;
      I.schmutzig = true;
    });
    const c = el('igl');
    let zug = null;
    c.addEventListener('pointerdown', (ev) => {
      zug = { x: ev.clientX, y: ev.clientY, id: ev.pointerId };
      c.setPointerCapture(ev.pointerId);
      c.style.cursor = 'grabbing';
    });
    c.addEventListener('pointermove', (ev) => {
      if (!zug || ev.pointerId !== zug.id) return;
      I.yaw = Math.min(2.6, Math.max(-2.6, I.yaw + (ev.clientX - zug.x) * 0.006));
      I.pitch = Math.min(1.4, Math.max(-1.4, I.pitch - (ev.clientY - zug.y) * 0.006));
      zug.x = ev.clientX;
      zug.y = ev.clientY;
      I.schmutzig = true;
    });
    const ende = () => {
      zug = null;
      c.style.cursor = 'grab';
    };
    c.addEventListener('pointerup', ende);
    c.addEventListener('pointercancel', ende);
    c.addEventListener('wheel', (ev) => {
      ev.preventDefault();
      halteAn();
      setzeMeter(I.m - ev.deltaY * 0.0015, { video: true });
    }, { passive: false });
    document.addEventListener('keydown', (ev) => {
      if (!I.offen || eingabeFokus()) return;
      if (ev.key === 'Escape') {
        schliesse();
      } else if (ev.key === 'ArrowRight' || ev.key === 'ArrowLeft') {
        ev.preventDefault();
        halteAn();
        const schritt = ev.shiftKey ? 1 : 0.1;
        setzeMeter(I.m + (ev.key === 'ArrowRight' ? schritt : -schritt), { video: true });
      }
    });
    window.addEventListener('resize', () => {
      if (G) G.groesse = null;
      I.schmutzig = true;
    });
    el('ifolgen').addEventListener('change', zeigeSync);
    el('imass').addEventListener('change', (ev) => {
      I.massnAus = !ev.target.checked;
      setzeMeter(I.m);
    });
    el('ievents').addEventListener('click', (ev) => {
      const b = ev.target.closest('button[data-i]');
      if (b) waehle(Number(b.dataset.i));
    });
    sanVerdrahte();
    if (video) {
      for (const art of ['error', 'loadedmetadata']) video.addEventListener(art, () => { if (I.offen) videoHinweis(); });
    }
  }

  // A seek in the video by the user moves the camera; a seek the pipe caused does not.
  if (video) {
    video.addEventListener('seeked', () => {
      if (performance.now() < I.eigenBis) return;
      const l = linie();
      if (!I.offen || !l || !folgt() || I.fahrt !== 0 || I.ziel !== null) return;
      const m = meterFuer(l, video.currentTime);
      if (m !== undefined) setzeMeter(m);
    });
  }

  // ------------------------------------------------------------------ 3. the pipe

  const VS = `
attribute vec3 p;
attribute vec3 n;
attribute vec3 c;
uniform mat4 m;
varying vec3 vc;
varying vec3 vn;
varying vec3 vp;
varying float vw;
void main() {
  vec4 q = m * vec4(p, 1.0);
  gl_Position = q;
  vc = c;
  vn = n;
  vp = p;
  vw = q.w;
}`;

  // The only light is the lamp at the camera: the wall fades into the dark with distance.
  const FS = `
precision mediump float;
varying vec3 vc;
varying vec3 vn;
varying vec3 vp;
varying float vw;
void main() {
  float grain = sin(131.0 * vp.x + 79.0 * vp.y + 97.0 * vp.z) * sin(217.0 * vp.y - 53.0 * vp.z) * 0.05;
  float lamp = clamp(0.97 / (1.0 + 0.9 * vw * vw), 0.03, 1.0);
  gl_FragColor = vec4(clamp(vc * (1.0 + grain) * lamp, 0.0, 1.0), 1.0);
}`;

  let G = null;

  function shader(gl, art, quelle) {
    const s = gl.createShader(art);
    gl.shaderSource(s, quelle);
    gl.compileShader(s);
    if (!gl.getShaderParameter(s, gl.COMPILE_STATUS)) {
      throw new Error('Shader der Innenansicht kann nicht übersetzt werden: ' + gl.getShaderInfoLog(s));
    }
    return s;
  }

  function initGl() {
    if (G) return true;
    const c = el('igl');
    let gl = null;
    try {
      gl = c.getContext('webgl', { antialias: true });
    } catch {
      gl = null;
    }
    if (!gl) return false;
    const prog = gl.createProgram();
    gl.attachShader(prog, shader(gl, gl.VERTEX_SHADER, VS));
    gl.attachShader(prog, shader(gl, gl.FRAGMENT_SHADER, FS));
    gl.linkProgram(prog);
    if (!gl.getProgramParameter(prog, gl.LINK_STATUS)) {
      throw new Error('Shader-Programm der Innenansicht kann nicht gebunden werden: ' + gl.getProgramInfoLog(prog));
    }
    G = {
      gl, prog, c, groesse: null,
      loc: { p: gl.getAttribLocation(prog, 'p'), n: gl.getAttribLocation(prog, 'n'), c: gl.getAttribLocation(prog, 'c'), m: gl.getUniformLocation(prog, 'm') },
      // the tube, the sitting liners and the moving parts of the preview
      rohr: gl.createBuffer(), sitz: gl.createBuffer(), dyn: gl.createBuffer(),
    };
    // The canvas's size as the last layout left it, so that a frame reads no layout after the
    // frame's own changes to the display and caption. Unknown (a hidden canvas, a window being
    // resized) it is read from the page.
    if (typeof ResizeObserver === 'function') {
      new ResizeObserver(() => {
        G.groesse = c.clientWidth > 0 && c.clientHeight > 0 ? { w: c.clientWidth, h: c.clientHeight } : null;
        I.schmutzig = true;
      }).observe(c);
    }
    return true;
  }

  // The colour of a measure as the measures module reads it.
  function hexFarbe(h) {
    return typeof W.hexFarbe === 'function' ? W.hexFarbe(h) : [0.9, 0.4, 0.4];
  }

  // The tube's vertex array is kept from build to build: a fresh array of this size costs the
  // page far more than filling it (every one of its pages is mapped and cleared anew), and the
  // mesh is bounded to about 12 MB whatever the line's length. For the same reason the GL
  // buffer keeps its storage while a mesh fits in it; only the first `ecken` are drawn.
  let netzVorrat = null;
  let rohrBytes = 0;

  function baueNetz(l) {
    const t0 = performance.now();
    const h = {
      rohrBahn: W.rohrBahn, bahnPunkt: W.bahnPunkt, bahnAchsen: W.bahnAchsen, rohrZustand: W.rohrZustand,
      alleWechsel: W.alleWechsel, wirksameWechsel: W.wirksameWechsel, KIND: W.KIND,
    };
    const { b, daten } = netzDaten(l, h, massnEintraege(massnSichtbar(l), hexFarbe), netzVorrat);
    if (!netzVorrat || daten.length > netzVorrat.length) netzVorrat = daten;
    const gl = G.gl;
    gl.bindBuffer(gl.ARRAY_BUFFER, G.rohr);
    if (daten.byteLength <= rohrBytes) {
      gl.bufferSubData(gl.ARRAY_BUFFER, 0, daten);
    } else {
      gl.bufferData(gl.ARRAY_BUFFER, daten, gl.STATIC_DRAW);
      rohrBytes = daten.byteLength;
    }
    I.bahn = b;
    I.dnStart = zahl(l.dn) || 150;
    I.dnWechsel = W.wirksameWechsel(l).filter((w) => w.typ === 'dn');
    I.netz = { ecken: daten.length / 9, leitung: l, projekt: W.P, massn: massnKennung(l) };
    I.bauten++;
    I.netzMs = performance.now() - t0;
  }

  function zeichnePuffer(puffer, ecken) {
    const gl = G.gl;
    gl.bindBuffer(gl.ARRAY_BUFFER, puffer);
    gl.vertexAttribPointer(G.loc.p, 3, gl.FLOAT, false, 36, 0);
    gl.vertexAttribPointer(G.loc.n, 3, gl.FLOAT, false, 36, 12);
    gl.vertexAttribPointer(G.loc.c, 3, gl.FLOAT, false, 36, 24);
    gl.drawArrays(gl.TRIANGLES, 0, ecken);
  }

  function zeichne() {
    const l = linie();
    if (!I.offen || !l || !G) return;
    if (!I.netz || I.netz.leitung !== l || I.netz.projekt !== W.P || I.netz.massn !== massnKennung(l)) baueNetz(l);
    const gl = G.gl;
    const c = G.c;
    const pr = Math.min(window.devicePixelRatio || 1, 2);
    const gr = G.groesse || { w: c.clientWidth, h: c.clientHeight };
    const bw = Math.max(1, Math.round(gr.w * pr));
    const bh = Math.max(1, Math.round(gr.h * pr));
    if (c.width !== bw || c.height !== bh) {
      c.width = bw;
      c.height = bh;
    }
    gl.viewport(0, 0, bw, bh);
    gl.clearColor(0, 0, 0, 1);
    gl.clear(gl.COLOR_BUFFER_BIT | gl.DEPTH_BUFFER_BIT);
    gl.enable(gl.DEPTH_TEST);
    const b = I.bahn;
    const s = Math.max(0.03, Math.min(b.L - 0.03, I.m));
    const ax = W.bahnAchsen(b, s);
    const auge = W.bahnPunkt(b, s);
    const cp = Math.cos(I.pitch);
    const blick = [0, 1, 2].map((a) => ax.f[a] * cp * Math.cos(I.yaw) + ax.rechts[a] * cp * Math.sin(I.yaw) + ax.oben[a] * Math.sin(I.pitch));
    const pm = W.planMathe;
    const M = pm.mm(pm.persp(1.35, bw / bh, 0.008, 60), pm.look(auge, pm.add(auge, blick), ax.oben));
    gl.useProgram(G.prog);
    gl.uniformMatrix4fv(G.loc.m, false, new Float32Array(M));
    for (const a of [G.loc.p, G.loc.n, G.loc.c]) gl.enableVertexAttribArray(a);
    zeichnePuffer(G.rohr, I.netz.ecken);
    if (SAN.modus !== 'vorher') sanZeichnen(gl);
    else SAN_BILD.sitzend = SAN_BILD.bewegt = 0;
    I.bilder++;
  }

  // ------------------------------------------------------------------ publishing

  function zustand() {
    const l = linie();
    const kopie = { ...I, netz: I.netz ? { ecken: I.netz.ecken } : null, bahn: undefined, projekt: undefined };
    delete kopie.bahn;
    delete kopie.projekt;
    kopie.anker = I.anker.map((a) => ({ ...a }));
    kopie.dnWechsel = I.dnWechsel.map((w) => ({ ...w }));
    delete kopie.dynAus;
    kopie.bestaetigt = l ? bestaetigt(l) : false;
    return kopie;
  }

  W.rvZeit = rvZeit;
  if (typeof W.rvHaken === 'function') W.rvHaken({ rvZeit });
  W.__rvInnen = Object.freeze({
    oeffne, schliesse, setzeMeter, waehle, zustand,
    zeitFuer: (m) => zeitFuer(linie(), m, false),
    meterFuer: (t) => meterFuer(linie(), t),
    neu: () => { I.netz = null; uebernimmLeitung(); I.schmutzig = true; },
    san: sanInfo,
  });
  const knopf = el('innenBtn');
  if (knopf) knopf.addEventListener('click', oeffne);
})(typeof window !== 'undefined' ? window : globalThis);
