// "🔎 Feststellungen": a table of every observation of the project over the stage, with
// filters that combine, sorting by any column and only the rows in view built. A row chosen
// by click or Enter selects its line, shows the observation as the side panel's list does,
// jumps the video where the list offers a jump and turns the plan's camera to it; the table
// stays open. Escape or ✕ closes it and gives the focus back to where it came from.
//
// For automation: window.__rvFeststellungen.

import { jetzt, markerPos, rvHaken, zeigeFeststellung, zeigeImPlan } from '../vertrag.js';
import { feststellungsIndex, zahlText } from './index.js';
import { ALLE_KLASSEN, filtere, trefferText } from './filter.js';
import { sortiere } from './sortierung.js';
import { STIL } from './stil.js';
import { seitenZeilen, tafelMarkup, zeigePosition, zeigeZeilen } from './tabelle.js';
import { fokusFalle } from './fokus.js';

const F = {
  P: null,            // the project the index was made for
  index: [],
  folgen: new Map(),  // "spalte|ab" → sorted positions, made once per project
  sortierung: null,   // { spalte, absteigend } or null: project order
  filter: { text: '', klassen: { ...ALLE_KLASSEN }, nurFoto: false },
  treffer: new Int32Array(0),
  aktiv: -1,          // highlighted position in `treffer`
  zurueck: null,      // the element the focus goes back to on closing
  wache: 0,
};

const stil = document.createElement('style');
stil.textContent = STIL;
document.head.append(stil);

const buehne = document.getElementById('buehne');
const tafel = document.createElement('section');
tafel.id = 'fstTafel';
tafel.hidden = true;
tafel.setAttribute('role', 'dialog');
tafel.setAttribute('aria-labelledby', 'fstTitel');
tafel.innerHTML = tafelMarkup();
if (buehne) buehne.append(tafel);
const liste = tafel.querySelector('#fstListe');
const suche = tafel.querySelector('#fstSuche');
const anzahl = tafel.querySelector('#fstAnzahl');

const knopf = document.createElement('button');
knopf.type = 'button';
knopf.id = 'fstBtn';
knopf.textContent = '🔎 Feststellungen';
knopf.title = 'Alle Feststellungen des Projekts als Tabelle: filtern, sortieren, anspringen';
knopf.setAttribute('aria-expanded', 'false');
const leiste = document.getElementById('leiste');
const trenner = leiste && leiste.querySelector('.trenner');
if (trenner) trenner.before(knopf);
else if (leiste) leiste.append(knopf);

function projektPruefen() {
  if (jetzt.P === F.P) return;
  F.P = jetzt.P;
  F.index = feststellungsIndex(F.P);
  F.folgen.clear();
  F.aktiv = -1;
  filtern();
}

// Another project opened: with the table closed, the index and orders made for the one
// before go, so that they do not keep it in memory beside the new one (an open table takes
// the new project itself).
function fstZuruecksetzen() {
  if (!tafel.hidden) return;
  F.P = null;
  F.index = [];
  F.folgen.clear();
  F.treffer = new Int32Array(0);
  F.aktiv = -1;
}

function folge() {
  const s = F.sortierung;
  if (!s) return null;
  const key = s.spalte + '|' + (s.absteigend ? 'ab' : 'auf');
  if (!F.folgen.has(key)) F.folgen.set(key, sortiere(F.index, s.spalte, s.absteigend));
  return F.folgen.get(key);
}

function zeichnen() {
  zeigeZeilen(liste, F.index, F.treffer, F.aktiv);
}

let zeichnenGeplant = false;
function spaeterZeichnen() {
  if (zeichnenGeplant) return;
  zeichnenGeplant = true;
  requestAnimationFrame(() => {
    zeichnenGeplant = false;
    zeichnen();
  });
}

// Filters again, keeping the highlighted observation highlighted when it still matches.
function filtern() {
  const vorher = F.aktiv >= 0 ? F.treffer[F.aktiv] : -1;
  F.treffer = filtere(F.index, F.filter, folge());
  F.aktiv = vorher >= 0 ? F.treffer.indexOf(vorher) : -1;
  anzahl.textContent = trefferText(F.treffer.length, F.index.length, (n) => zahlText(n, 0));
  if (F.aktiv >= 0) zeigePosition(liste, F.aktiv);
  else liste.scrollTop = 0;
  zeichnen();
}

function zeigeSortierung() {
  for (const b of tafel.querySelectorAll('[data-spalte]')) {
    const an = F.sortierung && F.sortierung.spalte === b.dataset.spalte;
    b.textContent = b.textContent.replace(/ [▲▼]$/, '') + (an ? (F.sortierung.absteigend ? ' ▼' : ' ▲') : '');
    b.setAttribute('aria-pressed', an ? 'true' : 'false');
  }
}

// A click on a column sorts by it, a second one turns the order round, a third goes back to
// the project's order.
function sortieren(spalte) {
  const s = F.sortierung;
  if (!s || s.spalte !== spalte) F.sortierung = { spalte, absteigend: false };
  else if (!s.absteigend) F.sortierung = { spalte, absteigend: true };
  else F.sortierung = null;
  zeigeSortierung();
  filtern();
}

function waehle(pos) {
  // a row of a project that is no longer open leads nowhere; the table shows the new one
  if (jetzt.P !== F.P) {
    projektPruefen();
    return;
  }
  if (pos < 0 || pos >= F.treffer.length) return;
  F.aktiv = pos;
  zeigePosition(liste, pos);
  zeichnen();
  const z = F.index[F.treffer[pos]];
  const l = jetzt.P.leitungen[z.l];
  if (!zeigeFeststellung(z.l, z.e, true)) return;
  // the plan shows between the toolbar and the table: the observation in that band's middle;
  // where the table takes the whole stage, in the plan's middle for when it is closed
  const band = tafel.offsetTop - leisteUnten() > 100;
  zeigeImPlan(markerPos(l, l.feststellungen[z.e], 0), band ? buehne.clientHeight / 2 - (leisteUnten() + tafel.offsetTop) / 2 : 0);
}

