// "Sanierungsprüfung" at the end of the measures section, for all lines whatever the view:
// the damages of class A and B that no measure covers, and the measures that cover no
// observation, each as a short list whose rows lead to the damage or the measure. The check
// is worked out once per project (the viewer never changes measures or observations).

import { esc, jetzt, meterText } from '../vertrag.js';
import { mBereich } from './lesen.js';
import { massnahmenText, sanierungspruefung, schaedenText } from './sanierungspruefung.js';

// A long list shows its first rows and a button for the rest.
const KURZ = 12;

const stand = { P: null, ergebnis: null, jeLeitung: new Map(), alle: { schaeden: false, massnahmen: false } };

export function pruefung() {
  const P = jetzt.P;
  if (stand.P !== P) {
    stand.P = P;
    stand.ergebnis = sanierungspruefung(P);
    stand.jeLeitung = new Map();
    for (const s of stand.ergebnis.schaeden) {
      const l = P.leitungen[s.l];
      if (!stand.jeLeitung.has(l)) stand.jeLeitung.set(l, []);
      stand.jeLeitung.get(l).push(s.station);
    }
    stand.alle = { schaeden: false, massnahmen: false };
  }
  return stand.ergebnis;
}

// The stations of a line's uncovered damages, for the marks in the plan.
export function offeneStationen(l) {
  pruefung();
  return stand.jeLeitung.get(l) || [];
}

export function zeigeAlle(welche) {
  stand.alle[welche] = true;
}

function liste(welche, eintraege, zeile) {
  const zeigen = stand.alle[welche] ? eintraege : eintraege.slice(0, KURZ);
  let h = '<ul class="mpListe">' + zeigen.map((x) => '<li>' + zeile(x) + '</li>').join('') + '</ul>';
  if (zeigen.length < eintraege.length) {
    h += '<button type="button" class="mpMehr" data-mpalle="' + welche + '">Alle ' + eintraege.length + ' zeigen</button>';
  }
  return h;
}

export function prueflisteMarkup() {
  const { P } = jetzt;
  if (!P) return '';
  const { schaeden, massnahmen } = pruefung();
  const name = (li) => esc(P.leitungen[li].id);
  let h = '<div class="mpruef"><h4>Sanierungsprüfung <span class="muted">(alle Leitungen)</span></h4>';
  h += '<div class="mpKopf' + (schaeden.length ? ' warn' : ' ok') + '">' + esc(schaedenText(schaeden.length)) + '</div>';
  h += liste('schaeden', schaeden, (s) => '<button type="button" data-mpf="' + s.l + ':' + s.e + '" title="Feststellung zeigen">' +
    '<span class="mpKl ' + s.klasse + '">' + s.klasse + '</span> <b>' + name(s.l) + '</b> · ' + esc(meterText(s.station)) +
    ' · <b>' + esc(s.code) + '</b> · ' + esc(s.text) + '</button>');
  h += '<div class="mpKopf' + (massnahmen.length ? ' warn' : ' ok') + '">' + esc(massnahmenText(massnahmen.length)) + '</div>';
  h += liste('massnahmen', massnahmen, (m) => '<button type="button" data-mpm="' + m.m + '" title="Maßnahme zeigen" ' +
    'style="border-left-color:' + esc(m.farbe) + '"><b>' + name(m.l) + '</b> · ' + esc(m.typ) + ' · ' +
    esc(mBereich(P.massnahmen[m.m], P.leitungen[m.l])) + '</button>');
  return h + '</div>';
}
