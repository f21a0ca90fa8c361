// The chosen observation's detail under the bar: its photo, text, clock position and where
// the video goes, or, on a line without coupling, a button to the observation's XML time.

import { esc, jetzt, urlHalter } from '../vertrag.js';
import { zahl } from './zahl.js';
import { ersterVideo, kopplung, zeit } from './anker.js';
import { el, meter, video } from './seite.js';
import { zielZeit } from './zeitsync.js';

const DETAIL_FOTO = urlHalter ? urlHalter() : null;

// the observation whose detail is shown
let gezeigt = null;

export function stationText(e) {
  const s = zahl(e.station);
  return Number.isFinite(s) ? meter(s) : '–';
}

function uhrText(uhr) {
  return uhr.map((h) => {
    const x = zahl(h);
    if (!Number.isFinite(x)) return String(h);
    const r = ((x % 12) + 12) % 12;
    return String(r === 0 ? 12 : r);
  }).join('–');
}

export function zeigeDetail(l, e) {
  const d = el('idetail');
  if (DETAIL_FOTO) DETAIL_FOTO.freigeben();
  d.replaceChildren();
  gezeigt = e;
  if (e.foto) {
    try {
      const RV = jetzt.RV;
      const url = RV.urlOf(e.foto, 'image/jpeg');
      const img = document.createElement('img');
      img.src = DETAIL_FOTO ? DETAIL_FOTO.setze(url, RV.blobUrls) : url;
      img.alt = 'Foto';
      d.append(img);
    } catch (err) {
      const fehlt = document.createElement('div');
      fehlt.className = 'err';
      fehlt.textContent = err instanceof Error ? err.message : String(err);
      d.append(fehlt);
    }
  }
  let h = '<b>' + esc(stationText(e) + ' · ' + (e.code ?? '')) + '</b> ' + esc(e.text ?? '');
  if (Array.isArray(e.uhr) && e.uhr.length) h += ' · Lage ' + esc(uhrText(e.uhr)) + ' Uhr';
  const k = kopplung(l);
  const t = zielZeit(l, e);
  h += '<br>';
  if (t !== undefined) {
    h += esc(k.art === 'bestaetigt'
      ? 'Video springt auf ' + zeit(t) + ' (bestätigte Synchronisation).'
      : 'Video springt auf ' + zeit(t) + ' (XML-Zeit, ungeprüft – bitte mit dem eingeblendeten Meterzähler vergleichen).');
  } else {
    const x = e.xmlZeit == null || e.xmlZeit === '' ? '–' : e.xmlZeit;
    h += esc('XML-Zeit ' + x + ' – Video und Rohr sind nicht gekoppelt.');
    if (e.xmlZeitSek != null && Number.isFinite(zahl(e.xmlZeitSek)) && ersterVideo(l)) {
      h += ' <button type="button" id="ixmlzeit">' + esc('▶ Video zur XML-Zeit ' + x + ' (Vorschlag)') + '</button>';
    }
  }
  const text = document.createElement('div');
  text.innerHTML = h;
  d.append(text);
}

// "▶ Video zur XML-Zeit …": plays the video from the shown observation's XML time.
export function zurXmlZeit() {
  if (!video || !gezeigt) return;
  video.currentTime = zahl(gezeigt.xmlZeitSek);
  const p = video.play();
  if (p) p.catch(() => {});
}

// No observation chosen (a line taken over).
export function detailLeer() {
  if (DETAIL_FOTO) DETAIL_FOTO.freigeben();
  gezeigt = null;
  el('idetail').textContent = 'Feststellung auswählen: Die Kamera fährt im Rohr an die Stelle.';
}