function bewege(pos) {
  if (!F.treffer.length) return;
  F.aktiv = Math.max(0, Math.min(F.treffer.length - 1, pos));
  zeigePosition(liste, F.aktiv);
  zeichnen();
}

const falle = fokusFalle(tafel);

function leisteUnten() {
  return leiste ? leiste.offsetTop + leiste.offsetHeight : 0;
}

// The table takes the stage's lower part, so that the plan above it shows where a row leads;
// a low stage (a narrow window puts the panel beneath it) it takes whole, for its rows.
const TAFEL_MIN_HOEHE = 420;

function tafelSetzen() {
  const oben = leisteUnten() + 8;
  const halb = Math.round(buehne.clientHeight * 0.45);
  tafel.style.top = (buehne.clientHeight - halb >= TAFEL_MIN_HOEHE ? Math.max(oben, halb) : oben) + 'px';
}

export function oeffne() {
  if (!jetzt.P || !tafel.isConnected) return;
  if (!tafel.hidden) {
    suche.focus();
    return;
  }
  F.zurueck = document.activeElement instanceof HTMLElement ? document.activeElement : knopf;
  tafel.hidden = false;
  tafelSetzen();
  knopf.classList.add('active');
  knopf.setAttribute('aria-expanded', 'true');
  projektPruefen();
  zeichnen();
  suche.focus();
  // A project opened while the table is open brings its own observations.
  F.wache = setInterval(() => {
    if (jetzt.P !== F.P) {
      projektPruefen();
      zeichnen();
    }
  }, 500);
}

export function schliesse() {
  if (tafel.hidden) return;
  tafel.hidden = true;
  clearInterval(F.wache);
  knopf.classList.remove('active');
  knopf.setAttribute('aria-expanded', 'false');
  const z = F.zurueck && F.zurueck.isConnected ? F.zurueck : knopf;
  F.zurueck = null;
  z.focus();
}

knopf.addEventListener('click', () => (tafel.hidden ? oeffne() : schliesse()));
tafel.querySelector('.fstZu').addEventListener('click', schliesse);
suche.addEventListener('input', () => {
  F.filter = { ...F.filter, text: suche.value };
  filtern();
});
suche.addEventListener('keydown', (ev) => {
  if (ev.key !== 'ArrowDown' || !F.treffer.length) return;
  ev.preventDefault();
  liste.focus();
  bewege(F.aktiv < 0 ? 0 : F.aktiv);
});
tafel.querySelector('#fstNurFoto').addEventListener('change', (ev) => {
  F.filter = { ...F.filter, nurFoto: ev.target.checked };
  filtern();
});
for (const b of tafel.querySelectorAll('[data-klasse]')) {
  b.addEventListener('click', () => {
    const k = b.dataset.klasse;
    F.filter = { ...F.filter, klassen: { ...F.filter.klassen, [k]: !F.filter.klassen[k] } };
    b.setAttribute('aria-pressed', String(F.filter.klassen[k]));
    filtern();
  });
}
for (const b of tafel.querySelectorAll('[data-spalte]')) b.addEventListener('click', () => sortieren(b.dataset.spalte));
liste.addEventListener('scroll', spaeterZeichnen, { passive: true });
liste.addEventListener('click', (ev) => {
  const z = ev.target.closest('.fstZeile');
  if (z) waehle(Number(z.dataset.pos));
});
// Focus from the keyboard highlights the first row; a click does not, since rebuilding the
// rows under the pointer would lose the click.
let zeigerUnten = false;
liste.addEventListener('pointerdown', () => { zeigerUnten = true; });
liste.addEventListener('focus', () => {
  if (!zeigerUnten && F.aktiv < 0 && F.treffer.length) bewege(0);
  zeigerUnten = false;
});
liste.addEventListener('keydown', (ev) => {
  const seite = seitenZeilen(liste);
  const ziel = {
    ArrowDown: F.aktiv + 1, ArrowUp: F.aktiv - 1, PageDown: F.aktiv + seite, PageUp: F.aktiv - seite,
    Home: 0, End: F.treffer.length - 1,
  }[ev.key];
  if (ziel !== undefined) {
    ev.preventDefault();
    bewege(ziel);
  } else if (ev.key === 'Enter' || ev.key === ' ') {
    ev.preventDefault();
    waehle(F.aktiv);
  }
});
document.addEventListener('keydown', (ev) => {
  if (ev.key === 'Tab' && !tafel.hidden) falle(ev);
  if (ev.key !== 'Escape' || tafel.hidden || ev.defaultPrevented) return;
  ev.preventDefault();
  schliesse();
});
window.addEventListener('resize', () => {
  if (tafel.hidden) return;
  tafelSetzen();
  spaeterZeichnen();
});

rvHaken({ fstZuruecksetzen });
window.__rvFeststellungen = Object.freeze({
  offen: () => !tafel.hidden,
  oeffne,
  schliesse,
  zustand: () => ({
    gesamt: F.index.length, treffer: F.treffer.length, aktiv: F.aktiv,
    zeilen: liste.querySelectorAll('.fstZeile').length, sortierung: F.sortierung && { ...F.sortierung },
    text: anzahl.textContent,
  }),
  // the shown rows' positions in the index, as [line, observation], in table order
  treffer: (ab = 0, bis = Infinity) => Array.from(F.treffer.subarray(ab, Math.min(bis, F.treffer.length)), (i) => [F.index[i].l, F.index[i].e]),
});
