// Damage classes: sphere colours by class in the mode "Schäden", the class filter in the
// toolbar, class badges and fading in the observation list, and the photos of the selected
// line as small framed images in the plan.
(() => {
  'use strict';

  const SK = {
    A: { name: 'sehr stark', farbe: '#e5484d', rgb: [0.9, 0.28, 0.3] },
    B: { name: 'mittel', farbe: '#f5a524', rgb: [0.96, 0.65, 0.14] },
    C: { name: 'sehr gering', farbe: '#3fbf6f', rgb: [0.25, 0.75, 0.44] },
  };
  const SK_NEUTRAL = [0.55, 0.62, 0.7];
  const SK_KNOPF = '#192b40';          // the toolbar's button colour
  const SK_OHNE_KLASSE = '#9fb3c8';    // thumbnail frame of an observation without class

  ANS.sk = { A: true, B: true, C: true, beob: true };

  // Photo addresses by entry name: object URLs in file mode are made once per photo.
  const skCache = new Map();           // entry name → { url, frei }
  let skBildKey = '';
  let skBilder = [];                   // [{ el, e, anker }] in the line's observation order

  function skKlasse(e) {
    if (!e || e.klasse == null) return null;
    const k = String(e.klasse).trim().toUpperCase();
    return Object.prototype.hasOwnProperty.call(SK, k) ? k : null;
  }

  function skSichtbar(e) {
    const k = skKlasse(e);
    return k ? !!ANS.sk[k] : !!ANS.sk.beob;
  }

  function skAlle() {
    return ANS.sk.A && ANS.sk.B && ANS.sk.C && ANS.sk.beob;
  }

  function schadenFarbe(e) {
    if (!skSichtbar(e)) return null;
    const k = skKlasse(e);
    if (k) return SK[k].rgb.slice();
    const c = KIND[e.code];
    if (c) return c.map((x) => x * 0.8 + 0.1);
    return SK_NEUTRAL.slice();
  }

  // ---- class filter in the toolbar ----

  function skHexMisch(farbe, anteil, grund) {
    const teil = (h, i) => parseInt(h.slice(1 + 2 * i, 3 + 2 * i), 16);
    let aus = '#';
    for (let i = 0; i < 3; i++) {
      const v = Math.round(teil(farbe, i) * anteil + teil(grund, i) * (1 - anteil));
      aus += v.toString(16).padStart(2, '0');
    }
    return aus;
  }

  function skFilterEl() {
    let f = document.getElementById('skFilter');
    if (f) return f;
    const schaden = document.querySelector('[data-modus="schaden"]');
    if (!schaden) return null;
    f = document.createElement('span');
    f.id = 'skFilter';
    f.hidden = true;
    schaden.after(f);
    f.addEventListener('click', (ev) => {
      const b = ev.target.closest('[data-sk]');
      if (b) skKlick(b.dataset.sk);
    });
    return f;
  }

  // The page never changes a project's observations, so their classes are counted once per
  // project and not on every refresh of the toolbar.
  let skGezaehlt = { p: null, n: null };

  function skZaehlen() {
    if (skGezaehlt.p === P) return skGezaehlt.n;
    const n = { A: 0, B: 0, C: 0 };
    for (const l of (P && P.leitungen) || []) {
      for (const e of l.feststellungen || []) {
        const k = skKlasse(e);
        if (k) n[k]++;
      }
    }
    skGezaehlt = { p: P, n };
    return n;
  }

  function skLeiste() {
    const f = skFilterEl();
    if (!f) return;
    if (!P || ANS.modus !== 'schaden') { f.hidden = true; return; }
    const n = skZaehlen();
    const alle = skAlle();
    let h = '<button type="button" data-sk="alle" class="' + (alle ? 'active' : '') +
      '" title="Alle Feststellungen zeigen, auch Beobachtungen ohne Schadensklasse">Alle Feststellungen</button>';
    for (const k of Object.keys(SK)) {
      const an = !alle && ANS.sk[k];
      const stil = an ? ' style="background:' + skHexMisch(SK[k].farbe, 0.35, SK_KNOPF) +
        ';border-color:' + SK[k].farbe + '"' : '';
      h += '<button type="button" data-sk="' + k + '" class="' + (an ? 'active' : '') + '"' + stil +
        ' title="Schadensklasse ' + k + ': ' + esc(SK[k].name) + '"><span class="skPunkt" style="background:' +
        SK[k].farbe + '"></span>' + esc(SK[k].name) + ' (' + n[k] + ')</button>';
    }
    if (n.A + n.B + n.C === 0) {
      h += '<span class="skHinweis" title="Die Schadensklassen kommen aus der Kummert-XML (Feld HZ011). ' +
        'Projektdateien aus älteren Studio-Fassungen enthalten sie noch nicht.">Keine Schadensklassen in dieser Projektdatei</span>';
    }
    f.innerHTML = h;
    f.hidden = false;
  }

  // Only two kinds of filter state are reachable: "all", or a non-empty set of classes
  // without the observations that have no class.
  function skKlick(was) {
    const s = ANS.sk;
    if (was === 'alle') {
      s.A = s.B = s.C = s.beob = true;
    } else if (SK[was]) {
      if (skAlle()) {
        s.A = s.B = s.C = s.beob = false;
        s[was] = true;
      } else {
        s[was] = !s[was];
        s.beob = false;
        if (!s.A && !s.B && !s.C) s.A = s.B = s.C = s.beob = true;
      }
    } else {
      return;
    }
    skLeiste();
    if (P) neuZeichnen();
    else redraw();
    skListe();
  }

  // ---- badges and fading in the observation list ----

  // From row `ab` on (rows appended to the list), or all rows.
  function skListe(ab = 0) {
    const liste = document.getElementById('events');
    if (!liste || !P) return;
    const l = P.leitungen[sel];
    if (!l) return;
    const obs = l.feststellungen || [];
    const zeilen = liste.children;
    for (let j = ab; j < zeilen.length; j++) {
      const zeile = zeilen[j];
      const b = zeile.querySelector('button[data-e]');
      if (!b) continue;
      const e = obs[Number(b.dataset.e)];
      if (!e) continue;
      const k = skKlasse(e);
      if (k && !b.querySelector('.skBadge')) {
        const badge = document.createElement('span');
        badge.className = 'skBadge';
        badge.textContent = k;
        badge.style.background = SK[k].farbe;
        badge.title = 'Schadensklasse ' + k + ': ' + SK[k].name;
        b.prepend(badge);
      }
      const blass = ANS.modus === 'schaden' && !skSichtbar(e);
      zeile.classList.toggle('skBlass', blass);
    }
  }

  // ---- photos of the selected line in the plan ----

  function skLage() {
    let s = document.getElementById('sfotos');
    if (s) return s;
    s = document.createElement('div');
    s.id = 'sfotos';
    const labels = document.getElementById('labels');
    if (labels) labels.after(s);
    else (document.getElementById('stage') || document.body).append(s);
    s.addEventListener('click', skBildGetippt);
    return s;
  }

  function skFotoUrl(name) {
    let c = skCache.get(name);
    if (!c) {
      const typ = /\.png$/i.test(name) ? 'image/png' : 'image/jpeg';
      try {
        c = { url: RV.urlOf(name, typ), frei: !!RV.blobUrls };
      } catch (err) {
        c = { url: '', frei: false };
        log(fehlerText(err), 'warn');
      }
      skCache.set(name, c);
    }
    return c.url;
  }

  function skFotoListe(l) {
    return (l.feststellungen || []).filter((e) => e && e.foto && skSichtbar(e));
  }

  function skTitel(e) {
    const k = skKlasse(e);
    return meterText(Number(e.station)) + ' · ' + (e.code == null ? '' : e.code) + ' · ' +
      (e.text == null ? '' : e.text) + (k ? ' · Schadensklasse ' + k + ' (' + SK[k].name + ')' : '');
  }

  // The point just outside the sphere that a thumbnail stands on.
  function skAnker(l, e) {
    const r = Math.max(0.03, (Number(l.dn) || 150) / 2000);
    return markerPos(l, e, 1.15 * r);
  }

  function skBildBauen(l) {
    const lage = skLage();
    // Row indices by observation, looked up once: a line may carry thousands of photos.
    const index = new Map((l.feststellungen || []).map((e, i) => [e, i]));
    for (const e of skFotoListe(l)) {
      const k = skKlasse(e);
      const b = document.createElement('button');
      b.type = 'button';
      b.className = 'sfoto';
      b.style.borderColor = k ? SK[k].farbe : SK_OHNE_KLASSE;
      // The page's own tooltip, not the web view's: that one would stay over the large photo
      // view which a tap on the thumbnail opens, since the pointer has not moved.
      b.setAttribute('aria-label', skTitel(e));
      b.dataset.tipp = skTitel(e);
      b.dataset.e = String(index.get(e));
      const img = document.createElement('img');
      img.loading = 'lazy';
      img.alt = '';
      const url = skFotoUrl(e.foto);
      if (url) img.src = url;
      b.append(img);
      if (k) {
        const badge = document.createElement('span');
        badge.className = 'skBadge';
        badge.textContent = k;
        badge.style.background = SK[k].farbe;
        b.append(badge);
      }
      lage.append(b);
      skBilder.push({ el: b, e, anker: skAnker(l, e) });
    }
  }

  function schadenBilder(k) {
    const lage = skLage();
    const l = P && P.leitungen ? P.leitungen[sel] : null;
    const an = !!(RV && l && ANS.modus === 'schaden' && ANS.symbole);
    const key = an ? [RV.kennung, P.name, sel, JSON.stringify(ANS.sk)].join('|') : '';
    if (key !== skBildKey) {
      skBildKey = key;
      lage.replaceChildren();
      skBilder = [];
      if (an) skBildBauen(l);
    }
    if (!an) return;
    // A line may carry thousands of photos: their anchors are kept from the build, taken
    // boxes are filed in a coarse grid, and a thumbnail wholly off the stage is neither moved
    // nor shown (the layer would cut it away) but still takes its box.
    const breite = lage.clientWidth;
    const hoehe = lage.clientHeight;
    // Sizes are read for all thumbnails before any is moved, so that a frame costs one layout.
    const groessen = skBilder.map(({ el }) => [el.offsetWidth || 56, el.offsetHeight || 56]);
    const belegt = new Map();
    const ZELLE = 64;
    const zellen = (box, f) => {
      for (let x = Math.floor(box.l / ZELLE); x <= Math.floor(box.r / ZELLE); x++) {
        for (let y = Math.floor(box.o / ZELLE); y <= Math.floor(box.u / ZELLE); y++) if (f(x * 65536 + y)) return true;
      }
      return false;
    };
    skBilder.forEach(({ el, anker }, i) => {
      const p = project(anker);
      if (!(p[2] > 0)) { el.style.display = 'none'; return; }
      const px = p[0] * k, py = p[1] * k;
      const [w, h] = groessen[i];
      const box = { l: px - w / 2, r: px + w / 2, o: py - h - 10, u: py - 10 };
      const ueber = zellen(box, (z) => (belegt.get(z) || []).some((a) => box.l < a.r && box.r > a.l && box.o < a.u && box.u > a.o));
      if (ueber) { el.style.display = 'none'; return; }
      el.style.display = '';
      zellen(box, (z) => { const liste = belegt.get(z); if (liste) liste.push(box); else belegt.set(z, [box]); });
      // with room for the stem and the shadow
      const draussen = box.r < -20 || box.l > breite + 20 || box.u < -20 || box.o > hoehe + 20;
      el.style.visibility = draussen ? 'hidden' : '';
      if (draussen) return;
      el.style.left = px.toFixed(1) + 'px';
      el.style.top = py.toFixed(1) + 'px';
    });
  }

  function skBildGetippt(ev) {
    const b = ev.target.closest('.sfoto');
    if (!b || !P) return;
    const l = P.leitungen[sel];
    if (!l) return;
    const liste = skFotoListe(l);
    const getippt = l.feststellungen[Number(b.dataset.e)];
    const i = liste.indexOf(getippt);
    if (i < 0) return;
    zeigeBilder(liste.map((e) => ({
      url: skFotoUrl(e.foto),
      text: (l.id == null ? '' : l.id) + ' · ' + skTitel(e),
    })), i);
  }

  function skZuruecksetzen() {
    for (const c of skCache.values()) if (c.frei && c.url) URL.revokeObjectURL(c.url);
    skCache.clear();
    skBildKey = '';
    skGezaehlt = { p: null, n: null };
  }

  // Set up when the script runs, after the core.
  const stil = document.createElement('style');
  stil.textContent = `
#skFilter { display: contents; }
#skFilter[hidden] { display: none; }
.skPunkt { display: inline-block; width: 10px; height: 10px; border-radius: 50%; margin-right: 6px; vertical-align: -1px; }
.skHinweis { align-self: center; font-size: 12px; color: #ffd9a0; background: #3a2c14d8; border: 1px solid #7a5a22; border-radius: 7px; padding: 5px 9px; }
.skBadge { display: inline-flex; align-items: center; justify-content: center; width: 18px; height: 18px; border-radius: 50%; color: #fff; font-weight: bold; font-size: 11px; line-height: 1; margin-right: 6px; vertical-align: middle; flex: none; }
.skBlass { opacity: 0.38; }
#sfotos { position: absolute; inset: 0; pointer-events: none; overflow: hidden; }
#sfotos .sfoto { position: absolute; box-sizing: border-box; width: 58px; height: 58px; min-height: 0; padding: 0; border: 3px solid #9fb3c8; border-radius: 7px; background: #0a1421; box-shadow: 0 3px 10px #000a; transform: translate(-50%, calc(-100% - 10px)); pointer-events: auto; cursor: pointer; }
#sfotos .sfoto img { display: block; width: 100%; height: 100%; object-fit: cover; border-radius: 4px; }
#sfotos .sfoto .skBadge { position: absolute; top: -9px; right: -9px; margin: 0; }
#sfotos .sfoto::after { content: ''; position: absolute; left: 50%; bottom: -12px; width: 2px; height: 9px; margin-left: -1px; background: #0a1421; }
#sfotos .sfoto::before { content: attr(data-tipp); position: absolute; left: 50%; bottom: calc(100% + 8px); transform: translateX(-50%); width: max-content; max-width: 260px; padding: 5px 8px; border-radius: 6px; background: #0a1421f0; border: 1px solid #3b5067; color: #e8eef8; font-size: 12px; line-height: 1.35; text-align: left; white-space: normal; overflow-wrap: anywhere; pointer-events: none; opacity: 0; transition: opacity 0.12s 0.4s; }
#sfotos .sfoto:hover::before, #sfotos .sfoto:focus-visible::before { opacity: 1; }
@media (max-width: 760px) { #sfotos .sfoto { width: 46px; height: 46px; } }
`;
  document.head.append(stil);
  skLage();
  skFilterEl();
  rvHaken({ skZuruecksetzen, schadenFarbe, skLeiste, skListe, schadenBilder });
})();
