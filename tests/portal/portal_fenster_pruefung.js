// Runs inside the real window's page (RV_TEST_SKRIPT) from its first load on: waits until the
// page shows the portal project a later launch handed over, then plays the selected line's
// video from the portal and runs "Datei prüfen"; the result goes to RV_TEST_ERGEBNIS.
const warte = (ms) => new Promise((r) => setTimeout(r, ms));
async function bis(bedingung, ms, was) {
  const ende = performance.now() + ms;
  while (!bedingung()) {
    if (performance.now() > ende) throw new Error(was + ': nach ' + ms / 1000 + ' s nicht erreicht');
    await warte(100);
  }
}
const zeilen = () => window.__rv.state().log;
const ergebnis = {};
try {
  await bis(() => typeof RV !== 'undefined' && RV && String(RV.kennung).startsWith('rovena:') &&
    typeof P !== 'undefined' && P && P.leitungen, 240000, 'Portalprojekt');
  const video = document.getElementById('video');
  await bis(() => video.readyState >= 2 || video.error, 60000, 'Video bereit');
  video.muted = true;
  await video.play();
  await bis(() => video.currentTime > 1 || video.error, 60000, 'Video spielt');
  ergebnis.video = { quelle: video.currentSrc.replace(/^.*\/e\//, ''), currentTime: video.currentTime,
    fehler: video.error ? video.error.code : null };
  const vorher = zeilen().length;
  document.getElementById('pruefen').click();
  await bis(() => zeilen().slice(vorher).some((z) => /\] (Alle \d+ Dateien unversehrt|BESCHÄDIGT: |FEHLER: )/.test(z)),
    180000, 'Prüfergebnis');
  ergebnis.pruefung = zeilen().slice(vorher).find((z) => /\] (Alle \d+ Dateien unversehrt|BESCHÄDIGT: |FEHLER: )/.test(z));
} catch (e) {
  ergebnis.fehler = String(e && e.message || e);
}
ergebnis.log = zeilen().filter((z) => /FEHLER|BESCHÄDIGT/.test(z));
return ergebnis;
