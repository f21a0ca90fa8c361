// A project's measures as the viewer reads them: grouped by line in execution order, their
// range texts, colours and sums per procedure. Pure: the project and the core's metre text are
// handed in, so that node's test runner loads this file without a page.

// The project's measure records grouped by line id, each group in execution order. Made
// once per measure list: the plan asks for every line in every build and every frame.
let massnGruppen = { liste: null, n: -1, nachLeitung: new Map() };

export function massnNachLeitung(P) {
  const liste = P && Array.isArray(P.massnahmen) ? P.massnahmen : null;
  if (massnGruppen.liste === liste && massnGruppen.n === (liste ? liste.length : 0)) return massnGruppen.nachLeitung;
  const nachLeitung = new Map();
  for (const m of liste || []) {
    if (!m || typeof m !== 'object') continue;
    const id = String(m.leitung);
    let g = nachLeitung.get(id);
    if (!g) nachLeitung.set(id, g = []);
    g.push(m);
  }
  // Array.prototype.sort is stable: equal positions keep their order in the project.
  for (const g of nachLeitung.values()) g.sort((a, b) => reihenfolgeVon(a) - reihenfolgeVon(b));
  massnGruppen = { liste, n: liste ? liste.length : 0, nachLeitung };
  return nachLeitung;
}

function reihenfolgeVon(m) {
  const r = Number(m.reihenfolge);
  return Number.isFinite(r) ? r : 0;
}

export function massnahmenVon(P, l) {
  if (!l) return [];
  const g = massnNachLeitung(P).get(String(l.id));
  return g ? g.slice() : [];
}

export function mZahl(x) {
  const v = Number(x);
  return Number.isFinite(v) ? v : 0;
}

export function mPunkt(m) {
  return mZahl(m.bis) - mZahl(m.von) < 0.05;
}

// `meterText` is the core's metre text ("1,20 m").
export function mBereich(m, l, meterText) {
  const von = mZahl(m.von);
  const bis = mZahl(m.bis);
  if (mPunkt(m)) return 'bei ' + meterText(von);
  if (von < 0.005 && bis > Number(l && l.inspektionslaenge) - 0.005) return 'gesamte Leitung (0,00–' + meterText(bis) + ')';
  return meterText(von).slice(0, -2) + '–' + meterText(bis);
}

const HEX_FARBE = /^#[0-9a-f]{6}$/i;

export function hexFarbe(h) {
  if (typeof h !== 'string' || !HEX_FARBE.test(h)) return [0.9, 0.4, 0.4];
  return [1, 3, 5].map((i) => parseInt(h.slice(i, i + 2), 16) / 255);
}

// The text of a measure field for markup: missing values read as empty.
export function mText(v) {
  return v == null ? '' : String(v);
}

// Sums per procedure over measures given in display order (lines in project order,
// measures in execution order): [{typ, farbe, anzahl, laenge, nurPunkte}], longest first.
export function mSummen(liste) {
  const gruppen = new Map();
  for (const m of liste) {
    const typ = mText(m.typ);
    let g = gruppen.get(typ);
    if (!g) gruppen.set(typ, g = { typ, farbe: m.farbe, anzahl: 0, laenge: 0, nurPunkte: true });
    g.anzahl++;
    if (!mPunkt(m)) {
      g.laenge += mZahl(m.bis) - mZahl(m.von);
      g.nurPunkte = false;
    }
  }
  return [...gruppen.values()].sort((a, b) => b.laenge - a.laenge || b.anzahl - a.anzahl);
}

// A length with two decimals in German number format: 1.234,50 m.
export function mLaengeText(x) {
  const [ganz, teil] = x.toFixed(2).split('.');
  return ganz.replace(/\B(?=(\d{3})+(?!\d))/g, '.') + ',' + teil + ' m';
}
