// The frame loop while the view is open: the preview leads the camera when it plays, else a
// drive to a chosen observation, a drive by the buttons, or the playing video; a frame is
// drawn only when something changed.

import { jetzt } from '../vertrag.js';
import { laengeVon, meterFuer } from './anker.js';
import { I, ablauf } from './zustand.js';
import { folgt, linie, video } from './seite.js';
import { knoepfe, setzeMeter } from './kamera.js';
import { zeichne } from './rohrbild.js';
import { uebernimmLeitung } from './uebernahme.js';
import { sanTakt } from './vorschau/steuerung.js';

function folgeVideo(l) {
  if (!video || !folgt() || video.paused || video.seeking) return;
  const m = meterFuer(l, video.currentTime);
  if (m !== undefined && Math.abs(m - I.m) > 0.002) setzeMeter(m);
}

export function takt(zeitpunkt) {
  if (!I.offen) {
    ablauf.schleife = false;
    return;
  }
  const dt = Math.min(0.1, Math.max(0, (zeitpunkt - I.zuletzt) / 1000));
  I.zuletzt = zeitpunkt;
  // a project handed over while the view is open: take its selected line
  if (jetzt.P !== I.projekt) {
    I.netz = null;
    uebernimmLeitung();
  }
  const l = linie();
  if (l) {
    if (sanTakt(dt)) {
      // the preview placed the camera
    } else if (I.ziel !== null) {
      const d = I.ziel - I.m;
      if (Math.abs(d) < 0.005) {
        setzeMeter(I.ziel);
        I.ziel = null;
      } else {
        setzeMeter(I.m + d * Math.min(1, 6 * dt));
      }
    } else if (I.fahrt !== 0) {
      const n = I.m + I.fahrt * I.tempo * dt;
      setzeMeter(n, { video: true });
      if (n <= 0 || n >= laengeVon(l)) {
        I.fahrt = 0;
        knoepfe();
      }
    } else {
      folgeVideo(l);
    }
    if (I.schmutzig) {
      I.schmutzig = false;
      zeichne();
    }
  }
  requestAnimationFrame(takt);
}
