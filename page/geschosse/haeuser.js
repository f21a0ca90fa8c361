// The storeys of the houses in a project: which entries count, a house's name, the outline a
// storey's frame follows and the point its labels stand on. Pure.

export const GESCHOSS_FARBEN = [
  [0.62, 0.72, 0.86],
  [0.95, 0.8, 0.55],
  [0.7, 0.9, 0.7],
  [0.9, 0.7, 0.85],
  [0.75, 0.75, 0.95],
];

// Entries whose outline exists and that have at least one storey; all others are ignored.
export function geschossListe(P) {
  if (!P || !Array.isArray(P.geschosse)) return [];
  const umrisse = Array.isArray(P.gebaeude) ? P.gebaeude : [];
  return P.geschosse.filter((g) => g && Number.isInteger(g.gebaeude) &&
    Array.isArray(umrisse[g.gebaeude]) && Array.isArray(g.stockwerke) && g.stockwerke.length > 0);
}

export function hausName(g) {
  const name = g ? g.name : undefined;
  if (name == null || String(name).trim() === '') return 'Gebäude';
  const t = String(name).trim();
  if (/^[0-9]+[A-Za-z]?$/.test(t)) return 'Haus ' + t;
  return String(name);
}

// The outline closed (first point appended unless it already ends near where it starts)
// and its corners (the closed outline without the repeated last point).
export function geschossUmriss(umriss) {
  const pts = umriss.filter((p) => Array.isArray(p)).map((p) => [Number(p[0]), Number(p[1])]);
  if (pts.length === 0) return { ring: [], ecken: [] };
  const a = pts[0], z = pts[pts.length - 1];
  const zu = pts.length > 1 && Math.hypot(a[0] - z[0], a[1] - z[1]) < 0.01;
  const ring = zu ? pts : pts.concat([a]);
  return { ring, ecken: ring.slice(0, -1) };
}

// The middle of the house's corners, where its storeys' labels stand.
export function geschossPunkt(P, g) {
  const { ecken } = geschossUmriss(P.gebaeude[g.gebaeude]);
  let x = 0, y = 0;
  for (const p of ecken) { x += p[0]; y += p[1]; }
  return ecken.length ? [x / ecken.length, y / ecken.length] : null;
}
