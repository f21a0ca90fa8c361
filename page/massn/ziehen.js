// Dragging a measure's label aside: the offset lives on in the measure record, in memory only,
// while the project is open.

import { jetzt, redraw } from '../vertrag.js';
import { massnNachId } from './lesen.js';
import { zeigeMassnahmen } from './panel.js';

let mZiehen = null;

export function mZiehenStart(ev) {
  const el = ev.target.closest('.mlabel');
  if (!el || !jetzt.P) return;
  const m = massnNachId(el.dataset.m);
  if (!m) return;
  ev.preventDefault();
  mZiehen = { m, x: ev.clientX, y: ev.clientY, dx: el._dx || 0, dy: el._dy || 0, bewegt: false };
}

export function mZiehenBewegt(ev) {
  if (!mZiehen) return;
  mZiehen.m.labelOffset = {
    x: Math.round(mZiehen.dx + ev.clientX - mZiehen.x),
    y: Math.round(mZiehen.dy + ev.clientY - mZiehen.y),
  };
  mZiehen.bewegt = true;
  redraw();
}

export function mZiehenEnde() {
  if (!mZiehen) return;
  const bewegt = mZiehen.bewegt;
  mZiehen = null;
  const { P, sel } = jetzt;
  if (bewegt && P && P.leitungen[sel]) zeigeMassnahmen(P.leitungen[sel]);
}
