// The pure part of the official buildings, for node's tests and the benchmark: triangulation,
// vertices, the position check and the summary box's texts.

export { geb3dAufbau, geb3dEcken, geb3dListe, geb3dScheibe } from './aufbau.js';
export { GEB3D_TEXT, MODI, geb3dBoxZeilen, geb3dDatum, geb3dZahl, naechsterModus } from './box.js';
export { geb3dLagekontrolle } from './lage.js';
export { geb3dDreiecke } from './ohr.js';
