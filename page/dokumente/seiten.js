// The PDF viewer's arithmetic: zoom steps, the page count's text, the page under the middle,
// the pieces an entry is read in. Pure.

export const STUECK = 262144;          // pdf.js reads the file in chunks of this size
export const LADESTUECK = 8 * 1048576;   // the browser's download reads the entry in pieces of this size
const ZOOM_MIN = 0.5;
const ZOOM_MAX = 4;
const ZOOM_SCHRITT = 1.25;

export function zoomNach(zoom, art) {
  if (art === 'breite') return 1;
  const neu = art === 'plus' ? zoom * ZOOM_SCHRITT : zoom / ZOOM_SCHRITT;
  return Math.min(ZOOM_MAX, Math.max(ZOOM_MIN, neu));
}

export function seitenZahlText(n) {
  return n === 1 ? '1 Seite' : n + ' Seiten';
}

// Index of the first slot whose bottom edge lies below `mitte`; `unterkanten(k)` gives slot
// k's bottom edge, ascending with k, for k < n. The last slot when none does.
export function slotBeiMitte(unterkanten, n, mitte) {
  let lo = 0;
  let hi = n - 1;
  while (lo < hi) {
    const m = (lo + hi) >> 1;
    if (unterkanten(m) > mitte) hi = m; else lo = m + 1;
  }
  return lo;
}

// [start, end) of the pieces in which an entry of `groesse` bytes is read.
export function stuecke(groesse, stueck) {
  const aus = [];
  for (let a = 0; a < groesse; a += stueck) aus.push([a, Math.min(groesse, a + stueck)]);
  return aus;
}
