// The feature modules' side of the contract that the core publishes (kern/vertrag.js).
//
// A feature module is a folder of ES modules, bundled into one classic script that index.html
// loads after the core. It reaches the core only through this file: the names below are read
// from `window` once, when the module's script runs (the core has published them by then), and
// the live values through `jetzt`, at the time of use, because the core replaces them:
//
//   import { esc, log, rvHaken, jetzt } from '../vertrag.js';
//   const linie = jetzt.P.leitungen[jetzt.sel];
//
// Pure parts of a module (geometry, texts, tables) import nothing from here, so that node's
// test runner can load them without a page.

const w = globalThis;

// P, RV, sel (replaced on an open and a selection), ANS, cam and the plan's WebGL context
// (null without WebGL), the last plan frame's view-projection matrix (null before one).
export const jetzt = Object.freeze({
  get P() { return w.P; },
  get RV() { return w.RV; },
  get sel() { return w.sel; },
  get ANS() { return w.ANS; },
  get cam() { return w.cam; },
  get planGl() { return w.planGl; },
  get planM() { return w.planM; },
});

// helpers
export const $ = w.$;
export const esc = w.esc;
export const fmtMB = w.fmtMB;
export const meterText = w.meterText;
export const fehlerText = w.fehlerText;
export const log = w.log;
export const urlHalter = w.urlHalter;
export const APP_BASIS = w.APP_BASIS;
export const planMathe = w.planMathe;
// the plan: drawing, projecting, rebuilding
export const redraw = w.redraw;
export const project = w.project;
export const buildMesh = w.buildMesh;
export const neuZeichnen = w.neuZeichnen;
export const zeigeImPlan = w.zeigeImPlan;
export const planNetz = w.planNetz;
// plan geometry and colours
export const pointAt = w.pointAt;
export const markerPos = w.markerPos;
export const rohrBahn = w.rohrBahn;
export const bahnPunkt = w.bahnPunkt;
export const bahnAchsen = w.bahnAchsen;
export const stationsEnde = w.stationsEnde;
export const istRevi = w.istRevi;
export const KIND = w.KIND;
// diameter and material changes
export const rohrZustand = w.rohrZustand;
export const alleWechsel = w.alleWechsel;
export const wirksameWechsel = w.wirksameWechsel;
export const wechselText = w.wechselText;
export const materialName = w.materialName;
export const dnText = w.dnText;
export const materialText = w.materialText;
// the direction text of a line (side panel)
export const richtungText = w.richtungText;
// side panel, large photo view, hooks
export const selectLine = w.selectLine;
export const zeigeFeststellung = w.zeigeFeststellung;
export const zeigeBilder = w.zeigeBilder;
export const rvHaken = w.rvHaken;
// What another feature module publishes on `window` for the others (the measures module's
// massnahmenVon, mBereich, hexFarbe), read at the time of use: undefined while that module is
// not loaded, because the page works with any subset of modules.
export function vonModul(name) {
  const f = w[name];
  return typeof f === 'function' ? f : undefined;
}
// the host's command bridge (defined before the page's scripts run), null outside the window
export const APP_BRUECKE = typeof w.APP_BRUECKE !== 'undefined' && w.APP_BRUECKE ? w.APP_BRUECKE : null;
