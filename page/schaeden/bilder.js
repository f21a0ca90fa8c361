// The photos of the selected line in the plan: small framed images beside their observations
// in the mode "Schäden"; a tap opens the large photo view.

import { fehlerText, jetzt, log, markerPos, meterText, project, zeigeBilder } from '../vertrag.js';
import { skSichtbar } from './filter.js';
import { SK, SK_OHNE_KLASSE, skKlasse } from './klassen.js';

// Photo addresses by entry name: object URLs in file mode are made once per photo.
const skCache = new Map();           // entry name → { url, frei }
let skBildKey = '';
let skBilder = [];                   // [{ el, e, anker }] in the line's observation order

export function skLage() {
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
      const { RV } = jetzt;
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

export function schadenBilder(k) {
  const lage = skLage();
  const { ANS, P, RV, sel } = jetzt;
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
  const { P, sel } = jetzt;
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

// Gives the photos' object URLs back when another project opens.
export function skBilderVergessen() {
  for (const c of skCache.values()) if (c.frei && c.url) URL.revokeObjectURL(c.url);
  skCache.clear();
  skBildKey = '';
}
