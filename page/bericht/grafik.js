// The line graphic ("Haltungsgrafik"): the pipe unrolled along the station (left to right,
// 0 to the inspected length) against the clock position (top to bottom 12–3–6–9–12), each
// observation a symbol in its class colour at its station and clock range, branches and
// changes of diameter and material marked, the manholes at both ends named.
//
// Pure: it gives the graphic as a list of shapes in millimetres of the sheet; svg.js draws
// them. The class table, code colours and the core's change functions are handed in.

import { klasseVon, symbolFarbe } from './klassen.js';
import { stationText, zahlText } from './zahlen.js';

export const G = Object.freeze({
  breite: 180, hoehe: 64,
  links: 9, rechts: 3,        // room for the clock labels
  oben: 12,                   // manhole names and observation numbers
  band: 38,                   // the unrolled pipe wall
});

export const bandBreite = () => G.breite - G.links - G.rechts;

// x of a station, clamped to the line.
export function xVon(station, laenge) {
  const L = laenge > 0 ? laenge : 1;
  const s = Math.min(L, Math.max(0, Number(station) || 0));
  return G.links + (s / L) * bandBreite();
}

// y of a clock hour: 12 (or 0) at the top edge; `unten` puts 12 at the bottom edge.
export function yVon(stunde, unten = false) {
  const h = ((Number(stunde) % 12) + 12) % 12;
  return G.oben + ((h === 0 && unten ? 12 : h) / 12) * G.band;
}

// The clock range of an observation as [from, to] hour pairs in 0…12 going clockwise: one
// span, two when it passes 12, none for a point. Without `uhr` the whole circumference.
export function uhrSpannen(uhr) {
  if (!Array.isArray(uhr) || !uhr.length) return [[0, 12]];
  if (uhr.length < 2) return [];
  const a = ((Number(uhr[0]) % 12) + 12) % 12;
  let b = ((Number(uhr[uhr.length - 1]) % 12) + 12) % 12;
  if (!Number.isFinite(a) || !Number.isFinite(b) || a === b) return [];
  if (b === 0) b = 12;
  if (b > a) return [[a, b]];
  return b > 0 ? [[a, 12], [0, b]] : [[a, 12]];
}

// The station of a point: where its nearest point on the axis lies, scaled to the inspected
// length as the plan places stations (in proportion to the axis length).
export function stationAufAchse(achse, laenge, p) {
  if (!Array.isArray(achse) || achse.length < 2 || !Array.isArray(p)) return null;
  let gesamt = 0;
  let best = { d: Infinity, s: 0 };
  for (let i = 0; i + 1 < achse.length; i++) {
    const a = achse[i];
    const b = achse[i + 1];
    const v = [0, 1, 2].map((k) => (b[k] || 0) - (a[k] || 0));
    const len = Math.hypot(...v);
    const w = [0, 1, 2].map((k) => (p[k] || 0) - (a[k] || 0));
    const t = len > 0 ? Math.min(1, Math.max(0, (v[0] * w[0] + v[1] * w[1] + v[2] * w[2]) / (len * len))) : 0;
    const d = Math.hypot(...[0, 1, 2].map((k) => w[k] - t * v[k]));
    if (d < best.d) best = { d, s: gesamt + t * len };
    gesamt += len;
  }
  if (!(gesamt > 0)) return 0;
  const L = Number(laenge) > 0 ? Number(laenge) : gesamt;
  return (best.s / gesamt) * L;
}

// Station ticks: a round step that gives at most ten intervals.
export function stationsTeilung(laenge) {
  const L = Number(laenge) > 0 ? Number(laenge) : 1;
  const schritt = [0.5, 1, 2, 5, 10, 20, 25, 50, 100, 200, 500, 1000].find((s) => L / s <= 10) || Math.ceil(L / 10);
  const marken = [];
  for (let s = 0; s < L - schritt * 0.5; s += schritt) marken.push(s);
  marken.push(L);
  return marken;
}

