// The table's markup and its rows. Only the rows in view (and a few either side) exist in the
// document: a spacer as high as all rows gives the scroll bar its length, and the rows are
// rebuilt when the view moves, so 100,000 observations cost no more than forty.

import { esc } from '../vertrag.js';
import { zahlText } from './index.js';
import { SPALTEN } from './sortierung.js';
import { scrollFuer, zeilenFenster } from './zeilenfenster.js';

export const ZEILEN_HOEHE = 30;

export const SPALTEN_TEXT = Object.freeze({
  leitung: 'Leitung', station: 'Station', code: 'Code', text: 'Text', uhr: 'Uhr', klasse: 'Klasse', foto: 'Foto', video: 'Video',
});

export const KLASSEN_KNOEPFE = Object.freeze([
  ['A', 'A sehr stark', 'Schadensklasse A: sehr stark'],
  ['B', 'B mittel', 'Schadensklasse B: mittel'],
  ['C', 'C sehr gering', 'Schadensklasse C: sehr gering'],
  ['ohne', 'ohne Klasse', 'Feststellungen ohne Schadensklasse'],
]);

export function tafelMarkup() {
  const klassen = KLASSEN_KNOEPFE.map(([k, text, titel]) =>
    `<button type="button" data-klasse="${k}" aria-pressed="true" title="${esc(titel)}">${esc(text)}</button>`).join('');
  const spalten = SPALTEN.map((s) =>
    `<button type="button" data-spalte="${s}" title="Nach ${SPALTEN_TEXT[s]} sortieren">${SPALTEN_TEXT[s]}</button>`).join('');
  return `<div class="fstKopf"><h2 id="fstTitel">🔎 Feststellungen</h2><span id="fstAnzahl" aria-live="polite"></span>` +
    `<button type="button" class="fstZu" aria-label="Feststellungen schließen" title="Schließen (Esc)">✕</button></div>` +
    `<div class="fstFilter"><input id="fstSuche" type="search" autocomplete="off" spellcheck="false" ` +
    `placeholder="Code, Text oder Leitung" aria-label="Feststellungen filtern nach Code, Text oder Leitung">` +
    `<span role="group" aria-label="Schadensklassen">${klassen}</span>` +
    `<label class="fstFoto"><input type="checkbox" id="fstNurFoto"> nur mit Foto</label></div>` +
    `<div class="fstSpalten" role="group" aria-label="Sortieren">${spalten}</div>` +
    `<div id="fstListe" role="listbox" tabindex="0" aria-label="Feststellungen des Projekts">` +
    `<div class="fstHoehe" role="presentation"></div><div class="fstZeilen" role="presentation"></div></div>` +
    `<div id="fstLeer" hidden>Keine Feststellung passt zu diesen Filtern.</div>`;
}

function zeile(z, pos, gesamt, aktiv) {
  const kl = z.klasse ? `<span class="kl ${z.klasse}">${z.klasse}</span>` : '';
  const video = (z.video ? '🎞' : '') + (z.sprung ? (z.video ? ' ' : '') + '▶' : '');
  return `<div class="fstZeile${aktiv ? ' aktiv' : ''}" role="option" id="fstZ${pos}" data-pos="${pos}" ` +
    `aria-selected="${aktiv}" aria-setsize="${gesamt}" aria-posinset="${pos + 1}" style="top:${pos * ZEILEN_HOEHE}px;position:absolute;left:0;right:0">` +
    `<span>${esc(z.leitung)}</span><span>${zahlText(z.station, 2)} m</span><span><b>${esc(z.code)}</b></span>` +
    `<span>${esc(z.text)}</span><span>${esc(z.uhr)}</span><span>${kl}</span><span>${z.foto ? '📷' : ''}</span>` +
    `<span>${video}</span></div>`;
}

// Builds the rows in view of `treffer` (positions in `index`); `aktiv` is the highlighted
// position in `treffer`, -1 for none.
export function zeigeZeilen(liste, index, treffer, aktiv) {
  const hoehe = liste.querySelector('.fstHoehe');
  const zeilen = liste.querySelector('.fstZeilen');
  hoehe.style.height = treffer.length * ZEILEN_HOEHE + 'px';
  const { ab, bis } = zeilenFenster(liste.scrollTop, liste.clientHeight, ZEILEN_HOEHE, treffer.length);
  let h = '';
  for (let p = ab; p < bis; p++) h += zeile(index[treffer[p]], p, treffer.length, p === aktiv);
  zeilen.innerHTML = h;
  const leer = document.getElementById('fstLeer');
  if (leer) leer.hidden = treffer.length > 0;
  if (aktiv >= 0 && aktiv < treffer.length) liste.setAttribute('aria-activedescendant', 'fstZ' + aktiv);
  else liste.removeAttribute('aria-activedescendant');
}

// Scrolls the list so that position `pos` is in view.
export function zeigePosition(liste, pos) {
  const oben = scrollFuer(pos, liste.scrollTop, liste.clientHeight, ZEILEN_HOEHE);
  if (oben !== liste.scrollTop) liste.scrollTop = oben;
}

// Rows a page of the list holds, for PageUp and PageDown.
export function seitenZeilen(liste) {
  return Math.max(1, Math.floor(liste.clientHeight / ZEILEN_HOEHE) - 1);
}
