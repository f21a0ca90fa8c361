// One frame of the preview's moving parts: the animation of the measure's kind.

import { zahl } from '../zahl.js';
import { sanArt } from './verlauf.js';
import { radiusBei, nahAbstand } from './rohr.js';
import { bildPacker } from './packer.js';
import { bildStrecke } from './strecke.js';
import { bildAbzweig } from './fraeser.js';

// Draws the moving parts of measure m at progress t into `aus`; gives the camera station and
// the step text.
export function sanBild(k, m, t, aus) {
  const art = sanArt(m);
  if (art === 'kurz' || art === 'bogen') return bildPacker(k, m, t, aus, art);
  if (art === 'strecke') return bildStrecke(k, m, t, aus);
  if (art === 'abzweig') return bildAbzweig(k, m, t, aus);
  const von = zahl(m.von) || 0;
  return {
    cam: Math.max(0.05, von - nahAbstand(radiusBei(k, von)) - 0.1),
    text: String(m.typ ?? '') + ': Für dieses Verfahren gibt es noch keine Animation.',
  };
}
