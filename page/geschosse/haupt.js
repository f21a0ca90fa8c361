// Storeys of the houses: a wire frame per storey around the building's outline (floor and
// ceiling outline, vertical edges at the corners), so that pipes below and inside stay
// visible, and a label "Haus 4 · KG" per storey.

import { esc, jetzt, meterText, project, rvHaken } from '../vertrag.js';
import { GESCHOSS_FARBEN, geschossListe as liste, geschossPunkt, geschossUmriss, hausName } from './haeuser.js';

jetzt.ANS.geschosse = true;

const geschossListe = () => liste(jetzt.P);

function geschossNetz(line, cyl) {
  const { ANS, P } = jetzt;
  if (!ANS.geschosse) return;
  for (const g of geschossListe()) {
    const { ring, ecken } = geschossUmriss(P.gebaeude[g.gebaeude]);
    if (ring.length === 0) continue;
    const stockwerke = g.stockwerke.slice().sort((s, t) => Number(s.boden) - Number(t.boden));
    stockwerke.forEach((s, i) => {
      const farbe = GESCHOSS_FARBEN[i % GESCHOSS_FARBEN.length];
      const z0 = Number(s.boden), z1 = z0 + Number(s.lichteHoehe);
      if (!Number.isFinite(z0) || !Number.isFinite(z1)) return;
      line(ring.map((p) => [p[0], p[1], z0]), 0.03, farbe);
      line(ring.map((p) => [p[0], p[1], z1]), 0.02, farbe);
      for (const p of ecken) cyl([p[0], p[1], z0], [p[0], p[1], z1], 0.018, farbe, 5);
    });
  }
}

function geschossLabels(k) {
  const { ANS, P } = jetzt;
  if (!ANS.geschosse || !ANS.schrift) return '';
  let h = '';
  for (const g of geschossListe()) {
    const mitte = geschossPunkt(P, g);
    if (!mitte) continue;
    const haus = hausName(g);
    for (const s of g.stockwerke) {
      const boden = Number(s.boden), hoehe = Number(s.lichteHoehe);
      if (!Number.isFinite(boden) || !Number.isFinite(hoehe)) continue;
      const p = project([mitte[0], mitte[1], boden + hoehe / 2]);
      if (!(p[2] > 0)) continue;
      const name = s.name == null ? '' : String(s.name);
      const titel = haus + ', ' + name + ': Fußboden ' + meterText(boden) + ', lichte Höhe ' + meterText(hoehe);
      h += '<span class="geschoss" style="left:' + (p[0] * k).toFixed(1) + 'px;top:' + (p[1] * k).toFixed(1) +
        'px" title="' + esc(titel) + '">' + esc(haus + ' · ' + name) + '</span>';
    }
  }
  return h;
}

// Set up when the script runs, after the core.
const stil = document.createElement('style');
stil.textContent = `
#labels .geschoss { transform: translate(-50%, -50%); font-size: 11px; font-weight: bold; color: #e7eefb;
  background: #18263acc; border: 1px solid #4a6280; border-radius: 5px; padding: 1px 6px; text-shadow: none; }
`;
document.head.append(stil);
rvHaken({ geschossNetz, geschossLabels, geschossListe });
// for automation: the house name rule
window.__rvGeschosse = { hausName };
