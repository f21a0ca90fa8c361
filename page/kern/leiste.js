// The toolbar over the 3D stage: plan modes, switches of the view settings `ANS`, and the
// two camera views.

import { ANS } from './einstellungen.js';
import { P, sel } from './zustand.js';
import { ansicht } from './plan-render.js';
import { neuZeichnen } from './plan-szene.js';
import { hat, rufe } from './vertrag.js';

// Switch texts: [on, off].
const SCHALTER_TEXTE = {
  rohre: ['3D-Rohre: AN', '3D-Rohre: AUS'],
  real: ['Material: realistisch', 'Material: technisch'],
  schnitt: ['Schnitt: AN', 'Schnitt: AUS'],
  symbole: ['Schadenssymbole: AN', 'Schadenssymbole: AUS'],
  schrift: ['Beschriftungen: AN', 'Beschriftungen: AUS'],
  geschosse: ['Stockwerke: AN', 'Stockwerke: AUS'],
  fotos: ['📷 Umgebungsfotos: AN', '📷 Umgebungsfotos: AUS'],
};

export function zeigeLeiste() {
  for (const b of document.querySelectorAll('[data-schalter]')) {
    const key = b.dataset.schalter;
    const an = !!ANS[key];
    const texte = SCHALTER_TEXTE[key];
    if (texte) b.textContent = texte[an ? 0 : 1];
    b.classList.toggle('active', an);
  }
  for (const b of document.querySelectorAll('[data-modus]')) {
    b.classList.toggle('active', b.dataset.modus === ANS.modus);
    b.setAttribute('aria-pressed', String(b.dataset.modus === ANS.modus));
  }
  const stockwerke = document.querySelector('[data-schalter="geschosse"]');
  if (stockwerke) stockwerke.hidden = !(hat('geschossListe') && rufe('geschossListe').length > 0);
  rufe('skLeiste');
  rufe('mLeiste');
  rufe('gebaeude3dLeiste');
  rufe('dokLeiste');
  rufe('berichtLeiste');
}

function leisteNeuZeichnen() {
  if (P) neuZeichnen();
}

function schalte(key) {
  ANS[key] = !ANS[key];
  zeigeLeiste();
  leisteNeuZeichnen();
}

function setzeModus(modus) {
  ANS.modus = modus;
  zeigeLeiste();
  if (!P) return;
  leisteNeuZeichnen();
  if (P.leitungen[sel]) rufe('zeigeMassnahmen', P.leitungen[sel]);
  rufe('skListe');
}

export function leisteVerdrahten() {
  for (const b of document.querySelectorAll('[data-schalter]')) {
    b.addEventListener('click', () => schalte(b.dataset.schalter));
  }
  for (const b of document.querySelectorAll('[data-modus]')) {
    b.addEventListener('click', () => setzeModus(b.dataset.modus));
  }
  const reset = document.getElementById('tReset');
  if (reset) reset.addEventListener('click', () => ansicht('start'));
  const oben = document.getElementById('tTop');
  if (oben) oben.addEventListener('click', () => ansicht('oben'));
}
