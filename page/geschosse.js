// Storeys of the houses: a wire frame per storey around the building's outline (floor and
// ceiling outline, vertical edges at the corners), so that pipes below and inside stay
// visible, and a label "Haus 4 · KG" per storey.
(() => {
  'use strict';

  const GESCHOSS_FARBEN = [
    [0.62, 0.72, 0.86],
    [0.95, 0.8, 0.55],
    [0.7, 0.9, 0.7],
    [0.9, 0.7, 0.85],
    [0.75, 0.75, 0.95],
  ];

  ANS.geschosse = true;

  // Entries whose outline exists and that have at least one storey; all others are ignored.
  function geschossListe() {
    if (!P || !Array.isArray(P.geschosse)) return [];
    const umrisse = Array.isArray(P.gebaeude) ? P.gebaeude : [];
    return P.geschosse.filter((g) => g && Number.isInteger(g.gebaeude) &&
      Array.isArray(umrisse[g.gebaeude]) && Array.isArray(g.stockwerke) && g.stockwerke.length > 0);
  }

  function hausName(g) {
    const name = g ? g.name : undefined;
    if (name == null || String(name).trim() === '') return 'Gebäude';
    const t = String(name).trim();
    if (/^[0-9]+[A-Za-z]?$/.test(t)) return 'Haus ' + t;
    return String(name);
  }

  // The outline closed (first point appended unless it already ends near where it starts)
  // and its corners (the closed outline without the repeated last point).
  function geschossUmriss(umriss) {
    const pts = umriss.filter((p) => Array.isArray(p)).map((p) => [Number(p[0]), Number(p[1])]);
    if (pts.length === 0) return { ring: [], ecken: [] };
    const a = pts[0], z = pts[pts.length - 1];
    const zu = pts.length > 1 && Math.hypot(a[0] - z[0], a[1] - z[1]) < 0.01;
    const ring = zu ? pts : pts.concat([a]);
    return { ring, ecken: ring.slice(0, -1) };
  }

  function geschossNetz(line, cyl) {
    if (!ANS.geschosse) return;
    for (const g of geschossListe()) {
      const { ring, ecken } = geschossUmriss(P.gebaeude[g.gebaeude]);
      if (ring.length === 0) continue;
      const stockwerke = g.stockwerke.slice().sort((s, t) => Number(s.boden) - Number(t.boden));
      stockwerke.forEach((s, i) => {
        const farbe = GESCHOSS_FARBEN[i % GESCHOSS_FARBEN.length];
        const z0 = Number(s.boden), z1 = z0 + Number(s.lichteHoehe);
        if (!Number.isFinite(z0) || !Number.isFinite(z1)) return;
        line(ring.map((p) => [p[0], p[1], z0]), 0.03, farbe);
        line(ring.map((p) => [p[0], p[1], z1]), 0.02, farbe);
        for (const p of ecken) cyl([p[0], p[1], z0], [p[0], p[1], z1], 0.018, farbe, 5);
      });
    }
  }

  function geschossPunkt(g) {
    const { ecken } = geschossUmriss(P.gebaeude[g.gebaeude]);
    let x = 0, y = 0;
    for (const p of ecken) { x += p[0]; y += p[1]; }
    return ecken.length ? [x / ecken.length, y / ecken.length] : null;
  }

  function geschossLabels(k) {
    if (!ANS.geschosse || !ANS.schrift) return '';
    let h = '';
    for (const g of geschossListe()) {
      const mitte = geschossPunkt(g);
      if (!mitte) continue;
      const haus = hausName(g);
      for (const s of g.stockwerke) {
        const boden = Number(s.boden), hoehe = Number(s.lichteHoehe);
        if (!Number.isFinite(boden) || !Number.isFinite(hoehe)) continue;
        const p = project([mitte[0], mitte[1], boden + hoehe / 2]);
        if (!(p[2] > 0)) continue;
        const name = s.name == null ? '' : String(s.name);
        const titel = haus + ', ' + name + ': Fußboden ' + meterText(boden) + ', lichte Höhe ' + meterText(hoehe);
        h += '<span class="geschoss" style="left:' + (p[0] * k).toFixed(1) + 'px;top:' + (p[1] * k).toFixed(1) +
          'px" title="' + esc(titel) + '">' + esc(haus + ' · ' + name) + '</span>';
      }
    }
    return h;
  }

  // Set up when the script runs, after the core.
  const stil = document.createElement('style');
  stil.textContent = `
#labels .geschoss { transform: translate(-50%, -50%); font-size: 11px; font-weight: bold; color: #e7eefb;
  background: #18263acc; border: 1px solid #4a6280; border-radius: 5px; padding: 1px 6px; text-shadow: none; }
`;
  document.head.append(stil);
  rvHaken({ geschossNetz, geschossLabels, geschossListe });
  // for automation: the house name rule
  window.__rvGeschosse = { hausName };
})();
