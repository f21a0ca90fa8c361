// Opening a project: a picked file (file mode) or the file the host holds (app mode).
// RV and P change only when the new project was read completely and can be shown.

import { $, fehlerText, fmtMB } from './hilfen.js';
import { log } from './protokoll.js';
import { liesInhaltsverzeichnis, liesScheibe } from './container.js';
import { ZIP_FEHLER } from './zip-fehler.js';
import { APP_BASIS, appBruecke, appQuelle, dateiQuelle, eintragsAdresse } from './quelle.js';
import { P, RV, setzeProjekt } from './zustand.js';
import { webglAktiv, vertCount, fitView } from './plan-render.js';
import { zeigeLeiste } from './leiste.js';
import { panelNeu, selectLine } from './panel.js';
import { rufe } from './vertrag.js';

// The last error answer of the index, shown once.
let letzterIndexFehler = '';

// The format identification and the version rule of manifest.json.
function pruefeManifest(m) {
  if (!m || typeof m !== 'object' || m.format !== 'rv3d') throw new Error(ZIP_FEHLER.keineRovenaDatei);
  const v = m.formatVersion;
  if (v !== undefined && v !== null) {
    const haupt = Number(String(v).split('.')[0]);
    if (haupt > 0) throw new Error(ZIP_FEHLER.formatversion(v));
  }
}

function istPunkt(p) {
  return Array.isArray(p) && p.length >= 3 && p.slice(0, 3).every((z) => typeof z === 'number' && isFinite(z));
}

// A project the plan cannot show is refused before anything on the page changes.
function pruefeDarstellbar(projekt) {
  const leitungen = projekt && typeof projekt === 'object' ? projekt.leitungen : undefined;
  if (!Array.isArray(leitungen) || leitungen.length === 0) {
    throw new Error('Projekt enthält keine Leitungen und kann nicht angezeigt werden');
  }
  leitungen.forEach((l, i) => {
    const wer = 'Leitung ' + (l && l.id !== undefined ? String(l.id) : 'Nr. ' + (i + 1));
    if (!l || typeof l !== 'object') throw new Error(wer + ' ist unlesbar');
    if (!Array.isArray(l.achse) || l.achse.length < 2 || !l.achse.every(istPunkt)) {
      throw new Error(wer + ': Achse mit weniger als zwei gültigen Punkten – Projekt kann nicht angezeigt werden');
    }
    if (typeof l.inspektionslaenge !== 'number' || !isFinite(l.inspektionslaenge)) {
      throw new Error(wer + ': Inspektionslänge fehlt – Projekt kann nicht angezeigt werden');
    }
  });
}

// File mode: all nine indexing steps on the picked file.
export async function openRv3d(file) {
  const inhalt = await liesInhaltsverzeichnis(file);
  const lies = async (name) => {
    const e = inhalt.entries[name];
    if (!e) throw new Error(ZIP_FEHLER.fehlt(name));
    const dv = await liesScheibe(file, e.offset, e.offset + e.size);
    return new TextDecoder('utf-8').decode(dv);
  };
  const manifest = JSON.parse(await lies('manifest.json'));
  pruefeManifest(manifest);
  const projekt = JSON.parse(await lies('project.json'));
  return dateiQuelle(file, inhalt, manifest, projekt);
}

// The `fehler` text of an error answer, or the general text when the body is not such JSON.
async function fehlerDerAntwort(r) {
  try {
    const j = await r.json();
    if (j && typeof j.fehler === 'string') return j.fehler;
  } catch (e) { /* not JSON */ }
  return 'Projektdatei kann nicht gelesen werden';
}

async function holeIndex() {
  try {
    return await fetch(APP_BASIS + 'index', { cache: 'no-store' });
  } catch (e) {
    throw new Error('Lesedienst nicht erreichbar: ' + fehlerText(e));
  }
}

async function holeGanz(name) {
  let r;
  try {
    r = await fetch(eintragsAdresse(name), { cache: 'no-store' });
  } catch (e) {
    throw new Error('Lesedienst nicht erreichbar: ' + fehlerText(e));
  }
  if (!r.ok) throw new Error(ZIP_FEHLER.fehlt(name));
  return r.text();
}

