// Planned measures on the pipe wall: each measure's range tints the wall, its 5 cm ends are
// drawn solid, and where measures overlap the longer ones run as bands beside the sole.

import { zahl } from './zahl.js';
import { wdiff } from './winkel.js';

function mische(a, b, t) {
  return [a[0] * (1 - t) + b[0] * t, a[1] * (1 - t) + b[1] * t, a[2] * (1 - t) + b[2] * t];
}

// Measures as wall entries, shortest first; a point measure covers 10 cm on either side.
export function massnEintraege(massn, hexFarbe) {
  const out = [];
  for (const m of massn) {
    let von = zahl(m.von);
    let bis = zahl(m.bis);
    if (!Number.isFinite(von) || !Number.isFinite(bis)) continue;
    if (bis - von < 0.05) { von -= 0.1; bis += 0.1; }
    out.push({ von, bis, len: bis - von, col: hexFarbe(m.farbe) });
  }
  return out.sort((a, b) => a.len - b.len);
}

// The measures over station mid, shortest first, and the colour of the first whose 5 cm end
// ring covers it (null when none does).
export function massnBei(eintraege, mid) {
  const hier = eintraege.filter((e) => mid >= e.von && mid <= e.bis);
  let ende = null;
  for (const e of hier) {
    if (mid - e.von < 0.05 || e.bis - mid < 0.05) {
      ende = e.col;
      break;
    }
  }
  return { hier, ende };
}

// Measures on the wall colour c of a quad v away from the sole: solid 5 cm ends, the longer
// measures as bands beside the sole, and a tint of the shortest one.
export function massnFarbe(c, bei, v) {
  const hier = bei.hier;
  if (!hier.length) return c;
  if (bei.ende) return bei.ende;
  for (let i = 1; i <= 4 && i < hier.length; i++) {
    if ((i - 1) * 0.3 <= v && v < i * 0.3) return mische(c, hier[i].col, 0.85);
  }
  return mische(c, hier[0].col, hier[0].len >= 3 ? 0.35 : 0.7);
}

export function mitMassn(c, eintraege, mid, w) {
  return massnFarbe(c, massnBei(eintraege, mid), Math.abs(wdiff(w, Math.PI)));
}
