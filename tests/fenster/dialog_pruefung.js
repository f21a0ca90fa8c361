// Runs inside the real window's page (RV_TEST_SKRIPT): two saves through the real save dialog,
// which fenster_test.py answers with the keyboard: the first with Enter, the second with Escape.
const warte = (ms) => new Promise((r) => setTimeout(r, ms));
for (let i = 0; i < 300 && !(typeof RV !== 'undefined' && RV); i++) await warte(100);
const ergebnis = {};
async function speichere(eintrag, name) {
  try {
    return { aufgeloest: await APP_BRUECKE.invoke('rv_dokument_speichern', { eintrag, name }) };
  } catch (e) {
    return { abgelehnt: e };
  }
}
ergebnis.gespeichert = await speichere('doc/bericht-gl01.pdf', ' Bericht GL01?.pdf');
ergebnis.abgebrochen = await speichere('doc/lageplan.pdf', 'Lageplan.pdf');
return ergebnis;
