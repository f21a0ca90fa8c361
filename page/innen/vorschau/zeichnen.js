// The preview in the pipe's WebGL: the sitting liners in a buffer built anew only when what
// sits changes, and the moving parts of the frame.

import { jetzt } from '../../vertrag.js';
import { I, SAN, SITZ, SAN_BILD } from '../zustand.js';
import { linie } from '../seite.js';
import { G, zeichnePuffer } from '../gl.js';
import { fertigDaten, fertigKennung } from './liner.js';
import { sanAktiv, sanKontext } from './steuerung.js';

function baueFertig(l, kennung) {
  const k = sanKontext(l);
  const d = fertigDaten(k, sanAktiv(k.liste));
  const gl = G.gl;
  gl.bindBuffer(gl.ARRAY_BUFFER, G.sitz);
  gl.bufferData(gl.ARRAY_BUFFER, d, gl.STATIC_DRAW);
  Object.assign(SITZ, { leitung: l, projekt: jetzt.P, kennung, ecken: d.length / 9 });
  SITZ.bauten++;
}

// Draws the sitting liners and the moving parts after the pipe.
export function sanZeichnen(gl) {
  const l = linie();
  const k = sanKontext(l);
  const kennung = fertigKennung(k, sanAktiv(k.liste));
  if (SITZ.leitung !== l || SITZ.projekt !== jetzt.P || SITZ.kennung !== kennung) baueFertig(l, kennung);
  if (SITZ.ecken) zeichnePuffer(G.sitz, SITZ.ecken);
  SAN_BILD.sitzend = SITZ.ecken;
  SAN_BILD.bewegt = 0;
  if (SAN.modus === 'spielt' && I.dynAus && I.dynAus.length) {
    gl.bindBuffer(gl.ARRAY_BUFFER, G.dyn);
    gl.bufferData(gl.ARRAY_BUFFER, I.dynAus, gl.DYNAMIC_DRAW);
    SAN_BILD.bewegt = I.dynAus.length / 9;
    zeichnePuffer(G.dyn, SAN_BILD.bewegt);
  }
}
