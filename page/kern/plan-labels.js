// The layer of HTML labels over the plan, rebuilt in every frame from the projected anchors
// and thinned out by rank where labels would overlap.
//
// A large site has thousands of labels, and laying out thousands of spans only to measure
// and hide most of them costs far more than a frame. So the plan's own labels are measured
// without the DOM: each label class is measured once with a probe span (height and where
// its CSS transform puts the box), text widths come from a canvas with the same font, and
// only the labels that stay visible become spans. The last frame's labels, hidden ones
// included, are kept in `labelListe` ({klasse, text, x, y, sichtbar, l, r, o, u}: anchor and
// box in CSS pixels of the stage).
//
// A project text may be very long (an id or a manhole name of a megabyte). Such a label is
// wider than any screen and the layer cuts it at the stage's edges, so only the part that
// falls on the stage is put into its span: the text is measured once in pieces, and each
// frame takes the pieces the stage shows, placed where they sit in the whole label. So the
// work per frame does not grow with the length of the text, and what shows stays the same.

import { meterText } from './hilfen.js';
import { pointAt, stationsEnde } from './plan-geometrie.js';
import { dnText, wechselStation, wechselText } from './wechsel.js';
import { planLinienDaten } from './plan-linien.js';
import { ANS } from './einstellungen.js';
import { P, sel } from './zustand.js';
import { canvas, project } from './kamera.js';
import { rufe } from './vertrag.js';

export let labelListe = [];

// Manhole label texts, made once per manhole record rather than in every frame.
const schachtTexte = new WeakMap();

// World anchors and texts of a line's labels; they change only with the project.
function labelAnker(line) {
  const d = planLinienDaten(line);
  if (!d.anker) {
    d.anker = {
      revi: d.revi.map((f) => {
        const a = pointAt(line, f.station);
        return { p: [a[0], a[1], a[2] + 0.2], selText: 'Revisionsöffnung ' + meterText(Number(f.station) || 0) };
      }),
      name: pointAt(line, (Number(line.inspektionslaenge) || 0) / 2),
      nameText: String(line.id ?? '') + ' · ' + dnText(line),
      wechsel: d.wechsel.map((w) => ({
        p: pointAt(line, w.station), frage: w.status === 'vorschlag',
        text: wechselText(w) + ' ab ' + meterText(wechselStation(w)),
      })),
    };
  }
  return d.anker;
}

function klassenRang(hat) {
  if (hat('ufoto')) return 0;
  if (hat('utitel') || hat('geschoss')) return 2;
  if (hat('revi')) return hat('fern') ? 3 : 1;
  if (hat('sel') || (hat('w') && !hat('fern'))) return 0;
  if (hat('schacht')) return 1;
  if (hat('w')) return 3;
  return 2;
}

export function labelRang(el) {
  return klassenRang((k) => el.classList.contains(k));
}

// Per label class: the font, the box height, the box's offset from the anchor as
// dx = ax + bx × width, dy (the transforms move by fixed pixels and by shares of the box),
// and the rank.
export const LABEL_MASSE = new Map();
let labelMessCanvas = null;

function labelMass(schicht, klasse) {
  let m = LABEL_MASSE.get(klasse);
  if (m) return m;
  const probe = (text) => {
    const s = document.createElement('span');
    s.className = klasse;
    s.textContent = text;
    s.style.left = '0px';
    s.style.top = '0px';
    s.style.visibility = 'hidden';
    schicht.appendChild(s);
    const basis = schicht.getBoundingClientRect();
    const r = s.getBoundingClientRect();
    const out = { l: r.left - basis.left, o: r.top - basis.top, w: r.width, h: r.height, font: getComputedStyle(s).font };
    s.remove();
    return out;
  };
  const a = probe('M');
  const b = probe('MMMMMMMMMM');
  const bx = b.w > a.w ? (b.l - a.l) / (b.w - a.w) : 0;
  const klassen = klasse.split(' ');
  const rang = klassenRang((c) => klassen.includes(c));
  m = { font: a.font, h: a.h, bx, ax: a.l - bx * a.w, dy: a.o, rang, breiten: new Map() };
  LABEL_MASSE.set(klasse, m);
  return m;
}

// Texts longer than this are measured and shown in pieces of STUECK characters.
const LANG_AB = 1024;
const STUECK = 128;

// The width of a text in a label class; for a long text {w, ab, x}: the pieces' first
// characters `ab` (with the text's length at the end) and their left edges `x` within the
// label (with the whole width at the end).
function textMass(m, text) {
  let w = m.breiten.get(text);
  if (w === undefined) {
    if (!labelMessCanvas) labelMessCanvas = document.createElement('canvas').getContext('2d');
    labelMessCanvas.font = m.font;
    w = text.length > LANG_AB ? stueckeMessen(text) : labelMessCanvas.measureText(text).width;
    if (m.breiten.size > 20000) m.breiten.clear();
    m.breiten.set(text, w);
  }
  return w;
}

