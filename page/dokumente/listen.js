// The documents in the side panel (the selected line's first), the toolbar button and the
// overview of all documents.

import { $, esc, jetzt } from '../vertrag.js';
import { dokGroesseText, dokListe, dokListenTitel, panelGruppen, uebersichtGruppen } from './doks.js';
import { liste, SPEICHERN_TIPP } from './elemente.js';
import { schliessePdf } from './viewer.js';

let quelleVon = null;   // the RV the lists and the viewer were made for

// The records that can be shown, in the project's order: their place is their number.
export function doks() {
  return dokListe(jetzt.P);
}

function dokKnopf(d, i) {
  const gr = d.groesse ? '<span class="dokGr">' + esc(dokGroesseText(d.groesse)) + '</span>' : '';
  return '<button type="button" class="dokKnopf" data-dok="' + i + '" title="' + esc(d.original || d.titel || '')
    + '"><span>📄</span><b>' + esc(dokListenTitel(d)) + '</b>' + gr + '</button>';
}

function gruppe(titel) {
  return '<div class="dokGruppe">' + esc(titel) + '</div>';
}

// A project change makes the viewer's and the lists' records stale.
function projektGeprueft() {
  if (quelleVon === jetzt.RV) return;
  quelleVon = jetzt.RV;
  schliessePdf();
  liste.hidden = true;
}

export function zeigeDokumente() {
  projektGeprueft();
  const box = $('#doksBox');
  const ziel = $('#doks');
  if (!box || !ziel) return;
  const alle = doks();
  const nr = (d) => alle.indexOf(d);
  const { P, sel } = jetzt;
  const leitung = P && P.leitungen && P.leitungen[sel];
  let html = '';
  if (alle.length === 0) {
    html = '<div class="muted">Noch keine Berichte oder Pläne im Projekt.</div>';
  } else {
    const g = panelGruppen(alle, leitung ? leitung.id : '');
    html += gruppe('Zur Leitung ' + (leitung ? leitung.id : ''));
    html += g.zurLeitung.length ? g.zurLeitung.map((d) => dokKnopf(d, nr(d))).join('')
      : '<div class="muted">Keine Berichte zu dieser Leitung.</div>';
    if (g.projekt.length) html += gruppe('Projekt') + g.projekt.map((d) => dokKnopf(d, nr(d))).join('');
    if (g.schaechte.length) html += gruppe('Schächte') + g.schaechte.map((d) => dokKnopf(d, nr(d))).join('');
  }
  ziel.innerHTML = html;
  box.hidden = alle.length === 0;
  dokLeiste();
}

export function dokLeiste() {
  projektGeprueft();
  const knopf = $('#doksBtn');
  if (!knopf) return;
  const n = doks().length;
  knopf.hidden = !jetzt.P || n === 0;
  knopf.textContent = n ? '📄 Berichte (' + n + ')' : '📄 Berichte';
}

export function zeigeDokListe() {
  const alle = doks();
  const nr = (d) => alle.indexOf(d);
  const zeile = (d) => '<div class="dokZeile">' + dokKnopf(d, nr(d))
    + '<button type="button" class="dokSpeichern" data-speichern="' + nr(d) + '" title="' + SPEICHERN_TIPP
    + '">💾 Speichern</button></div>';
  const gruppen = uebersichtGruppen(alle);
  liste.querySelector('#dokListeInhalt').innerHTML = gruppen.length
    ? gruppen.map((g) => gruppe(g.titel) + g.doks.map(zeile).join('')).join('')
    : '<div class="muted">Noch keine Berichte oder Pläne im Projekt.</div>';
  liste.hidden = false;
}
