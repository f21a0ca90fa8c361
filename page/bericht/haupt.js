// The condition report ("Zustandsbericht"): the selected line's or the whole project's
// inspection results laid out on A4 sheets from the open project, shown in a preview, and
// written as a PDF. In the window the host prints the page into a PDF file through the save
// dialog (rv_bericht_speichern) or sends it to a printer (rv_bericht_drucken); in a browser
// the browser's own print does both.
//
// For automation: window.__rvBericht.erstelle('leitung' | 'projekt', index, { speichern }) answers,
// once the report is ready (and saved in the window unless `speichern` is false),
// { blaetter, fotos, gespeichert, zeiten } or { fehler }.

import { APP_BRUECKE, KIND, dnText, esc, fehlerText, jetzt, log, materialText, richtungText, rvHaken,
  wechselText, wirksameWechsel } from '../vertrag.js';
import { mBereich, massnahmenVon } from '../massn/massnahmen.js';
import { SK } from '../schaeden/klassen.js';
import { oeffneAnsicht, schliesseAnsicht } from './ansicht.js';
import { blattSetzer } from './blaetter.js';
import { ladeFotos } from './fotos.js';
import { leitungsBloecke, projektBloecke } from './markup.js';
import { BERICHT_STIL } from './stil.js';

const HILFEN = Object.freeze({ SK, KIND, dnText, materialText, richtungText, wirksameWechsel, wechselText, massnahmenVon, mBereich });
const KNOPF = '🖨 Zustandsbericht';

const pause = () => new Promise((weiter) => setTimeout(weiter, 0));

let lauf = null;   // the report being built or shown: { abgebrochen, urls, ansicht, name, P }

function freigeben(r) {
  for (const u of r.urls) URL.revokeObjectURL(u);
  r.urls.length = 0;
}

function schliesse() {
  if (!lauf) return;
  lauf.abgebrochen = true;
  freigeben(lauf);
  lauf = null;
  schliesseAnsicht();
}

async function speichere(r) {
  r.ansicht.sperre(true);
  r.ansicht.stand('PDF wird geschrieben …');
  // Shown before the web view is busy printing and paints nothing for a while.
  await new Promise((weiter) => requestAnimationFrame(() => setTimeout(weiter, 0)));
  try {
    const pfad = await APP_BRUECKE.invoke('rv_bericht_speichern', { name: r.name });
    r.ansicht.stand(pfad ? 'Gespeichert: ' + pfad : 'Speichern abgebrochen.');
    if (pfad) log('Zustandsbericht gespeichert: ' + pfad, 'ok');
    return pfad || null;
  } catch (e) {
    r.ansicht.stand('Speichern fehlgeschlagen: ' + fehlerText(e), true);
    return { fehler: fehlerText(e) };
  } finally {
    r.ansicht.sperre(false);
  }
}

async function drucke(r) {
  if (!APP_BRUECKE) {
    window.print();
    return;
  }
  r.ansicht.sperre(true);
  try {
    await APP_BRUECKE.invoke('rv_bericht_drucken');
  } catch (e) {
    r.ansicht.stand('Drucken fehlgeschlagen: ' + fehlerText(e), true);
  } finally {
    r.ansicht.sperre(false);
  }
}

function aktion(was) {
  const r = lauf;
  if (!r) return;
  if (was === 'abbrechen' || was === 'schliessen') schliesse();
  else if (was === 'speichern') speichere(r);
  else if (was === 'drucken') drucke(r);
}

// Builds the report of one line (`index`) or of the project and shows it. A failure is shown
// in the preview and the check log.
async function erstelle(art, index, wie) {
  try {
    return await baue(art, index, wie);
  } catch (e) {
    log('FEHLER: Zustandsbericht: ' + fehlerText(e), 'err');
    if (lauf) lauf.ansicht.stand('Bericht fehlgeschlagen: ' + fehlerText(e), true);
    return { fehler: fehlerText(e) };
  }
}

