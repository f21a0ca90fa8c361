// The full-window PDF viewer: pdf.js reads the entry by ranges through RV, and only the pages
// near the view are drawn; a page that leaves it gives its canvas back.

import { $, esc, fehlerText, jetzt } from '../vertrag.js';
import { viewerTitel } from './doks.js';
import { ansicht, flaeche, info } from './elemente.js';
import { seitenZahlText, slotBeiMitte, STUECK, zoomNach } from './seiten.js';

let pdfjsLaden = null;  // the library module, loaded on the first opening
let pdfGezeigt = null;  // the document record shown
let pdfAufgabe = null;  // pdf.js loading task of the current run
let pdfDok = null;      // the loaded document
let pdfZoom = 1;
let slots = [];         // { el, zoom (0 = not drawn), sicht, zeichnet }
let beobachter = null;
let pdfLauf = 0;

function ladePdfjs() {
  if (!pdfjsLaden) {
    pdfjsLaden = import(new URL('pdfjs/pdf.min.js', document.baseURI).href).then((m) => {
      m.GlobalWorkerOptions.workerSrc = new URL('pdfjs/pdf.worker.min.js', document.baseURI).href;
      return m;
    });
    pdfjsLaden.catch(() => { pdfjsLaden = null; });
  }
  return pdfjsLaden;
}

function beendeLauf() {
  pdfLauf++;
  if (beobachter) beobachter.disconnect();
  beobachter = null;
  for (const s of slots) freigeben(s);
  slots = [];
  if (pdfAufgabe) pdfAufgabe.destroy().catch(() => {});
  pdfAufgabe = null;
  pdfDok = null;
}

// Drops a slot's canvas at once: a canvas left to the collector keeps its pixels for a while.
function freigeben(s) {
  const c = s.el.querySelector('canvas');
  if (c) { c.width = 0; c.height = 0; }
}

export async function oeffnePdf(d) {
  pdfGezeigt = d;
  beendeLauf();
  const lauf = pdfLauf;
  pdfZoom = 1;
  ansicht.hidden = false;
  $('#pdfTitel').textContent = viewerTitel(d);
  $('#pdfTitel').title = viewerTitel(d);
  info.textContent = 'wird geöffnet …';
  flaeche.textContent = '';
  const quelle = jetzt.RV;
  try {
    const lib = await ladePdfjs();
    if (lauf !== pdfLauf) return;
    const groesse = quelle && quelle.groesse(d.datei);
    if (!groesse) throw new Error('Datei fehlt in der Projektdatei: ' + d.datei);
    const transport = new lib.PDFDataRangeTransport(groesse, null);
    transport.requestDataRange = (anfang, ende) => {
      quelle.range(d.datei, anfang, Math.min(ende, groesse)).then((bytes) => {
        if (lauf === pdfLauf) transport.onDataRange(anfang, new Uint8Array(bytes));
      }, (e) => console.error('PDF lesen', d.datei, anfang, ende, e));
    };
    pdfAufgabe = lib.getDocument({
      range: transport, length: groesse, rangeChunkSize: STUECK, disableAutoFetch: true, disableStream: true,
      isEvalSupported: false, standardFontDataUrl: new URL('pdfjs/standard_fonts/', document.baseURI).href,
    });
    const dok = await pdfAufgabe.promise;
    if (lauf !== pdfLauf) { dok.destroy(); return; }
    pdfDok = dok;
    await pdfAufbauen();
  } catch (e) {
    if (lauf !== pdfLauf) return;
    info.textContent = '';
    flaeche.innerHTML = '<div class="pdfFehler">' + esc('PDF kann nicht angezeigt werden: ' + fehlerText(e)) + '</div>';
  }
}

