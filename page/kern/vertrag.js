// The contract between the page core and the feature modules (page/*.js), and with automation.
//
// The core is bundled into one inline script and keeps its names to itself. What the feature
// modules and automation may use is published here, once, on `window`; nothing else of the
// core is reachable from outside.
//
// Feature modules are classic scripts that index.html loads after the core, in the order of
// the module list. Each one reads the published names below and registers its hooks by name:
//
//   rvHaken({ schadenFarbe, skLeiste, skListe });
//
// The core calls a hook only through `rufe`, which does nothing (and answers undefined) while
// no module has registered it, so the page works with any subset of modules. Registering a
// name that is not in HAKEN fails at once; registering a non-function removes the hook.

// Every hook: who calls it, when, and what it gets and gives back. `k` is CSS pixels per
// canvas pixel of the plan (multiply `project` results by it to place elements over the plan).
export const HAKEN = Object.freeze({
  // opening (oeffnen.js)
  skZuruecksetzen: 'open, after RV and P were replaced and before the new project is shown: forget per-project caches',
  fstZuruecksetzen: 'open, right after skZuruecksetzen: the table of all observations forgets what it made for the project before',
  // the scene (plan-szene.js), built whole on every buildMesh / neuZeichnen. A selection
  // change (selectLine) alone builds only the line selected at the last whole build and the
  // one selected now; it calls the per-line hooks for these two lines and not geschossNetz.
  // A module whose scene depends on something other than the project, ANS and the
  // selection calls neuZeichnen when that changes.
  geschossNetz: '(line, cyl): once per whole build, before the lines; the two drawing primitives netzLine and netzCyl',
  massnNetz: '(line, v, platz): per line built, in mode "sanierung"; v(p, n, c) adds one vertex (position, normal, colour); platz(k) makes room for k vertices and gives { d, i }: the module writes their 9k floats (position, normal, colour each) into d from index i on, before its next call of v or platz',
  massnEcken: '(line) → number: per line built, in mode "sanierung", before the build: the vertices massnNetz will add for it, so that the scene sizes its array once',
  schadenFarbe: '(f) → [r, g, b] or null: per observation of a line built, in mode "schaden" with symbols on; null draws no symbol. Without it the colour comes from KIND by code',
  // every plan frame (plan-render.js, plan-labels.js)
  gebaeude3dZeichnen: '(gl, M, loc): after the plan\'s own triangles, in the plan\'s WebGL context with its view-projection matrix, the plan\'s program in use with alpha 1; loc holds its attribute locations p, n, c (nine floats per vertex: position, normal, colour) and uniform locations m, al (alpha); only with WebGL',
  umgebungLabels: '(k) → markup: before the plan\'s own labels; the spans are thinned out together with them',
  geschossLabels: '(k) → markup: as umgebungLabels',
  massnLabels: '(k): after the label layer is laid out',
  schadenBilder: '(k): after the label layer is laid out',
  planMarken: '(k): after the label layer is laid out: marks a module keeps over the plan (the measuring points)',
  // taps on the plan (plan-gesten.js)
  planTippen: '(clientX, clientY) → true when the module took the tap: a press and release without moving, with a project open, before the line under it is picked; true leaves the selection as it is',
  // the toolbar (leiste.js): at page start, on every open, switch and mode change
  geschossListe: '() → array: the storeys the project has; the switch "Stockwerke" shows only when it is not empty',
  skLeiste: '(): after the core\'s buttons were updated',
  mLeiste: '(): as skLeiste',
  gebaeude3dLeiste: '(): as skLeiste',
  dokLeiste: '(): as skLeiste',
  berichtLeiste: '(): as skLeiste',
  // the side panel (panel.js)
  zeigeMassnahmen: '(line): from selectLine, and on a mode change for the selected line',
  zeigeUmgebung: '(): from selectLine',
  zeigeDokumente: '(): from selectLine',
  berichtKnopf: '(line): from selectLine, after the direction text #richtung was rebuilt for the line',
  skListe: '(ab): after the observation list was rebuilt or rows from index ab on were appended to it (a long list grows as it is scrolled), and on a mode change (ab undefined: all rows)',
  rvZeit: '(line, station) → seconds or undefined: video time of a station, asked when an observation of a line with confirmed synchronisation is shown',
});

const registriert = new Map();

// Calls a hook when a module registered it; undefined otherwise.
export function rufe(name, ...args) {
  const f = registriert.get(name);
  return typeof f === 'function' ? f(...args) : undefined;
}

export function hat(name) {
  return registriert.has(name);
}

function rvHaken(haken) {
  for (const [name, f] of Object.entries(haken)) {
    if (!Object.hasOwn(HAKEN, name)) throw new Error('Unbekannter Haken: ' + name);
    if (f instanceof Function) registriert.set(name, f);
    else registriert.delete(name);
  }
}

