// "📏 Messen": while the switch is on, two taps on the plan (a pipe, a manhole, a building or
// the ground disk) give the straight and the horizontal distance, the height difference and,
// for two points of one line, the length along it and its slope. The points and the dimension
// line stay drawn until the switch goes off or Escape is pressed; a third tap starts anew.
// While measuring, a tap selects no line.
//
// For automation: window.__rvMessen.

import { esc, jetzt, project, rvHaken, redraw } from '../vertrag.js';
import { strahl } from './strahl.js';
import { triff } from './treffer.js';
import { messTexte, messung, punktText } from './masse.js';

// `fuer`: the project the points were taken in; another project's open forgets them.
const MESSEN = { an: false, punkte: [], ergebnis: null, fuer: null };

const stil = document.createElement('style');
stil.textContent = `
#messSchicht { position: absolute; inset: 0; pointer-events: none; overflow: hidden; z-index: 1; }
#messSchicht svg { position: absolute; inset: 0; width: 100%; height: 100%; }
#messSchicht .messMass {
  position: absolute; transform: translate(-50%, -130%); padding: 3px 7px; border-radius: 6px; font-size: 12px;
  font-weight: 600; color: #fff7d6; background: #2a2410e8; border: 1px solid #ffd35a; white-space: nowrap;
}
#messInfo {
  position: absolute; right: 12px; bottom: 12px; z-index: 3; max-width: 300px; font-size: 12px; line-height: 1.45;
  color: #fff7d6; background: #1d1a0ee6; border: 1px solid #a88a2a; border-radius: 8px; padding: 8px 10px;
}
#messInfo b { color: #ffd35a; }
`;
document.head.append(stil);

const buehne = document.getElementById('buehne');
const schicht = document.createElement('div');
schicht.id = 'messSchicht';
const info = document.createElement('div');
info.id = 'messInfo';
info.hidden = true;
info.setAttribute('role', 'status');
if (buehne) {
  const labels = document.getElementById('labels');
  if (labels) labels.after(schicht);
  else buehne.append(schicht);
  buehne.append(info);
}

const knopf = document.createElement('button');
knopf.type = 'button';
knopf.id = 'messBtn';
knopf.textContent = '📏 Messen';
knopf.title = 'Abstand, Höhenunterschied und Gefälle zwischen zwei angetippten Punkten im Plan messen';
knopf.setAttribute('aria-pressed', 'false');
const leiste = document.getElementById('leiste');
if (leiste) {
  const oben = document.getElementById('tTop');
  if (oben) oben.after(knopf);
  else leiste.append(knopf);
}

function zeigeInfo() {
  info.hidden = !MESSEN.an;
  if (!MESSEN.an) return;
  const [a, b] = MESSEN.punkte;
  let h = '<b>📏 Messen</b><br>';
  if (!a) h += 'Ersten Punkt antippen: Leitung, Schacht, Gebäude oder Boden.';
  else if (!b) h += 'Von ' + esc(punktText(a)) + '<br>Zweiten Punkt antippen.';
  else h += esc(punktText(a)) + ' → ' + esc(punktText(b)) + '<br>' + MESSEN.ergebnis.map(esc).join('<br>');
  info.innerHTML = h;
}

export function setzeMessen(an) {
  MESSEN.an = !!an;
  MESSEN.punkte = [];
  MESSEN.ergebnis = null;
  knopf.classList.toggle('active', MESSEN.an);
  knopf.setAttribute('aria-pressed', String(MESSEN.an));
  zeigeInfo();
  redraw();
}

// The tap in canvas pixels and the ray under it, in the frame the user saw.
function sichtBei(clientX, clientY) {
  const canvas = document.getElementById('gl');
  const M = jetzt.planM;
  if (!canvas || !M) return null;
  const r = canvas.getBoundingClientRect();
  if (!r.width || !r.height) return null;
  const px = (clientX - r.left) * canvas.width / r.width;
  const py = (clientY - r.top) * canvas.height / r.height;
  return {
    project, px, py, tol: 24 * (window.devicePixelRatio || 1),
    ray: strahl(M, px, py, canvas.width, canvas.height),
  };
}

function planTippen(clientX, clientY) {
  if (!MESSEN.an) return false;
  const sicht = sichtBei(clientX, clientY);
  const t = sicht && triff(jetzt.P, sicht);
  if (!t) return true;
  if (MESSEN.punkte.length >= 2 || MESSEN.fuer !== jetzt.P) MESSEN.punkte = [];
  MESSEN.fuer = jetzt.P;
  MESSEN.punkte.push(t);
  MESSEN.ergebnis = MESSEN.punkte.length === 2 ? messTexte(messung(jetzt.P, MESSEN.punkte[0], MESSEN.punkte[1])) : null;
  zeigeInfo();
  redraw();
  return true;
}

// Every frame: the points, the dimension line and its figure where the camera now sees them.
function planMarken(k) {
  if (MESSEN.punkte.length && MESSEN.fuer !== jetzt.P) {
    MESSEN.punkte = [];
    MESSEN.ergebnis = null;
    zeigeInfo();
  }
  if (!MESSEN.an || !MESSEN.punkte.length || !jetzt.P) {
    if (schicht.firstChild) schicht.replaceChildren();
    return;
  }
  const s = MESSEN.punkte.map((t) => {
    const q = project(t.p);
    return q[2] > 0 ? [q[0] * k, q[1] * k] : null;
  });
  let svg = '<svg xmlns="http://www.w3.org/2000/svg" aria-hidden="true">';
  if (s.length === 2 && s[0] && s[1]) {
    svg += `<line x1="${s[0][0].toFixed(1)}" y1="${s[0][1].toFixed(1)}" x2="${s[1][0].toFixed(1)}" y2="${s[1][1].toFixed(1)}" ` +
      'stroke="#ffd35a" stroke-width="2" stroke-dasharray="7 4"/>';
  }
  for (const p of s) {
    if (p) svg += `<circle cx="${p[0].toFixed(1)}" cy="${p[1].toFixed(1)}" r="5" fill="#ffd35a" stroke="#2a2410" stroke-width="2"/>`;
  }
  svg += '</svg>';
  let mass = '';
  if (s.length === 2 && s[0] && s[1] && MESSEN.ergebnis) {
    const x = (s[0][0] + s[1][0]) / 2;
    const y = (s[0][1] + s[1][1]) / 2;
    mass = `<div class="messMass" style="left:${x.toFixed(1)}px;top:${y.toFixed(1)}px">${esc(MESSEN.ergebnis[0])}</div>`;
  }
  schicht.innerHTML = svg + mass;
}

knopf.addEventListener('click', () => setzeMessen(!MESSEN.an));
document.addEventListener('keydown', (ev) => {
  if (ev.key !== 'Escape' || !MESSEN.an || ev.defaultPrevented) return;
  ev.preventDefault();
  setzeMessen(false);
});

rvHaken({ planTippen, planMarken });

window.__rvMessen = Object.freeze({
  setze: setzeMessen,
  zustand: () => ({
    an: MESSEN.an, punkte: MESSEN.punkte.map((t) => ({ ...t, p: t.p.slice() })),
    ergebnis: MESSEN.ergebnis && MESSEN.ergebnis.slice(),
    kreise: schicht.querySelectorAll('circle').length, linien: schicht.querySelectorAll('line').length,
  }),
});
