'use strict';
// Documents: the project's PDF reports and plans in the side panel (the selected line's
// first), the toolbar button with the overview of all documents, a full-window PDF viewer
// that reads the entry by ranges through RV and draws only the pages near the view, and
// saving a document (through the host in the application, as a download in a browser).
//
// The first part is pure and also loads under node (the page tests import it); the second
// part builds the viewer and registers the hooks.

(function () {
  const MIB = 1048576;
  const STUECK = 262144;          // pdf.js reads the file in chunks of this size
  const LADESTUECK = 8 * MIB;     // the browser's download reads the entry in pieces of this size
  const ZOOM_MIN = 0.5;
  const ZOOM_MAX = 4;
  const ZOOM_SCHRITT = 1.25;
  const MELDUNG_MS = 9000;
  const SPEICHERN_TIPP = 'PDF aus der Projektdatei auf diesem Gerät speichern';

  // --- pure ------------------------------------------------------------------

  const MB_FORMAT = new Intl.NumberFormat('de-DE', { maximumFractionDigits: 1 });

  // "1,5 MB", "90 MB" above one MiB; else whole KiB, at least 1, without grouping.
  function dokGroesseText(bytes) {
    if (bytes > MIB) return MB_FORMAT.format(bytes / MIB) + ' MB';
    return Math.max(1, Math.round(bytes / 1024)) + ' KB';
  }

  // Line names compare without regard to case and runs of white space.
  function leitungsSchluessel(name) {
    return String(name == null ? '' : name).toLowerCase().replace(/\s+/g, ' ').trim();
  }

  function hatText(v) {
    return typeof v === 'string' && v !== '';
  }

  // The records that can be shown: the others (missing, without `datei`) count nowhere.
  function dokListe(projekt) {
    const liste = projekt && Array.isArray(projekt.dokumente) ? projekt.dokumente : [];
    return liste.filter((d) => d && typeof d === 'object' && hatText(d.datei));
  }

  // 'leitung' (also when a manhole is named as well), 'schacht' or 'projekt'.
  function dokArt(d) {
    if (hatText(d.leitung)) return 'leitung';
    if (hatText(d.schacht)) return 'schacht';
    return 'projekt';
  }

  function dokListenTitel(d) {
    return dokArt(d) === 'schacht' ? d.schacht + ': ' + (d.titel || '') : (d.titel || '');
  }

  // The side panel's groups for the selected line's id.
  function panelGruppen(doks, leitungId) {
    const schluessel = leitungsSchluessel(leitungId);
    return {
      zurLeitung: doks.filter((d) => dokArt(d) === 'leitung' && leitungsSchluessel(d.leitung) === schluessel),
      projekt: doks.filter((d) => dokArt(d) === 'projekt'),
      schaechte: doks.filter((d) => dokArt(d) === 'schacht'),
    };
  }

  // The overview's groups in order: the whole project, one per line as written, in the order
  // of first occurrence, then the manholes. Empty groups are left out.
  function uebersichtGruppen(doks) {
    const gruppen = [{ titel: 'Ganzes Projekt', doks: doks.filter((d) => dokArt(d) === 'projekt') }];
    const nachLeitung = new Map();
    for (const d of doks) {
      if (dokArt(d) !== 'leitung') continue;
      if (!nachLeitung.has(d.leitung)) nachLeitung.set(d.leitung, []);
      nachLeitung.get(d.leitung).push(d);
    }
    for (const [leitung, liste] of nachLeitung) gruppen.push({ titel: 'Leitung ' + leitung, doks: liste });
    gruppen.push({ titel: 'Schächte', doks: doks.filter((d) => dokArt(d) === 'schacht') });
    return gruppen.filter((g) => g.doks.length > 0);
  }

  function dokDateiname(d) {
    const name = String(d.original || d.titel || 'Bericht').trim();
    return /\.pdf$/i.test(name) ? name : name + '.pdf';
  }

  function viewerTitel(d) {
    const titel = d.titel || '';
    if (dokArt(d) === 'leitung') return titel + ' · Leitung ' + d.leitung;
    if (dokArt(d) === 'schacht') return titel + ' · Schacht ' + d.schacht;
    return titel;
  }

  function zoomNach(zoom, art) {
    if (art === 'breite') return 1;
    const neu = art === 'plus' ? zoom * ZOOM_SCHRITT : zoom / ZOOM_SCHRITT;
    return Math.min(ZOOM_MAX, Math.max(ZOOM_MIN, neu));
  }

  function seitenZahlText(n) {
    return n === 1 ? '1 Seite' : n + ' Seiten';
  }

  // Index of the first slot whose bottom edge lies below `mitte`; `unterkanten(k)` gives slot
  // k's bottom edge, ascending with k, for k < n. The last slot when none does.
  function slotBeiMitte(unterkanten, n, mitte) {
    let lo = 0;
    let hi = n - 1;
    while (lo < hi) {
      const m = (lo + hi) >> 1;
      if (unterkanten(m) > mitte) hi = m; else lo = m + 1;
    }
    return lo;
  }

  // [start, end) of the pieces in which an entry of `groesse` bytes is read.
  function stuecke(groesse, stueck) {
    const aus = [];
    for (let a = 0; a < groesse; a += stueck) aus.push([a, Math.min(groesse, a + stueck)]);
    return aus;
  }

  const rein = {
    dokGroesseText, leitungsSchluessel, dokListe, dokArt, dokListenTitel, panelGruppen, uebersichtGruppen,
    dokDateiname, viewerTitel, zoomNach, seitenZahlText, slotBeiMitte, stuecke, STUECK, LADESTUECK,
  };
  if (typeof window === 'undefined') {
    module.exports = rein;
    return;
  }

  // --- the page ----------------------------------------------------------------

  const STIL = `
  #doks { display: flex; flex-direction: column; gap: 4px; }
  .dokGruppe { font-size: 11px; font-weight: bold; text-transform: uppercase; letter-spacing: 0.06em;
    color: #8fb0cc; margin: 8px 0 2px; }
  .dokGruppe:first-child { margin-top: 0; }
  button.dokKnopf { width: 100%; text-align: left; font-size: 12px; min-height: 36px; padding: 6px 9px;
    display: flex; gap: 6px; align-items: baseline; }
  button.dokKnopf b { flex: 1; min-width: 0; overflow-wrap: anywhere; }
  .dokGr { color: #9eb2c8; font-size: 11px; white-space: nowrap; }
  #doksBtn { border-color: #d2a84a; }

  #dokListe { position: fixed; inset: 0; z-index: 40; background: #000a; }
  #dokListe .dokPanel { position: relative; margin: 6vh auto 0; max-width: 640px; max-height: 86vh;
    box-sizing: border-box; overflow-y: auto; background: #111e2d; border: 1px solid #3b5067;
    border-radius: 10px; padding: 14px; display: flex; flex-direction: column; gap: 6px; }
  #dokListe .dokKopf { display: flex; align-items: center; gap: 10px; margin-bottom: 4px; }
  #dokListe .dokKopf h2 { flex: 1; font-size: 17px; margin: 0; }
  .dokZeile { display: flex; gap: 6px; }
  .dokZeile .dokKnopf { flex: 1; min-width: 0; }
  .dokZeile .dokSpeichern { flex: none; font-size: 12px; min-height: 36px; padding: 6px 10px; }

  #pdfAnsicht { position: fixed; inset: 0; z-index: 50; background: #0a121c; display: flex;
    flex-direction: column; }
  #pdfAnsicht[hidden] { display: none; }
  #pdfAnsicht .pdfKopf { display: flex; flex-wrap: wrap; align-items: center; gap: 8px; padding: 8px 12px;
    background: #111e2d; border-bottom: 1px solid #2b4057; }
  #pdfAnsicht .pdfKopf button { min-height: 34px; padding: 5px 11px; font-size: 13px; }
  #pdfTitel { flex: 1; min-width: 120px; font-weight: bold; font-size: 15px; white-space: nowrap;
    overflow: hidden; text-overflow: ellipsis; }
  #pdfInfo { font-size: 12px; color: #a8c4da; white-space: nowrap; }
  #pdfSeiten { position: relative; flex: 1; min-height: 0; overflow: auto; padding: 12px; }
  #pdfSeiten .pdfSeite { position: relative; margin: 0 auto 12px; background: #fff; color: #888;
    box-shadow: 0 2px 10px #0008; display: flex; align-items: center; justify-content: center;
    font-size: 14px; }
  #pdfSeiten .pdfSeite canvas { display: block; width: 100%; height: 100%; }
  .pdfFehler { max-width: 600px; margin: 40px auto; padding: 14px 16px; color: #ffb3b3; background: #3d1a1e;
    border: 1px solid #8a3a42; border-radius: 8px; overflow-wrap: anywhere; }

  #dokMeldung { position: fixed; left: 50%; bottom: 18px; transform: translateX(-50%); z-index: 60;
    font-size: 14px; max-width: min(720px, 92vw); box-sizing: border-box; overflow-wrap: anywhere;
    word-break: break-all; padding: 10px 14px; border-radius: 8px;
    color: #e8f3fc; background: #173149; border: 1px solid #3d6a91; box-shadow: 0 4px 14px #0009; }
  #dokMeldung.fehler { color: #ffd0d0; background: #3d1a1e; border-color: #8a3a42; }
  `;

  const stil = document.createElement('style');
  stil.textContent = STIL;
  document.head.append(stil);

  const ansicht = document.createElement('div');
  ansicht.id = 'pdfAnsicht';
  ansicht.hidden = true;
  ansicht.innerHTML = '<div class="pdfKopf">'
    + '<button type="button" data-pdf="zu">✕ Schließen</button>'
    + '<span id="pdfTitel"></span><span id="pdfInfo"></span>'
    + '<button type="button" data-pdf="minus" title="Verkleinern">−</button>'
    + '<button type="button" data-pdf="breite" title="Seitenbreite">Breite</button>'
    + '<button type="button" data-pdf="plus" title="Vergrößern">+</button>'
    + '<button type="button" data-pdf="speichern" title="' + SPEICHERN_TIPP + '">💾 Speichern</button>'
    + '</div><div id="pdfSeiten"></div>';

  const liste = document.createElement('div');
  liste.id = 'dokListe';
  liste.hidden = true;
  liste.innerHTML = '<div class="dokPanel" role="dialog" aria-label="Berichte und Pläne">'
    + '<div class="dokKopf"><h2>📄 Berichte und Pläne</h2><button type="button" data-liste="zu">✕ Schließen</button></div>'
    + '<div id="dokListeInhalt"></div></div>';

  const meldung = document.createElement('div');
  meldung.id = 'dokMeldung';
  meldung.hidden = true;
  meldung.setAttribute('role', 'status');

  document.body.append(liste, ansicht, meldung);

  const flaeche = ansicht.querySelector('#pdfSeiten');
  const info = ansicht.querySelector('#pdfInfo');

  // --- state

  let quelleVon = null;   // the RV the lists and the viewer were made for
  let pdfjs = null;       // the library module, loaded on the first opening
  let pdfjsLaden = null;
  let pdfGezeigt = null;  // the document record shown
  let pdfAufgabe = null;  // pdf.js loading task of the current run
  let pdfDok = null;      // the loaded document
  let pdfZoom = 1;
  let slots = [];         // { el, zoom (0 = not drawn), sicht, zeichnet }
  let beobachter = null;
  let pdfLauf = 0;
  let speichertGerade = false;
  let meldungTimer = 0;

  function doks() {
    return dokListe(P);
  }

  // --- messages

  function dokMeldung(text, fehler) {
    clearTimeout(meldungTimer);
    meldung.textContent = text;
    meldung.classList.toggle('fehler', !!fehler);
    meldung.hidden = false;
    if (!text.includes('wird gespeichert')) meldungTimer = setTimeout(() => { meldung.hidden = true; }, MELDUNG_MS);
  }

  // --- lists

  function dokKnopf(d, i) {
    const gr = d.groesse ? '<span class="dokGr">' + esc(dokGroesseText(d.groesse)) + '</span>' : '';
    return '<button type="button" class="dokKnopf" data-dok="' + i + '" title="' + esc(d.original || d.titel || '')
      + '"><span>📄</span><b>' + esc(dokListenTitel(d)) + '</b>' + gr + '</button>';
  }

  function gruppe(titel) {
    return '<div class="dokGruppe">' + esc(titel) + '</div>';
  }

  // A project change makes the viewer's and the lists' records stale.
  function projektGeprueft() {
    if (quelleVon === RV) return;
    quelleVon = RV;
    schliessePdf();
    liste.hidden = true;
  }

  function zeigeDokumente() {
    projektGeprueft();
    const box = $('#doksBox');
    const ziel = $('#doks');
    if (!box || !ziel) return;
    const alle = doks();
    const nr = (d) => alle.indexOf(d);
    const leitung = P && P.leitungen && P.leitungen[sel];
    let html = '';
    if (alle.length === 0) {
      html = '<div class="muted">Noch keine Berichte oder Pläne im Projekt.</div>';
    } else {
      const g = panelGruppen(alle, leitung ? leitung.id : '');
      html += gruppe('Zur Leitung ' + (leitung ? leitung.id : ''));
      html += g.zurLeitung.length ? g.zurLeitung.map((d) => dokKnopf(d, nr(d))).join('')
        : '<div class="muted">Keine Berichte zu dieser Leitung.</div>';
      if (g.projekt.length) html += gruppe('Projekt') + g.projekt.map((d) => dokKnopf(d, nr(d))).join('');
      if (g.schaechte.length) html += gruppe('Schächte') + g.schaechte.map((d) => dokKnopf(d, nr(d))).join('');
    }
    ziel.innerHTML = html;
    box.hidden = alle.length === 0;
    dokLeiste();
  }

  function dokLeiste() {
    projektGeprueft();
    const knopf = $('#doksBtn');
    if (!knopf) return;
    const n = doks().length;
    knopf.hidden = !P || n === 0;
    knopf.textContent = n ? '📄 Berichte (' + n + ')' : '📄 Berichte';
  }

  function zeigeDokListe() {
    const alle = doks();
    const nr = (d) => alle.indexOf(d);
    const zeile = (d) => '<div class="dokZeile">' + dokKnopf(d, nr(d))
      + '<button type="button" class="dokSpeichern" data-speichern="' + nr(d) + '" title="' + SPEICHERN_TIPP
      + '">💾 Speichern</button></div>';
    const gruppen = uebersichtGruppen(alle);
    liste.querySelector('#dokListeInhalt').innerHTML = gruppen.length
      ? gruppen.map((g) => gruppe(g.titel) + g.doks.map(zeile).join('')).join('')
      : '<div class="muted">Noch keine Berichte oder Pläne im Projekt.</div>';
    liste.hidden = false;
  }

  // --- the viewer

  function ladePdfjs() {
    if (!pdfjsLaden) {
      pdfjsLaden = import(new URL('pdfjs/pdf.min.js', document.baseURI).href).then((m) => {
        m.GlobalWorkerOptions.workerSrc = new URL('pdfjs/pdf.worker.min.js', document.baseURI).href;
        pdfjs = m;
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

  async function oeffnePdf(d) {
    pdfGezeigt = d;
    beendeLauf();
    const lauf = pdfLauf;
    pdfZoom = 1;
    ansicht.hidden = false;
    $('#pdfTitel').textContent = viewerTitel(d);
    $('#pdfTitel').title = viewerTitel(d);
    info.textContent = 'wird geöffnet …';
    flaeche.textContent = '';
    const quelle = RV;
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

  function pdfSeiteZeigen() {
    if (!slots.length) return;
    const mitte = flaeche.scrollTop + flaeche.clientHeight / 2;
    const unterkante = (k) => slots[k].el.offsetTop + slots[k].el.offsetHeight;
    const k = slotBeiMitte(unterkante, slots.length, mitte);
    info.textContent = 'Seite ' + (k + 1) + ' von ' + slots.length;
  }

  async function pdfZoomen(art) {
    if (!pdfDok) return;
    const anteil = flaeche.scrollTop / Math.max(1, flaeche.scrollHeight);
    pdfZoom = zoomNach(pdfZoom, art);
    const lauf = pdfLauf;
    await pdfAufbauen();
    if (lauf !== pdfLauf) return;
    flaeche.scrollTop = anteil * flaeche.scrollHeight;
  }

  function schliessePdf() {
    beendeLauf();
    pdfGezeigt = null;
    ansicht.hidden = true;
    flaeche.textContent = '';
    info.textContent = '';
  }

  // --- saving

  function bruecke() {
    const b = window.APP_BRUECKE;
    return b && typeof b.invoke === 'function' ? b : null;
  }

  // The host copies from the project it opened itself; a file picked in the page is not known
  // to it (the host could even hold another project), so that one is offered as a download.
  function hostKenntProjekt() {
    return !!bruecke() && RV && !(typeof Blob !== 'undefined' && RV.file instanceof Blob);
  }

  async function alsDownload(d, name) {
    const quelle = RV;
    const groesse = quelle && quelle.groesse(d.datei);
    if (groesse == null) throw new Error('Datei fehlt in der Projektdatei: ' + d.datei);
    const teile = [];
    for (const [a, b] of stuecke(groesse, LADESTUECK)) teile.push(await quelle.range(d.datei, a, b));
    const url = URL.createObjectURL(new Blob(teile, { type: 'application/pdf' }));
    const a = document.createElement('a');
    a.href = url;
    a.download = name;
    a.hidden = true;
    document.body.append(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(url), 60000);
  }

  async function speichereDok(d, knopf) {
    if (!d || speichertGerade) return;
    speichertGerade = true;
    const alt = knopf ? knopf.textContent : '';
    if (knopf) { knopf.disabled = true; knopf.textContent = '⏳ speichert …'; }
    const titel = d.titel || dokDateiname(d);
    dokMeldung('„' + titel + '“ wird gespeichert …');
    const name = dokDateiname(d);
    try {
      if (hostKenntProjekt()) {
        const pfad = await bruecke().invoke('rv_dokument_speichern', { eintrag: d.datei, name });
        dokMeldung(pfad ? 'Gespeichert: ' + pfad : 'Speichern abgebrochen.');
      } else {
        await alsDownload(d, name);
        dokMeldung('„' + titel + '“ wurde als Download angeboten.');
      }
    } catch (e) {
      dokMeldung('Speichern fehlgeschlagen: ' + fehlerText(e), true);
    } finally {
      speichertGerade = false;
      if (knopf) { knopf.disabled = false; knopf.textContent = alt; }
    }
  }

  // --- wiring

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
    else if (was === 'speichern') speichereDok(pdfGezeigt, k);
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
    zustand: () => ({
      offen: !ansicht.hidden, titel: pdfGezeigt && pdfGezeigt.titel, zoom: pdfZoom, lauf: pdfLauf,
      seiten: slots.length,
      gezeichneteSeiten: slots.map((s, k) => (s.zoom ? k + 1 : 0)).filter(Boolean),
      leinwaende: flaeche.querySelectorAll('canvas').length, speichert: speichertGerade,
    }),
    // the text pdf.js finds on page i of the document shown
    seitenText: async (i) => (await (await pdfDok.getPage(i)).getTextContent()).items.map((t) => t.str).join(' '),
  });

  rvHaken({ zeigeDokumente, dokLeiste });
})();
