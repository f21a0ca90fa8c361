// The report's blocks as markup: each block is one piece that the page breaking keeps whole
// (a header, the graphic, one observation row, one row of two photos …). Pure; every text
// from the project passes through `esc`, the core's escaping.
//
// A block: { html, neuesBlatt (starts a sheet), haftet (stays with the next block),
// kopf (markup repeated above it when it opens a sheet: a table's header row) }.

import { grafikFormen } from './grafik.js';
import { deckblattFelder, fotos, klassenZusammenfassung, kopfFelder, leitungsEnden, massnahmenZeilen,
  uebersicht, zeilen } from './inhalt.js';
import { grafikSvg } from './svg.js';

function felderHtml(felder, esc) {
  return '<dl class="bFelder">' + felder.map(([k, w]) => `<dt>${esc(k)}</dt><dd>${esc(w)}</dd>`).join('') + '</dl>';
}

// A measure's colour as the plan accepts it ("#" and six hex digits), else none: the text goes
// into a style attribute, where anything else could name an address to fetch.
const farbeOderNichts = (f) => (typeof f === 'string' && /^#[0-9a-f]{6}$/i.test(f) ? f : 'transparent');

function klassenMarke(k, name, SK, esc) {
  if (!k) return '';
  return `<span class="bKlasse" style="background:${SK[k].farbe}">${esc(k)}</span> ${esc(name)}`;
}

const FESTSTELLUNG_KOPF = '<div class="bZeile bKopfzeile"><span>Nr.</span><span>Station [m]</span><span>Code</span>' +
  '<span>Feststellung</span><span>Uhr</span><span>Klasse</span><span>Video­zeit</span></div>';
const MASSNAHME_KOPF = '<div class="bMZeile bKopfzeile"><span>Nr.</span><span>Maßnahme</span><span>Bereich</span><span>Bemerkung</span></div>';
const UEBERSICHT_KOPF = (SK, esc) => '<div class="bUZeile bKopfzeile"><span>Leitung</span><span>DN</span><span>Material</span>' +
  '<span>Länge</span>' + Object.keys(SK).map((k) => `<span title="${esc(SK[k].name)}">${esc(k)}</span>`).join('') +
  '<span>Schlimmste Klasse</span><span>Maßn.</span></div>';

// The legend of the graphic's colours.
function legende(SK, esc) {
  return '<div class="bLegende">' + Object.keys(SK).map((k) =>
    `<span><i style="background:${SK[k].farbe}"></i>${esc(k)} ${esc(SK[k].name)}</span>`).join('') +
    '<span><i class="bOhne"></i>ohne Klasse (Farbe nach Code)</span>' +
    '<span><i class="bWechselMarke"></i>Nennweiten-/Materialwechsel</span><span><i class="bAbzweigMarke"></i>Abzweig</span></div>';
}

// The blocks of one line's report. Photos are placeholders (`data-foto` = the entry name)
// that the page fills once they are decoded; `fotoListe` collects them in order.
export function leitungsBloecke(P, l, h, esc, fotoListe) {
  const b = [];
  b.push({
    neuesBlatt: true, haftet: true,
    html: `<h2 class="bTitel">Zustandsbericht Leitung ${esc(l.id)}</h2>` + felderHtml(kopfFelder(P, l, h), esc),
  });
  b.push({
    html: '<h3>Haltungsgrafik</h3>' + grafikSvg(grafikFormen(l, leitungsEnden(P, l), h), esc) + legende(h.SK, esc),
  });
  b.push({ html: `<p class="bSumme">${esc(klassenZusammenfassung(l, h))}</p>` });

  const reihen = zeilen(l, h);
  b.push({ haftet: true, html: '<h3>Feststellungen</h3>' + (reihen.length ? FESTSTELLUNG_KOPF : '<p class="bLeer">Keine Feststellungen</p>') });
  for (const z of reihen) {
    b.push({
      kopf: FESTSTELLUNG_KOPF,
      html: `<div class="bZeile${z.klasse ? ' bK' + z.klasse : ''}"><span>${esc(z.nr)}</span><span>${esc(z.station)}</span>` +
        `<span>${esc(z.code)}</span><span>${esc(z.text)}</span><span>${esc(z.uhr)}</span>` +
        `<span>${klassenMarke(z.klasse, z.klassenName, h.SK, esc)}</span><span>${esc(z.zeit)}</span></div>`,
    });
  }

  const bilder = fotos(l);
  if (bilder.length) {
    b.push({ haftet: true, html: `<h3>Fotos (${bilder.length})</h3>` });
    for (let i = 0; i < bilder.length; i += 2) {
      const paar = bilder.slice(i, i + 2).map((f) => {
        const nr = fotoListe.push(f.eintrag) - 1;
        return `<figure><div class="bBild" data-foto="${nr}"></div><figcaption>${esc(f.unterschrift)}</figcaption></figure>`;
      });
      b.push({ html: `<div class="bFotos">${paar.join('')}</div>` });
    }
  }

  const massn = massnahmenZeilen(P, l, h);
  if (massn.length) {
    b.push({ haftet: true, html: '<h3>Sanierungsmaßnahmen</h3>' + MASSNAHME_KOPF });
    for (const m of massn) {
      b.push({
        kopf: MASSNAHME_KOPF,
        html: `<div class="bMZeile"><span>${esc(m.nr)}</span><span><i class="bFarbe" style="background:${farbeOderNichts(m.farbe)}"></i>${esc(m.typ)}</span>` +
          `<span>${esc(m.bereich)}</span><span>${esc(m.kommentar)}</span></div>`,
      });
    }
  }
  return b;
}

// The project report's cover page and overview of all lines, before the lines' reports.
export function projektBloecke(P, h, esc, quelle, version, heute) {
  const b = [{
    neuesBlatt: true,
    html: '<div class="bDeckblatt"><h1>Zustandsbericht</h1>' + `<p class="bProjekt">${esc(P.name)}</p>` +
      felderHtml(deckblattFelder(P, quelle, version, heute), esc) + '</div>',
  }];
  const kopf = UEBERSICHT_KOPF(h.SK, esc);
  b.push({ neuesBlatt: true, haftet: true, html: '<h2 class="bTitel">Übersicht der Leitungen</h2>' + kopf });
  for (const u of uebersicht(P, h)) {
    b.push({
      kopf,
      html: `<div class="bUZeile"><span>${esc(u.id)}</span><span>${esc(u.dn)}</span><span>${esc(u.material)}</span>` +
        `<span>${esc(u.laenge)}</span>` + Object.keys(h.SK).map((k) => `<span>${u.anzahl[k]}</span>`).join('') +
        `<span>${u.schlimmste ? klassenMarke(u.schlimmste, u.schlimmsteName, h.SK, esc) : '–'}</span><span>${esc(u.massnahmen)}</span></div>`,
    });
  }
  return b;
}
