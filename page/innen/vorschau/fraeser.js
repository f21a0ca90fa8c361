// A milling robot reopening a connection.

import { zahl } from '../zahl.js';
import { v3, kreuz, glatt, mix } from './mathe.js';
import { sitzt, fortschrittVon } from './verlauf.js';
import { radiusBei, nahAbstand, abzweigLage } from './rohr.js';
import { rohrStueck, stab } from './koerper.js';
import { linerFarbe, linerTon, linerRadius, loecherFertig, fraesFenster } from './liner.js';

const ORANGE = [0.9, 0.52, 0.12];

export function bildAbzweig(k, m, t, aus) {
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
