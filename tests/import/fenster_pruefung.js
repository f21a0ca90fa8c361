// Runs inside the real window's page (RV_TEST_SKRIPT) with an imported project: what the plan
// built, each line's video playing from the project, and "Datei prüfen".
const warte = (ms) => new Promise((r) => setTimeout(r, ms));
const zustand = () => window.__rv.state();
const zeilen = () => zustand().log;
for (let i = 0; i < 600 && !zeilen().some((z) => z.includes('] 3D: ')); i++) await warte(100);
const P = zustand().P;
const ergebnis = {
  plan: zeilen().find((z) => z.includes('] 3D: ')) || null,
  vertCount: zustand().vertCount,
  leitungen: P ? P.leitungen.map((l) => l.id) : [],
  ursprung: P ? P.ursprung : null,
  videos: [],
};

const video = document.getElementById('video');
video.muted = true;
for (let i = 0; P && i < P.leitungen.length; i++) {
  const l = P.leitungen[i];
  if (!Array.isArray(l.videos) || !l.videos.length) continue;
  selectLine(i);
  const pfad = l.videos[0].pfad;
  for (let k = 0; k < 300 && !zeilen().some((z) => z.includes('Video bereit') && z.includes(pfad)); k++) await warte(100);
  let fehler = null;
  try {
    await video.play();
  } catch (e) {
    fehler = String(e);
  }
  for (let k = 0; k < 150 && video.currentTime < 1 && !video.error; k++) await warte(100);
  video.pause();
  ergebnis.videos.push({
    leitung: l.id, pfad, currentTime: video.currentTime, breite: video.videoWidth,
    fehler: fehler || (video.error ? video.error.code : null),
    spruenge: document.querySelectorAll('#events button[title^="Video zur XML-Zeit"]').length,
  });
}
selectLine(0);
await warte(500);
try {
  ergebnis.pruefung = await window.__rv.verify();
} catch (e) {
  ergebnis.pruefung = 'FEHLER: ' + e.message;
}
ergebnis.pruefLog = zeilen().filter((z) => z.includes('Prüf') || z.includes('geprüft')).slice(-3);
return ergebnis;