function stueckeMessen(text) {
  const ab = [0];
  const x = [0];
  let i = 0;
  while (i < text.length) {
    let j = Math.min(text.length, i + STUECK);
    // never between the two halves of a character outside the basic plane
    const c = text.charCodeAt(j - 1);
    if (j < text.length && c >= 0xd800 && c <= 0xdbff) j++;
    x.push(x[x.length - 1] + labelMessCanvas.measureText(text.slice(i, j)).width);
    ab.push(j);
    i = j;
  }
  return { w: x[x.length - 1], ab, x };
}

const breiteVon = (mass) => (typeof mass === 'number' ? mass : mass.w);

// Labels whose anchor lies this far outside the stage cannot reach into it.
const LABEL_RAND = 600;
const LABEL_ZELLE = 64;

// A box over more grid cells than this is not filed in the grid but checked against all
// taken boxes: only very long texts make such boxes, and they are few.
const LABEL_ZELLEN_HOECHSTENS = 64;

// Visits the entries by rising rank (layer order within a rank) and marks each `sichtbar`:
// free, or of rank 0. Taken boxes are filed in a coarse grid so that each label is checked
// only against its neighbours.
function labelsAusduennen(eintraege) {
  const reihe = eintraege.map((e, i) => i);
  reihe.sort((a, b) => eintraege[a].rang - eintraege[b].rang || a - b);
  const gitter = new Map();
  const genommen = [];
  const riesen = [];
  for (const i of reihe) {
    const e = eintraege[i];
    const l = e.l - 4;
    const r = e.r + 4;
    const o = e.o - 1;
    const u = e.u + 1;
    const x0 = Math.floor(l / LABEL_ZELLE);
    const x1 = Math.floor(r / LABEL_ZELLE);
    const y0 = Math.floor(o / LABEL_ZELLE);
    const y1 = Math.floor(u / LABEL_ZELLE);
    const ueber = (t) => t.l < r && l < t.r && t.o < u && o < t.u;
    const riesig = (x1 - x0 + 1) * (y1 - y0 + 1) > LABEL_ZELLEN_HOECHSTENS;
    let frei = riesig ? !genommen.some(ueber) : !riesen.some(ueber);
    for (let x = x0; x <= x1 && frei && !riesig; x++) {
      for (let y = y0; y <= y1 && frei; y++) {
        const zelle = gitter.get(x * 65536 + y);
        if (zelle) frei = !zelle.some(ueber);
      }
    }
    e.sichtbar = frei || e.rang === 0;
    if (!e.sichtbar) continue;
    const box = { l, r, o, u };
    genommen.push(box);
    if (riesig) {
      riesen.push(box);
      continue;
    }
    for (let x = x0; x <= x1; x++) {
      for (let y = y0; y <= y1; y++) {
        const key = x * 65536 + y;
        const zelle = gitter.get(key);
        if (zelle) zelle.push(box);
        else gitter.set(key, [box]);
      }
    }
  }
}

// Adds a plan label at the projection of a world point, unless the point is behind the
// camera or the label's box lies so far off the stage that it cannot matter there.
function labelEintragen(ort, punkt, klasse, text) {
  const q = project(punkt);
  if (!(q[2] > 0)) return;
  const x = q[0] * ort.k;
  const y = q[1] * ort.k;
  // Far off anchors are dropped before measuring; only a long text reaches that far.
  if (y < -LABEL_RAND || y > ort.hoehe + LABEL_RAND) return;
  const ausserhalb = x < -LABEL_RAND || x > ort.breite + LABEL_RAND;
  if (ausserhalb && text.length <= LANG_AB) return;
  const m = labelMass(ort.schicht, klasse);
  const mass = textMass(m, text);
  const w = breiteVon(mass);
  const l = x + m.ax + m.bx * w;
  const o = y + m.dy;
  if (ausserhalb && (l + w < -LABEL_RAND || l > ort.breite + LABEL_RAND)) return;
  ort.eintraege.push({ el: null, klasse, text, x, y, rang: m.rang, sichtbar: false, l, r: l + w, o, u: o + m.h,
    stuecke: typeof mass === 'number' ? null : mass });
}

// The plan's label spans are kept from frame to frame and only changed where their class,
// text or place changed: creating and laying out thousands of new spans per frame is what
// made moving the camera over a large site slow.
// What each span shows, kept beside it so that a frame compares these instead of reading
// the span back: {klasse, text, von, bis, links, oben}, `von` and `bis` the part of the text.
const labelSpans = [];
const spanStand = [];

// Slack beyond the stage's edges for the glyphs' halo and overhang.
const SCHNITT_RAND = 32;

// The pieces [a, b) of a long label that reach onto the stage (with the slack).
function sichtbareStuecke(e, breite) {
  const { x } = e.stuecke;
  const n = x.length - 1;
  const vonX = -SCHNITT_RAND - e.l;
  const bisX = breite + SCHNITT_RAND - e.l;
  let a = 0;
  let hi = n;
  while (a < hi) {                        // first piece whose right edge passes vonX
    const mitte = (a + hi) >> 1;
    if (x[mitte + 1] <= vonX) a = mitte + 1;
    else hi = mitte;
  }
  let b = a;
  hi = n;
  while (b < hi) {                        // first piece that starts at or beyond bisX
    const mitte = (b + hi) >> 1;
    if (x[mitte] < bisX) b = mitte + 1;
    else hi = mitte;
  }
  return [a, b];
}

