// Time anchors: how a line's inspection video and its stations are coupled. Confirmed anchors
// (meter, zeit) stored with the video win; without them the observations' XML times serve as
// unchecked support points. Pure functions of project records.

import { zahl } from './zahl.js';

const EPS = 0.000001;

export function ersterVideo(l) {
  return l && Array.isArray(l.videos) && l.videos[0] && typeof l.videos[0] === 'object' ? l.videos[0] : null;
}

function synchronisation(l) {
  const v = ersterVideo(l);
  const s = v && v.synchronisation;
  return s && typeof s === 'object' ? s : {};
}

export function gespeicherteAnker(l) {
  const a = synchronisation(l).anker;
  return Array.isArray(a) ? a : [];
}

// The station where the line's scale ends: its inspection length, else the axis length.
export function laengeVon(l) {
  const L = zahl(l && l.inspektionslaenge);
  if (L > 0) return L;
  const pts = l && Array.isArray(l.achse) ? l.achse : [];
  let g = 0;
  for (let i = 1; i < pts.length; i++) {
    g += Math.hypot(pts[i][0] - pts[i - 1][0], pts[i][1] - pts[i - 1][1], pts[i][2] - pts[i - 1][2]);
  }
  return g;
}

export function bestaetigt(l) {
  return ersterVideo(l) !== null && synchronisation(l).status === 'bestaetigt' && gespeicherteAnker(l).length >= 2;
}

export function xmlAnker(l) {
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

export function kopplung(l) {
  if (!ersterVideo(l)) return null;
  if (bestaetigt(l)) return { art: 'bestaetigt', anker: gespeicherteAnker(l) };
  const xml = xmlAnker(l);
  return xml.length >= 2 ? { art: 'xml', anker: xml } : null;
}

// Piecewise-linear value over pairs [x, y] sorted by x, extrapolated along the end segments.
export function umrechnen(paare, x) {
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

export function zeitFuer(l, m, nurBestaetigt) {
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

export function meterFuer(l, t) {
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
export function zeit(t) {
  const x = zahl(t);
  if (!Number.isFinite(x)) return '–';
  const min = Math.floor(x / 60);
  const sek = Math.floor(((x % 60) + 60) % 60);
  return String(min).padStart(2, '0') + ':' + String(sek).padStart(2, '0');
}
