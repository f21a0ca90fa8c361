// The report's sheets in the page: blocks are measured in a sheet-wide column, broken onto A4
// sheets (umbruch.js) and given the running head; "Seite n von N" is written once all sheets
// are there. Blocks come in groups that each begin a sheet (a line's report), so that a long
// report is set a group at a time with the page free in between.

import { umbrechen } from './umbruch.js';

// A setter for `ziel` (emptied first); `titel` heads every sheet.
export function blattSetzer(ziel, titel, esc) {
  ziel.replaceChildren();
  // The measuring sheet: the same box as a real one, out of sight, its content column empty.
  const mess = document.createElement('div');
  mess.className = 'bBlatt bMessen';
  mess.innerHTML = '<div class="bInhalt"></div>';
  ziel.appendChild(mess);
  const spalte = mess.firstChild;
  // The room for blocks: the column's height without its padding; a hair less, so that
  // rounding of fractional heights never pushes a block past the sheet's edge.
  const stil = getComputedStyle(spalte);
  const platz = spalte.clientHeight - parseFloat(stil.paddingTop) - parseFloat(stil.paddingBottom) - 1;
  const kopf = `<header class="bLaufkopf">${esc(titel)}</header>`;

  return {
    // Sets the sheets of a group of blocks after those set so far.
    fuegeAn(bloecke) {
      const koepfe = new Map();
      const html = [];
      for (const b of bloecke) {
        html.push('<div class="bBlock">' + b.html + '</div>');
        if (b.kopf && !koepfe.has(b.kopf)) koepfe.set(b.kopf, null);
      }
      for (const k of koepfe.keys()) html.push('<div class="bBlock">' + k + '</div>');
      spalte.innerHTML = html.join('');
      // One layout for the group: heights read one after the other, nothing written between.
      const hoehen = Array.from(spalte.children, (el) => el.getBoundingClientRect().height);
      spalte.replaceChildren();
      let n = bloecke.length;
      for (const k of koepfe.keys()) koepfe.set(k, hoehen[n++]);
      const gemessen = bloecke.map((b, i) => ({
        hoehe: hoehen[i], neuesBlatt: !!b.neuesBlatt, haftet: !!b.haftet, kopf: !!b.kopf,
        kopfHoehe: b.kopf ? koepfe.get(b.kopf) : 0,
      }));
      const blaetter = umbrechen(gemessen, platz).map((teile) =>
        '<section class="bBlatt">' + kopf + '<div class="bInhalt">' +
        teile.map((t) => '<div class="bBlock">' + (t.kopf != null ? bloecke[t.kopf].kopf : bloecke[t.block].html) + '</div>').join('') +
        '</div><footer class="bFuss"></footer></section>');
      mess.insertAdjacentHTML('beforebegin', blaetter.join(''));
    },
    // Numbers the sheets; their count.
    fertig() {
      mess.remove();
      const fuesse = ziel.querySelectorAll('.bFuss');
      fuesse.forEach((f, i) => { f.textContent = `Seite ${i + 1} von ${fuesse.length}`; });
      return fuesse.length;
    },
  };
}