async function pdfAufbauen() {
  const lauf = pdfLauf;
  const dok = pdfDok;
  const n = dok.numPages;
  const erste = (await dok.getPage(1)).getViewport({ scale: 1 });
  if (lauf !== pdfLauf) return;
  const breite = Math.min(flaeche.clientWidth - 24, 1100) * pdfZoom;
  const hoehe = breite * erste.height / erste.width;
  if (beobachter) beobachter.disconnect();
  for (const s of slots) freigeben(s);
  flaeche.textContent = '';
  const teile = document.createDocumentFragment();
  slots = [];
  for (let i = 1; i <= n; i++) {
    const el = document.createElement('div');
    el.className = 'pdfSeite';
    el.dataset.seite = i;
    el.style.width = breite + 'px';
    el.style.height = hoehe + 'px';
    el.textContent = 'Seite ' + i;
    teile.append(el);
    slots.push({ el, zoom: 0, sicht: false, zeichnet: false });
  }
  flaeche.append(teile);
  info.textContent = seitenZahlText(n);
  beobachter = new IntersectionObserver((eintraege) => {
    for (const e of eintraege) {
      const i = Number(e.target.dataset.seite);
      const s = slots[i - 1];
      if (!s || s.el !== e.target) continue;
      s.sicht = e.isIntersecting;
      if (s.sicht) pdfZeichne(i);
    }
    pdfAufraeumen();
  }, { root: flaeche, rootMargin: '150% 0px 150% 0px' });
  for (const s of slots) beobachter.observe(s.el);
}

async function pdfZeichne(i) {
  const s = slots[i - 1];
  if (!s || s.zoom === pdfZoom || s.zeichnet) return;
  s.zeichnet = true;
  const lauf = pdfLauf;
  const meine = slots;
  const aktuell = () => lauf === pdfLauf && meine === slots;
  let canvas = null;
  try {
    const seite = await pdfDok.getPage(i);
    if (!aktuell()) return;
    const breite = parseFloat(s.el.style.width);
    const eins = seite.getViewport({ scale: 1 });
    const dichte = Math.min(window.devicePixelRatio || 1, 2);
    const vp = seite.getViewport({ scale: breite / eins.width * dichte });
    canvas = document.createElement('canvas');
    canvas.width = Math.floor(vp.width);
    canvas.height = Math.floor(vp.height);
    await seite.render({ canvasContext: canvas.getContext('2d'), viewport: vp }).promise;
    if (aktuell() && s.sicht) {
      s.el.style.height = breite * eins.height / eins.width + 'px';
      s.el.replaceChildren(canvas);
      s.zoom = pdfZoom;
      canvas = null;
    }
    seite.cleanup();
  } catch (e) {
    if (aktuell()) s.el.textContent = 'Seite ' + i + ': ' + fehlerText(e);
  } finally {
    if (canvas) { canvas.width = 0; canvas.height = 0; }
    s.zeichnet = false;
  }
}

function pdfAufraeumen() {
  slots.forEach((s, k) => {
    if (s.sicht || !s.zoom) return;
    freigeben(s);
    s.el.textContent = 'Seite ' + (k + 1);
    s.zoom = 0;
  });
}

export function pdfSeiteZeigen() {
  if (!slots.length) return;
  const mitte = flaeche.scrollTop + flaeche.clientHeight / 2;
  const unterkante = (k) => slots[k].el.offsetTop + slots[k].el.offsetHeight;
  const k = slotBeiMitte(unterkante, slots.length, mitte);
  info.textContent = 'Seite ' + (k + 1) + ' von ' + slots.length;
}

export async function pdfZoomen(art) {
  if (!pdfDok) return;
  const anteil = flaeche.scrollTop / Math.max(1, flaeche.scrollHeight);
  pdfZoom = zoomNach(pdfZoom, art);
  const lauf = pdfLauf;
  await pdfAufbauen();
  if (lauf !== pdfLauf) return;
  flaeche.scrollTop = anteil * flaeche.scrollHeight;
}

export function schliessePdf() {
  beendeLauf();
  pdfGezeigt = null;
  ansicht.hidden = true;
  flaeche.textContent = '';
  info.textContent = '';
}

// The document record shown, null while the viewer is closed.
export function gezeigt() {
  return pdfGezeigt;
}

export function viewerZustand() {
  return {
    offen: !ansicht.hidden, titel: pdfGezeigt && pdfGezeigt.titel, zoom: pdfZoom, lauf: pdfLauf,
    seiten: slots.length,
    gezeichneteSeiten: slots.map((s, k) => (s.zoom ? k + 1 : 0)).filter(Boolean),
    leinwaende: flaeche.querySelectorAll('canvas').length,
  };
}

// The text pdf.js finds on page i of the document shown.
export async function seitenText(i) {
  return (await (await pdfDok.getPage(i)).getTextContent()).items.map((t) => t.str).join(' ');
}