async function baue(art, index, { speichern = true } = {}) {
  const P = jetzt.P;
  const RV = jetzt.RV;
  if (!P || !RV) return { fehler: 'Kein Projekt geöffnet.' };
  const linien = art === 'projekt' ? P.leitungen : [P.leitungen[index]].filter(Boolean);
  if (!linien.length) return { fehler: 'Keine Leitung gewählt.' };
  schliesse();
  const beginn = performance.now();
  const projektName = P.name == null || String(P.name).trim() === '' ? (RV.file && RV.file.name) || 'Projekt' : String(P.name);
  const titel = art === 'projekt' ? 'Zustandsbericht ' + projektName : 'Zustandsbericht ' + linien[0].id;
  const r = { abgebrochen: false, urls: [], name: titel + '.pdf', P };
  lauf = r;
  r.ansicht = oeffneAnsicht(titel, aktion);
  const n = linien.length;
  const stand = (i) => r.ansicht.stand(`Bericht wird erstellt … Leitung ${i + 1} von ${n}`);

  const kopf = art === 'projekt' ? `Zustandsbericht · ${projektName}` : `Zustandsbericht · ${projektName} · Leitung ${linien[0].id}`;
  const setzer = blattSetzer(r.ansicht.blaetter, kopf, esc);
  const fotoListe = [];
  const fotoLeitung = [];
  if (art === 'projekt') setzer.fuegeAn(projektBloecke(P, HILFEN, esc, RV, VIEWER_VERSION, new Date()));
  // Line after line, the page free again whenever a frame's time is used up.
  let frei = performance.now();
  for (let i = 0; i < n; i++) {
    const vorher = fotoListe.length;
    setzer.fuegeAn(leitungsBloecke(P, linien[i], HILFEN, esc, fotoListe));
    for (let k = vorher; k < fotoListe.length; k++) fotoLeitung.push(i);
    if (performance.now() - frei > 16) {
      stand(i);
      r.ansicht.fortschritt(0.3 * (i + 1) / n);
      await pause();
      if (r.abgebrochen) return { abgebrochen: true };
      frei = performance.now();
    }
  }
  const blaetter = setzer.fertig();

  // The photos last: the sheets are laid out, each photo's box has its size already.
  const plaetze = new Map(Array.from(r.ansicht.blaetter.querySelectorAll('[data-foto]'), (el) => [Number(el.dataset.foto), el]));
  let geladen = 0;
  const warten = [];
  await ladeFotos(RV, fotoListe, (i, blob, fehler) => {
    if (r.abgebrochen) return;
    const platz = plaetze.get(i);
    geladen++;
    stand(fotoLeitung[i]);
    r.ansicht.fortschritt(0.3 + 0.7 * geladen / fotoListe.length);
    if (!platz) return;
    if (!blob) {
      platz.textContent = fehler ? 'Foto nicht lesbar: ' + fehlerText(fehler) : 'Foto fehlt in der Projektdatei: ' + fotoListe[i];
      return;
    }
    const url = URL.createObjectURL(blob);
    r.urls.push(url);
    // Loaded, not decoded here: the web view decodes the small copy when it paints or prints it.
    const img = new Image();
    img.alt = '';
    warten.push(new Promise((fertig) => { img.onload = img.onerror = fertig; }));
    img.src = url;
    platz.appendChild(img);
  }, () => r.abgebrochen);
  await Promise.all(warten);
  if (r.abgebrochen) return { abgebrochen: true };

  r.ansicht.fortschritt(null);
  r.ansicht.stand(blaetter === 1 ? '1 Seite' : blaetter + ' Seiten');
  r.ansicht.bereit(!!APP_BRUECKE);
  // milliseconds until the preview was ready, and for writing the PDF
  const ergebnis = { blaetter, fotos: fotoListe.length, zeiten: { aufbau: performance.now() - beginn } };
  if (APP_BRUECKE && speichern) {
    const vorher = performance.now();
    ergebnis.gespeichert = await speichere(r);
    ergebnis.zeiten.pdf = performance.now() - vorher;
  }
  return ergebnis;
}

// ---- the buttons ----

// Beside the selected line's direction text, outside it: the core rebuilds that text.
function berichtKnopf(l) {
  const richtung = document.getElementById('richtung');
  if (!richtung || !l) return;
  if (document.getElementById('berichtLeitung')) return;
  const b = document.createElement('button');
  b.type = 'button';
  b.id = 'berichtLeitung';
  b.textContent = KNOPF;
  b.title = 'Zustandsbericht der gewählten Leitung als PDF';
  b.addEventListener('click', () => erstelle('leitung', jetzt.sel));
  richtung.before(b);
}

function berichtLeiste() {
  // Another project was opened: the report of the one before goes.
  if (lauf && lauf.P !== jetzt.P) schliesse();
  let b = document.getElementById('berichtBtn');
  if (!b) {
    const leiste = document.getElementById('leiste');
    if (!leiste) return;
    b = document.createElement('button');
    b.type = 'button';
    b.id = 'berichtBtn';
    b.textContent = KNOPF;
    b.title = 'Zustandsbericht des ganzen Projekts als PDF';
    b.addEventListener('click', () => erstelle('projekt'));
    const nach = document.getElementById('doksBtn');
    if (nach) nach.after(b);
    else leiste.appendChild(b);
  }
  b.hidden = !jetzt.P;
}

const stil = document.createElement('style');
stil.textContent = BERICHT_STIL + '#berichtLeitung { float: right; margin: 6px 0 4px 8px; min-height: 30px; padding: 4px 9px; font-size: 12px; }';
document.head.appendChild(stil);

rvHaken({ berichtKnopf, berichtLeiste });
document.addEventListener('keydown', (ev) => {
  if (ev.key === 'Escape' && lauf) aktion('schliessen');
});
window.__rvBericht = Object.freeze({
  erstelle: (art, index, wie) => erstelle(art, index ?? jetzt.sel, wie),
  schliesse,
});
berichtLeiste();
