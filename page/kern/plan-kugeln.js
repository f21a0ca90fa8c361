// The scene's balls as instances of one unit ball: centre, radius and colour each, seven
// floats, instead of n × n × 6 vertices each. Two kinds: the change marks and the observation
// symbols. Each line's balls of a kind are consecutive, in station order; the selection scales
// a ball and picks its number of segments when it is drawn (KUGEL_ARTEN), so that selecting a
// line changes no instance.

export const KUGEL_FLOATS = 7;

// Per kind: the radius factor and the segments (n × n quads) for other lines and for the
// selected one.
export const KUGEL_ARTEN = Object.freeze({
  marke: Object.freeze({ faktor: [1.25, 1.5], n: [8, 8] }),
  symbol: Object.freeze({ faktor: [0.6, 1], n: [6, 8] }),
});

function neueListe() {
  return { daten: new Float32Array(KUGEL_FLOATS * 1024), n: 0, bereiche: [] };
}

// Per kind: the instances of the last whole build and each line's range [a, e) of them.
export const kugeln = { marke: neueListe(), symbol: neueListe() };

export function kugelnLeeren() {
  for (const k of Object.values(kugeln)) {
    k.n = 0;
    k.bereiche = [];
  }
}

// Starts line i's range of both kinds; the balls that follow belong to it.
export function kugelLinie(i) {
  for (const k of Object.values(kugeln)) k.bereiche[i] = [k.n, k.n];
}

// One ball of the given kind on line i, with its radius before the selection's factor.
export function kugelDazu(art, i, m, r, col) {
  const k = kugeln[art];
  if ((k.n + 1) * KUGEL_FLOATS > k.daten.length) {
    const d = new Float32Array(k.daten.length * 2);
    d.set(k.daten);
    k.daten = d;
  }
  const d = k.daten;
  const j = k.n * KUGEL_FLOATS;
  d[j] = m[0]; d[j + 1] = m[1]; d[j + 2] = m[2]; d[j + 3] = r;
  d[j + 4] = col[0]; d[j + 5] = col[1]; d[j + 6] = col[2];
  k.n++;
  k.bereiche[i][1] = k.n;
}

// The vertices the balls stand for, as the scene counts them: n × n × 6 per ball with the
// segments of the selection given.
export function kugelEcken(selIndex) {
  let n = 0;
  for (const [art, k] of Object.entries(kugeln)) {
    k.bereiche.forEach(([a, e], i) => {
      const s = KUGEL_ARTEN[art].n[i === selIndex ? 1 : 0];
      n += (e - a) * s * s * 6;
    });
  }
  return n;
}
