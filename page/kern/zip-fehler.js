// The texts with which a project file is refused. Page and host say the same, so both take
// them from format/fehlertexte.json; "{}" stands for the entry's name or the version.

import TEXTE from '../../format/fehlertexte.json' with { type: 'json' };

const fuelle = (vorlage) => (wert) => vorlage.replace('{}', () => String(wert));

export const ZIP_FEHLER = Object.freeze({
  ohneEnde: TEXTE.keinVerzeichnis,
  zip64: TEXTE.zip64Beschaedigt,
  abgeschnitten: TEXTE.abgeschnitten,
  verzeichnis: TEXTE.verzeichnisBeschaedigt,
  kopf: fuelle(TEXTE.eintragBeschaedigt),
  kompression: fuelle(TEXTE.kompression),
  ueberEnde: fuelle(TEXTE.ueberDateiende),
  fehlt: fuelle(TEXTE.fehlt),
  keineRovenaDatei: TEXTE.keineRovenaDatei,
  formatversion: fuelle(TEXTE.formatversion),
});
