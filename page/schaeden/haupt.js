// Damage classes: sphere colours by class in the mode "Schäden", the class filter in the
// toolbar, class badges and fading in the observation list, and the photos of the selected
// line as small framed images in the plan.

import { jetzt, rvHaken } from '../vertrag.js';
import { schadenBilder, skBilderVergessen, skLage } from './bilder.js';
import { schadenFarbe, skFilterEl, skLeiste, skListe, skZaehlungVergessen } from './filter.js';
import { SK_STIL } from './stil.js';

jetzt.ANS.sk = { A: true, B: true, C: true, beob: true };

function skZuruecksetzen() {
  skBilderVergessen();
  skZaehlungVergessen();
}

// Set up when the script runs, after the core.
const stil = document.createElement('style');
stil.textContent = SK_STIL;
document.head.append(stil);
skLage();
skFilterEl();
rvHaken({ skZuruecksetzen, schadenFarbe, skLeiste, skListe, schadenBilder });
