// Planned rehabilitation measures: reading them from the project, the side panel section
// "Sanierungsmaßnahmen" (the selected line's list or the project-wide overview), the view
// choice between the two, and in the plan's mode "Sanierung" the coloured hulls round each
// measure's stretch of pipe with draggable labels beside it. The viewer never changes the
// project; only a dragged label's offset lives on in memory while the project is open.

(function (global) {
  'use strict';

  // The built-in procedures in their order, with the colour a measure of the procedure carries
  // unless another was chosen and the preview kind that shows it in the interior view.
  const M_TYPEN = Object.freeze([
    { typ: 'Streckenliner', farbe: '#4c8dff', vorschau: 'strecke' },
    { typ: 'Kurzliner', farbe: '#e85a60', vorschau: 'kurz' },
    { typ: 'Bogenliner', farbe: '#b06cff', vorschau: 'bogen' },
    { typ: 'Leitung vorbereiten', farbe: '#9aa7b5', vorschau: 'ohne' },
    { typ: 'Abzweig öffnen / erhalten', farbe: '#56d8ef', vorschau: 'abzweig' },
    { typ: 'Abzweig auffräsen', farbe: '#1e9bb5', vorschau: 'abzweig' },
    { typ: 'Fräsarbeiten', farbe: '#ffb347', vorschau: 'ohne' },
    { typ: 'Sonstige Maßnahme', farbe: '#e9a3d2', vorschau: 'ohne' },
  ]);

  // Procedures that may lie at a single place; the others span a range.
  const M_PUNKT = Object.freeze(['Abzweig öffnen / erhalten', 'Abzweig auffräsen', 'Fräsarbeiten', 'Sonstige Maßnahme']);

  const VORSCHAU_ARTEN = Object.freeze(['ohne', 'kurz', 'strecke', 'abzweig', 'bogen']);

  const M_ANSICHT_SCHLUESSEL = 'rv-massn-ansicht';
  const M_HINWEIS_3D = 'Im 3D sichtbar im Modus „Sanierung“ (Werkzeugleiste).';

  // ---- reading measures ----

  // The project's measure records grouped by line id, each group in execution order. Made
  // once per measure list: the plan asks for every line in every build and every frame.
  let massnGruppen = { liste: null, n: -1, nachLeitung: new Map() };

  function massnNachLeitung() {
    const liste = P && Array.isArray(P.massnahmen) ? P.massnahmen : null;
    if (massnGruppen.liste === liste && massnGruppen.n === (liste ? liste.length : 0)) return massnGruppen.nachLeitung;
    const nachLeitung = new Map();
    for (const m of liste || []) {
      if (!m || typeof m !== 'object') continue;
      const id = String(m.leitung);
      let g = nachLeitung.get(id);
      if (!g) nachLeitung.set(id, g = []);
      g.push(m);
    }
    // Array.prototype.sort is stable: equal positions keep their order in the project.
    for (const g of nachLeitung.values()) g.sort((a, b) => reihenfolgeVon(a) - reihenfolgeVon(b));
    massnGruppen = { liste, n: liste ? liste.length : 0, nachLeitung };
    return nachLeitung;
  }

  function reihenfolgeVon(m) {
    const r = Number(m.reihenfolge);
    return Number.isFinite(r) ? r : 0;
  }

  function massnahmenVon(l) {
    if (!l) return [];
    const g = massnNachLeitung().get(String(l.id));
    return g ? g.slice() : [];
  }

  function mZahl(x) {
    const v = Number(x);
    return Number.isFinite(v) ? v : 0;
  }

  function mPunkt(m) {
    return mZahl(m.bis) - mZahl(m.von) < 0.05;
  }

  function mBereich(m, l) {
    const von = mZahl(m.von);
    const bis = mZahl(m.bis);
    if (mPunkt(m)) return 'bei ' + meterText(von);
    if (von < 0.005 && bis > Number(l && l.inspektionslaenge) - 0.005) return 'gesamte Leitung (0,00–' + meterText(bis) + ')';
    return meterText(von).slice(0, -2) + '–' + meterText(bis);
  }

  const HEX_FARBE = /^#[0-9a-f]{6}$/i;

  function hexFarbe(h) {
    if (typeof h !== 'string' || !HEX_FARBE.test(h)) return [0.9, 0.4, 0.4];
    return [1, 3, 5].map((i) => parseInt(h.slice(i, i + 2), 16) / 255);
  }

  // The text of a measure field for markup: missing values read as empty.
  function mText(v) {
    return v == null ? '' : String(v);
  }

  // Sums per procedure over measures given in display order (lines in project order,
  // measures in execution order): [{typ, farbe, anzahl, laenge, nurPunkte}], longest first.
  function mSummen(liste) {
    const gruppen = new Map();
    for (const m of liste) {
      const typ = mText(m.typ);
      let g = gruppen.get(typ);
      if (!g) gruppen.set(typ, g = { typ, farbe: m.farbe, anzahl: 0, laenge: 0, nurPunkte: true });
      g.anzahl++;
      if (!mPunkt(m)) {
        g.laenge += mZahl(m.bis) - mZahl(m.von);
        g.nurPunkte = false;
      }
    }
    return [...gruppen.values()].sort((a, b) => b.laenge - a.laenge || b.anzahl - a.anzahl);
  }

  // A length with two decimals in German number format: 1.234,50 m.
  function mLaengeText(x) {
    const [ganz, teil] = x.toFixed(2).split('.');
    return ganz.replace(/\B(?=(\d{3})+(?!\d))/g, '.') + ',' + teil + ' m';
  }

  // ---- the view choice ----

  function mAnsichtLesen() {
    try {
      return localStorage.getItem(M_ANSICHT_SCHLUESSEL) === 'gesamt' ? 'gesamt' : 'leitung';
    } catch (_) {
      return 'leitung';
    }
  }

  function mGesamt() {
    return ANS.mAnsicht === 'gesamt';
  }

  function setzeMAnsicht(a) {
    ANS.mAnsicht = a === 'gesamt' ? 'gesamt' : 'leitung';
    try {
      localStorage.setItem(M_ANSICHT_SCHLUESSEL, ANS.mAnsicht);
    } catch (_) {
      // a storage that refuses the write: the choice holds until the page is reloaded
    }
    if (!P) return;
    mLeiste();
    buildMesh();
    redraw();
    if (P.leitungen[sel]) zeigeMassnahmen(P.leitungen[sel]);
  }

  // ---- toolbar switch ----

  function mFilterEl() {
    let f = document.getElementById('mFilter');
    if (f) return f;
    const knopf = document.querySelector('[data-modus="sanierung"]');
    if (!knopf) return null;
    f = document.createElement('span');
    f.id = 'mFilter';
    f.hidden = true;
    knopf.after(f);
    f.addEventListener('click', (ev) => {
      const b = ev.target.closest('[data-mansicht]');
      if (b) setzeMAnsicht(b.dataset.mansicht);
    });
    return f;
  }

  function mLeiste() {
    const f = mFilterEl();
    if (!f) return;
    if (!P || ANS.modus !== 'sanierung') {
      f.hidden = true;
      return;
    }
    const g = mGesamt();
    f.innerHTML =
      '<button type="button" data-mansicht="leitung"' + (g ? '' : ' class="active"') +
      ' title="Nur die Maßnahmen der gewählten Leitung">Gewählte Leitung</button>' +
      '<button type="button" data-mansicht="gesamt"' + (g ? ' class="active"' : '') +
      ' title="Maßnahmen aller Leitungen im Plan und als Gesamtübersicht">Alle Leitungen</button>';
    f.hidden = false;
  }

  // ---- side panel section ----

  function mUmschalter(l) {
    const g = mGesamt();
    return '<div class="mumsch">' +
      '<button type="button" data-mansicht="leitung"' + (g ? '' : ' class="active"') + '>Diese Leitung (' + esc(l.id) + ')</button>' +
      '<button type="button" data-mansicht="gesamt"' + (g ? ' class="active"' : '') + '>Alle Leitungen</button></div>';
  }

  function mKarte(m, i, l) {
    let h = '<div class="massn" style="border-left-color:' + esc(m.farbe) + '"><b>' + (i + 1) + '. ' + esc(m.typ) +
      '</b> · ' + esc(mBereich(m, l));
    if (mText(m.kommentar)) h += '<div>' + esc(m.kommentar) + '</div>';
    if (mText(m.ausFeststellung)) h += '<div class="muted">aus Feststellung ' + esc(m.ausFeststellung) + '</div>';
    if (m.labelOffset) {
      h += '<div><button type="button" data-mreset="' + esc(m.id) +
        '" title="Beschriftung im 3D wieder automatisch platzieren">Beschriftung zurücksetzen</button></div>';
    }
    return h + '</div>';
  }

  function zeigeMassnahmen(l) {
    const el = document.getElementById('massn');
    if (!el || !l) return;
    if (mGesamt()) {
      el.innerHTML = mUmschalter(l) + zeigeGesamtuebersicht();
      return;
    }
    const liste = massnahmenVon(l);
    let h = mUmschalter(l) + liste.map((m, i) => mKarte(m, i, l)).join('');
    if (!liste.length) h += '<div class="muted">Noch keine Maßnahmen für diese Leitung.</div>';
    if (liste.length > 1) h += '<div class="muted">Die Nummern geben die Reihenfolge der Ausführung an.</div>';
    if (liste.length && ANS.modus !== 'sanierung') h += '<div class="muted">' + M_HINWEIS_3D + '</div>';
    el.innerHTML = h;
  }

  // The overview of all lines as markup (below the switch row).
  function zeigeGesamtuebersicht() {
    const linien = P.leitungen;
    const mit = [];
    const ohne = [];
    linien.forEach((l, i) => {
      const liste = massnahmenVon(l);
      if (liste.length) mit.push({ l, i, liste });
      else ohne.push(l);
    });
    if (!mit.length) return '<div class="muted">In diesem Projekt sind noch keine Sanierungsmaßnahmen geplant.</div>';
    const alle = mit.flatMap((g) => g.liste);
    let h = '<div class="mges"><b>' + alle.length + (alle.length === 1 ? ' Maßnahme' : ' Maßnahmen') + ' an ' + mit.length +
      ' von ' + linien.length + ' Leitungen</b><table>';
    for (const s of mSummen(alle)) {
      h += '<tr><td><span class="mpunkt" style="background:' + esc(s.farbe) + '"></span>' + esc(s.typ) + '</td><td>' +
        s.anzahl + '×</td><td>' + (s.nurPunkte ? '' : mLaengeText(s.laenge)) + '</td></tr>';
    }
    h += '</table></div>';
    for (const { l, i, liste } of mit) {
      h += '<div class="mgl' + (i === sel ? ' gew' : '') + '"><button type="button" class="mglWahl" data-mwahl="' + i +
        '" title="Leitung im Plan wählen"><b>' + esc(l.id) + '</b> · ' + liste.length + ' Maßnahme' + (liste.length === 1 ? '' : 'n') +
        '</button><button type="button" class="mglNur" data-mnur="' + i + '" title="Nur diese Leitung anzeigen">Nur diese</button>';
      liste.forEach((m, j) => {
        h += '<div class="mgm" style="border-left-color:' + esc(m.farbe) + '">' + (j + 1) + '. ' + esc(m.typ) + ' · ' +
          esc(mBereich(m, l)) + (mText(m.kommentar) ? '<span class="muted"> – ' + esc(m.kommentar) + '</span>' : '') + '</div>';
      });
      h += '</div>';
    }
    if (ohne.length) h += '<div class="muted">Ohne Maßnahmen: ' + ohne.map((l) => esc(l.id)).join(', ') + '</div>';
    if (ANS.modus !== 'sanierung') h += '<div class="muted">' + M_HINWEIS_3D + '</div>';
    return h;
  }

  function massnNachId(id) {
    const liste = P && Array.isArray(P.massnahmen) ? P.massnahmen : [];
    return liste.find((m) => m && typeof m === 'object' && String(m.id) === id) || null;
  }

  function massnKlick(ev) {
    const b = ev.target.closest('button');
    if (!b || !P) return;
    if (b.dataset.mansicht) {
      setzeMAnsicht(b.dataset.mansicht);
    } else if (b.dataset.mwahl != null) {
      selectLine(Number(b.dataset.mwahl));
    } else if (b.dataset.mnur != null) {
      selectLine(Number(b.dataset.mnur));
      setzeMAnsicht('leitung');
    } else if (b.dataset.mreset != null) {
      const m = massnNachId(b.dataset.mreset);
      if (m) delete m.labelOffset;
      redraw();
      if (P.leitungen[sel]) zeigeMassnahmen(P.leitungen[sel]);
    }
  }

  // ---- hulls in the plan ----

  const HUELLE_SEGMENTE = 16;
  const HUELLE_TAFEL = (() => {
    const c = new Float64Array(HUELLE_SEGMENTE + 1);
    const s = new Float64Array(HUELLE_SEGMENTE + 1);
    for (let k = 0; k <= HUELLE_SEGMENTE; k++) {
      c[k] = Math.cos(2 * Math.PI * k / HUELLE_SEGMENTE);
      s[k] = Math.sin(2 * Math.PI * k / HUELLE_SEGMENTE);
    }
    return { c, s };
  })();

  // The hull radius a line's measures start from: outside the widest pipe along the line, or
  // round the bare axis when the plan draws no tubes.
  function huellenBasis(l) {
    let dn = Number(l.dn) || 150;
    for (const w of wirksameWechsel(l)) {
      if (w.typ === 'dn') dn = Math.max(dn, Number(w.wert) || 0);
    }
    const r0 = dn / 2000;
    return ANS.rohre ? r0 + Math.max(0.008, 0.13 * r0) : 0.03;
  }

  function massnNetz(l, v) {
    if (!mGesamt() && P.leitungen[sel] !== l) return;
    const liste = massnahmenVon(l);
    if (!liste.length) return;
    const bahn = rohrBahn(l);
    const basis = huellenBasis(l);
    // Long measures innermost; equal lengths keep their execution order (the sort is stable).
    const rang = liste.slice().sort((a, b) => (mZahl(b.bis) - mZahl(b.von)) - (mZahl(a.bis) - mZahl(a.von)));
    const ring = huellenRing();
    rang.forEach((m, k) => {
      let a = mZahl(m.von);
      let b = mZahl(m.bis);
      if (mPunkt(m)) {
        a = Math.max(0, a - 0.1);
        b = Math.min(bahn.L, b + 0.1);
      }
      const farbe = hexFarbe(m.farbe);
      const rad = basis + 0.012 + k * 0.016;
      huellenBand(bahn, a, b, rad, farbe, v, ring);
      huellenBand(bahn, a, Math.min(b, a + 0.05), rad + 0.014, farbe, v, ring);
      huellenBand(bahn, Math.max(a, b - 0.05), b, rad + 0.014, farbe, v, ring);
    });
  }

  // Scratch space of two rings (points and normals) and one vertex, reused for every band.
  function huellenRing() {
    const n = (HUELLE_SEGMENTE + 1) * 3;
    return { pa: new Float64Array(n), na: new Float64Array(n), pb: new Float64Array(n), nb: new Float64Array(n), p: [0, 0, 0], n: [0, 0, 0] };
  }

  // Ring stations of a band: both ends and every multiple of 0.25 m inside.
  function bandStationen(a, b) {
    const st = [a];
    for (let s = Math.ceil(a / 0.25 - 1e-9) * 0.25; s < b; s += 0.25) {
      if (s > a) st.push(s);
    }
    if (b > a) st.push(b);
    return st;
  }

  function huellenBand(bahn, a, b, rad, farbe, v, ring) {
    const stationen = bandStationen(a, b);
    if (stationen.length < 2) return;
    const { c: cs, s: sn } = HUELLE_TAFEL;
    let oben = null;
    let { pa, na, pb, nb } = ring;
    const p = ring.p;
    const n = ring.n;
    const ecke = (pp, nn, k) => {
      const j = 3 * k;
      p[0] = pp[j]; p[1] = pp[j + 1]; p[2] = pp[j + 2];
      n[0] = nn[j]; n[1] = nn[j + 1]; n[2] = nn[j + 2];
      v(p, n, farbe);
    };
    for (let q = 0; q < stationen.length; q++) {
      const s = stationen[q];
      const c = bahnPunkt(bahn, s);
      const ax = bahnAchsen(bahn, s, oben);
      oben = ax.oben;
      const [ox, oy, oz] = ax.oben;
      const [rx, ry, rz] = ax.rechts;
      for (let k = 0; k <= HUELLE_SEGMENTE; k++) {
        const j = 3 * k;
        const nx = ox * cs[k] + rx * sn[k];
        const ny = oy * cs[k] + ry * sn[k];
        const nz = oz * cs[k] + rz * sn[k];
        nb[j] = nx; nb[j + 1] = ny; nb[j + 2] = nz;
        pb[j] = c[0] + nx * rad; pb[j + 1] = c[1] + ny * rad; pb[j + 2] = c[2] + nz * rad;
      }
      if (q > 0) {
        for (let k = 0; k < HUELLE_SEGMENTE; k++) {
          // A, D: points k, k + 1 of the earlier ring; B, C: those of the later ring.
          ecke(pa, na, k); ecke(pb, nb, k); ecke(pb, nb, k + 1);
          ecke(pa, na, k); ecke(pb, nb, k + 1); ecke(pa, na, k + 1);
        }
      }
      [pa, pb] = [pb, pa];
      [na, nb] = [nb, na];
    }
  }

  // ---- labels in the plan ----

  // Per measure record its label element, kept from frame to frame; the element carries its
  // markup (_html), its measured size (_w, _h, measured at window width _vw) and where it was
  // placed (_dx, _dy: offset from the measure's point, used when dragging starts).
  let mLabelEls = new Map();
  let mLabelReihe = [];
  let mLinienHtml = '';
  let mZiehen = null;

  function mLabelsOverlay() {
    let ov = document.getElementById('mlabels');
    if (ov) return ov;
    const labels = document.getElementById('labels');
    if (!labels) return null;
    ov = document.createElement('div');
    ov.id = 'mlabels';
    ov.innerHTML = '<svg></svg>';
    labels.after(ov);
    ov.addEventListener('pointerdown', mZiehenStart);
    return ov;
  }

  function mLabelsLeeren(ov) {
    if (!mLabelReihe.length && !mLinienHtml) return;
    const svg = mSvg(ov);
    svg.replaceChildren();
    ov.replaceChildren(svg);
    mLabelEls = new Map();
    mLabelReihe = [];
    mLinienHtml = '';
  }

  // The overlay's vector-graphics layer for leader lines and dots, always its first child.
  function mSvg(ov) {
    const svg = ov.firstElementChild;
    if (svg && svg.localName === 'svg') return svg;
    const neu = document.createElementNS('http://www.w3.org/2000/svg', 'svg');
    ov.prepend(neu);
    return neu;
  }

  function mLabelHtml(m, i, l, gesamt) {
    return (gesamt ? '<em>' + esc(l.id) + ':</em> ' : '') + (i + 1) + '. ' + esc(m.typ) + ' · ' + esc(mBereich(m, l));
  }

  // The measure's point on the pipe: at the start of a point measure, else in the middle.
  // Kept per measure record while its line and stretch stay the same.
  const mAnkerCache = new WeakMap();

  function mAnker(m, l) {
    const c = mAnkerCache.get(m);
    if (c && c.l === l && c.von === m.von && c.bis === m.bis) return c.p;
    const p = pointAt(l, mPunkt(m) ? mZahl(m.von) : (mZahl(m.von) + mZahl(m.bis)) / 2);
    mAnkerCache.set(m, { l, von: m.von, bis: m.bis, p });
    return p;
  }

  // A label element keeps what was last written into it (markup, colour, place, classes) so
  // that a frame touches the page only where something changed.
  function mLabelEl(m) {
    let el = mLabelEls.get(m);
    if (!el) {
      el = document.createElement('div');
      el.className = 'mlabel';
      el.title = 'Ziehen: Beschriftung verschieben';
      Object.assign(el, { _stand: null, _id: null, _f: null, _vw: -1, _w: 0, _h: 0, _links: '', _oben: '', _weg: false, _rechts: false });
    }
    return el;
  }

  function mLabelInhalt(el, m, i, l, gesamt) {
    const s = el._stand;
    if (!s || s.i !== i || s.gesamt !== gesamt || s.l !== l || s.lid !== l.id || s.typ !== m.typ || s.von !== m.von || s.bis !== m.bis) {
      el.innerHTML = mLabelHtml(m, i, l, gesamt);
      el._stand = { i, gesamt, l, lid: l.id, typ: m.typ, von: m.von, bis: m.bis };
      el._vw = -1;
    }
    const id = mText(m.id);
    if (el._id !== id) el.dataset.m = el._id = id;
    const f = mText(m.farbe);
    if (el._f !== f) {
      el._f = f;
      el.style.setProperty('--f', f);
    }
  }

  function mLabelWeg(el, weg) {
    if (el._weg !== weg) {
      el._weg = weg;
      el.classList.toggle('weg', weg);
    }
  }

  function massnLabels(k) {
    const ov = mLabelsOverlay();
    if (!ov) return;
    if (!P || ANS.modus !== 'sanierung' || !ANS.schrift) {
      mLabelsLeeren(ov);
      return;
    }
    const gesamt = mGesamt();
    const linien = gesamt ? P.leitungen : [P.leitungen[sel]].filter(Boolean);

    // First pass: every label that gets a place, with its markup up to date.
    const eintraege = [];
    const els = new Map();
    for (const l of linien) {
      const liste = massnahmenVon(l);
      for (let i = 0; i < liste.length; i++) {
        const m = liste[i];
        const q = project(mAnker(m, l));
        if (!(q[2] > 0)) continue;
        const el = mLabelEl(m);
        mLabelInhalt(el, m, i, l, gesamt);
        els.set(m, el);
        eintraege.push({ m, i, el, x: q[0] * k, y: q[1] * k });
      }
    }
    mLabelEls = els;
    const reihe = eintraege.map((e) => e.el);
    if (reihe.length !== mLabelReihe.length || reihe.some((el, i) => el !== mLabelReihe[i])) {
      ov.replaceChildren(mSvg(ov), ...reihe);
      mLabelReihe = reihe;
    }

    // Second pass: measure the labels whose text or window width changed, all after one
    // layout, then place every label. Hidden labels take no part in the layout.
    const W = ov.clientWidth;
    const H = ov.clientHeight;
    const vw = window.innerWidth;
    const neu = eintraege.filter((e) => e.el._vw !== vw);
    for (const e of neu) {
      mLabelWeg(e.el, false);
      mLabelLage(e.el, '0px', '0px');
    }
    for (const e of neu) {
      const r = e.el.getBoundingClientRect();
      e.el._w = r.width;
      e.el._h = r.height;
      e.el._vw = vw;
    }
    const belegt = new Map();
    let linienHtml = '';
    for (const e of eintraege) {
      const lage = mLabelPlatz(e, W, H, gesamt, belegt);
      const el = e.el;
      mLabelWeg(el, !lage);
      if (!lage) continue;
      mLabelLage(el, lage.links.toFixed(1) + 'px', lage.oben.toFixed(1) + 'px');
      el._dx = lage.links - e.x;
      el._dy = lage.oben - e.y;
      const rechts = e.x > lage.links + el._w / 2;
      if (el._rechts !== rechts) {
        el._rechts = rechts;
        el.classList.toggle('rechts', rechts);
      }
      linienHtml += mLeitlinie(e, lage, el._w, el._h);
    }
    if (linienHtml !== mLinienHtml) {
      mSvg(ov).innerHTML = linienHtml;
      mLinienHtml = linienHtml;
    }
  }

  function mLabelLage(el, links, oben) {
    if (el._links !== links) el.style.left = el._links = links;
    if (el._oben !== oben) el.style.top = el._oben = oben;
  }

  const M_ZELLE = 64;

  function mBoxFrei(belegt, b) {
    for (let x = Math.floor(b.l / M_ZELLE); x <= Math.floor(b.r / M_ZELLE); x++) {
      for (let y = Math.floor(b.o / M_ZELLE); y <= Math.floor(b.u / M_ZELLE); y++) {
        const zelle = belegt.get(x * 65536 + y);
        if (zelle && zelle.some((t) => t.l < b.r && b.l < t.r && t.o < b.u && b.o < t.u)) return false;
      }
    }
    return true;
  }

  function mBoxBelegen(belegt, b) {
    for (let x = Math.floor(b.l / M_ZELLE); x <= Math.floor(b.r / M_ZELLE); x++) {
      for (let y = Math.floor(b.o / M_ZELLE); y <= Math.floor(b.u / M_ZELLE); y++) {
        const key = x * 65536 + y;
        const zelle = belegt.get(key);
        if (zelle) zelle.push(b);
        else belegt.set(key, [b]);
      }
    }
  }

  // Where a label goes: {links, oben} in CSS pixels of the stage, or null when it stays hidden
  // (only in the view of all lines, when no free place is left for a label without stored offset).
  function mLabelPlatz(e, W, H, gesamt, belegt) {
    const { m, i, x, y } = e;
    const w = e.el._w;
    const h = e.el._h;
    const gespeichert = m.labelOffset && typeof m.labelOffset === 'object';
    const dx = gespeichert ? mZahl(m.labelOffset.x) : 46;
    const dy = gespeichert ? mZahl(m.labelOffset.y) : -40 - (i % 4) * 26;
    const links = Math.max(4, Math.min(x + dx, W - w - 4));
    let oben = Math.max(52, Math.min(y + dy, H - h - 4));
    const box = (o) => ({ l: links - 3, r: links + w + 3, o: o - 2, u: o + h + 2 });
    if (gesamt && !gespeichert && !mBoxFrei(belegt, box(oben))) {
      const basis = oben - y;
      oben = null;
      for (const d of [-30, 30, -60, 60, -90, 90]) {
        const o = y + basis + d;
        if (o >= 52 && o + h <= H - 4 && mBoxFrei(belegt, box(o))) {
          oben = o;
          break;
        }
      }
      if (oben === null) return null;
    }
    mBoxBelegen(belegt, box(oben));
    return { links, oben };
  }

  // The leader line from the measure's point to the label's nearest side, and the dot.
  function mLeitlinie(e, lage, w, h) {
    const { x, y } = e;
    const f = hexFarbe(e.m.farbe).map((c) => Math.round(c * 255)).join(',');
    const l = lage.links;
    const o = lage.oben;
    let ziel = null;
    if (x < l) ziel = [l, o + h / 2];
    else if (x > l + w) ziel = [l + w, o + h / 2];
    else if (y < o) ziel = [x, o];
    else if (y > o + h) ziel = [x, o + h];
    let s = '';
    if (ziel) {
      s += '<line x1="' + x.toFixed(1) + '" y1="' + y.toFixed(1) + '" x2="' + ziel[0].toFixed(1) + '" y2="' + ziel[1].toFixed(1) +
        '" stroke="rgb(' + f + ')" stroke-width="1.8"/>';
    }
    return s + '<circle cx="' + x.toFixed(1) + '" cy="' + y.toFixed(1) + '" r="4" fill="rgb(' + f + ')"/>';
  }

  // ---- dragging a label ----

  function mZiehenStart(ev) {
    const el = ev.target.closest('.mlabel');
    if (!el || !P) return;
    const m = massnNachId(el.dataset.m);
    if (!m) return;
    ev.preventDefault();
    mZiehen = { m, x: ev.clientX, y: ev.clientY, dx: el._dx || 0, dy: el._dy || 0, bewegt: false };
  }

  function mZiehenBewegt(ev) {
    if (!mZiehen) return;
    mZiehen.m.labelOffset = {
      x: Math.round(mZiehen.dx + ev.clientX - mZiehen.x),
      y: Math.round(mZiehen.dy + ev.clientY - mZiehen.y),
    };
    mZiehen.bewegt = true;
    redraw();
  }

  function mZiehenEnde() {
    if (!mZiehen) return;
    const bewegt = mZiehen.bewegt;
    mZiehen = null;
    if (bewegt && P && P.leitungen[sel]) zeigeMassnahmen(P.leitungen[sel]);
  }

  // ---- loading ----

  const M_STIL = `
  #mFilter { display: contents; }
  #mFilter[hidden] { display: none; }
  .mumsch { display: flex; gap: 6px; margin-bottom: 8px; }
  .mumsch button { flex: 1 1 0; min-width: 0; min-height: 32px; padding: 4px 8px; font-size: 12px; }
  .mumsch button.active { background: #156b64; border-color: #42c7b2; }
  .massn { border-left: 4px solid; background: #1b2b3e; border-radius: 6px; padding: 7px 9px; margin: 5px 0; font-size: 12px; }
  .massn button { min-height: 30px; padding: 4px 9px; font-size: 12px; margin-top: 5px; }
  .mges { background: #14263a; border: 1px solid #2c4560; border-radius: 8px; padding: 8px 10px; font-size: 12px; margin-bottom: 6px; }
  .mges table { width: 100%; border-collapse: collapse; margin-top: 4px; }
  .mges td { padding: 2px 4px; }
  .mges td:nth-child(2), .mges td:nth-child(3) { text-align: right; white-space: nowrap; }
  .mpunkt { display: inline-block; width: 10px; height: 10px; border-radius: 50%; margin-right: 6px; vertical-align: -1px; }
  .mgl { border: 1px solid #2b4057; border-radius: 8px; padding: 5px 7px; margin: 6px 0; }
  .mgl.gew { border-color: #42c7b2; background: #12302f; }
  .mgl .mglWahl { border: 0; background: none; font-size: 13px; text-align: left; padding: 4px 0; min-height: 0; }
  .mgl .mglNur { float: right; min-height: 26px; padding: 2px 8px; font-size: 11px; }
  .mgm { clear: both; border-left: 4px solid; padding: 2px 7px; margin: 3px 0; font-size: 12px; }
  #mlabels { position: absolute; inset: 0; overflow: hidden; pointer-events: none; }
  #mlabels > svg { position: absolute; inset: 0; width: 100%; height: 100%; overflow: visible; }
  #mlabels .mlabel {
    position: absolute; box-sizing: border-box; width: max-content; max-width: min(230px, 62vw);
    pointer-events: auto; cursor: move; user-select: none; -webkit-user-select: none; touch-action: none;
    font-size: 12px; font-weight: 600; line-height: 1.3; color: #f2f7ff; overflow-wrap: anywhere;
    background: #0d1a29f5; border: 1px solid #486079; border-left: 4px solid var(--f, #486079);
    border-radius: 5px; padding: 3px 8px;
  }
  #mlabels .mlabel.rechts { border-left: 1px solid #486079; border-right: 4px solid var(--f, #486079); }
  #mlabels .mlabel em { font-style: normal; color: #9fd8ff; }
  #mlabels .mlabel.weg { display: none; }
  `;

  function massnStart() {
    ANS.mAnsicht = mAnsichtLesen();
    const stil = document.createElement('style');
    stil.textContent = M_STIL;
    document.head.append(stil);
    mFilterEl();
    mLabelsOverlay();
    const el = document.getElementById('massn');
    if (el) el.addEventListener('click', massnKlick);
    window.addEventListener('pointermove', mZiehenBewegt);
    window.addEventListener('pointerup', mZiehenEnde);
    window.addEventListener('pointercancel', mZiehenEnde);
    // The viewer never changes measures, so there is never anything unsaved to lose.
    window.__rvUngespeichert = () => undefined;
    rvHaken({ massnNetz, massnLabels, mLeiste, zeigeMassnahmen });
  }

  // The measure helpers that other modules (the interior view) and automation use.
  Object.assign(global, {
    M_TYPEN, M_PUNKT, VORSCHAU_ARTEN, massnahmenVon, mPunkt, mBereich, hexFarbe, mSummen, mGesamt, setzeMAnsicht,
  });

  // Without the page core (the pure functions above tested on their own) there is nothing to
  // hook into.
  if (typeof global.rvHaken === 'function') massnStart();
})(globalThis);
