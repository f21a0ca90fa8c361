// Runs inside the real window's page (RV_TEST_SKRIPT) for the failed hand-over. Waits until a
// hand-over has failed (its alert was answered), then uses the project still shown: its video
// plays and "Datei prüfen" passes.
const warte = (ms) => new Promise((r) => setTimeout(r, ms));
const log = () => window.__rv.state().log;
for (let i = 0; i < 1200 && !log().some((z) => z.includes('] FEHLER: ')); i++) await warte(100);
const ergebnis = { fehlerZeile: log().find((z) => z.includes('] FEHLER: ')) || null, kennung: RV && RV.kennung };

const video = document.getElementById('video');
video.muted = true;
selectLine(window.__rv.state().P.leitungen.findIndex((l) => Array.isArray(l.videos) && l.videos.length > 0));
try {
  await video.play();
} catch (e) {
  ergebnis.playFehler = String(e);
}
for (let i = 0; i < 150 && video.currentTime < 1 && !video.error; i++) await warte(100);
ergebnis.video = { currentTime: video.currentTime, fehler: video.error ? video.error.code : null };
video.pause();

try {
  ergebnis.pruefung = await window.__rv.verify();
} catch (e) {
  ergebnis.pruefung = 'FEHLER: ' + e.message;
}
return ergebnis;
