// Documents: the project's PDF reports and plans in the side panel (the selected line's
// first), the toolbar button with the overview of all documents, a full-window PDF viewer
// that reads the entry by ranges through RV and draws only the pages near the view, and
// saving a document (through the host in the application, as a download in a browser).
//
// This file wires the module: every event of the lists and the viewer, the hooks, automation.

import { $, rvHaken } from '../vertrag.js';
import { ansicht, flaeche, liste } from './elemente.js';
import { dokLeiste, doks, zeigeDokListe, zeigeDokumente } from './listen.js';
import * as rein from './rein.js';
import { speichereDok, speichert } from './speichern.js';
import { gezeigt, oeffnePdf, pdfSeiteZeigen, pdfZoomen, schliessePdf, seitenText, viewerZustand } from './viewer.js';

function dokVon(el, attribut) {
  return doks()[Number(el.getAttribute(attribut))];
}

$('#doks') && $('#doks').addEventListener('click', (e) => {
  const k = e.target.closest('[data-dok]');
  if (k) oeffnePdf(dokVon(k, 'data-dok'));
});
const knopfLeiste = $('#doksBtn');
if (knopfLeiste) knopfLeiste.addEventListener('click', zeigeDokListe);
liste.addEventListener('click', (e) => {
  if (e.target === liste || e.target.closest('[data-liste="zu"]')) { liste.hidden = true; return; }
  const speichern = e.target.closest('[data-speichern]');
  if (speichern) { speichereDok(dokVon(speichern, 'data-speichern'), speichern); return; }
  const k = e.target.closest('[data-dok]');
  if (k) { liste.hidden = true; oeffnePdf(dokVon(k, 'data-dok')); }
});
ansicht.querySelector('.pdfKopf').addEventListener('click', (e) => {
  const k = e.target.closest('[data-pdf]');
  if (!k) return;
  const was = k.dataset.pdf;
  if (was === 'zu') schliessePdf();
  else if (was === 'speichern') speichereDok(gezeigt(), k);
  else pdfZoomen(was);
});
flaeche.addEventListener('scroll', pdfSeiteZeigen, { passive: true });
document.addEventListener('keydown', (e) => {
  if (e.key !== 'Escape') return;
  if (!ansicht.hidden) schliessePdf();
  else if (!liste.hidden) liste.hidden = true;
});

// For tests and benchmarks: the viewer's state, read only.
window.__rvDok = Object.freeze({
  rein,
  zustand: () => ({ ...viewerZustand(), speichert: speichert() }),
  // the text pdf.js finds on page i of the document shown
  seitenText,
});

rvHaken({ zeigeDokumente, dokLeiste });
