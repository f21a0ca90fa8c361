// The liners: their colour and shading, how they nest, and the sitting liners of the preview
// as one vertex array (the finished openings cut out, the milling window left to the robot).

import { zahl } from '../zahl.js';
import { sanArt, sitzt, fortschrittVon } from './verlauf.js';
import { radiusBei, abzweigLage } from './rohr.js';
import { ausgabe, daten, rohrStueck } from './koerper.js';

export function linerFarbe(c) {
  return [0.6 * c[0] + 0.36, 0.6 * c[1] + 0.368, 0.6 * c[2] + 0.38];
}

// A liner's shading: its full colour at the ends, thin rings every 10 cm, lit from above.
export function linerTon(m, c) {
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

// Later liners lie inside earlier ones.
export function linerRadius(k, m, s) {
  const i = k.liste.indexOf(m);
  return radiusBei(k, s) - 0.004 - 0.0025 * Math.max(0, i);
}

export function loecherFertig(k) {
  const out = [];
  for (const m of k.liste) {
    if (sanArt(m) === 'abzweig' && fortschrittVon(k.p, m) >= 1) out.push(abzweigLage(k, zahl(m.von)));
  }
  return out;
}

// The stretch round the connection the robot works at, which the moving parts draw while the
// opening grows. Centred on the connection rather than the measure's station, which may lie
// up to 0.35 m beside it: else the edge of a wide opening would stay covered until the end.
export function fraesFenster(k, aktiv) {
  if (!aktiv || sanArt(aktiv) !== 'abzweig') return null;
  const st = abzweigLage(k, zahl(aktiv.von)).st;
  return [st - 0.4, st + 0.4];
}

export function fertigKennung(k, aktiv) {
  const liste = k.liste.map((m) => [m.id, sitzt(m, fortschrittVon(k.p, m)), m.von, m.bis, m.farbe]);
  return JSON.stringify([liste, loecherFertig(k), fraesFenster(k, aktiv)]);
}

// The sitting liners: each sitting measure's range, the milling window cut out, the finished
// openings left out.
export function fertigDaten(k, aktiv) {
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
