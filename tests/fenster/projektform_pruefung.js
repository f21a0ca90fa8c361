// Runs inside the real window's page (RV_TEST_SKRIPT) while the test hands over two hostile
// projects: the first is refused (the test answers the alert) and the previous one stays usable,
// the second opens with records skipped. Reports what the page shows after each and every error that escaped.
const warte = (ms) => new Promise((r) => setTimeout(r, ms));
const fehler = [];
window.addEventListener('error', (e) => fehler.push(String(e.message)));
window.addEventListener('unhandledrejection', (e) => fehler.push(String(e.reason)));
const log = () => window.__rv.state().log;
const bis = async (bedingung, was) => {
  for (let i = 0; i < 1800; i++) {
    if (bedingung()) return;
    await warte(100);
  }
  throw new Error(was + ' nicht erreicht');
};
const bild = () => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
// Every mode, every line and every observation, as a user would click through them.
const bediene = async () => {
  for (const modus of ['schaden', 'sanierung', 'bestand']) {
    document.querySelector('[data-modus="' + modus + '"]').click();
    for (const b of [...document.querySelectorAll('#lines button[data-l]')]) {
      document.querySelector('#lines button[data-l="' + b.dataset.l + '"]').click();
      for (const e of [...document.querySelectorAll('#events button')]) e.click();
      await bild();
    }
  }
};

await bis(() => window.__rv && window.__rv.state().P, 'erstes Projekt');
const erstes = window.__rv.state().P.name;
const ergebnis = { erstes };

await bis(() => log().some((z) => z.includes('] FEHLER: ')), 'Ablehnung');
ergebnis.fehlerZeile = log().find((z) => z.includes('] FEHLER: '));
ergebnis.nachAblehnung = { P: window.__rv.state().P.name, pname: document.getElementById('pname').textContent };
await bediene();
// The previous project's entries are still read from it: its video plays, "Datei prüfen" passes.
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
// the test hands over the next project only after this line
window.log('Testskript: abgelehntes Projekt geprüft');

await bis(() => window.__rv.state().P.name !== erstes, 'zweites Projekt');
await bis(() => log().some((z) => z.includes('] 3D: ')) && log().filter((z) => z.includes('] 3D: ')).length >= 2, 'zweites Projekt gezeigt');
ergebnis.zweites = window.__rv.state().P.name;
ergebnis.hinweise = log().filter((z) => z.includes('] project.json: ')).map((z) => z.replace(/^\[\d+\.\d\ds\] /, ''));
ergebnis.feststellungen = [...document.querySelectorAll('#events .evText')].map((b) => b.textContent);
await bediene();
await warte(300);
ergebnis.seitenfehler = fehler;
return ergebnis;
