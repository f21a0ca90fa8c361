// Interior view: the inspection workplace laid over the whole window, with the line's video on
// the left and a schematic pipe seen from inside on the right, coupled by time anchors, and
// the preview of the planned rehabilitation work in the pipe.
//
// This file wires the view: every event it listens to, opening it, and what it publishes.
// The parts: time anchors (anker.js), the wall's marks and colours (marken.js, wandfarbe.js,
// massn-wand.js) and the tube (rohrnetz.js) are pure functions, as are the preview's course
// and geometry (vorschau/); the workplace's state (zustand.js), camera (kamera.js), display
// (hud.js), bar and detail (leiste.js, detail.js), video coupling (zeitsync.js), frame loop
// (takt.js) and the pipe's WebGL (gl.js, rohrbild.js) work on the page.
//
// For automation: window.__rvInnen (below) and window.rvZeit.

import { jetzt, rvHaken, selectLine } from '../vertrag.js';
import { bestaetigt, meterFuer, zeitFuer } from './anker.js';
import { I, SAN, ablauf } from './zustand.js';
import { eingabeFokus, el, folgt, linie, video } from './seite.js';
import { baueOberflaeche } from './oberflaeche.js';
import { halteAn, knoepfe, setzeMeter } from './kamera.js';
import { rvZeit, videoHinweis, zeigeSync } from './zeitsync.js';
import { waehle } from './leiste.js';
import { zurXmlZeit } from './detail.js';
import { uebernimmLeitung } from './uebernahme.js';
import { schliesse, zeigeAnsicht } from './ansicht.js';
import { G } from './gl.js';
import { sanInfo, sanPausiere, sanPauseUm, sanSchritt, sanSetze, sanStart } from './vorschau/steuerung.js';
import { sanListe } from './massnahmen.js';

// Opens the view on the selected line; the surface is built and wired on the first opening.
function oeffne() {
  if (!jetzt.P || !linie()) return;
  if (!ablauf.gebaut) {
    baueOberflaeche();
    verdrahte();
  }
  zeigeAnsicht();
}

