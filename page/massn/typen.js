// The rehabilitation procedures the viewer knows, and the preview kinds of the interior view.

// The built-in procedures in their order, with the colour a measure of the procedure carries
// unless another was chosen and the preview kind that shows it in the interior view.
export const M_TYPEN = Object.freeze([
  { typ: 'Streckenliner', farbe: '#4c8dff', vorschau: 'strecke' },
  { typ: 'Kurzliner', farbe: '#e85a60', vorschau: 'kurz' },
  { typ: 'Bogenliner', farbe: '#b06cff', vorschau: 'bogen' },
  { typ: 'Leitung vorbereiten', farbe: '#9aa7b5', vorschau: 'ohne' },
  { typ: 'Abzweig öffnen / erhalten', farbe: '#56d8ef', vorschau: 'abzweig' },
  { typ: 'Abzweig auffräsen', farbe: '#1e9bb5', vorschau: 'abzweig' },
  { typ: 'Fräsarbeiten', farbe: '#ffb347', vorschau: 'ohne' },
  { typ: 'Sonstige Maßnahme', farbe: '#e9a3d2', vorschau: 'ohne' },
]);

// Procedures that may lie at a single place; the others span a range.
export const M_PUNKT = Object.freeze(['Abzweig öffnen / erhalten', 'Abzweig auffräsen', 'Fräsarbeiten', 'Sonstige Maßnahme']);

export const VORSCHAU_ARTEN = Object.freeze(['ohne', 'kurz', 'strecke', 'abzweig', 'bogen']);
