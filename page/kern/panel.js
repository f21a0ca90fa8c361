// Side panel: the line list, the direction text, the observation list with photos and
// video jumps, and the selected line's video. Selecting a line, from the list, from a tap
// in the plan or from any box, always goes through `selectLine`.

import { esc, fehlerText, fmtMB } from './hilfen.js';
import { log } from './protokoll.js';
import { P, RV, sel, setzeSel } from './zustand.js';
import { dnText, materialText, zeigeWechsel } from './wechsel.js';
import { auswahlZeichnen } from './plan-szene.js';
import { urlHalter } from './objekt-url.js';
import { rufe } from './vertrag.js';
import { pfeilTasten } from './pfeiltasten.js';
import { sprungWache } from './sprungwache.js';

// The line's video element; looked up when the panel is wired.
let video = null;

// What the video element and the photo area show: addresses released when replaced, and
// for the video when it was asked for and whether its readiness was logged.
const PANEL_VIDEO = { bild: urlHalter(), pfad: '', t0: 0, gemeldet: false };
const PANEL_FOTO = urlHalter();

const SYNC_SPRUNG = ['vorschlag_xml_zeit', 'bestaetigt'];

function panelSync(l) {
  const v = l && Array.isArray(l.videos) ? l.videos[0] : null;
  return v && v.synchronisation ? v.synchronisation.status : undefined;
}

function sprungMoeglich(l, e) {
  const v = Array.isArray(l.videos) ? l.videos[0] : null;
  return !!v && e.xmlZeitSek != null && Number.isFinite(Number(e.xmlZeitSek)) &&
    SYNC_SPRUNG.includes(panelSync(l));
}

// "00:12:34" is offered as "12:34"; longer videos keep their hours.
function panelZeitKurz(t) {
  return String(t == null ? '' : t).replace(/^00:/, '');
}

function panelKomma(x, stellen) {
  return Number(x).toFixed(stellen).replace('.', ',');
}

function panelUhr(uhr) {
  return uhr.map((h) => (Number(h) === 0 ? 12 : h)).join('–');
}

export function richtungText(l) {
  if (l.fliessrichtung === 'mit') return 'Inspektion in Fließrichtung – Start (0 m) am oberen Ende';
  if (l.fliessrichtung === 'gegen') return 'Inspektion gegen Fließrichtung – Start (0 m) am unteren Ende';
  return 'Fließrichtung unbekannt (in der XML nicht angegeben oder Projekt mit älterer Studio-Fassung erstellt)';
}

function zeigeRichtung(l) {
  const el = document.getElementById('richtung');
  if (!el) return;
  let h = '<b>' + esc(l.id) + ':</b> ' + esc(richtungText(l));
  if (l.richtungQuelle) h += ' · Quelle: ' + esc(l.richtungQuelle);
  if (l.richtungHinweis) h += '<div class="warn">' + esc(l.richtungHinweis) + '</div>';
  el.innerHTML = h;
}

function zeigeLeitungen() {
  const el = document.getElementById('lines');
  if (!el) return;
  // A line chosen from the keyboard keeps the focus on its row although the rows are made anew.
  const fokus = el.contains(document.activeElement) ? document.activeElement.dataset.l : null;
  el.innerHTML = P.leitungen.map((l, i) => {
    const teile = [
      '<b>' + esc(l.id) + '</b>',
      esc(dnText(l)),
      esc(materialText(l)),
      esc(l.inspektionslaenge) + ' m',
    ];
    const film = Array.isArray(l.videos) && l.videos[0] ? ' · 📹' : '';
    return '<button type="button" data-l="' + i + '"' + (i === sel ? ' class="sel"' : '') + '>' +
      teile.join(' · ') + film + '</button>';
  }).join('');
  filtereLeitungen();
  if (fokus != null) {
    const b = el.querySelector('button[data-l="' + fokus + '"]');
    if (b) b.focus();
  }
}

