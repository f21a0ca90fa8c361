// The pure part of the documents, for node's tests and for automation.

export { dokArt, dokDateiname, dokGroesseText, dokListe, dokListenTitel, leitungsSchluessel, panelGruppen, uebersichtGruppen, viewerTitel } from './doks.js';
export { LADESTUECK, seitenZahlText, slotBeiMitte, STUECK, stuecke, zoomNach } from './seiten.js';
