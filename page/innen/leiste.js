// The bar of the line's observations under the pipe, and choosing one: the camera drives to
// it and the video jumps to its time.

import { esc, KIND } from '../vertrag.js';
import { zahl } from './zahl.js';
import { laengeVon } from './anker.js';
import { gelistet, marken, ROSA } from './marken.js';
import { I, ablauf } from './zustand.js';
import { el, linie } from './seite.js';
import { knoepfe } from './kamera.js';
import { springeVideo, zielZeit } from './zeitsync.js';
import { stationText, zeigeDetail } from './detail.js';

function rgb(c) {
  return 'rgb(' + Math.trunc(c[0] * 255) + ',' + Math.trunc(c[1] * 255) + ',' + Math.trunc(c[2] * 255) + ')';
}

export function zeigeLeiste(l) {
  const bar = el('ievents');
  const farben = new Map(marken(l, KIND).map((mk) => [mk.i, mk.col]));
  const liste = Array.isArray(l.feststellungen) ? l.feststellungen : [];
  const teile = [];
  liste.forEach((e, i) => {
    if (!gelistet(e)) return;
    const text = Array.from(e.text == null ? '' : String(e.text)).slice(0, 55).join('');
    const titel = (e.code ?? '') + ' · XML-Zeit ' + (e.xmlZeit == null ? 'unbekannt' : e.xmlZeit);
    teile.push('<button type="button" data-i="' + i + '" style="border-left-color:' + rgb(farben.get(i) || ROSA) +
      '" title="' + esc(titel) + '">' + esc(stationText(e) + ' · ' + text) + (e.foto ? ' 📷' : '') + '</button>');
  });
  bar.innerHTML = teile.length ? teile.join('') : '<div class="muted">Keine Feststellungen</div>';
}

// Chooses observation i of the line; opt.ohneVideo leaves the video where it is.
export function waehle(i, opt) {
  const l = linie();
  if (!l || !ablauf.gebaut || !Array.isArray(l.feststellungen)) return;
  const e = l.feststellungen[i];
  if (!e) return;
  I.gewaehlt = i;
  for (const b of el('ievents').querySelectorAll('button[data-i]')) {
    b.classList.toggle('sel', Number(b.dataset.i) === i);
    if (Number(b.dataset.i) === i) b.scrollIntoView({ block: 'nearest', inline: 'nearest' });
  }
  const st = zahl(e.station);
  const L = laengeVon(l);
  if (Number.isFinite(st)) I.ziel = Math.min(L, Math.max(0, st - 0.35));
  I.fahrt = 0;
  knoepfe();
  I.yaw = 0;
  I.pitch = 0;
  zeigeDetail(l, e);
  const t = zielZeit(l, e);
  if (t !== undefined && !(opt && opt.ohneVideo)) springeVideo(t);
  I.schmutzig = true;
}