// The filter field above the list only hides the lines whose id does not contain its text
// (letter case aside); the list, its order and the selection stay as they are.
function filtereLeitungen() {
  const feld = document.getElementById('lfilter');
  const leer = document.getElementById('lfilterLeer');
  if (!feld || !P) return;
  const text = feld.value.trim();
  const suche = text.toLowerCase();
  let treffer = 0;
  for (const b of document.querySelectorAll('#lines button[data-l]')) {
    const l = P.leitungen[Number(b.dataset.l)];
    const passt = !suche || String(l && l.id != null ? l.id : '').toLowerCase().includes(suche);
    b.hidden = !passt;
    if (passt) treffer++;
  }
  if (leer) {
    leer.hidden = treffer > 0;
    leer.textContent = treffer > 0 ? '' : 'Keine Leitung passt zu „' + text + '“.';
  }
}

// A new project: the panel starts at its top, the line filter empty.
export function panelNeu() {
  const feld = document.getElementById('lfilter');
  if (feld) {
    feld.value = '';
    feld.hidden = false;
  }
  const seite = document.getElementById('seite');
  if (seite) seite.scrollTop = 0;
}

function feststellungZeile(l, e, i) {
  let t = esc(panelKomma(e.station, 2)) + ' m · <b>' + esc(e.code) + '</b> · ' + esc(e.text);
  if (e.foto) t += ' 📷';
  if (e.video) t += ' 🎞';
  let h = '<div class="ev"><button type="button" class="evText" data-e="' + i + '">' + t + '</button>';
  if (sprungMoeglich(l, e)) {
    h += '<button type="button" class="evSprung" data-s="' + i + '" title="' +
      esc('Video zur XML-Zeit ' + (e.xmlZeit == null ? '' : e.xmlZeit) + ' springen (Vorschlag, ungeprüft)') +
      '">' + esc('▶ ' + panelZeitKurz(e.xmlZeit)) + '</button>';
  }
  return h + '</div>';
}

// A line may carry tens of thousands of observations: the list builds its first rows at once
// and the next ones each time its last row comes near the visible part, so that selecting
// such a line does not wait for all of them (nor does a mode change, which restyles the rows).
const LISTE_SCHRITT = 200;
let listeRest = null;          // { el, l, obs, ab }: the rows from `ab` on are not built yet
let listeBeobachter = null;

function weitereFeststellungen() {
  const r = listeRest;
  if (!r) return;
  const bis = Math.min(r.obs.length, r.ab + LISTE_SCHRITT);
  let h = '';
  for (let i = r.ab; i < bis; i++) h += feststellungZeile(r.l, r.obs[i], i);
  r.el.insertAdjacentHTML('beforeend', h);
  const ab = r.ab;
  r.ab = bis;
  if (listeBeobachter) listeBeobachter.disconnect();
  if (bis < r.obs.length) {
    if (listeBeobachter) listeBeobachter.observe(r.el.lastElementChild);
  } else {
    listeRest = null;
  }
  rufe('skListe', ab);
}

function zeigeFeststellungen(l) {
  const el = document.getElementById('events');
  if (!el) return;
  const obs = Array.isArray(l.feststellungen) ? l.feststellungen : [];
  if (listeBeobachter) listeBeobachter.disconnect();
  listeRest = null;
  if (!obs.length) {
    el.innerHTML = '<div class="muted">Keine Feststellungen</div>';
    rufe('skListe', 0);
    return;
  }
  el.replaceChildren();
  listeRest = { el, l, obs, ab: 0 };
  // Without an observer (an old web view) the whole list is built at once.
  if (!listeBeobachter) while (listeRest) weitereFeststellungen();
  else weitereFeststellungen();
}

function panelInfo(text) {
  const el = document.getElementById('vinfo');
  if (el) el.textContent = text;
}

function panelFotoLeeren() {
  PANEL_FOTO.freigeben();
  const el = document.getElementById('foto');
  if (el) el.replaceChildren();
}

function panelText(text, klasse) {
  const d = document.createElement('div');
  d.className = klasse;
  d.textContent = text;
  return d;
}

export function selectLine(i) {
  if (!P || !Array.isArray(P.leitungen) || !P.leitungen[i]) return;
  setzeSel(i);
  const l = P.leitungen[i];
  auswahlZeichnen();
  zeigeLeitungen();
  zeigeWechsel(l);
  zeigeRichtung(l);
  rufe('berichtKnopf', l);
  rufe('zeigeMassnahmen', l);
  rufe('zeigeUmgebung');
  rufe('zeigeDokumente');
  zeigeFeststellungen(l);
  panelFotoLeeren();
  loadVideo(l);
}