// App mode: the host's index, then the two fixed entries.
async function openFromApp() {
  const r = await holeIndex();
  if (r.status === 204) throw new Error('Keine Projektdatei übergeben');
  if (!r.ok) {
    letzterIndexFehler = await fehlerDerAntwort(r);
    throw new Error(letzterIndexFehler);
  }
  let index = null;
  try { index = await r.json(); } catch (e) { index = null; }
  if (!index || typeof index !== 'object' || !index.eintraege || typeof index.eintraege !== 'object') {
    throw new Error('Projektdatei kann nicht gelesen werden');
  }
  letzterIndexFehler = '';
  const manifest = JSON.parse(await holeGanz('manifest.json'));
  pruefeManifest(manifest);
  const projekt = JSON.parse(await holeGanz('project.json'));
  return appQuelle(index, manifest, projekt);
}

function ersteLeitungMitVideo(projekt) {
  const i = projekt.leitungen.findIndex((l) => Array.isArray(l.videos) && l.videos.length > 0 && l.videos[0] && l.videos[0].pfad);
  return i < 0 ? 0 : i;
}

// Switches the page from its empty state (or the previous project) to the new one.
function zeigeProjekt() {
  $('#ablage').hidden = true;
  $('#pname').textContent = P.name === undefined || P.name === null ? '' : String(P.name);
  $('#pruefen').disabled = false;
  const innen = $('#innenBtn');
  if (innen) innen.disabled = false;
  $('#leiste').hidden = false;
  zeigeLeiste();
  fitView();
  panelNeu();
  selectLine(ersteLeitungMitVideo(P));
}

// The open operation: never throws, reports every failure in the log and an alert.
export async function open(was) {
  const t0 = performance.now();
  try {
    let q;
    if (was === 'app') {
      log('Projekt von der App übergeben (Doppelklick) …');
      q = await openFromApp();
    } else {
      log('Öffne ' + was.name + ' (' + fmtMB(was.size) + ') …');
      q = await openRv3d(was);
    }
    pruefeDarstellbar(q.projekt);
    setzeProjekt(q);
    rufe('skZuruecksetzen');
    const fv = q.manifest.formatVersion;
    const version = fv === undefined || fv === null ? '–' : String(fv);
    log('Quelle: ' + q.quelle + ' · ' + q.file.name + ' (' + fmtMB(q.file.size) + ')'
      + ' · Inhaltsverzeichnis gelesen in ' + ((performance.now() - t0) / 1000).toFixed(2) + ' s'
      + ' · ' + Object.keys(q.entries).length + ' Einträge · Format ' + version
      + (q.zip64 ? ' · ZIP64 (> 4 GB)' : '') + ' · nichts entpackt', 'ok');
    zeigeProjekt();
    const aktiv = webglAktiv();
    log('3D: ' + P.leitungen.length + ' Leitungen, ' + vertCount + ' Eckpunkte, WebGL '
      + (aktiv ? 'aktiv' : 'NICHT verfügbar'), aktiv ? 'ok' : 'err');
  } catch (e) {
    const text = fehlerText(e);
    log('FEHLER: ' + text, 'err');
    alert('Projektdatei kann nicht geöffnet werden:\n' + text);
  }
}

// The host's index: at start, and again when the page becomes visible.

export async function startIndex() {
  try {
    const r = await fetch(APP_BASIS + 'index', { cache: 'no-store' });
    if (r.status !== 204) open('app');
  } catch (e) {
    log('Lesedienst nicht erreichbar: ' + fehlerText(e), 'err');
  }
}

// A second file handed to the running application may only bring the window to the
// front; the page then finds the new file by the index's `kennung`.
export async function pruefeBeiSichtbarkeit() {
  if (document.visibilityState !== 'visible' || !appBruecke()) return;
  let r;
  try {
    r = await fetch(APP_BASIS + 'index', { cache: 'no-store' });
  } catch (e) {
    return; // asked again at the next change to visible
  }
  if (r.status === 204) return;
  if (!r.ok) {
    const text = await fehlerDerAntwort(r);
    if (text !== letzterIndexFehler) {
      letzterIndexFehler = text;
      open('app');
    }
    return;
  }
  let index = null;
  try { index = await r.json(); } catch (e) { return; }
  if (!index || !RV || RV.kennung !== index.kennung) open('app');
}
