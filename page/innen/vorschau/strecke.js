// A long liner inverted through the line.

import { zahl } from '../zahl.js';
import { glatt } from './mathe.js';
import { radiusBei } from './rohr.js';
import { rohrStueck, stab } from './koerper.js';
import { linerFarbe, linerTon, linerRadius } from './liner.js';

export function bildStrecke(k, m, t, aus) {
  const von = zahl(m.von);
  const bis = zahl(m.bis);
  const front = von + (bis - von) * Math.min(1, t / 0.85);
  let cam = front - Math.max(0.25, 3.3 * radiusBei(k, front));
  cam = Math.min(k.L - 0.05, Math.max(Math.min(von + 0.05, k.L - 0.05), cam));
  if (t >= 0.85) return { cam, text: 'Der Liner härtet aus – neue, glatte Rohrwand. Anschlüsse sind zunächst überdeckt.' };
  const c = k.hexFarbe(m.farbe);
  rohrStueck(k, aus, Math.max(von, cam - 0.7), front, (s) => linerRadius(k, m, s), linerTon(m, c), { N: 24, ds: 0.04 });
  const r = linerRadius(k, m, front);
  const lc = linerFarbe(c);
  const kopf = [Math.min(1, lc[0] * 1.15), Math.min(1, lc[1] * 1.15), Math.min(1, lc[2] * 1.15)];
  rohrStueck(k, aus, front, front + 0.14, (s) => r * (1 - 0.62 * glatt((s - front) / 0.14)), kopf, { ds: 0.02 });
  if (front + 0.145 < k.L) stab(aus, k.pt(front + 0.14), k.pt(front + 0.145), 0.38 * r, kopf);
  const was = m.vorschau ? String(m.typ ?? '') + ' wird eingebracht' : 'Schlauchliner wird eingestülpt';
  return { cam, text: was + ' – ' + k.meter(front - von) + ' von ' + k.meter(bis - von) };
}
