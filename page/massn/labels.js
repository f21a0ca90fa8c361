// The measures' labels in the plan's mode "Sanierung", in a layer of their own over the plan.

import { esc, jetzt, pointAt, project, redraw } from '../vertrag.js';
import { mGesamt } from './ansicht.js';
import { mBereich, massnNachLeitung } from './lesen.js';
import { hexFarbe, mPunkt, mText, mZahl } from './massnahmen.js';
import { mGespeichert, mGitter, mLabelPlatz, mLayoutEinheit } from './platz.js';
import { mLeitlinie, SVG_NS } from './striche.js';
import { mZiehenStart } from './ziehen.js';

// The plan draws a frame whenever the camera moves, and in the view of all lines thousands
// of labels wait for a free place. So a frame touches the page only where something
// changed: a label is measured once, when it is made or its text or the window width
// changes, and keeps its size; it is moved by one transform, written only when its place
// changed; a label without a place is hidden by a class, set only when that changes; its
// leader line and dot are kept vector-graphics elements whose attributes are written only
// when they changed. The stage's size comes from a resize observer, so placing the labels
// reads no layout. What a frame needs of a label is kept in a plain record per measure,
// not on the element, so the loop over all labels stays in script.

// Per group of a line's measures (as massnNachLeitung keeps them) the labels of its
// measures in the same order (see mLabelNeu), kept from frame to frame. A new measure list
// brings new groups and so new labels; a label whose point went behind the camera leaves
// the page but keeps its size for when it comes back.
let mLabelSaetze = new WeakMap();
let mLabelReihe = [];
let mSvgReihe = [];
let mBuehne = null;
let mFensterBreite = -1;

function mLabelsOverlay() {
  let ov = document.getElementById('mlabels');
  if (ov) return ov;
  const labels = document.getElementById('labels');
  if (!labels) return null;
  ov = document.createElement('div');
  ov.id = 'mlabels';
  ov.innerHTML = '<svg></svg>';
  labels.after(ov);
  ov.addEventListener('pointerdown', mZiehenStart);
  if (typeof ResizeObserver === 'function') {
    new ResizeObserver((eintraege) => {
      const r = eintraege[eintraege.length - 1].contentRect;
      if (mBuehne && mBuehne.W === r.width && mBuehne.H === r.height) return;
      mBuehne = { W: r.width, H: r.height };
      redraw();
    }).observe(ov);
  }
  return ov;
}

// The overlay's size; read from the page only until the resize observer has reported it.
function mBuehnenMass(ov) {
  if (mBuehne) return mBuehne;
  const r = ov.getBoundingClientRect();
  return { W: r.width, H: r.height };
}

function mLabelsLeeren(ov) {
  if (!mLabelReihe.length && !mSvgReihe.length) return;
  const svg = mSvg(ov);
  svg.replaceChildren();
  ov.replaceChildren(svg);
  mLabelSaetze = new WeakMap();
  mLabelReihe = [];
  mSvgReihe = [];
}

// The overlay's vector-graphics layer for leader lines and dots, always its first child.
function mSvg(ov) {
  const svg = ov.firstElementChild;
  if (svg && svg.localName === 'svg') return svg;
  const neu = document.createElementNS(SVG_NS, 'svg');
  ov.prepend(neu);
  return neu;
}

// Brings the children of `eltern` after `erstes` (or all of them) from the order `alt`
// into the order `neu`. Nodes that stay keep their place, so the browser styles and lays
// out only the nodes that come; the order within a view never changes, so that is all.
function mFolge(eltern, erstes, alt, neu) {
  if (alt.length === neu.length && alt.every((x, i) => x === neu[i])) return;
  const bleibt = new Set(neu);
  for (const x of alt) {
    if (!bleibt.has(x)) x.remove();
  }
  let hier = erstes ? erstes.nextSibling : eltern.firstChild;
  for (const x of neu) {
    if (hier === x) hier = hier.nextSibling;
    else eltern.insertBefore(x, hier);
  }
  while (hier) {
    const n = hier.nextSibling;
    hier.remove();
    hier = n;
  }
}

function mLabelHtml(m, i, l, gesamt) {
  return (gesamt ? '<em>' + esc(l.id) + ':</em> ' : '') + (i + 1) + '. ' + esc(m.typ) + ' · ' + esc(mBereich(m, l));
}

// A measure's label: its element and what was last written into it (markup state `stand`,
// `id`, colour `f` and as `rgb`, transform `lage`, the classes `weg` and `rechts`), its
// measured size `w`, `h` at window width `vw`, its leader line and dot, the measure's point
// on the pipe (`anker`, for the line and stretch it was found for), and per frame its
// number `i` in the line and its screen point `x`, `y` in CSS pixels.
function mLabelNeu(m) {
  const el = document.createElement('div');
  el.className = 'mlabel';
  el.title = 'Ziehen: Beschriftung verschieben';
  // where the label was placed, as offset from the measure's point: dragging starts there
  el._dx = 0;
  el._dy = 0;
  return {
    m, el, stand: null, id: null, f: undefined, rgb: '', lage: '', weg: false, rechts: false, vw: -1, w: 0, h: 0,
    linie: null, punkt: null, anker: null, ankerL: null, ankerVon: undefined, ankerBis: undefined, i: 0, x: 0, y: 0,
  };
}