function labelSpan(schicht, i, e, breite) {
  let el = labelSpans[i];
  if (!el) {
    el = document.createElement('span');
    schicht.appendChild(el);
    labelSpans.push(el);
    spanStand.push({ klasse: null, text: null, von: 0, bis: 0, links: '', oben: '', frei: false });
  }
  const st = spanStand[i];
  if (st.klasse !== e.klasse) el.className = st.klasse = e.klasse;
  let von = 0;
  let bis = e.text.length;
  let links = e.x;
  let oben = e.y;
  // A long label shows its visible pieces, placed by their box without the class's shift.
  const frei = !!e.stuecke;
  if (frei) {
    const [a, b] = sichtbareStuecke(e, breite);
    von = e.stuecke.ab[a];
    bis = e.stuecke.ab[b];
    links = e.l + e.stuecke.x[a];
    oben = e.o;
  }
  if (st.text !== e.text || st.von !== von || st.bis !== bis) {
    el.textContent = frei ? e.text.slice(von, bis) : e.text;
    st.text = e.text;
    st.von = von;
    st.bis = bis;
  }
  if (st.frei !== frei) el.style.transform = (st.frei = frei) ? 'none' : '';
  const l = links.toFixed(1) + 'px';
  const o = oben.toFixed(1) + 'px';
  if (st.links !== l) el.style.left = st.links = l;
  if (st.oben !== o) el.style.top = st.oben = o;
}

export function labelSchicht() {
  const schicht = document.querySelector('#labels');
  const p = P;
  if (!schicht || !p || !canvas.clientWidth) return;
  const k = canvas.clientWidth / canvas.width;
  const ans = ANS;
  const selIndex = sel;
  const eintraege = [];

  // The modules' labels come as markup; they are few and measured in place, in front of
  // the plan's own spans.
  let modulHtml = '';
  modulHtml += rufe('umgebungLabels', k) || '';
  modulHtml += rufe('geschossLabels', k) || '';
  for (const el of Array.from(schicht.children)) if (!labelSpans.includes(el)) el.remove();
  if (modulHtml) {
    schicht.insertAdjacentHTML('afterbegin', modulHtml);
    const basis = schicht.getBoundingClientRect();
    for (const el of schicht.children) {
      if (labelSpans.includes(el)) break;
      const r = el.getBoundingClientRect();
      eintraege.push({ el, klasse: '', text: '', x: 0, y: 0, rang: labelRang(el), sichtbar: false,
        l: r.left - basis.left, r: r.right - basis.left, o: r.top - basis.top, u: r.bottom - basis.top });
    }
  }

  const ort = { schicht, k, breite: canvas.clientWidth, hoehe: canvas.clientHeight, eintraege };
  const linien = p.leitungen;
  if (ans.schrift) {
    for (let i = 0; i < linien.length; i++) {
      for (const a of labelAnker(linien[i]).revi) {
        if (i === selIndex) labelEintragen(ort, a.p, 'revi', a.selText);
        else labelEintragen(ort, a.p, 'revi fern', 'Revisionsöffnung');
      }
    }
    for (let i = 0; i < linien.length; i++) {
      const a = labelAnker(linien[i]);
      labelEintragen(ort, a.name, i === selIndex ? 'sel' : '', a.nameText);
    }
  }
  const gewaehlt = linien[selIndex];
  if (gewaehlt) {
    const L = stationsEnde(gewaehlt);
    labelEintragen(ort, pointAt(gewaehlt, 0), 'w ende', 'Start 0 m');
    labelEintragen(ort, pointAt(gewaehlt, L), 'w ende', 'Ende ' + meterText(L));
  }
  for (const s of Array.isArray(p.schaechte) ? p.schaechte : []) {
    if (!s || !Array.isArray(s.mitte)) continue;
    let text = schachtTexte.get(s);
    if (text === undefined) {
      text = 'Schacht ' + (s.name ?? '');
      schachtTexte.set(s, text);
    }
    labelEintragen(ort, s.mitte, 'schacht', text);
  }
  for (let i = 0; i < linien.length; i++) {
    for (const w of labelAnker(linien[i]).wechsel) {
      labelEintragen(ort, w.p, 'w ' + (w.frage ? 'frage' : 'ok') + (i === selIndex ? '' : ' fern'), w.text);
    }
  }

  labelsAusduennen(eintraege);
  let n = 0;
  for (const e of eintraege) {
    if (e.el) e.el.style.visibility = e.sichtbar ? '' : 'hidden';
    else if (e.sichtbar) labelSpan(schicht, n++, e, ort.breite);
  }
  for (const el of labelSpans.splice(n)) el.remove();
  spanStand.length = n;
  labelListe = eintraege.filter((e) => !e.el);
  rufe('massnLabels', k);
  rufe('schadenBilder', k);
  rufe('planMarken', k);
}
