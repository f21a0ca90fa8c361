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
import { formeProjekt } from './projektform.js';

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

// manifest.json that is not JSON at all is no Rovena project file.
function leseManifest(text) {
  let m;
  try {
    m = JSON.parse(text);
  } catch (e) {
    throw new Error(ZIP_FEHLER.keineRovenaDatei);
  }
  pruefeManifest(m);
  return m;
}

// project.json in the form the page reads, with the hints on what was left out of it; a
// project the page cannot show is refused here, before anything on the page changes.
function leseProjekt(text) {
  const form = formeProjekt(text);
  if (form.fehler) throw new Error(form.fehler);
  return form;
}

// At most this many hints go into the log one by one; the rest are counted.
const HINWEISE_EINZELN = 50;

function meldeHinweise(hinweise) {
  for (const h of hinweise.slice(0, HINWEISE_EINZELN)) log('project.json: ' + h, 'warn');
  const rest = hinweise.length - HINWEISE_EINZELN;
  if (rest > 0) log('project.json: ' + rest + ' weitere Angaben übersprungen oder ignoriert', 'warn');
}

// File mode: all nine indexing steps on the picked file.
async function ausDatei(file) {
  const inhalt = await liesInhaltsverzeichnis(file);
  const lies = async (name) => {
    const e = inhalt.entries[name];
    if (!e) throw new Error(ZIP_FEHLER.fehlt(name));
    const dv = await liesScheibe(file, e.offset, e.offset + e.size);
    return new TextDecoder('utf-8').decode(dv);
  };
  const manifest = leseManifest(await lies('manifest.json'));
  const { projekt, hinweise } = leseProjekt(await lies('project.json'));
  return { q: dateiQuelle(file, inhalt, manifest, projekt), hinweise };
}

export async function openRv3d(file) {
  return (await ausDatei(file)).q;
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

// App mode: the host's index, then the two fixed entries. `vom` learns the host's number of
// this open as soon as the index names it, so that a refusal can name it too.
async function ausApp(vom) {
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
  vom.oeffnung = index.oeffnung;
  letzterIndexFehler = '';
  const manifest = leseManifest(await holeGanz('manifest.json'));
  const { projekt, hinweise } = leseProjekt(await holeGanz('project.json'));
  return { q: appQuelle(index, manifest, projekt), hinweise };
}

function ersteLeitungMitVideo(projekt) {
  const i = projekt.leitungen.findIndex((l) => l.videos && l.videos.length > 0);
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

// The host holds on to the project shown before until the page has decided about the one it
// opened: refused, the host makes the previous one its open project again, with its title.
function meldeHost(befehl, vom) {
  const bruecke = appBruecke();
  if (!bruecke || !Number.isSafeInteger(vom.oeffnung)) return;
  bruecke.invoke(befehl, { oeffnung: vom.oeffnung })
    .catch((e) => log('Programm nicht erreichbar: ' + fehlerText(e), 'err'));
}

// The open operation: never throws, reports every failure in the log and an alert.
export async function open(was) {
  const t0 = performance.now();
  performance.mark('rv-oeffnen');
  const vom = { oeffnung: undefined };
  try {
    let neu;
    if (was === 'app') {
      log('Projekt von der App übergeben (Doppelklick) …');
      neu = await ausApp(vom);
    } else {
      log('Öffne ' + was.name + ' (' + fmtMB(was.size) + ') …');
      neu = await ausDatei(was);
    }
    const q = neu.q;
    performance.mark('rv-gelesen');
    setzeProjekt(q);
    meldeHost('rv_projekt_angenommen', vom);
    rufe('skZuruecksetzen');
    rufe('fstZuruecksetzen');
    const fv = q.manifest.formatVersion;
    const version = fv === undefined || fv === null ? '–' : String(fv);
    log('Quelle: ' + q.quelle + ' · ' + q.file.name + ' (' + fmtMB(q.file.size) + ')'
      + ' · Inhaltsverzeichnis gelesen in ' + ((performance.now() - t0) / 1000).toFixed(2) + ' s'
      + ' · ' + Object.keys(q.entries).length + ' Einträge · Format ' + version
      + (q.zip64 ? ' · ZIP64 (> 4 GB)' : '') + ' · nichts entpackt', 'ok');
    meldeHinweise(neu.hinweise);
    zeigeProjekt();
    performance.mark('rv-gezeigt');
    const aktiv = webglAktiv();
    log('3D: ' + P.leitungen.length + ' Leitungen, ' + vertCount + ' Eckpunkte, WebGL '
      + (aktiv ? 'aktiv' : 'NICHT verfügbar'), aktiv ? 'ok' : 'err');
  } catch (e) {
    const text = fehlerText(e);
    log('FEHLER: ' + text, 'err');
    meldeHost('rv_projekt_abgelehnt', vom);
    alert('Projektdatei kann nicht geöffnet werden:\n' + text);
  }
}

// The host's index: at start, and again when the page becomes visible. At start it is asked
// for as soon as the core runs, so that the host answers while the feature modules load;
// startIndex, once the page is parsed, opens what it answered.
let fruehesIndex = null;

export function indexFruehAnfragen() {
  if (!appBruecke() || fruehesIndex) return;
  performance.mark('rv-index');
  fruehesIndex = fetch(APP_BASIS + 'index', { cache: 'no-store' });
  // a failure is reported by startIndex
  fruehesIndex.catch(() => {});
}

export async function startIndex() {
  try {
    const frage = fruehesIndex || fetch(APP_BASIS + 'index', { cache: 'no-store' });
    fruehesIndex = null;
    const r = await frage;
    performance.mark('rv-index-da');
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