// The measure's point on the pipe: at the start of a point measure, else in the middle.
function mAnker(s, l) {
  const m = s.m;
  if (s.ankerL !== l || s.ankerVon !== m.von || s.ankerBis !== m.bis) {
    s.anker = pointAt(l, mPunkt(m) ? mZahl(m.von) : (mZahl(m.von) + mZahl(m.bis)) / 2);
    s.ankerL = l;
    s.ankerVon = m.von;
    s.ankerBis = m.bis;
  }
  return s.anker;
}

function mLabelInhalt(s, i, l, gesamt) {
  const { m, el } = s;
  const st = s.stand;
  if (!st || st.i !== i || st.gesamt !== gesamt || st.l !== l || st.lid !== l.id || st.typ !== m.typ || st.von !== m.von || st.bis !== m.bis) {
    el.innerHTML = mLabelHtml(m, i, l, gesamt);
    s.stand = { i, gesamt, l, lid: l.id, typ: m.typ, von: m.von, bis: m.bis };
    s.vw = -1;
  }
  const id = mText(m.id);
  if (s.id !== id) el.dataset.m = s.id = id;
  if (s.f !== m.farbe) {
    s.f = m.farbe;
    el.style.setProperty('--f', mText(m.farbe));
    s.rgb = 'rgb(' + hexFarbe(m.farbe).map((c) => Math.round(c * 255)).join(',') + ')';
  }
}

function mLabelWeg(s, weg) {
  if (s.weg !== weg) {
    s.weg = weg;
    s.el.classList.toggle('weg', weg);
  }
}

export function massnLabels(k) {
  const ov = mLabelsOverlay();
  if (!ov) return;
  const { ANS, P, sel } = jetzt;
  if (!P || ANS.modus !== 'sanierung' || !ANS.schrift) {
    mLabelsLeeren(ov);
    return;
  }
  const gesamt = mGesamt();
  const linien = gesamt ? P.leitungen : [P.leitungen[sel]].filter(Boolean);
  const gruppen = massnNachLeitung();

  // First pass: every label that gets a place, with its markup up to date.
  const reihe = [];
  for (const l of linien) {
    const liste = gruppen.get(String(l.id));
    if (!liste) continue;
    let saetze = mLabelSaetze.get(liste);
    if (!saetze) mLabelSaetze.set(liste, saetze = liste.map(mLabelNeu));
    for (let i = 0; i < saetze.length; i++) {
      const s = saetze[i];
      const q = project(mAnker(s, l));
      if (!(q[2] > 0)) continue;
      mLabelInhalt(s, i, l, gesamt);
      s.i = i;
      s.x = q[0] * k;
      s.y = q[1] * k;
      reihe.push(s);
    }
  }
  const els = reihe.map((s) => s.el);
  mFolge(ov, mSvg(ov), mLabelReihe, els);
  mLabelReihe = els;

  // Second pass: measure the labels whose text or window width changed, all after one
  // layout, then place every label. Hidden labels take no part in the layout.
  const vw = mFensterBreite;
  const neu = reihe.filter((s) => s.vw !== vw);
  for (const s of neu) mLabelWeg(s, false);
  for (const s of neu) {
    const r = s.el.getBoundingClientRect();
    s.w = r.width;
    s.h = r.height;
    s.vw = vw;
  }
  // Labels with a stored offset stay where they were put, so they take their places first
  // and the others keep clear of them rather than lie underneath.
  const { W, H } = mBuehnenMass(ov);
  const gitter = mGitter(W, H);
  const lagen = new Array(reihe.length);
  for (let j = 0; j < reihe.length; j++) {
    if (mGespeichert(reihe[j].m)) lagen[j] = mLabelPlatz(reihe[j], W, H, gesamt, gitter);
  }
  for (let j = 0; j < reihe.length; j++) {
    if (!mGespeichert(reihe[j].m)) lagen[j] = mLabelPlatz(reihe[j], W, H, gesamt, gitter);
  }
  const striche = [];
  for (let j = 0; j < reihe.length; j++) {
    const s = reihe[j];
    const lage = lagen[j];
    mLabelWeg(s, !lage);
    if (!lage) continue;
    const el = s.el;
    const t = 'translate(' + mLayoutEinheit(lage.links) + 'px,' + mLayoutEinheit(lage.oben) + 'px)';
    if (s.lage !== t) el.style.transform = s.lage = t;
    el._dx = lage.links - s.x;
    el._dy = lage.oben - s.y;
    const rechts = s.x > lage.links + s.w / 2;
    if (s.rechts !== rechts) {
      s.rechts = rechts;
      el.classList.toggle('rechts', rechts);
    }
    mLeitlinie(s, lage, striche);
  }
  mFolge(mSvg(ov), null, mSvgReihe, striche);
  mSvgReihe = striche;
}

// Follows the window's width, which a label's measured size depends on, and makes the layer.
export function mLabelsStart() {
  mFensterBreite = window.innerWidth;
  window.addEventListener('resize', () => {
    mFensterBreite = window.innerWidth;
  });
  mLabelsOverlay();
}