// The shapes of a line's graphic. `h` holds SK, KIND, wirksameWechsel, wechselText; `enden`
// the manhole names at start and end (or null).
export function grafikFormen(l, enden, h) {
  const L = Number(l.inspektionslaenge) > 0 ? Number(l.inspektionslaenge) : 1;
  const x0 = G.links;
  const x1 = G.links + bandBreite();
  const yo = G.oben;
  const yu = G.oben + G.band;
  const f = [];
  f.push({ art: 'rechteck', x: x0, y: yo, b: x1 - x0, h: G.band, klasse: 'gWand' });
  for (const stunde of [3, 6, 9]) f.push({ art: 'linie', x1: x0, y1: yVon(stunde), x2: x1, y2: yVon(stunde), klasse: 'gGitter' });
  for (const [stunde, unten] of [[12, false], [3, false], [6, false], [9, false], [12, true]]) {
    f.push({ art: 'text', x: x0 - 1.5, y: yVon(stunde, unten) + 1, text: String(stunde), klasse: 'gUhr' });
  }
  for (const s of stationsTeilung(L)) {
    const x = xVon(s, L);
    f.push({ art: 'linie', x1: x, y1: yu, x2: x, y2: yu + 1.5, klasse: 'gTeilung' });
    // the last mark ends at the right edge instead of running past it
    f.push({ art: 'text', x, y: yu + 4.5, text: zahlText(s, s % 1 ? 2 : 0), klasse: s === L ? 'gStation gRechts' : 'gStation' });
  }
  f.push({ art: 'text', x: x1, y: yu + 9, text: 'Station [m]', klasse: 'gAchse' });
  f.push({ art: 'text', x: x0, y: 4, text: enden && enden.start ? 'Schacht ' + enden.start : 'Start (0,00 m)', klasse: 'gEnde' });
  f.push({ art: 'text', x: x1, y: 4, text: enden && enden.ende ? 'Schacht ' + enden.ende : 'Ende (' + stationText(L) + ' m)', klasse: 'gEnde gRechts' });

  for (const a of Array.isArray(l.abzweige) ? l.abzweige : []) {
    const s = a && stationAufAchse(l.achse, L, a.basis);
    if (s == null) continue;
    const x = xVon(s, L);
    f.push({ art: 'linie', x1: x, y1: yo, x2: x, y2: yu, klasse: 'gAbzweig' });
    f.push({ art: 'text', x, y: yu + 13, text: 'Abzweig', klasse: 'gMarke' });
  }
  for (const w of h.wirksameWechsel(l)) {
    const s = Number(w.station);
    if (!Number.isFinite(s)) continue;
    const x = xVon(s, L);
    f.push({ art: 'linie', x1: x, y1: yo - 1, x2: x, y2: yu + 1, klasse: 'gWechsel' });
    f.push({ art: 'text', x, y: yu + 13, text: h.wechselText(w), klasse: 'gMarke gWechselText' });
  }

  // Observation numbers above the band, thinned out where they would overlap.
  let letztesX = -Infinity;
  const obs = Array.isArray(l.feststellungen) ? l.feststellungen : [];
  obs.forEach((e, i) => {
    if (!e || typeof e !== 'object') return;
    const x = xVon(e.station, L);
    const farbe = symbolFarbe(e, h.SK, h.KIND);
    const stark = klasseVon(e, h.SK) != null;
    const spannen = uhrSpannen(e.uhr);
    for (const [a, b] of spannen) {
      f.push({ art: 'rechteck', x: x - (stark ? 1.3 : 0.9), y: yVon(a), b: stark ? 2.6 : 1.8,
        h: yVon(b, true) - yVon(a), farbe, klasse: Array.isArray(e.uhr) && e.uhr.length ? 'gSpanne' : 'gQuerschnitt' });
    }
    if (Array.isArray(e.uhr) && e.uhr.length) {
      f.push({ art: 'kreis', x, y: yVon(e.uhr[0]), r: stark ? 1.7 : 1.2, farbe, klasse: 'gPunkt' });
    }
    if (x - letztesX >= 3.2) {
      f.push({ art: 'text', x, y: yo - 1.5, text: String(i + 1), klasse: 'gNummer' });
      letztesX = x;
    }
  });
  return f;
}