function showEvent(l, e, knopf) {
  for (const b of document.querySelectorAll('#events button[data-e]')) b.classList.toggle('sel', b === knopf);
  panelFotoLeeren();
  const foto = document.getElementById('foto');
  if (e.foto && foto) {
    try {
      const url = PANEL_FOTO.setze(RV.urlOf(e.foto, 'image/jpeg'), RV.blobUrls);
      const img = document.createElement('img');
      img.src = url;
      img.alt = 'Foto';
      foto.append(img, panelText(e.foto, 'muted'));
    } catch (err) {
      foto.append(panelText(fehlerText(err), 'err'));
    }
  }
  // Object URLs of whole observation videos would pin them in memory; a project picked
  // in the page therefore shows none.
  if (e.video && foto && !RV.blobUrls) {
    const v = document.createElement('video');
    v.controls = true;
    v.playsInline = true;
    v.preload = 'metadata';
    v.src = RV.urlOf(e.video, 'video/mp4');
    sprungWache(v);
    foto.append(v, panelText('Video zur Feststellung: ' + (e.videoOriginal || e.video), 'muted'));
  }
  if (panelSync(l) === 'bestaetigt') {
    let t = rufe('rvZeit', l, e.station);
    if (t == null || !Number.isFinite(Number(t))) t = e.xmlZeitSek;
    panelInfo('Video springt zur Feststellung (bestätigte Synchronisation).');
    if (t != null && Number.isFinite(Number(t)) && video) video.currentTime = Number(t);
    return;
  }
  let info = 'Video und Stationierung sind noch nicht bestätigt synchronisiert – kein automatischer Sprung. XML-Zeit: ' +
    (e.xmlZeit || '–');
  if (Array.isArray(e.uhr) && e.uhr.length) info += ' · Lage ' + panelUhr(e.uhr) + ' Uhr';
  panelInfo(info + ' ');
}

// Scrolls the side panel so that an element of it stands in its middle. Where the panel does
// not scroll on its own (a narrow window scrolls the page as a whole) the page stays where the
// user has it.
function inPanelZeigen(el) {
  const seite = document.getElementById('seite');
  if (!seite || getComputedStyle(seite).overflowY === 'visible') return;
  const r = el.getBoundingClientRect();
  const s = seite.getBoundingClientRect();
  if (r.top < s.top || r.bottom > s.bottom) seite.scrollTop += r.top - s.top - (s.height - r.height) / 2;
}

// An observation shown from elsewhere (the table of all observations): its line is selected
// when it is not, its row is built if the list has not grown that far, and then it goes as a
// click in the list goes; `springen` adds what the row's jump button does. A line with
// confirmed synchronisation needs no more: showing the observation moves its video already.
export function zeigeFeststellung(li, ei, springen = false) {
  const l = P && Array.isArray(P.leitungen) ? P.leitungen[li] : null;
  const e = l && Array.isArray(l.feststellungen) ? l.feststellungen[ei] : null;
  if (!e) return false;
  if (li !== sel) selectLine(li);
  while (listeRest && listeRest.ab <= ei) weitereFeststellungen();
  const knopf = document.querySelector('#events button[data-e="' + ei + '"]');
  showEvent(l, e, knopf);
  if (knopf) inPanelZeigen(knopf);
  if (springen && sprungMoeglich(l, e) && panelSync(l) !== 'bestaetigt') springe(e);
  return true;
}

function springe(e) {
  if (!video) return;
  const zeit = e.xmlZeit == null ? '–' : e.xmlZeit;
  video.currentTime = Number(e.xmlZeitSek);
  const p = video.play();
  if (p) p.catch(() => {});
  panelInfo('Sprung zu XML-Zeit ' + zeit + ' (' + panelKomma(e.station, 2) +
    ' m) – Vorschlag, bitte mit eingeblendetem Meterzähler vergleichen.');
  log('Sprung auf Vorschlag XML-Zeit ' + zeit + ' für ' + e.station +
    ' m – bitte mit eingeblendetem Meterzähler vergleichen');
}