// All of the view's event wiring on its surface.
function verdrahte() {
  el('izu').addEventListener('click', schliesse);
  el('ileitung').addEventListener('change', (ev) => {
    selectLine(Number(ev.target.value));
    uebernimmLeitung();
  });
  el('imeter').addEventListener('input', (ev) => {
    halteAn();
    I.fahrt = 0;
    knoepfe();
    sanPausiere();
    setzeMeter(Number(ev.target.value), { video: SAN.modus !== 'spielt' });
  });
  el('imzahl').addEventListener('change', (ev) => {
    const x = Number(String(ev.target.value).trim().replace(',', '.'));
    if (String(ev.target.value).trim() === '' || !Number.isFinite(x)) return;
    halteAn();
    setzeMeter(x, { video: true });
  });
  el('imzahl').addEventListener('blur', () => { el('imzahl').value = I.m.toFixed(2); });
  el('ivor').addEventListener('click', () => {
    halteAn();
    I.fahrt = I.fahrt === 1 ? 0 : 1;
    knoepfe();
  });
  el('iback').addEventListener('click', () => {
    halteAn();
    I.fahrt = I.fahrt === -1 ? 0 : -1;
    knoepfe();
  });
  el('itempo').addEventListener('change', (ev) => { I.tempo = Number(ev.target.value); });
  el('igerade').addEventListener('click', () => {
    I.yaw = 0;
    I.pitch = 0;
    I.schmutzig = true;
  });
  const c = el('igl');
  let zug = null;
  c.addEventListener('pointerdown', (ev) => {
    zug = { x: ev.clientX, y: ev.clientY, id: ev.pointerId };
    c.setPointerCapture(ev.pointerId);
    c.style.cursor = 'grabbing';
  });
  c.addEventListener('pointermove', (ev) => {
    if (!zug || ev.pointerId !== zug.id) return;
    I.yaw = Math.min(2.6, Math.max(-2.6, I.yaw + (ev.clientX - zug.x) * 0.006));
    I.pitch = Math.min(1.4, Math.max(-1.4, I.pitch - (ev.clientY - zug.y) * 0.006));
    zug.x = ev.clientX;
    zug.y = ev.clientY;
    I.schmutzig = true;
  });
  const ende = () => {
    zug = null;
    c.style.cursor = 'grab';
  };
  c.addEventListener('pointerup', ende);
  c.addEventListener('pointercancel', ende);
  c.addEventListener('wheel', (ev) => {
    ev.preventDefault();
    halteAn();
    setzeMeter(I.m - ev.deltaY * 0.0015, { video: true });
  }, { passive: false });
  document.addEventListener('keydown', (ev) => {
    if (!I.offen || eingabeFokus()) return;
    if (ev.key === 'Escape') {
      schliesse();
    } else if (ev.key === 'ArrowRight' || ev.key === 'ArrowLeft') {
      ev.preventDefault();
      halteAn();
      const schritt = ev.shiftKey ? 1 : 0.1;
      setzeMeter(I.m + (ev.key === 'ArrowRight' ? schritt : -schritt), { video: true });
    }
  });
  window.addEventListener('resize', () => {
    if (G) G.groesse = null;
    I.schmutzig = true;
  });
  el('ifolgen').addEventListener('change', zeigeSync);
  el('imass').addEventListener('change', (ev) => {
    I.massnAus = !ev.target.checked;
    setzeMeter(I.m);
  });
  el('ievents').addEventListener('click', (ev) => {
    const b = ev.target.closest('button[data-i]');
    if (b) waehle(Number(b.dataset.i));
  });
  el('idetail').addEventListener('click', (ev) => {
    if (ev.target.closest('#ixmlzeit')) zurXmlZeit();
  });
  // the preview
  el('svor').addEventListener('click', () => sanSetze('vorher'));
  el('snach').addEventListener('click', () => sanSetze('nachher'));
  el('salle').addEventListener('click', () => sanStart(sanListe(linie()).map((m) => m.id), []));
  el('seine').addEventListener('click', () => {
    const liste = sanListe(linie());
    const i = liste.findIndex((m) => String(m.id) === el('swahl').value);
    if (i >= 0) sanStart([liste[i].id], liste.slice(0, i).map((m) => m.id));
  });
  el('spause').addEventListener('click', sanPauseUm);
  el('sschritt').addEventListener('click', sanSchritt);
  el('stempo').addEventListener('change', (ev) => { SAN.tempo = Number(ev.target.value) || 1; });
  if (video) {
    for (const art of ['error', 'loadedmetadata']) video.addEventListener(art, () => { if (I.offen) videoHinweis(); });
  }
}

// A seek in the video by the user moves the camera; a seek the pipe caused does not.
if (video) {
  video.addEventListener('seeked', () => {
    if (performance.now() < I.eigenBis) return;
    const l = linie();
    if (!I.offen || !l || !folgt() || I.fahrt !== 0 || I.ziel !== null) return;
    const m = meterFuer(l, video.currentTime);
    if (m !== undefined) setzeMeter(m);
  });
}

// ------------------------------------------------------------------ publishing

// The workplace's state for automation, without the path, the project and the vertex data.
function zustand() {
  const l = linie();
  const kopie = { ...I, netz: I.netz ? { ecken: I.netz.ecken } : null, bahn: undefined, projekt: undefined };
  delete kopie.bahn;
  delete kopie.projekt;
  kopie.anker = I.anker.map((a) => ({ ...a }));
  kopie.dnWechsel = I.dnWechsel.map((w) => ({ ...w }));
  delete kopie.dynAus;
  kopie.bestaetigt = l ? bestaetigt(l) : false;
  return kopie;
}

window.rvZeit = rvZeit;
if (typeof rvHaken === 'function') rvHaken({ rvZeit });
window.__rvInnen = Object.freeze({
  oeffne, schliesse, setzeMeter, waehle, zustand,
  zeitFuer: (m) => zeitFuer(linie(), m, false),
  meterFuer: (t) => meterFuer(linie(), t),
  neu: () => { I.netz = null; uebernimmLeitung(); I.schmutzig = true; },
  san: sanInfo,
});
const knopf = el('innenBtn');
if (knopf) knopf.addEventListener('click', oeffne);
