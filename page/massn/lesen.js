// The measures of the open project: the pure reading functions bound to the core's live
// project and its metre text.

import { jetzt, meterText } from '../vertrag.js';
import { mBereich as bereich, massnahmenVon as vonLinie, massnNachLeitung as nachLeitung } from './massnahmen.js';

// A line's measures in execution order, the groups of all lines by line id, the text of a
// measure's stretch.
export const massnahmenVon = (l) => vonLinie(jetzt.P, l);
export const massnNachLeitung = () => nachLeitung(jetzt.P);
export const mBereich = (m, l) => bereich(m, l, meterText);

// The measure record with the id a button or label carries.
export function massnNachId(id) {
  const P = jetzt.P;
  const liste = P && Array.isArray(P.massnahmen) ? P.massnahmen : [];
  return liste.find((m) => m && typeof m === 'object' && String(m.id) === id) || null;
}
