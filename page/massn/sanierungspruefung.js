// The rehabilitation plan checked against the damages, for all lines: the observations of
// class A and B that no measure of their line covers, and the measures that cover no
// observation at all. A measure covers the stations of its range, edges included; a point
// measure (shorter than 0.05 m) covers 0.10 m either side of it. Pure: imports nothing of the
// page.

const PUNKT_LAENGE = 0.05;
const PUNKT_TOLERANZ = 0.1;
// Stations and ranges are decimal numbers written by people: 2.4 − 2.3 is not quite 0.1 in
// binary, and such a damage on the edge must count as covered.
const RUND = 1e-9;
const SCHWER = ['A', 'B'];

function zahl(x) {
  const n = Number(x);
  return Number.isFinite(n) ? n : NaN;
}

function klasse(f) {
  return f && f.klasse != null ? String(f.klasse).trim().toUpperCase() : '';
}

// The stretch a measure covers, [von, bis]; null when it has no usable range.
export function abdeckung(m) {
  const von = zahl(m.von);
  let bis = zahl(m.bis);
  if (!Number.isFinite(von)) return null;
  if (!Number.isFinite(bis)) bis = von;
  const a = Math.min(von, bis);
  const b = Math.max(von, bis);
  if (b - a < PUNKT_LAENGE) return [a - PUNKT_TOLERANZ - RUND, b + PUNKT_TOLERANZ + RUND];
  return [a - RUND, b + RUND];
}

function deckt(bereich, station) {
  return !!bereich && station >= bereich[0] && station <= bereich[1];
}

// { schaeden: [{ l, e, leitung, station, code, text, klasse }], massnahmen: [{ m, l, leitung,
// id, typ, von, bis, farbe }] }: lines in project order, damages as stored, measures in their
// line's execution order (`m` is the index in P.massnahmen, `l` and `e` those of line and
// observation).
export function sanierungspruefung(P) {
  const leitungen = P && Array.isArray(P.leitungen) ? P.leitungen : [];
  const alle = P && Array.isArray(P.massnahmen) ? P.massnahmen : [];
  const jeLeitung = new Map();
  alle.forEach((m, i) => {
    if (!m || typeof m !== 'object' || m.leitung == null) return;
    const key = String(m.leitung);
    if (!jeLeitung.has(key)) jeLeitung.set(key, []);
    jeLeitung.get(key).push({ m, i, bereich: abdeckung(m), genutzt: false });
  });
  const schaeden = [];
  const massnahmen = [];
  const gesehen = new Set();
  leitungen.forEach((l, li) => {
    if (!l || l.id == null) return;
    const key = String(l.id);
    // A second line of the same id would get the same measures; they are counted once.
    const eigene = gesehen.has(key) ? [] : jeLeitung.get(key) || [];
    gesehen.add(key);
    const obs = Array.isArray(l.feststellungen) ? l.feststellungen : [];
    obs.forEach((f, ei) => {
      if (!f || typeof f !== 'object') return;
      const s = zahl(f.station);
      if (!Number.isFinite(s)) return;
      let gedeckt = false;
      for (const x of eigene) {
        if (deckt(x.bereich, s)) {
          x.genutzt = true;
          gedeckt = true;
        }
      }
      if (!gedeckt && SCHWER.includes(klasse(f))) {
        schaeden.push({ l: li, e: ei, leitung: key, station: s, code: f.code == null ? '' : String(f.code),
          text: f.text == null ? '' : String(f.text), klasse: klasse(f) });
      }
    });
    const folge = eigene.map((x, j) => ({ x, j, r: Number(x.m.reihenfolge) || 0 }))
      .sort((a, b) => a.r - b.r || a.j - b.j);
    for (const { x } of folge) {
      if (x.genutzt) continue;
      massnahmen.push({ m: x.i, l: li, leitung: key, id: x.m.id, typ: x.m.typ == null ? '' : String(x.m.typ),
        von: zahl(x.m.von), bis: zahl(x.m.bis), farbe: x.m.farbe });
    }
  });
  return { schaeden, massnahmen };
}

export function schaedenText(n) {
  return n === 1 ? '1 schwerer Schaden ohne Maßnahme' : n + ' schwere Schäden ohne Maßnahme';
}

export function massnahmenText(n) {
  return n === 1 ? '1 Maßnahme ohne Schaden' : n + ' Maßnahmen ohne Schaden';
}
