// Page script of the video benchmark (RV_TEST_SKRIPT): the first line's video in the side
// panel's player for about 60 s, sought to five places; for each seek the time until the
// video plays again (currentTime runs past the target).
const warte = (ms) => new Promise((r) => setTimeout(r, ms));
for (let i = 0; i < 600 && !(typeof RV !== 'undefined' && RV && typeof P !== 'undefined' && P); i++) await warte(100);
const video = document.getElementById('video');
video.muted = true;
async function bis(bedingung, ms) {
  const ende = performance.now() + ms;
  while (!bedingung()) {
    if (video.error || performance.now() > ende) return false;
    await warte(10);
  }
  return true;
}
log('Benchmark: Leerlauf');
await warte(3000);
selectLine(0);
await bis(() => video.readyState >= 1, 60000);
const d = video.duration;
log('Benchmark: spielt');
await video.play();
await warte(10000);
const spruenge = [];
for (const anteil of [0.1, 0.3, 0.5, 0.7, 0.95]) {
  const stelle = anteil * d;
  const t0 = performance.now();
  video.currentTime = stelle;
  const ok = await bis(() => !video.seeking && video.currentTime > stelle + 0.04, 30000);
  spruenge.push({ stelle: Math.round(stelle), sekunden: ok ? (performance.now() - t0) / 1000 : null });
  await warte(10000);
}
return { dauer: d, spruenge, fehler: video.error ? video.error.code : null };
