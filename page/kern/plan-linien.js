// Derived per-line data that the scene and every frame's labels need: the changes, those in
// force, the revision openings, and the labels' world anchors (filled in by the label layer).
// Forgotten whenever the scene is rebuilt, so that a changed project or setting is seen.

import { istRevi } from './plan-geometrie.js';
import { alleWechsel } from './wechsel.js';

let planLinienCache = new WeakMap();

export function linienDatenVergessen() {
  planLinienCache = new WeakMap();
}

export function planLinienDaten(line) {
  let d = planLinienCache.get(line);
  if (!d) {
    const feststellungen = Array.isArray(line.feststellungen) ? line.feststellungen : [];
    const wechsel = alleWechsel(line);
    d = {
      wechsel,
      wirksame: wechsel.filter((w) => w.status !== 'vorschlag'),
      revi: feststellungen.filter((f) => f && typeof f === 'object' && istRevi(f)),
      anker: null,
    };
    planLinienCache.set(line, d);
  }
  return d;
}
