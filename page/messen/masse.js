// The figures between two measured points and their German texts: straight distance,
// horizontal distance, height difference and, for two points of one line, the length along
// its axis and the slope over that stretch. Pure: imports nothing of the page.

// German numbers written as the observation table writes them
import { zahlText } from '../feststellungen/index.js';

export function meterText(x) {
  return zahlText(x, 2) + ' m';
}

export function promilleText(x) {
  return zahlText(x, 1) + ' ‰';
}

// Length and horizontal length of a polyline between two distances along it.
export function achsStrecke(achse, von, bis) {
  const a = Math.min(von, bis);
  const b = Math.max(von, bis);
  let laenge = 0;
  let waagerecht = 0;
  let acc = 0;
  for (let j = 0; j + 1 < achse.length; j++) {
    const p = achse[j];
    const q = achse[j + 1];
    const seg = Math.hypot(q[0] - p[0], q[1] - p[1], q[2] - p[2]);
    const lo = Math.max(a, acc);
    const hi = Math.min(b, acc + seg);
    if (hi > lo && seg > 0) {
      const anteil = (hi - lo) / seg;
      laenge += hi - lo;
      waagerecht += Math.hypot(q[0] - p[0], q[1] - p[1]) * anteil;
    }
    acc += seg;
  }
  return { laenge, waagerecht };
}

// { gerade, waagerecht, hoehe (b above a), entlang?, gefaelle? }; a and b are hits of
// treffer.js, `P` the project they were taken in.
export function messung(P, a, b) {
  const dx = b.p[0] - a.p[0];
  const dy = b.p[1] - a.p[1];
  const dz = b.p[2] - a.p[2];
  const m = { gerade: Math.hypot(dx, dy, dz), waagerecht: Math.hypot(dx, dy), hoehe: dz };
  if (a.art === 'leitung' && b.art === 'leitung' && a.l === b.l) {
    const l = P.leitungen[a.l];
    const achse = (l.achse || []).map((p) => [Number(p[0]), Number(p[1]), Number(p[2])]);
    const s = achsStrecke(achse, a.achsMeter, b.achsMeter);
    m.entlang = s.laenge;
    if (s.waagerecht > 1e-9) m.gefaelle = Math.abs(dz) / s.waagerecht * 1000;
  }
  return m;
}

// What a measured point is, in a few words.
export function punktText(t) {
  switch (t.art) {
    case 'leitung': return 'Leitung ' + t.id;
    case 'schacht': return 'Schacht ' + t.name;
    case 'gebaeude': return 'Gebäude';
    case 'gebaeude3d': return 'Gebäude ' + t.id;
    default: return 'Boden';
  }
}

// The lines of the result, in the order shown.
export function messTexte(m) {
  const z = [
    'Abstand ' + meterText(m.gerade),
    'waagerecht ' + meterText(m.waagerecht),
    'Höhenunterschied ' + meterText(Math.abs(m.hoehe)),
  ];
  if (m.entlang != null) z.push('entlang der Leitung ' + meterText(m.entlang));
  if (m.gefaelle != null) z.push('Gefälle ' + promilleText(m.gefaelle));
  return z;
}
