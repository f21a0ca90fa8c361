// What the condition report says about a line and about the project: header fields, the
// observation rows, the photos, the measures, the class summary and the lines' overview.
// Pure: the project's records go in, plain texts come out (escaping is the markup's job).
// `h` holds the damage mode's class table SK, the core's helpers KIND, dnText, materialText,
// richtungText, wirksameWechsel, wechselText, and the measures' massnahmenVon(P, l) and
// mBereich(m, l, meterText).

import { klasseVon, klassenText, schlimmsteKlasse, zaehleKlassen } from './klassen.js';
import { datumText, meterText, stationText, uhrText, videozeitText } from './zahlen.js';

const hatText = (v) => typeof v === 'string' && v.trim() !== '';

// The manhole at each end of a line: named by the line's own fields where the project has
// them, else the manhole whose cover lies over the end of the axis (within its radius and
// half a metre). null where none is known.
export function leitungsEnden(P, l) {
  const schaechte = (Array.isArray(P.schaechte) ? P.schaechte : []).filter((s) => s && hatText(s.name) && Array.isArray(s.mitte));
  const beiPunkt = (p) => {
    if (!Array.isArray(p)) return null;
    let best = null;
    for (const s of schaechte) {
      const d = Math.hypot((s.mitte[0] || 0) - (p[0] || 0), (s.mitte[1] || 0) - (p[1] || 0));
      const grenze = (Number(s.radius) > 0 ? Number(s.radius) : 0.5) + 0.5;
      if (d <= grenze && (!best || d < best.d)) best = { d, name: s.name };
    }
    return best ? best.name : null;
  };
  const achse = Array.isArray(l.achse) ? l.achse : [];
  return {
    start: hatText(l.vonSchacht) ? l.vonSchacht : beiPunkt(achse[0]),
    ende: hatText(l.bisSchacht) ? l.bisSchacht : beiPunkt(achse[achse.length - 1]),
  };
}

// The header of a line's report: [label, text] pairs, those without a value left out.
export function kopfFelder(P, l, h) {
  const enden = leitungsEnden(P, l);
  const v = Array.isArray(l.videos) && l.videos[0] && typeof l.videos[0] === 'object' ? l.videos[0] : null;
  const felder = [
    ['Projekt', P.name],
    ['Leitung', l.id],
    ['Von Schacht', enden.start],
    ['Bis Schacht', enden.ende],
    ['Nennweite', h.dnText(l)],
    ['Material', h.materialText(l)],
    ['Inspektionslänge', meterText(l.inspektionslaenge)],
    ['Richtung', h.richtungText(l) + (hatText(l.richtungQuelle) ? ' · Quelle: ' + l.richtungQuelle : '')],
    ['Hinweis', l.richtungHinweis],
    ['Inspektionsdatum', hatText(l.inspektionsdatum) ? datumText(l.inspektionsdatum) : null],
    ['Video', v ? (hatText(v.quelleOriginal) ? v.quelleOriginal : v.pfad) : null],
  ];
  return felder.filter(([, wert]) => wert != null && String(wert).trim() !== '').map(([k, w]) => [k, String(w)]);
}

export function feststellungenVon(l) {
  return (Array.isArray(l.feststellungen) ? l.feststellungen : []).filter((e) => e && typeof e === 'object');
}

// One table row per observation, in the line's order.
export function zeilen(l, h) {
  return feststellungenVon(l).map((e, i) => {
    const k = klasseVon(e, h.SK);
    return {
      nr: String(i + 1),
      station: stationText(e.station),
      code: e.code == null ? '' : String(e.code),
      text: e.text == null ? '' : String(e.text),
      uhr: uhrText(e.uhr),
      klasse: k,
      klassenName: k ? h.SK[k].name : '',
      zeit: videozeitText(e),
    };
  });
}

// The photos of a line's observations with their captions, in the line's order.
export function fotos(l) {
  return feststellungenVon(l).map((e, i) => ({ e, i })).filter(({ e }) => hatText(e.foto)).map(({ e, i }) => ({
    eintrag: e.foto,
    unterschrift: `${i + 1} · ${stationText(e.station)} m · ${e.code == null ? '' : e.code} · ${e.text == null ? '' : e.text}`,
  }));
}

export function massnahmenZeilen(P, l, h) {
  return h.massnahmenVon(P, l).map((m, i) => ({
    nr: String(i + 1),
    typ: m.typ == null ? '' : String(m.typ),
    bereich: h.mBereich(m, l, meterText),
    kommentar: m.kommentar == null ? '' : String(m.kommentar),
    farbe: m.farbe,
  }));
}

// "Schadensklassen: 3 × sehr stark, 1 × mittel · 2 Beobachtungen ohne Klasse".
export function klassenZusammenfassung(l, h) {
  const n = zaehleKlassen(feststellungenVon(l), h.SK);
  const alle = feststellungenVon(l).length;
  return `${alle} ${alle === 1 ? 'Feststellung' : 'Feststellungen'}: ${klassenText(n, h.SK)}` +
    (n.ohne ? ` · ${n.ohne} ohne Schadensklasse` : '');
}

// The overview of all lines: id, DN, material, length, count per class, worst class, measures.
export function uebersicht(P, h) {
  return P.leitungen.map((l) => {
    const n = zaehleKlassen(feststellungenVon(l), h.SK);
    const schlimmste = schlimmsteKlasse(n, h.SK);
    return {
      id: String(l.id),
      dn: h.dnText(l),
      material: h.materialText(l),
      laenge: meterText(l.inspektionslaenge),
      anzahl: n,
      schlimmste,
      schlimmsteName: schlimmste ? h.SK[schlimmste].name : '–',
      massnahmen: String(h.massnahmenVon(P, l).length),
    };
  });
}

// The cover page's fields.
export function deckblattFelder(P, quelle, version, heute) {
  const felder = [
    ['Projekt', P.name],
    ['Datum des Berichts', datumText(heute)],
    ['Viewer-Version', version],
    ['Projektdatei', quelle && quelle.file ? quelle.file.name : null],
    ['Kennung', quelle ? quelle.kennung : null],
    ['Leitungen', String(P.leitungen.length)],
  ];
  return felder.filter(([, w]) => w != null && String(w).trim() !== '').map(([k, w]) => [k, String(w)]);
}
