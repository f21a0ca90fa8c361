// The page core's entry: bundled with everything it imports into the one inline script of
// index.html. It wires the page in a fixed order and publishes the contract before the
// feature modules' scripts run.

import * as hilfen from './hilfen.js';
import * as protokoll from './protokoll.js';
import * as container from './container.js';
import * as quelle from './quelle.js';
import * as zustand from './zustand.js';
import * as oeffnen from './oeffnen.js';
import * as pruefung from './pruefung.js';
import * as einstellungen from './einstellungen.js';
import * as planMathe from './plan-mathe.js';
import * as farben from './farben.js';
import * as geometrie from './plan-geometrie.js';
import * as wechsel from './wechsel.js';
import * as linien from './plan-linien.js';
import * as kamera from './kamera.js';
import * as render from './plan-render.js';
import * as szene from './plan-szene.js';
import * as instanzen from './plan-instanzen.js';
import * as kugeln from './plan-kugeln.js';
import * as gesten from './plan-gesten.js';
import * as labels from './plan-labels.js';
import * as objektUrl from './objekt-url.js';
import * as fotogross from './fotogross.js';
import * as leiste from './leiste.js';
import * as panel from './panel.js';
import * as sprungwache from './sprungwache.js';
import { starteSeite } from './start.js';
import { veroeffentliche } from './vertrag.js';
import { indexFruehAnfragen } from './oeffnen.js';

// The start's steps are marked for the timing (performance.getEntriesByType('mark')).
performance.mark('rv-kern');
indexFruehAnfragen();
// The canvas is in the markup above this script, so the WebGL context exists before any
// project is opened.
render.planStart();
if (kamera.canvas) gesten.planGesten(kamera.canvas);
fotogross.fgVerdrahten();
leiste.leisteVerdrahten();
leiste.zeigeLeiste();
panel.panelVerdrahten();

veroeffentliche(Object.freeze({
  hilfen, protokoll, container, quelle, zustand, oeffnen, pruefung, einstellungen, planMathe, farben,
  geometrie, wechsel, linien, kamera, render, szene, instanzen, kugeln, gesten, labels, objektUrl, fotogross, leiste, panel,
  sprungwache,
}));

// The feature modules' scripts come after this one; start once they have all run.
function beiGeparst() {
  performance.mark('rv-geparst');
  starteSeite();
  render.meldeGlFehler();
}
if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', beiGeparst);
else beiGeparst();
