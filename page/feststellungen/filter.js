// Filters of the observation table, all combined: a text whose every word must match (the
// code's beginning, "BA" finds every BA… code; a part of the observation's text; a part of the
// line's id, letter case aside), the damage classes as toggles (A, B, C and "ohne" for the
// observations without class) and "nur mit Foto". Pure: imports nothing of the page.

export const ALLE_KLASSEN = Object.freeze({ A: true, B: true, C: true, ohne: true });

export function suchWorte(text) {
  return String(text || '').toLowerCase().split(/\s+/).filter(Boolean);
}

function passtWort(z, w) {
  return z.codeK.startsWith(w) || z.textK.includes(w) || z.idK.includes(w);
}

// The filter as one function of a row.
export function filterPruefer({ text = '', klassen = ALLE_KLASSEN, nurFoto = false } = {}) {
  const worte = suchWorte(text);
  const k = { A: !!klassen.A, B: !!klassen.B, C: !!klassen.C, '': !!klassen.ohne };
  return (z) => {
    if (!k[z.klasse]) return false;
    if (nurFoto && !z.foto) return false;
    for (const w of worte) if (!passtWort(z, w)) return false;
    return true;
  };
}

// The matching rows' positions in `index`, in the order `reihenfolge` gives (all rows in
// index order when it is missing).
export function filtere(index, filter, reihenfolge = null) {
  const passt = filterPruefer(filter);
  const n = index.length;
  const treffer = new Int32Array(n);
  let k = 0;
  for (let j = 0; j < n; j++) {
    const i = reihenfolge ? reihenfolge[j] : j;
    if (passt(index[i])) treffer[k++] = i;
  }
  return treffer.subarray(0, k);
}

// "{n} von {N} Feststellungen", the numbers in German writing.
export function trefferText(n, gesamt, zahl) {
  return zahl(n) + ' von ' + zahl(gesamt) + ' Feststellungen';
}
