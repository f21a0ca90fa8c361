// Page script of the video benchmark (RV_TEST_SKRIPT): the first line's video in the side
// panel's player for about 60 s, sought to five places; for each seek the time until the
// video plays again (currentTime runs past the target). The benchmark puts the line
// `const KURZ = …;` before it: true in its short mode, which plays a few seconds, two seeks.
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
await warte(KURZ ? 1000 : 3000);
selectLine(0);
await bis(() => video.readyState >= 1, 60000);
const d = video.duration;
log('Benchmark: spielt');
await video.play();
const PAUSE = KURZ ? 1500 : 10000;
await warte(PAUSE);
const spruenge = [];
for (const anteil of KURZ ? [0.3, 0.95] : [0.1, 0.3, 0.5, 0.7, 0.95]) {
  const stelle = anteil * d;
  const t0 = performance.now();
  video.currentTime = stelle;
  const ok = await bis(() => !video.seeking && video.currentTime > stelle + 0.04, 30000);
  spruenge.push({ stelle: Math.round(stelle), sekunden: ok ? (performance.now() - t0) / 1000 : null });
  await warte(PAUSE);
}
return { dauer: d, spruenge, fehler: video.error ? video.error.code : null };
