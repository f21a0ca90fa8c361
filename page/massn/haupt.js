// Planned rehabilitation measures: reading them from the project, the side panel section
// "Sanierungsmaßnahmen" (the selected line's list or the project-wide overview), the view
// choice between the two, and in the plan's mode "Sanierung" the coloured hulls round each
// measure's stretch of pipe with draggable labels beside it. The viewer never changes the
// project; only a dragged label's offset lives on in memory while the project is open.
//
// This file wires the module: the side panel's clicks, dragging, the hooks, and what it
// publishes for the interior view and automation.

import { jetzt, pointAt, redraw, rvHaken, selectLine, zeigeFeststellung, zeigeImPlan } from '../vertrag.js';
import { mAnsichtLesen, mGesamt } from './ansicht.js';
import { massnEcken, massnNetz } from './huellen.js';
import { massnLabels, mLabelsStart } from './labels.js';
import { mBereich, massnahmenVon, massnNachId } from './lesen.js';
import { hexFarbe, mPunkt, mSummen, mZahl } from './massnahmen.js';
import { zeigeMassnahmen } from './panel.js';
import { zeigeAlle } from './pruefliste.js';
import { M_STIL } from './stil.js';
import { M_PUNKT, M_TYPEN, VORSCHAU_ARTEN } from './typen.js';
import { mFilterEl, mLeiste, setzeMAnsicht } from './wahl.js';
import { mZiehenBewegt, mZiehenEnde } from './ziehen.js';

function massnKlick(ev) {
  const b = ev.target.closest('button');
  const { P } = jetzt;
  if (!b || !P) return;
  if (b.dataset.mansicht) {
    setzeMAnsicht(b.dataset.mansicht);
  } else if (b.dataset.mwahl != null) {
    selectLine(Number(b.dataset.mwahl));
  } else if (b.dataset.mnur != null) {
    selectLine(Number(b.dataset.mnur));
    setzeMAnsicht('leitung');
  } else if (b.dataset.mpf != null) {
    const [li, ei] = b.dataset.mpf.split(':').map(Number);
    if (zeigeFeststellung(li, ei)) zeigeImPlan(pointAt(P.leitungen[li], P.leitungen[li].feststellungen[ei].station));
  } else if (b.dataset.mpm != null) {
    const m = P.massnahmen[Number(b.dataset.mpm)];
    const li = m ? P.leitungen.findIndex((l) => String(l.id) === String(m.leitung)) : -1;
    if (li < 0) return;
    selectLine(li);
    zeigeImPlan(pointAt(P.leitungen[li], mPunkt(m) ? mZahl(m.von) : (mZahl(m.von) + mZahl(m.bis)) / 2));
  } else if (b.dataset.mpalle) {
    zeigeAlle(b.dataset.mpalle);
    if (P.leitungen[jetzt.sel]) zeigeMassnahmen(P.leitungen[jetzt.sel]);
  } else if (b.dataset.mreset != null) {
    const m = massnNachId(b.dataset.mreset);
    if (m) delete m.labelOffset;
    redraw();
    if (P.leitungen[jetzt.sel]) zeigeMassnahmen(P.leitungen[jetzt.sel]);
  }
}

function massnStart() {
  jetzt.ANS.mAnsicht = mAnsichtLesen();
  const stil = document.createElement('style');
  stil.textContent = M_STIL;
  document.head.append(stil);
  mFilterEl();
  mLabelsStart();
  const el = document.getElementById('massn');
  if (el) el.addEventListener('click', massnKlick);
  window.addEventListener('pointermove', mZiehenBewegt);
  window.addEventListener('pointerup', mZiehenEnde);
  window.addEventListener('pointercancel', mZiehenEnde);
  // The viewer never changes measures, so there is never anything unsaved to lose.
  window.__rvUngespeichert = () => undefined;
  rvHaken({ massnNetz, massnEcken, massnLabels, mLeiste, zeigeMassnahmen });
}

// The measure helpers that other modules (the interior view) and automation use.
Object.assign(window, {
  M_TYPEN, M_PUNKT, VORSCHAU_ARTEN, massnahmenVon, mPunkt, mBereich, hexFarbe, mSummen, mGesamt, setzeMAnsicht,
});

massnStart();