function videoLeeren() {
  if (!video) return;
  video.pause();
  PANEL_VIDEO.bild.freigeben();
  Object.assign(PANEL_VIDEO, { pfad: '', t0: 0, gemeldet: false });
  video.removeAttribute('src');
  video.load();
}

// Without a video to play the player is hidden, so that no empty player with a working
// play button stands there; the info line below it then says why.
function zeigeSpieler(an) {
  if (video) video.hidden = !an;
}

function loadVideo(l) {
  videoLeeren();
  const v = Array.isArray(l.videos) ? l.videos[0] : null;
  if (!v) {
    zeigeSpieler(false);
    panelInfo('Kein Video für diese Leitung.');
    return;
  }
  const pfad = v.pfad;
  const groesse = RV.groesse(pfad);
  // A video entry the container does not hold cannot play; say so instead of
  // requesting it and leaving a silent black box.
  if (groesse == null) {
    const text = 'Fehlt in Projektdatei: ' + pfad;
    zeigeSpieler(false);
    panelInfo(text);
    log(text, 'err');
    return;
  }
  zeigeSpieler(true);
  PANEL_VIDEO.t0 = performance.now();
  const url = PANEL_VIDEO.bild.setze(RV.urlOf(pfad, 'video/mp4'), RV.blobUrls);
  Object.assign(PANEL_VIDEO, { pfad, gemeldet: false });
  if (video) video.src = url;
  panelInfo(pfad + ' · ' + fmtMB(groesse) + ' · Zuordnung: ' + (v.zuordnung || '–') +
    ' · Original: ' + (v.quelleOriginal || '–'));
}

export function panelVerdrahten() {
  video = document.getElementById('video');
  if (window.IntersectionObserver) {
    listeBeobachter = new IntersectionObserver((eintraege) => {
      if (eintraege.some((e) => e.isIntersecting)) weitereFeststellungen();
    }, { rootMargin: '600px 0px' });
  }
  const filter = document.getElementById('lfilter');
  if (filter) filter.addEventListener('input', filtereLeitungen);
  const lines = document.getElementById('lines');
  if (lines) lines.addEventListener('click', (ev) => {
    const b = ev.target.closest('button[data-l]');
    if (b) selectLine(Number(b.dataset.l));
  });
  if (lines) pfeilTasten(lines, 'button[data-l]');
  const events = document.getElementById('events');
  if (events) pfeilTasten(events, 'button[data-e]', () => {
    if (!listeRest) return false;
    weitereFeststellungen();
    return true;
  });
  if (events) events.addEventListener('click', (ev) => {
    const l = P && P.leitungen[sel];
    if (!l) return;
    const b = ev.target.closest('button');
    if (!b) return;
    if (b.dataset.e != null) {
      showEvent(l, l.feststellungen[Number(b.dataset.e)], b);
    } else if (b.dataset.s != null) {
      const i = Number(b.dataset.s);
      const e = l.feststellungen[i];
      showEvent(l, e, events.querySelector('button[data-e="' + i + '"]'));
      springe(e);
    }
  });
  if (!video) return;
  sprungWache(video);
  video.addEventListener('loadedmetadata', () => {
    if (!PANEL_VIDEO.pfad || PANEL_VIDEO.gemeldet) return;
    PANEL_VIDEO.gemeldet = true;
    const s = ((performance.now() - PANEL_VIDEO.t0) / 1000).toFixed(2);
    log('Video bereit nach ' + s + ' s: ' + PANEL_VIDEO.pfad + ' · ' + fmtMB(RV.groesse(PANEL_VIDEO.pfad)) +
      ' · Laufzeit ' + panelKomma(video.duration / 60, 1) + ' min · ' + video.videoWidth + '×' + video.videoHeight, 'ok');
  });
  // The interior view moves this element away and back; the handler stays with it.
  video.addEventListener('error', () => {
    if (!video.getAttribute('src') || !video.error) return;
    const code = video.error.code;
    log('Video kann nicht abgespielt werden: Fehler ' + code, 'err');
    panelInfo('Dieses Video kann nicht abgespielt werden (Fehler ' + code + '). Es muss als MP4 (H.264) vorliegen – ' +
      'im Rovena Studio neu zuordnen bzw. umwandeln lassen.');
  });
}