// Publishes the contract; `k` holds the core's modules by name (see haupt.js).
export function veroeffentliche(k) {
  // Live values: read through getters, because the core replaces them (P, RV, sel on an
  // open or a selection). Modules may change members (ANS.sk, cam.target), not the names.
  const werte = {
    P: () => k.zustand.P,
    RV: () => k.zustand.RV,
    sel: () => k.zustand.sel,
    ANS: () => k.einstellungen.ANS,
    cam: () => k.kamera.cam,
    // the plan's WebGL context, null without WebGL: for a module that fills a buffer of its
    // own in it outside a frame (as the buildings do while a project opens)
    planGl: () => k.render.gl,
    // the last frame's view-projection matrix (column-major), null before the first frame
    // with a project: for a module that turns a tap into a ray through the plan
    planM: () => k.kamera.M,
  };
  const namen = {
    // helpers
    $: k.hilfen.$, esc: k.hilfen.esc, fmtMB: k.hilfen.fmtMB, meterText: k.hilfen.meterText,
    fehlerText: k.hilfen.fehlerText, log: k.protokoll.log, urlHalter: k.objektUrl.urlHalter,
    // the address the host's reading endpoint is reached under (ends in "/")
    APP_BASIS: k.quelle.APP_BASIS,
    // vectors [x, y, z] and column-major 4×4 matrices, as one object: planMathe.add(a, b)
    planMathe: Object.freeze({ ...k.planMathe }),
    // the plan: drawing, projecting, rebuilding
    redraw: k.render.redraw, project: k.kamera.project, buildMesh: k.szene.buildMesh,
    neuZeichnen: k.szene.neuZeichnen,
    // (point, hoeher): turns the camera to a point, keeping its direction, at most 12 m away;
    // the point shows hoeher CSS pixels above the plan's middle
    zeigeImPlan: k.render.zeigeImPlan,
    // drawing primitives, valid only inside geschossNetz and massnNetz
    planNetz: Object.freeze({ netzV: k.szene.netzV, netzLine: k.szene.netzLine, netzCyl: k.szene.netzCyl, netzBall: k.szene.netzBall }),
    // plan geometry and colours
    pointAt: k.geometrie.pointAt, markerPos: k.geometrie.markerPos, rohrBahn: k.geometrie.rohrBahn,
    bahnPunkt: k.geometrie.bahnPunkt, bahnAchsen: k.geometrie.bahnAchsen, stationsEnde: k.geometrie.stationsEnde,
    istRevi: k.geometrie.istRevi, KIND: k.farben.KIND,
    // diameter and material changes
    rohrZustand: k.wechsel.rohrZustand, alleWechsel: k.wechsel.alleWechsel, wirksameWechsel: k.wechsel.wirksameWechsel,
    wechselText: k.wechsel.wechselText, materialName: k.wechsel.materialName, dnText: k.wechsel.dnText,
    materialText: k.wechsel.materialText,
    // the direction text of a line (side panel)
    richtungText: k.panel.richtungText,
    // side panel and large photo view
    selectLine: k.panel.selectLine, zeigeBilder: k.fotogross.zeigeBilder,
    // (line index, observation index, jump): shows an observation as a click in the side
    // panel's list does, selecting its line first; with jump also jumps the video as the
    // list's jump button does, where it offers one. False when there is no such observation.
    zeigeFeststellung: k.panel.zeigeFeststellung,
    rvHaken,
  };
  for (const [name, lies] of Object.entries(werte)) Object.defineProperty(window, name, { get: lies, enumerable: true });
  for (const [name, wert] of Object.entries(namen)) Object.defineProperty(window, name, { value: wert, enumerable: true });

  // For the host and for automation. The host calls only open('app'). `basis` is the address
  // the page reads the host's project under; `haken(name)` the function a module registered.
  // `kern` gives tests and benchmarks read access to the core's modules (live bindings); the
  // page never uses it.
  const kopie = (x) => (x && typeof x === 'object' ? structuredClone(x) : x);
  window.__rv = Object.freeze({
    open: k.oeffnen.open,
    basis: k.quelle.APP_BASIS,
    haken: (name) => registriert.get(name),
    verify: () => k.pruefung.verify(k.zustand.RV),
    state: () => ({
      RV: k.zustand.RV,
      P: k.zustand.P,
      sel: k.zustand.sel,
      vertCount: k.render.vertCount,
      frames: k.render.frames,
      log: k.protokoll.logLines.slice(),
      ansicht: kopie(k.einstellungen.ANS),
      cam: kopie(k.kamera.cam),
    }),
    kern: k,
  });
}
