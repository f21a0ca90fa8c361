// Saving a document: through the host in the application, as a download in a browser; with a
// message at the bottom of the window.

import { APP_BRUECKE, fehlerText, jetzt } from '../vertrag.js';
import { dokDateiname } from './doks.js';
import { meldung } from './elemente.js';
import { LADESTUECK, stuecke } from './seiten.js';

const MELDUNG_MS = 9000;

let speichertGerade = false;
let meldungTimer = 0;

// Whether a save is under way: one at a time.
export function speichert() {
  return speichertGerade;
}

function dokMeldung(text, fehler) {
  clearTimeout(meldungTimer);
  meldung.textContent = text;
  meldung.classList.toggle('fehler', !!fehler);
  meldung.hidden = false;
  if (!text.includes('wird gespeichert')) meldungTimer = setTimeout(() => { meldung.hidden = true; }, MELDUNG_MS);
}

function bruecke() {
  const b = APP_BRUECKE;
  return b && typeof b.invoke === 'function' ? b : null;
}

// The host copies from the project it opened itself; a file picked in the page is not known
// to it (the host could even hold another project), so that one is offered as a download.
function hostKenntProjekt() {
  const { RV } = jetzt;
  return !!bruecke() && RV && !(typeof Blob !== 'undefined' && RV.file instanceof Blob);
}

async function alsDownload(d, name) {
  const quelle = jetzt.RV;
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

export async function speichereDok(d, knopf) {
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
