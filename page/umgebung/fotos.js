// The photos of the surroundings in a project: the records, the placed ones (with a point in
// the plan) and the text of each photo's place. Pure: the project and the core's metre text
// are handed in.

// The records of the project, and the placed ones (with a point) in list order: their
// position in that sub-list is the photo number of the plan symbols and the large view.
export function uAlle(P) {
  return P && Array.isArray(P.umgebungsfotos) ? P.umgebungsfotos.filter((r) => r && typeof r === 'object') : [];
}

export function uPlatziert(r) {
  return Array.isArray(r.punkt) && r.punkt.length >= 3 && r.punkt.slice(0, 3).every((x) => Number.isFinite(Number(x)));
}

export function uPlatzierte(P) {
  return uAlle(P).filter(uPlatziert);
}

// `meterText` is the core's metre text ("1,20 m").
export function uBezugText(r, meterText) {
  if (!uPlatziert(r)) return 'noch nicht im Plan';
  const b = r.bezug && typeof r.bezug === 'object' ? r.bezug : {};
  if (b.art === 'schacht') return 'an Schacht ' + String(b.name ?? '');
  if (b.art === 'leitung') {
    const station = b.station == null || b.station === '' ? NaN : Number(b.station);
    return 'an Leitung ' + String(b.leitung ?? '') + (Number.isFinite(station) ? ' bei ' + meterText(station) : '');
  }
  return 'frei im Plan';
}

export function uBildTyp(name) {
  return /\.png$/i.test(name) ? 'image/png' : 'image/jpeg';
}
