// The report's sheets in the page: the blocks are measured once in a sheet-wide column, broken
// onto A4 sheets (umbruch.js), and each sheet gets its running head and "Seite n von N".

import { umbrechen } from './umbruch.js';

// Builds the sheets of `bloecke` into `ziel` (emptied first). `titel` heads every sheet.
// Returns the number of sheets.
export function setzeBlaetter(ziel, bloecke, titel, esc) {
  ziel.replaceChildren();
  // The measuring sheet: the same box as a real one, its content column empty.
  const mess = document.createElement('div');
  mess.className = 'bBlatt bMessen';
  mess.innerHTML = '<div class="bInhalt"></div>';
  ziel.appendChild(mess);
  const spalte = mess.firstChild;
  // The room for blocks: the column's height without its padding; a hair less, so that
  // rounding of fractional heights never pushes a block past the sheet's edge.
  const stil = getComputedStyle(spalte);
  const platz = spalte.clientHeight - parseFloat(stil.paddingTop) - parseFloat(stil.paddingBottom) - 1;
  const koepfe = new Map();
  const html = [];
  for (const b of bloecke) {
    html.push('<div class="bBlock">' + b.html + '</div>');
    if (b.kopf && !koepfe.has(b.kopf)) koepfe.set(b.kopf, null);
  }
  for (const k of koepfe.keys()) html.push('<div class="bBlock">' + k + '</div>');
  spalte.innerHTML = html.join('');
  const elemente = spalte.children;
  // One layout for all blocks: heights read one after the other, nothing written between.
  const hoehen = Array.from(elemente, (el) => el.getBoundingClientRect().height);
  let n = bloecke.length;
  for (const k of koepfe.keys()) koepfe.set(k, hoehen[n++]);
  const gemessen = bloecke.map((b, i) => ({
    hoehe: hoehen[i], neuesBlatt: !!b.neuesBlatt, haftet: !!b.haftet, kopf: !!b.kopf,
    kopfHoehe: b.kopf ? koepfe.get(b.kopf) : 0,
  }));
  mess.remove();

  const blaetter = umbrechen(gemessen, platz);
  const N = blaetter.length;
  ziel.innerHTML = blaetter.map((teile, s) =>
    '<section class="bBlatt">' +
    `<header class="bLaufkopf">${esc(titel)}</header><div class="bInhalt">` +
    teile.map((t) => '<div class="bBlock">' + (t.kopf != null ? bloecke[t.kopf].kopf : bloecke[t.block].html) + '</div>').join('') +
    `</div><footer class="bFuss">Seite ${s + 1} von ${N}</footer></section>`).join('');
  return N;
}
