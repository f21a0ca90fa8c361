// The modes of the buildings' display, and the texts of the side panel's summary box. Pure.

import { geb3dListe } from './aufbau.js';

export const MODI = ['halb', 'voll', 'aus'];
export const GEB3D_TEXT = {
  halb: '🏠 Gebäude: halbtransparent',
  voll: '🏠 Gebäude: voll',
  aus: '🏠 Gebäude: aus',
};
const LAGE_GUT = 0.3;         // a mean distance up to this is shown as good

const ZAHL = new Intl.NumberFormat('de-DE', { maximumFractionDigits: 2 });
export function geb3dZahl(x) {
  const n = Number(x);
  return ZAHL.format(Number.isFinite(n) ? n : 0);
}

// "2026-03-10" → "10.03.2026"
export function geb3dDatum(text) {
  return String(text).split('-').reverse().join('.');
}

// The summary box's lines, each {teile: [{text, fett?, umbruch?}], farbe?, klein?}; null when
// the box stays hidden. Text only: the page escapes it when it makes markup.
export function geb3dBoxZeilen(projekt, pruef) {
  const liste = geb3dListe(projekt);
  const u = projekt && projekt.umgebung && typeof projekt.umgebung === 'object' ? projekt.umgebung : null;
  if (liste.length === 0) {
    return u && u.hinweis != null && String(u.hinweis) !== '' ? [{ teile: [{ text: String(u.hinweis) }] }] : null;
  }
  const zeilen = [];
  const kopf = [{ text: liste.length + ' Gebäude', fett: true }, { text: ' im Umkreis von ' + geb3dZahl(u.radius) + ' m' }];
  const haupt = liste.find((b) => b.hauptgebaeude === true);
  if (haupt) kopf.push({ text: ' · Hauptgebäude ' + String(haupt.id ?? '') + ', ' + geb3dZahl(haupt.hoehe) + ' m hoch' });
  zeilen.push({ teile: kopf });
  if (pruef && pruef.ecken > 0) {
    const cm = (m) => Math.round(m * 100) + ' cm';
    zeilen.push({
      farbe: pruef.mittel <= LAGE_GUT ? '#7fe0b0' : '#ffb86b',
      teile: [{ text: 'Lagekontrolle: DXF-Gebäudeumriss ↔ amtlicher Umriss im Mittel ' + cm(pruef.mittel) +
        ', höchstens ' + cm(pruef.max) + ' (' + pruef.ecken + ' von ' + pruef.gesamt + ' Ecken)' }],
    });
  } else if (pruef) {
    zeilen.push({
      farbe: '#ffb86b',
      teile: [{ text: 'Lagekontrolle: Keine DXF-Gebäudeecke liegt näher als 3 m an einem amtlichen Gebäude – Lage bitte prüfen.' }],
    });
  }
  const quelle = [String(u.hoehenbezug ?? ''), 'Quelle: ' + String(u.quelle ?? '') +
    (u.abgerufen ? ' · abgerufen ' + geb3dDatum(u.abgerufen) : '')];
  zeilen.push({ klein: true, teile: quelle.map((text, i) => ({ text, umbruch: i > 0 })) });
  return zeilen;
}

export function naechsterModus(m) {
  return MODI[(MODI.indexOf(m) + 1) % MODI.length];
}
