// Changing the view choice, and its switch in the toolbar beside the mode "Sanierung".

import { buildMesh, jetzt, redraw } from '../vertrag.js';
import { M_ANSICHT_SCHLUESSEL, mGesamt } from './ansicht.js';
import { zeigeMassnahmen } from './panel.js';

export function setzeMAnsicht(a) {
  const { ANS, P, sel } = jetzt;
  ANS.mAnsicht = a === 'gesamt' ? 'gesamt' : 'leitung';
  try {
    localStorage.setItem(M_ANSICHT_SCHLUESSEL, ANS.mAnsicht);
  } catch (_) {
    // a storage that refuses the write: the choice holds until the page is reloaded
  }
  if (!P) return;
  mLeiste();
  buildMesh();
  redraw();
  if (P.leitungen[sel]) zeigeMassnahmen(P.leitungen[sel]);
}

export function mFilterEl() {
  let f = document.getElementById('mFilter');
  if (f) return f;
  const knopf = document.querySelector('[data-modus="sanierung"]');
  if (!knopf) return null;
  f = document.createElement('span');
  f.id = 'mFilter';
  f.hidden = true;
  knopf.after(f);
  f.addEventListener('click', (ev) => {
    const b = ev.target.closest('[data-mansicht]');
    if (b) setzeMAnsicht(b.dataset.mansicht);
  });
  return f;
}

export function mLeiste() {
  const f = mFilterEl();
  if (!f) return;
  const { ANS, P } = jetzt;
  if (!P || ANS.modus !== 'sanierung') {
    f.hidden = true;
    return;
  }
  const g = mGesamt();
  f.innerHTML =
    '<button type="button" data-mansicht="leitung"' + (g ? '' : ' class="active"') +
    ' title="Nur die Maßnahmen der gewählten Leitung">Gewählte Leitung</button>' +
    '<button type="button" data-mansicht="gesamt"' + (g ? ' class="active"' : '') +
    ' title="Maßnahmen aller Leitungen im Plan und als Gesamtübersicht">Alle Leitungen</button>';
  f.hidden = false;
}
