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

  // The bands of a line's hulls as this build draws them: per measure its hull and the two
  // rings at its ends. None for a line the view shows without measures.
  function huellenBaender(l) {
    if (!mGesamt() && P.leitungen[sel] !== l) return [];
    const liste = massnahmenVon(l);
    if (!liste.length) return [];
    const bahn = rohrBahn(l);
    const basis = huellenBasis(l);
    // Long measures innermost; equal lengths keep their execution order (the sort is stable).
    const rang = liste.slice().sort((a, b) => (mZahl(b.bis) - mZahl(b.von)) - (mZahl(a.bis) - mZahl(a.von)));
    const baender = [];
    rang.forEach((m, k) => {
      let a = mZahl(m.von);
      let b = mZahl(m.bis);
      if (mPunkt(m)) {
        a = Math.max(0, a - 0.1);
        b = Math.min(bahn.L, b + 0.1);
      }
      const farbe = hexFarbe(m.farbe);
      const rad = basis + 0.012 + k * 0.016;
      baender.push({ bahn, a, b, rad, farbe });
      baender.push({ bahn, a, b: Math.min(b, a + 0.05), rad: rad + 0.014, farbe });
      baender.push({ bahn, a: Math.max(a, b - 0.05), b, rad: rad + 0.014, farbe });
    });
    return baender;
  }

  // Six vertices per quad, HUELLE_SEGMENTE quads between two consecutive rings.
  const RING_ECKEN = 6 * HUELLE_SEGMENTE;

  // The vertices massnNetz adds for a line, so that the scene sizes its array for them.
  function massnEcken(l) {
    let n = 0;
    for (const { a, b } of huellenBaender(l)) n += Math.max(0, bandStationen(a, b).length - 1) * RING_ECKEN;
    return n;
  }

  function massnNetz(l, v, platz) {
    const ring = huellenRing();
    for (const band of huellenBaender(l)) huellenBand(band, ring, platz);
  }

  // Scratch space of two rings (points and normals), reused for every band.
  function huellenRing() {
    const n = (HUELLE_SEGMENTE + 1) * 3;
    return { pa: new Float64Array(n), na: new Float64Array(n), pb: new Float64Array(n), nb: new Float64Array(n) };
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

  // Writes point k of a ring (points pp, normals nn) with the colour at d[i], gives the next i.
  function ecke(d, i, pp, nn, k, r, g, b) {
    const j = 3 * k;
    d[i] = pp[j]; d[i + 1] = pp[j + 1]; d[i + 2] = pp[j + 2];
    d[i + 3] = nn[j]; d[i + 4] = nn[j + 1]; d[i + 5] = nn[j + 2];
    d[i + 6] = r; d[i + 7] = g; d[i + 8] = b;
    return i + 9;
  }

  // A hull has millions of vertices on a large site: each ring gap's are written straight
  // into the scene's array rather than one call per vertex.
  function huellenBand({ bahn, a, b, rad, farbe }, ring, platz) {
    const stationen = bandStationen(a, b);
    if (stationen.length < 2) return;
    const { c: cs, s: sn } = HUELLE_TAFEL;
    const [fr, fg, fb] = farbe;
    let oben = null;
    let { pa, na, pb, nb } = ring;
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
        const { d, i: i0 } = platz(RING_ECKEN);
        let i = i0;
        for (let k = 0; k < HUELLE_SEGMENTE; k++) {
          // A, D: points k, k + 1 of the earlier ring; B, C: those of the later ring.
          i = ecke(d, i, pa, na, k, fr, fg, fb);
          i = ecke(d, i, pb, nb, k, fr, fg, fb);
          i = ecke(d, i, pb, nb, k + 1, fr, fg, fb);
          i = ecke(d, i, pa, na, k, fr, fg, fb);
          i = ecke(d, i, pb, nb, k + 1, fr, fg, fb);
          i = ecke(d, i, pa, na, k + 1, fr, fg, fb);
        }
      }
      [pa, pb] = [pb, pa];
      [na, nb] = [nb, na];
    }
  }

  // ---- labels in the plan ----

  // The plan draws a frame whenever the camera moves, and in the view of all lines thousands
  // of labels wait for a free place. So a frame touches the page only where something
  // changed: a label is measured once, when it is made or its text or the window width
  // changes, and keeps its size; it is moved by one transform, written only when its place
  // changed; a label without a place is hidden by a class, set only when that changes; its
  // leader line and dot are kept vector-graphics elements whose attributes are written only
  // when they changed. The stage's size comes from a resize observer, so placing the labels
  // reads no layout. What a frame needs of a label is kept in a plain record per measure,
  // not on the element, so the loop over all labels stays in script.

  // Per group of a line's measures (as massnNachLeitung keeps them) the labels of its
  // measures in the same order (see mLabelNeu), kept from frame to frame. A new measure list
  // brings new groups and so new labels; a label whose point went behind the camera leaves
  // the page but keeps its size for when it comes back.
  let mLabelSaetze = new WeakMap();
  let mLabelReihe = [];
  let mSvgReihe = [];
  let mBuehne = null;
  let mFensterBreite = -1;
  let mZiehen = null;

  const SVG_NS = 'http://www.w3.org/2000/svg';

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
    if (typeof ResizeObserver === 'function') {
      new ResizeObserver((eintraege) => {
        const r = eintraege[eintraege.length - 1].contentRect;
        if (mBuehne && mBuehne.W === r.width && mBuehne.H === r.height) return;
        mBuehne = { W: r.width, H: r.height };
        redraw();
      }).observe(ov);
    }
    return ov;
  }

  // The overlay's size; read from the page only until the resize observer has reported it.
  function mBuehnenMass(ov) {
    if (mBuehne) return mBuehne;
    const r = ov.getBoundingClientRect();
    return { W: r.width, H: r.height };
  }

  function mLabelsLeeren(ov) {
    if (!mLabelReihe.length && !mSvgReihe.length) return;
    const svg = mSvg(ov);
    svg.replaceChildren();
    ov.replaceChildren(svg);
    mLabelSaetze = new WeakMap();
    mLabelReihe = [];
    mSvgReihe = [];
  }

  // The overlay's vector-graphics layer for leader lines and dots, always its first child.
  function mSvg(ov) {
    const svg = ov.firstElementChild;
    if (svg && svg.localName === 'svg') return svg;
    const neu = document.createElementNS(SVG_NS, 'svg');
    ov.prepend(neu);
    return neu;
  }

  // Brings the children of `eltern` after `erstes` (or all of them) from the order `alt`
  // into the order `neu`. Nodes that stay keep their place, so the browser styles and lays
  // out only the nodes that come; the order within a view never changes, so that is all.
  function mFolge(eltern, erstes, alt, neu) {
    if (alt.length === neu.length && alt.every((x, i) => x === neu[i])) return;
    const bleibt = new Set(neu);
    for (const x of alt) {
      if (!bleibt.has(x)) x.remove();
    }
    let hier = erstes ? erstes.nextSibling : eltern.firstChild;
    for (const x of neu) {
      if (hier === x) hier = hier.nextSibling;
      else eltern.insertBefore(x, hier);
    }
    while (hier) {
      const n = hier.nextSibling;
      hier.remove();
      hier = n;
    }
  }

  function mLabelHtml(m, i, l, gesamt) {
    return (gesamt ? '<em>' + esc(l.id) + ':</em> ' : '') + (i + 1) + '. ' + esc(m.typ) + ' · ' + esc(mBereich(m, l));
  }

  // A measure's label: its element and what was last written into it (markup state `stand`,
  // `id`, colour `f` and as `rgb`, transform `lage`, the classes `weg` and `rechts`), its
  // measured size `w`, `h` at window width `vw`, its leader line and dot, the measure's point
  // on the pipe (`anker`, for the line and stretch it was found for), and per frame its
  // number `i` in the line and its screen point `x`, `y` in CSS pixels.
  function mLabelNeu(m) {
    const el = document.createElement('div');
    el.className = 'mlabel';
    el.title = 'Ziehen: Beschriftung verschieben';
    // where the label was placed, as offset from the measure's point: dragging starts there
    el._dx = 0;
    el._dy = 0;
    return {
      m, el, stand: null, id: null, f: undefined, rgb: '', lage: '', weg: false, rechts: false, vw: -1, w: 0, h: 0,
      linie: null, punkt: null, anker: null, ankerL: null, ankerVon: undefined, ankerBis: undefined, i: 0, x: 0, y: 0,
    };
  }

  // The measure's point on the pipe: at the start of a point measure, else in the middle.
  function mAnker(s, l) {
    const m = s.m;
    if (s.ankerL !== l || s.ankerVon !== m.von || s.ankerBis !== m.bis) {
      s.anker = pointAt(l, mPunkt(m) ? mZahl(m.von) : (mZahl(m.von) + mZahl(m.bis)) / 2);
      s.ankerL = l;
      s.ankerVon = m.von;
      s.ankerBis = m.bis;
    }
    return s.anker;
  }

  function mLabelInhalt(s, i, l, gesamt) {
    const { m, el } = s;
    const st = s.stand;
    if (!st || st.i !== i || st.gesamt !== gesamt || st.l !== l || st.lid !== l.id || st.typ !== m.typ || st.von !== m.von || st.bis !== m.bis) {
      el.innerHTML = mLabelHtml(m, i, l, gesamt);
      s.stand = { i, gesamt, l, lid: l.id, typ: m.typ, von: m.von, bis: m.bis };
      s.vw = -1;
    }
    const id = mText(m.id);
    if (s.id !== id) el.dataset.m = s.id = id;
    if (s.f !== m.farbe) {
      s.f = m.farbe;
      el.style.setProperty('--f', mText(m.farbe));
      s.rgb = 'rgb(' + hexFarbe(m.farbe).map((c) => Math.round(c * 255)).join(',') + ')';
    }
  }

  function mLabelWeg(s, weg) {
    if (s.weg !== weg) {
      s.weg = weg;
      s.el.classList.toggle('weg', weg);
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
    const gruppen = massnNachLeitung();

    // First pass: every label that gets a place, with its markup up to date.
    const reihe = [];
    for (const l of linien) {
      const liste = gruppen.get(String(l.id));
      if (!liste) continue;
      let saetze = mLabelSaetze.get(liste);
      if (!saetze) mLabelSaetze.set(liste, saetze = liste.map(mLabelNeu));
      for (let i = 0; i < saetze.length; i++) {
        const s = saetze[i];
        const q = project(mAnker(s, l));
        if (!(q[2] > 0)) continue;
        mLabelInhalt(s, i, l, gesamt);
        s.i = i;
        s.x = q[0] * k;
        s.y = q[1] * k;
        reihe.push(s);
      }
    }
    const els = reihe.map((s) => s.el);
    mFolge(ov, mSvg(ov), mLabelReihe, els);
    mLabelReihe = els;

    // Second pass: measure the labels whose text or window width changed, all after one
    // layout, then place every label. Hidden labels take no part in the layout.
    const vw = mFensterBreite;
    const neu = reihe.filter((s) => s.vw !== vw);
    for (const s of neu) mLabelWeg(s, false);
    for (const s of neu) {
      const r = s.el.getBoundingClientRect();
      s.w = r.width;
      s.h = r.height;
      s.vw = vw;
    }
    // Labels with a stored offset stay where they were put, so they take their places first
    // and the others keep clear of them rather than lie underneath.
    const { W, H } = mBuehnenMass(ov);
    const gitter = mGitter(W, H);
    const lagen = new Array(reihe.length);
    for (let j = 0; j < reihe.length; j++) {
      if (mGespeichert(reihe[j].m)) lagen[j] = mLabelPlatz(reihe[j], W, H, gesamt, gitter);
    }
    for (let j = 0; j < reihe.length; j++) {
      if (!mGespeichert(reihe[j].m)) lagen[j] = mLabelPlatz(reihe[j], W, H, gesamt, gitter);
    }
    const striche = [];
    for (let j = 0; j < reihe.length; j++) {
      const s = reihe[j];
      const lage = lagen[j];
      mLabelWeg(s, !lage);
      if (!lage) continue;
      const el = s.el;
      const t = 'translate(' + mLayoutEinheit(lage.links) + 'px,' + mLayoutEinheit(lage.oben) + 'px)';
      if (s.lage !== t) el.style.transform = s.lage = t;
      el._dx = lage.links - s.x;
      el._dy = lage.oben - s.y;
      const rechts = s.x > lage.links + s.w / 2;
      if (s.rechts !== rechts) {
        s.rechts = rechts;
        el.classList.toggle('rechts', rechts);
      }
      mLeitlinie(s, lage, striche);
    }
    mFolge(mSvg(ov), null, mSvgReihe, striche);
    mSvgReihe = striche;
  }

  // A position in the layout's own unit, 1/64 px, where a left or top would put the box too.
  // Kept in that unit, the box's edges come out exact, so its size reads the same wherever
  // it is moved.
  function mLayoutEinheit(v) {
    return String(Math.round(v * 64) / 64);
  }

  // Taken boxes in a coarse grid over the stage, so that each label is checked only against
  // its neighbours: `boxen` holds left, right, top, bottom of each taken box one after the
  // other, each cell the indices of the boxes that reach into it. Boxes reaching beyond the
  // stage are filed in its border cells.
  const M_ZELLE = 64;

  function mGitter(W, H) {
    const nx = Math.max(1, Math.ceil(W / M_ZELLE));
    const ny = Math.max(1, Math.ceil(H / M_ZELLE));
    return { nx, ny, zellen: new Array(nx * ny).fill(null), boxen: [] };
  }

  function mZelle(v, n) {
    return Math.min(n - 1, Math.max(0, Math.floor(v / M_ZELLE)));
  }

  function mBoxFrei(g, l, r, o, u) {
    const B = g.boxen;
    const x1 = mZelle(r, g.nx);
    const y1 = mZelle(u, g.ny);
    for (let y = mZelle(o, g.ny); y <= y1; y++) {
      for (let x = mZelle(l, g.nx); x <= x1; x++) {
        const zelle = g.zellen[y * g.nx + x];
        if (!zelle) continue;
        for (let n = 0; n < zelle.length; n++) {
          const j = zelle[n];
          if (B[j] < r && l < B[j + 1] && B[j + 2] < u && o < B[j + 3]) return false;
        }
      }
    }
    return true;
  }

  function mBoxBelegen(g, l, r, o, u) {
    const j = g.boxen.length;
    g.boxen.push(l, r, o, u);
    const x1 = mZelle(r, g.nx);
    const y1 = mZelle(u, g.ny);
    for (let y = mZelle(o, g.ny); y <= y1; y++) {
      for (let x = mZelle(l, g.nx); x <= x1; x++) {
        const z = y * g.nx + x;
        if (g.zellen[z]) g.zellen[z].push(j);
        else g.zellen[z] = [j];
      }
    }
  }

  // The vertical shifts tried, in this order, for a label that finds its place taken.
  const M_AUSWEICHEN = Object.freeze([-30, 30, -60, 60, -90, 90]);

  // Whether the user (or the project) put the measure's label at a place of its own.
  function mGespeichert(m) {
    return Boolean(m.labelOffset) && typeof m.labelOffset === 'object';
  }

  // Where a label goes: {links, oben} in CSS pixels of the stage, or null when it stays hidden
  // (only in the view of all lines, when no free place is left for a label without stored offset).
  // Boxes are compared widened by 3 px left and right and 2 px above and below.
  function mLabelPlatz(s, W, H, gesamt, gitter) {
    const { m, i, x, y, w, h } = s;
    const gespeichert = mGespeichert(m);
    const dx = gespeichert ? mZahl(m.labelOffset.x) : 46;
    const dy = gespeichert ? mZahl(m.labelOffset.y) : -40 - (i % 4) * 26;
    const links = Math.max(4, Math.min(x + dx, W - w - 4));
    let oben = Math.max(52, Math.min(y + dy, H - h - 4));
    const l = links - 3;
    const r = links + w + 3;
    if (gesamt && !gespeichert && !mBoxFrei(gitter, l, r, oben - 2, oben + h + 2)) {
      const basis = oben;
      oben = null;
      for (const d of M_AUSWEICHEN) {
        const o = basis + d;
        if (o >= 52 && o + h <= H - 4 && mBoxFrei(gitter, l, r, o - 2, o + h + 2)) {
          oben = o;
          break;
        }
      }
      if (oben === null) return null;
    }
    mBoxBelegen(gitter, l, r, oben - 2, oben + h + 2);
    return { links, oben };
  }

  // A kept vector-graphics element of a label; `fest` are the attributes it never changes.
  function mStrich(s, feld, name, fest) {
    let e = s[feld];
    if (!e) {
      e = s[feld] = document.createElementNS(SVG_NS, name);
      e._attr = {};
      for (const [a, v] of Object.entries(fest)) e.setAttribute(a, v);
    }
    return e;
  }

  // Writes an attribute only when its value changed.
  function mAttr(e, name, wert) {
    if (e._attr[name] !== wert) {
      e._attr[name] = wert;
      e.setAttribute(name, wert);
    }
  }

  // The leader line from the measure's point to the label's nearest side, and the dot, added
  // to `striche` in drawing order.
  function mLeitlinie(s, lage, striche) {
    const { x, y, w, h } = s;
    const l = lage.links;
    const o = lage.oben;
    let zx = null;
    let zy = null;
    if (x < l) [zx, zy] = [l, o + h / 2];
    else if (x > l + w) [zx, zy] = [l + w, o + h / 2];
    else if (y < o) [zx, zy] = [x, o];
    else if (y > o + h) [zx, zy] = [x, o + h];
    const px = x.toFixed(1);
    const py = y.toFixed(1);
    if (zx !== null) {
      const linie = mStrich(s, 'linie', 'line', { 'stroke-width': '1.8' });
      mAttr(linie, 'x1', px);
      mAttr(linie, 'y1', py);
      mAttr(linie, 'x2', zx.toFixed(1));
      mAttr(linie, 'y2', zy.toFixed(1));
      mAttr(linie, 'stroke', s.rgb);
      striche.push(linie);
    }
    const punkt = mStrich(s, 'punkt', 'circle', { r: '4' });
    mAttr(punkt, 'cx', px);
    mAttr(punkt, 'cy', py);
    mAttr(punkt, 'fill', s.rgb);
    striche.push(punkt);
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
    position: absolute; left: 0; top: 0; box-sizing: border-box; width: max-content; max-width: min(230px, 62vw);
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
    mFensterBreite = window.innerWidth;
    window.addEventListener('resize', () => {
      mFensterBreite = window.innerWidth;
    });
    mLabelsOverlay();
    const el = document.getElementById('massn');
    if (el) el.addEventListener('click', massnKlick);
    window.addEventListener('pointermove', mZiehenBewegt);
    window.addEventListener('pointerup', mZiehenEnde);
    window.addEventListener('pointercancel', mZiehenEnde);
    // The viewer never changes measures, so there is never anything unsaved to lose.
    window.__rvUngespeichert = () => undefined;
    rvHaken({ massnNetz, massnEcken, massnLabels, mLeiste, zeigeMassnahmen });
  }

  // The measure helpers that other modules (the interior view) and automation use.
  Object.assign(global, {
    M_TYPEN, M_PUNKT, VORSCHAU_ARTEN, massnahmenVon, mPunkt, mBereich, hexFarbe, mSummen, mGesamt, setzeMAnsicht,
  });

  // Without the page core (the pure functions above tested on their own) there is nothing to
  // hook into.
  if (typeof global.rvHaken === 'function') massnStart();
})(globalThis);
