'use strict';
// View settings and the toolbar over the 3D stage. `ANS` lives as long as the page: it is
// never stored and stays as it is when another project is opened. Modules add their own
// members (`sk`, `geschosse`, `mAnsicht`) when they load.

const ANS = {
  modus: 'bestand',
  rohre: true,
  real: false,
  schnitt: false,
  symbole: true,
  schrift: true,
  fotos: true,
};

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

function zeigeLeiste() {
  for (const b of document.querySelectorAll('[data-schalter]')) {
    const key = b.dataset.schalter;
    const an = !!ANS[key];
    const texte = SCHALTER_TEXTE[key];
    if (texte) b.textContent = texte[an ? 0 : 1];
    b.classList.toggle('active', an);
  }
  for (const b of document.querySelectorAll('[data-modus]')) {
    b.classList.toggle('active', b.dataset.modus === ANS.modus);
  }
  const stockwerke = document.querySelector('[data-schalter="geschosse"]');
  if (stockwerke) stockwerke.hidden = !(typeof geschossListe === 'function' && geschossListe().length > 0);
  if (typeof skLeiste === 'function') skLeiste();
  if (typeof mLeiste === 'function') mLeiste();
  if (typeof gebaeude3dLeiste === 'function') gebaeude3dLeiste();
  if (typeof dokLeiste === 'function') dokLeiste();
}

function leisteNeuZeichnen() {
  if (!P) return;
  if (typeof buildMesh === 'function') buildMesh();
  if (typeof redraw === 'function') redraw();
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
  if (typeof zeigeMassnahmen === 'function' && P.leitungen[sel]) zeigeMassnahmen(P.leitungen[sel]);
  if (typeof skListe === 'function') skListe();
}

function leisteVerdrahten() {
  for (const b of document.querySelectorAll('[data-schalter]')) {
    b.addEventListener('click', () => schalte(b.dataset.schalter));
  }
  for (const b of document.querySelectorAll('[data-modus]')) {
    b.addEventListener('click', () => setzeModus(b.dataset.modus));
  }
  const reset = document.getElementById('tReset');
  if (reset) reset.addEventListener('click', () => { if (typeof ansicht === 'function') ansicht('start'); });
  const oben = document.getElementById('tTop');
  if (oben) oben.addEventListener('click', () => { if (typeof ansicht === 'function') ansicht('oben'); });
}
leisteVerdrahten();
zeigeLeiste();
