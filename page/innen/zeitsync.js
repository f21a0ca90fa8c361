// Video and pipe in the page: jumps into the video, the target time of a chosen observation,
// and what the view says about the coupling and the video.

import { zahl } from './zahl.js';
import { ersterVideo, kopplung, zeitFuer } from './anker.js';
import { I } from './zustand.js';
import { el, folgt, linie, video } from './seite.js';

// Sets the video to time t; the seek this causes does not move the camera back (see the
// video's "seeked" in haupt.js).
export function springeVideo(t) {
  if (!video || !(video.getAttribute('src') || video.currentSrc)) return;
  if (typeof t !== 'number' || !Number.isFinite(t)) return;
  if (Math.abs(video.currentTime - t) < 0.15) return;
  I.eigenBis = performance.now() + 700;
  const d = video.duration;
  video.currentTime = Number.isFinite(d) && d < t ? d : t;
}

// The side panel's hook: the video time of a station, only by confirmed anchors.
export function rvZeit(l, station) {
  return zeitFuer(l, station, true);
}

// The target time of an observation chosen here, or undefined.
export function zielZeit(l, e) {
  const k = kopplung(l);
  if (!k || !folgt()) return undefined;
  if (k.art === 'xml' && e.xmlZeitSek != null && Number.isFinite(zahl(e.xmlZeitSek))) return zahl(e.xmlZeitSek);
  return zeitFuer(l, e.station, false);
}

export function zeigeSync() {
  const l = linie();
  const s = el('isync');
  if (!l || !s) return;
  const k = kopplung(l);
  if (!ersterVideo(l)) s.textContent = 'Kein Video für diese Leitung';
  else if (k && k.art === 'bestaetigt') s.textContent = '✓ Video und Meter synchronisiert (bestätigt, ' + k.anker.length + ' Zeitanker)';
  else if (k) s.textContent = 'Rohr läuft nach den XML-Zeiten mit (' + k.anker.length + ' Stützstellen, ungeprüft: an den Feststellungen genau, dazwischen geschätzt)';
  else s.textContent = 'Video und Rohr sind nicht gekoppelt (keine Zeiten in der XML, keine Zeitanker)';
  s.className = k && k.art === 'bestaetigt' ? 'ok' : k ? 'warn' : 'muted';
  el('ifolgenL').hidden = !k;
}

export function videoHinweis() {
  const l = linie();
  const note = el('ivnote');
  const info = el('ivinfo');
  if (!note || !l) return;
  const v = ersterVideo(l);
  let text = '';
  if (!v) text = 'Für diese Leitung ist kein Video im Projekt. Es kann im Rovena Studio hinzugefügt werden.';
  else if (video && video.error) {
    text = 'Dieses Video kann nicht abgespielt werden (Fehler ' + video.error.code + '). Bitte die Projektdatei im Rovena Studio ' +
      'neu erstellen lassen; dabei wird das Video als MP4 (H.264) umgewandelt.';
  }
  note.textContent = text;
  note.hidden = !text;
  info.textContent = v ? String(v.quelleOriginal || v.pfad || '') : '';
}
