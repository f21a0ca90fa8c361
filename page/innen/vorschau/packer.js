// The packer setting a sleeve: short and bend liners.

import { zahl } from '../zahl.js';
import { glatt, mix } from './mathe.js';
import { radiusBei, nahAbstand } from './rohr.js';
import { rohrStueck, stab } from './koerper.js';
import { linerFarbe } from './liner.js';

const DUNKEL = [0.17, 0.18, 0.2];
const SCHLAUCH = [0.1, 0.1, 0.11];

export function bildPacker(k, m, t, aus, art) {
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
