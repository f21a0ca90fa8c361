// The damage classes A, B and C: their names and colours, an observation's class. Pure.

export const SK = {
  A: { name: 'sehr stark', farbe: '#e5484d', rgb: [0.9, 0.28, 0.3] },
  B: { name: 'mittel', farbe: '#f5a524', rgb: [0.96, 0.65, 0.14] },
  C: { name: 'sehr gering', farbe: '#3fbf6f', rgb: [0.25, 0.75, 0.44] },
};
export const SK_NEUTRAL = [0.55, 0.62, 0.7];
export const SK_KNOPF = '#192b40';          // the toolbar's button colour
export const SK_OHNE_KLASSE = '#9fb3c8';    // thumbnail frame of an observation without class

export function skKlasse(e) {
  if (!e || e.klasse == null) return null;
  const k = String(e.klasse).trim().toUpperCase();
  return Object.prototype.hasOwnProperty.call(SK, k) ? k : null;
}

// A colour mixed with a ground colour, both as #rrggbb.
export function skHexMisch(farbe, anteil, grund) {
  const teil = (h, i) => parseInt(h.slice(1 + 2 * i, 3 + 2 * i), 16);
  let aus = '#';
  for (let i = 0; i < 3; i++) {
    const v = Math.round(teil(farbe, i) * anteil + teil(grund, i) * (1 - anteil));
    aus += v.toString(16).padStart(2, '0');
  }
  return aus;
}
