// The plan's colour tables: pipe walls by material group in both colour schemes, and the
// observation symbols by code (used when no damage-class colour applies).

import { ANS } from './einstellungen.js';

export const ROHR_FARBEN = {
  steinzeug: { technisch: [[0.27, 0.63, 0.77], [0.36, 0.76, 0.83]], realistisch: [[0.64, 0.37, 0.21], [0.72, 0.47, 0.29]] },
  beton: { technisch: [[0.56, 0.61, 0.72], [0.66, 0.73, 0.82]], realistisch: [[0.53, 0.55, 0.54], [0.62, 0.62, 0.59]] },
  kunststoff: { technisch: [[0.26, 0.66, 0.48], [0.37, 0.8, 0.62]], realistisch: [[0.77, 0.45, 0.20], [0.85, 0.59, 0.32]] },
  guss: { technisch: [[0.55, 0.45, 0.7], [0.66, 0.57, 0.8]], realistisch: [[0.25, 0.26, 0.28], [0.36, 0.37, 0.39]] },
  sonst: { technisch: [[0.46, 0.57, 0.72], [0.56, 0.69, 0.85]], realistisch: [[0.59, 0.54, 0.45], [0.68, 0.64, 0.57]] },
};

export function materialGruppe(material) {
  const m = material == null ? '' : String(material).toLowerCase();
  if (m.includes('steinzeug')) return 'steinzeug';
  if (m.includes('beton')) return 'beton';
  if (m.includes('pvc') || m.includes('kunststoff') || m.includes('pe') || m.includes('pp')) return 'kunststoff';
  if (m.includes('guss') || m === 'gg') return 'guss';
  return 'sonst';
}

// [outer wall, inner wall] colours of a material in the current colour scheme.
export function rohrFarben(material) {
  return ROHR_FARBEN[materialGruppe(material)][ANS.real ? 'realistisch' : 'technisch'];
}

export const KIND = {
  BAB: [0.97, 0.44, 0.44],
  BAC: [1, 0.3, 0.43],
  BAJ: [1, 0.73, 0.33],
  BCA: [0.34, 0.85, 0.94],
  BCC: [0.72, 0.77, 0.83],
};
