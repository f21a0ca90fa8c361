// The side panel's section "Sanierungsmaßnahmen": the selected line's measures as cards, or
// the overview of all lines with sums per procedure.

import { esc, jetzt } from '../vertrag.js';
import { mGesamt } from './ansicht.js';
import { mBereich, massnahmenVon } from './lesen.js';
import { mLaengeText, mSummen, mText } from './massnahmen.js';
import { prueflisteMarkup } from './pruefliste.js';

const M_HINWEIS_3D = 'Im 3D sichtbar im Modus „Sanierung“ (Werkzeugleiste).';

function mUmschalter(l) {
  const g = mGesamt();
  return '<div class="mumsch">' +
    '<button type="button" data-mansicht="leitung"' + (g ? '' : ' class="active"') + '>Diese Leitung (' + esc(l.id) + ')</button>' +
    '<button type="button" data-mansicht="gesamt"' + (g ? ' class="active"' : '') + '>Alle Leitungen</button></div>';
}

function mKarte(m, i, l) {
  let h = '<div class="massn" style="border-left-color:' + esc(m.farbe) + '"><b>' + (i + 1) + '. ' + esc(m.typ) +
    '</b> · ' + esc(mBereich(m, l));
  if (mText(m.kommentar)) h += '<div>' + esc(m.kommentar) + '</div>';
  if (mText(m.ausFeststellung)) h += '<div class="muted">aus Feststellung ' + esc(m.ausFeststellung) + '</div>';
  if (m.labelOffset) {
    h += '<div><button type="button" data-mreset="' + esc(m.id) +
      '" title="Beschriftung im 3D wieder automatisch platzieren">Beschriftung zurücksetzen</button></div>';
  }
  return h + '</div>';
}

export function zeigeMassnahmen(l) {
  const el = document.getElementById('massn');
  if (!el || !l) return;
  if (mGesamt()) {
    el.innerHTML = mUmschalter(l) + zeigeGesamtuebersicht() + prueflisteMarkup();
    return;
  }
  const liste = massnahmenVon(l);
  let h = mUmschalter(l) + liste.map((m, i) => mKarte(m, i, l)).join('');
  if (!liste.length) h += '<div class="muted">Noch keine Maßnahmen für diese Leitung.</div>';
  if (liste.length > 1) h += '<div class="muted">Die Nummern geben die Reihenfolge der Ausführung an.</div>';
  if (liste.length && jetzt.ANS.modus !== 'sanierung') h += '<div class="muted">' + M_HINWEIS_3D + '</div>';
  el.innerHTML = h + prueflisteMarkup();
}

// The overview of all lines as markup (below the switch row).
function zeigeGesamtuebersicht() {
  const { ANS, P, sel } = jetzt;
  const linien = P.leitungen;
  const mit = [];
  const ohne = [];
  linien.forEach((l, i) => {
    const liste = massnahmenVon(l);
    if (liste.length) mit.push({ l, i, liste });
    else ohne.push(l);
  });
  if (!mit.length) return '<div class="muted">In diesem Projekt sind noch keine Sanierungsmaßnahmen geplant.</div>';
  const alle = mit.flatMap((g) => g.liste);
  let h = '<div class="mges"><b>' + alle.length + (alle.length === 1 ? ' Maßnahme' : ' Maßnahmen') + ' an ' + mit.length +
    ' von ' + linien.length + ' Leitungen</b><table>';
  for (const s of mSummen(alle)) {
    h += '<tr><td><span class="mpunkt" style="background:' + esc(s.farbe) + '"></span>' + esc(s.typ) + '</td><td>' +
      s.anzahl + '×</td><td>' + (s.nurPunkte ? '' : mLaengeText(s.laenge)) + '</td></tr>';
  }
  h += '</table></div>';
  for (const { l, i, liste } of mit) {
    h += '<div class="mgl' + (i === sel ? ' gew' : '') + '"><button type="button" class="mglWahl" data-mwahl="' + i +
      '" title="Leitung im Plan wählen"><b>' + esc(l.id) + '</b> · ' + liste.length + ' Maßnahme' + (liste.length === 1 ? '' : 'n') +
      '</button><button type="button" class="mglNur" data-mnur="' + i + '" title="Nur diese Leitung anzeigen">Nur diese</button>';
    liste.forEach((m, j) => {
      h += '<div class="mgm" style="border-left-color:' + esc(m.farbe) + '">' + (j + 1) + '. ' + esc(m.typ) + ' · ' +
        esc(mBereich(m, l)) + (mText(m.kommentar) ? '<span class="muted"> – ' + esc(m.kommentar) + '</span>' : '') + '</div>';
    });
    h += '</div>';
  }
  if (ohne.length) h += '<div class="muted">Ohne Maßnahmen: ' + ohne.map((l) => esc(l.id)).join(', ') + '</div>';
  if (ANS.modus !== 'sanierung') h += '<div class="muted">' + M_HINWEIS_3D + '</div>';
  return h;
}
