// Runs inside the real window's page (RV_TEST_SKRIPT) without a test folder: presses
// "🖨 Zustandsbericht" beside the selected line, waits while bericht_test.py cancels the real
// save dialog, then presses "🖨 Drucken" and waits until the print dialog, cancelled too, is gone.
const warte = (ms) => new Promise((r) => setTimeout(r, ms));
async function bis(bedingung, sekunden = 120) {
  for (let i = 0; i < sekunden * 10; i++) {
    const wert = bedingung();
    if (wert) return wert;
    await warte(100);
  }
  throw new Error('nicht erreicht: ' + bedingung);
}
const $ = (s) => document.querySelector(s);
await bis(() => typeof P !== 'undefined' && P && $('#berichtLeitung'));
$('#berichtLeitung').click();
const e = {};
e.nachDialog = await bis(() => {
  const s = $('#bericht .bStand');
  return s && /^(Gespeichert|Speichern)/.test(s.textContent) && s.textContent;
});
const drucken = $('#bericht [data-b="drucken"]');
drucken.click();
await bis(() => drucken.disabled, 10);
window.__rvDruckdialog = true;   // for the test's look at the window state
await bis(() => !drucken.disabled);
e.nachDruck = $('#bericht .bStand').textContent;
return e;
