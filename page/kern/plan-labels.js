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

function textBreite(m, text) {
  let w = m.breiten.get(text);
  if (w === undefined) {
    if (!labelMessCanvas) labelMessCanvas = document.createElement('canvas').getContext('2d');
    labelMessCanvas.font = m.font;
    w = labelMessCanvas.measureText(text).width;
    if (m.breiten.size > 20000) m.breiten.clear();
    m.breiten.set(text, w);
  }
  return w;
}

// Labels whose anchor lies this far outside the stage cannot reach into it.
const LABEL_RAND = 600;
const LABEL_ZELLE = 64;

// Visits the entries by rising rank (layer order within a rank) and marks each `sichtbar`:
// free, or of rank 0. Taken boxes are filed in a coarse grid so that each label is checked
// only against its neighbours.
function labelsAusduennen(eintraege) {
  const reihe = eintraege.map((e, i) => i);
  reihe.sort((a, b) => eintraege[a].rang - eintraege[b].rang || a - b);
  const gitter = new Map();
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
    let frei = true;
    for (let x = x0; x <= x1 && frei; x++) {
      for (let y = y0; y <= y1 && frei; y++) {
        const zelle = gitter.get(x * 65536 + y);
        if (zelle) frei = !zelle.some((t) => t.l < r && l < t.r && t.o < u && o < t.u);
      }
    }
    e.sichtbar = frei || e.rang === 0;
    if (!e.sichtbar) continue;
    const box = { l, r, o, u };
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
// camera or so far off the stage that its box cannot reach into it.
function labelEintragen(ort, punkt, klasse, text) {
  const q = project(punkt);
  if (!(q[2] > 0)) return;
  const x = q[0] * ort.k;
  const y = q[1] * ort.k;
  if (x < -LABEL_RAND || y < -LABEL_RAND || x > ort.breite + LABEL_RAND || y > ort.hoehe + LABEL_RAND) return;
  const m = labelMass(ort.schicht, klasse);
  const w = textBreite(m, text);
  const l = x + m.ax + m.bx * w;
  const o = y + m.dy;
  ort.eintraege.push({ el: null, klasse, text, x, y, rang: m.rang, sichtbar: false, l, r: l + w, o, u: o + m.h });
}

// The plan's label spans are kept from frame to frame and only changed where their class,
// text or place changed: creating and laying out thousands of new spans per frame is what
// made moving the camera over a large site slow.
const labelSpans = [];

function labelSpan(schicht, i, e) {
  let el = labelSpans[i];
  if (!el) {
    el = document.createElement('span');
    schicht.appendChild(el);
    labelSpans.push(el);
  }
  if (el.className !== e.klasse) el.className = e.klasse;
  if (el.textContent !== e.text) el.textContent = e.text;
  const links = e.x.toFixed(1) + 'px';
  const oben = e.y.toFixed(1) + 'px';
  if (el.style.left !== links) el.style.left = links;
  if (el.style.top !== oben) el.style.top = oben;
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
    else if (e.sichtbar) labelSpan(schicht, n++, e);
  }
  for (const el of labelSpans.splice(n)) el.remove();
  labelListe = eintraege.filter((e) => !e.el);
  rufe('massnLabels', k);
  rufe('schadenBilder', k);
}
