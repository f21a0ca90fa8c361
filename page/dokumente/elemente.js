// The overview of all documents, the full-window viewer and the message line: made once, when
// the module loads, with their styles.

import { STIL } from './stil.js';

export const SPEICHERN_TIPP = 'PDF aus der Projektdatei auf diesem Gerät speichern';

const stil = document.createElement('style');
stil.textContent = STIL;
document.head.append(stil);

export const ansicht = document.createElement('div');
ansicht.id = 'pdfAnsicht';
ansicht.hidden = true;
ansicht.innerHTML = '<div class="pdfKopf">'
  + '<button type="button" data-pdf="zu">✕ Schließen</button>'
  + '<span id="pdfTitel"></span><span id="pdfInfo"></span>'
  + '<button type="button" data-pdf="minus" title="Verkleinern" aria-label="Verkleinern">−</button>'
  + '<button type="button" data-pdf="breite" title="Seitenbreite">Breite</button>'
  + '<button type="button" data-pdf="plus" title="Vergrößern" aria-label="Vergrößern">+</button>'
  + '<button type="button" data-pdf="speichern" title="' + SPEICHERN_TIPP + '">💾 Speichern</button>'
  + '</div><div id="pdfSeiten"></div>';

export const liste = document.createElement('div');
liste.id = 'dokListe';
liste.hidden = true;
liste.innerHTML = '<div class="dokPanel" role="dialog" aria-label="Berichte und Pläne">'
  + '<div class="dokKopf"><h2>📄 Berichte und Pläne</h2><button type="button" data-liste="zu">✕ Schließen</button></div>'
  + '<div id="dokListeInhalt"></div></div>';

export const meldung = document.createElement('div');
meldung.id = 'dokMeldung';
meldung.hidden = true;
meldung.setAttribute('role', 'status');

document.body.append(liste, ansicht, meldung);

export const flaeche = ansicht.querySelector('#pdfSeiten');
export const info = ansicht.querySelector('#pdfInfo');
