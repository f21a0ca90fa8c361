// Official 3D buildings of the surroundings (LoD2 roofs and walls as planar polygons): turned
// into triangles once per project, drawn from one shared buffer after the pipes, either
// half-transparent, opaque or not at all, with a half-transparent ground disk at height 0;
// the official footprints are compared with the site plan's building outlines, and a box in
// the side panel sums it up.
//
// The pure part (triangulation, vertices, position check, texts) is in the files that
// rein.js names; this file wires the toolbar button, the box, the hooks and automation.

import { esc, jetzt, redraw, rvHaken } from '../vertrag.js';
import { geb3dListe } from './aufbau.js';
import { GEB3D_TEXT, MODI, geb3dBoxZeilen, naechsterModus } from './box.js';
import { GEB3D, geb3dBauenNachFrame, gebaeude3dZeichnen, SPEICHER } from './zeichnen.js';

function boxHtml(zeilen) {
  return zeilen.map((z) => {
    const stil = 'font-size:' + (z.klein ? '11.5px' : '13px') + ';color:' + (z.farbe || (z.klein ? '#9db0c2' : 'inherit'));
    const inhalt = z.teile.map((t) => (t.umbruch ? '<br>' : '') + (t.fett ? '<b>' + esc(t.text) + '</b>' : esc(t.text))).join('');
    return '<div class="geb3dZeile" style="' + stil + '">' + inhalt + '</div>';
  }).join('');
}

function gebaeude3dLeiste() {
  const p = jetzt.P;
  const n = geb3dListe(p).length;
  const knopf = document.getElementById('geb3dBtn');
  if (knopf) {
    knopf.hidden = n === 0;
    knopf.textContent = GEB3D_TEXT[GEB3D.modus];
    knopf.classList.toggle('active', GEB3D.modus !== 'aus');
  }
  const box = document.getElementById('geb3dBox');
  const inhalt = document.getElementById('geb3d');
  if (!box || !inhalt) return;
  if (n > 0 && GEB3D.fuer !== p) geb3dBauenNachFrame(() => { gebaeude3dLeiste(); redraw(); });
  const zeilen = p ? geb3dBoxZeilen(p, n > 0 ? GEB3D.pruef : null) : null;
  box.hidden = !zeilen;
  inhalt.innerHTML = zeilen ? boxHtml(zeilen) : '';
}

function geb3dModus(m) {
  if (!MODI.includes(m)) return;
  GEB3D.modus = m;
  try { window.localStorage.setItem(SPEICHER, m); } catch (e) { /* the mode then lasts until the page closes */ }
  gebaeude3dLeiste();
  redraw();
}

const knopf = document.getElementById('geb3dBtn');
if (knopf) knopf.addEventListener('click', () => geb3dModus(naechsterModus(GEB3D.modus)));
const stil = document.createElement('style');
stil.textContent = '#geb3d .geb3dZeile { line-height: 1.45; margin: 2px 0; }';
document.head.append(stil);
rvHaken({ gebaeude3dZeichnen, gebaeude3dLeiste });
gebaeude3dLeiste();

// for automation
window.__rvGeb3d = Object.freeze({
  zustand: () => ({
    anzahl: GEB3D.anzahl, haeuser: GEB3D.haeuser, modus: GEB3D.modus,
    triMs: GEB3D.triMs, ladeMs: GEB3D.ladeMs, pruefMs: GEB3D.pruefMs,
    gebaeude: geb3dListe(jetzt.P).length, pruef: GEB3D.pruef ? { ...GEB3D.pruef } : null,
  }),
  modus: geb3dModus,
});
