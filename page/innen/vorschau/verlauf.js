// The rehabilitation preview's course: which kind of animation a measure gets, how long it
// plays, the ends of its work steps, and the state S (see SAN in ../zustand.js) played frame
// by frame through the line's measures in their order. Pure functions of the measures and S.

import { zahl } from '../zahl.js';

export const SAN_ARTEN = ['ohne', 'kurz', 'bogen', 'strecke', 'abzweig'];

// Ends of the work steps of each kind, as progress values.
const SAN_STUFEN = {
  kurz: [0.35, 0.55, 0.7, 0.8, 1],
  bogen: [0.35, 0.55, 0.7, 0.8, 1],
  strecke: [0.85, 1],
  abzweig: [0.3, 0.4, 0.85, 1],
  ohne: [1],
};

export function sanArt(m) {
  const v = m && m.vorschau;
  if (typeof v === 'string' && SAN_ARTEN.includes(v)) return v;
  const typ = m && typeof m.typ === 'string' ? m.typ : '';
  if (typ === 'Streckenliner') return 'strecke';
  if (typ === 'Kurzliner') return 'kurz';
  if (typ === 'Bogenliner') return 'bogen';
  if (typ.startsWith('Abzweig')) return 'abzweig';
  return 'ohne';
}

// Seconds a measure plays at tempo 1.
export function sanDauer(m) {
  const art = sanArt(m);
  if (art === 'kurz') return 9;
  if (art === 'bogen') return 10;
  if (art === 'abzweig') return 8;
  if (art === 'strecke') {
    const d = 5 + 0.45 * ((zahl(m.bis) || 0) - (zahl(m.von) || 0));
    return Math.min(22, Math.max(6, d));
  }
  return 2.5;
}

// The end of the work step that follows progress t: the first step end more than a hair above.
export function sanStufeEnde(m, t) {
  for (const e of SAN_STUFEN[sanArt(m)]) if (e > t + 0.002) return e;
  return 1;
}

export function sitzt(m, t) {
  const art = sanArt(m);
  if (art === 'strecke') return t >= 0.85;
  return (art === 'kurz' || art === 'bogen') && t >= 0.55;
}

export function fortschrittVon(p, m) {
  const x = p.get(String(m.id));
  return typeof x === 'number' ? x : 0;
}

// Starts playing `ids`, the measures in `schonFertig` counted as done.
export function sanBeginne(S, ids, schonFertig) {
  S.p = new Map(schonFertig.map((id) => [String(id), 1]));
  S.queue = ids.map(String);
  S.pause = false;
  S.modus = 'spielt';
  S.aktiv = null;
}

// Takes the next measure from the queue; false when the queue is used up (the preview ends
// showing the line as carried out so far).
export function sanNaechste(S) {
  if (!S.queue.length) {
    S.aktiv = null;
    S.modus = 'nachher';
    S.text = 'Fertig – so sieht die Leitung nach der Sanierung aus.';
    return false;
  }
  S.aktiv = S.queue.shift();
  S.p.set(S.aktiv, 0);
  S.kamNeu = true;
  return true;
}

// The course of one frame of dt seconds: the playing measure and its progress afterwards,
// or null when the preview does not lead this frame.
export function sanVoran(S, liste, dt) {
  if (S.modus !== 'spielt') return null;
  let m = liste.find((x) => String(x.id) === S.aktiv);
  if (!m) {
    sanNaechste(S);
    return S.modus === 'spielt' ? { m: null } : null;
  }
  S.zeit += dt;
  if (!S.pause) {
    const t = Math.min(1, fortschrittVon(S.p, m) + (dt * S.tempo) / sanDauer(m));
    S.p.set(S.aktiv, t);
    if (t >= 1) {
      if (!sanNaechste(S)) return null;
      m = liste.find((x) => String(x.id) === S.aktiv);
      if (!m) return { m: null };
    }
  }
  return { m, t: fortschrittVon(S.p, m) };
}

// "⏭ Schritt": to the end of the playing work step, paused; at the end of a measure the next
// one starts paused at 0.
export function sanSpringe(S, liste) {
  if (S.modus !== 'spielt' || S.aktiv == null) return false;
  const m = liste.find((x) => String(x.id) === S.aktiv);
  if (!m) return false;
  const e = sanStufeEnde(m, fortschrittVon(S.p, m));
  S.pause = true;
  S.kamNeu = true;
  if (e >= 1) {
    S.p.set(S.aktiv, 1);
    sanNaechste(S);
  } else {
    S.p.set(S.aktiv, e);
  }
  return true;
}
