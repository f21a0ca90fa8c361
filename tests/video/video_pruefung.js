// Runs inside the real window's page (RV_TEST_SKRIPT): every line's video in the side panel's
// own player, as a user plays it. From the start for a moment, then sought to the middle, to
// 90 % and to just before the end; at each place the time must run on, and at the end the
// video must end. Each step's time is written to the page's log ("Videoprobe …") so that the
// window test can follow along; the result goes to RV_TEST_ERGEBNIS.
const warte = (ms) => new Promise((r) => setTimeout(r, ms));
async function bis(bedingung, ms, was) {
  const ende = performance.now() + ms;
  while (!bedingung()) {
    if (video.error) throw new Error(was + ': Videofehler ' + video.error.code);
    if (performance.now() > ende) throw new Error(was + ': nach ' + ms / 1000 + ' s nicht erreicht (currentTime ' + video.currentTime + ')');
    await warte(20);
  }
}
for (let i = 0; i < 600 && !(typeof RV !== 'undefined' && RV && typeof P !== 'undefined' && P); i++) await warte(100);
const video = document.getElementById('video');
video.muted = true;
let beendet = false;
video.addEventListener('ended', () => { beendet = true; });
const ergebnisse = [];
for (let i = 0; i < P.leitungen.length; i++) {
  const e = { pfad: P.leitungen[i].videos[0].pfad, spruenge: [] };
  ergebnisse.push(e);
  try {
    beendet = false;
    selectLine(i);
    await bis(() => video.readyState >= 1, 60000, 'Metadaten');
    e.dauer = video.duration;
    await video.play();
    await bis(() => video.currentTime >= 1, 30000, 'Anfang');
    log('Videoprobe läuft: ' + e.pfad);
    const d = video.duration;
    for (const stelle of [0.5 * d, 0.9 * d, d - 3]) {
      const t0 = performance.now();
      video.currentTime = stelle;
      await bis(() => !video.seeking && video.currentTime > stelle + 0.05, 30000, 'Sprung nach ' + stelle.toFixed(1) + ' s');
      const spielt = performance.now() - t0;
      await bis(() => video.currentTime >= Math.min(stelle + 1.5, d - 0.5), 30000, 'Wiedergabe ab ' + stelle.toFixed(1) + ' s');
      e.spruenge.push({ stelle, bisSpielt: Math.round(spielt), currentTime: video.currentTime });
    }
    await bis(() => beendet, 30000, 'Ende');
    e.ende = video.currentTime;
  } catch (err) {
    e.fehler = err.message;
  }
  e.videoFehler = video.error ? video.error.code : null;
  log('Videoprobe fertig: ' + e.pfad);
}
return { ergebnisse, log: window.__rv.state().log.filter((z) => /Video|FEHLER/.test(z)) };
