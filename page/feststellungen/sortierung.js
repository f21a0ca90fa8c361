// Sorting the observation table by any column. Each sort ranks the column's distinct values
// once (texts with German collation) and then sorts numbers, so 100,000 rows sort in a few
// milliseconds; rows with equal values keep the project's order in either direction.
// Pure: imports nothing of the page.

export const SPALTEN = Object.freeze(['leitung', 'station', 'code', 'text', 'uhr', 'klasse', 'foto', 'video']);

const SORTIERER = new Intl.Collator('de', { numeric: true, sensitivity: 'base' });
const KLASSEN_RANG = { A: 0, B: 1, C: 2, '': 3 };

function wert(z, spalte) {
  switch (spalte) {
    case 'leitung': return z.leitung;
    case 'station': return z.station;
    case 'code': return z.code;
    case 'text': return z.text;
    case 'uhr': return z.uhr0;
    case 'klasse': return KLASSEN_RANG[z.klasse];
    // marked rows first
    case 'foto': return z.foto ? 0 : 1;
    case 'video': return z.video || z.sprung ? 0 : 1;
    default: throw new Error('Unbekannte Spalte: ' + spalte);
  }
}

// The rank of every row's value (equal values, equal ranks) and the highest rank.
function raenge(index, spalte) {
  const werte = index.map((z) => wert(z, spalte));
  const verschieden = [...new Set(werte)];
  if (typeof verschieden[0] === 'string') verschieden.sort(SORTIERER.compare);
  else verschieden.sort((a, b) => a - b);
  const rang = new Map(verschieden.map((w, i) => [w, i]));
  return { rang: werte.map((w) => rang.get(w)), hoechster: verschieden.length - 1 };
}

// The rows' positions in `index` ordered by `spalte`, ascending or (`absteigend`) descending.
export function sortiere(index, spalte, absteigend = false) {
  const n = index.length;
  if (n >= 2 ** 26) throw new Error('Zu viele Feststellungen zum Sortieren');
  const { rang, hoechster } = raenge(index, spalte);
  // rank × 2^26 + position: one number per row that sorts natively and is exact in a double.
  const schluessel = new Float64Array(n);
  for (let i = 0; i < n; i++) schluessel[i] = (absteigend ? hoechster - rang[i] : rang[i]) * 67108864 + i;
  schluessel.sort();
  const folge = new Int32Array(n);
  for (let i = 0; i < n; i++) folge[i] = schluessel[i] % 67108864;
  return folge;
}
