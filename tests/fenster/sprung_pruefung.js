// Runs inside the real window's page (RV_TEST_SKRIPT): jumps in the side panel's video after it
// has played to its end and stays paused, which is when the web view used to leave a seek
// pending for good. On the first line (confirmed synchronisation) the jumps are clicks on
// observations, as a user makes them; on the second the page sets the time. Every jump is
// reported with whether it ended within a few seconds; then playback must run on.
const warte = (ms) => new Promise((r) => setTimeout(r, ms));
async function bis(bedingung, ms) {
  const ende = performance.now() + ms;
  while (!bedingung() && performance.now() < ende) await warte(20);
  return !!bedingung();
}
const bereit = () => window.__rv && window.__rv.state().log.some((z) => z.includes('Video bereit'));
await bis(bereit, 60000);
const video = document.getElementById('video');
video.muted = true;
// Playback is started and waited for by the element's state: once a video has played to its
// end, the web view here leaves the promise of every later play() pending, playing or not.
const spiele = () => {
  video.play().catch(() => {});
  return bis(() => !video.paused, 5000);
};
const spruenge = [];
const enden = [];

// Plays the video's last half second. Tried again when the end does not come: at the start
// the page may still load the line's video anew, which takes the time back to 0.
async function zumEnde() {
  let ende = false;
  for (let i = 0; i < 3 && !ende; i++) {
    await bis(() => video.readyState >= 2, 10000);
    video.currentTime = video.duration - 0.5;
    await bis(() => !video.seeking, 5000);
    await spiele();
    ende = await bis(() => video.ended, 5000);
  }
  enden.push(ende);
  await warte(200);
}

async function springe(was, tu) {
  tu();
  const gesucht = video.seeking;
  const ziel = video.currentTime;
  const endet = await bis(() => !video.seeking, 5000);
  spruenge.push({ was, gesucht, ziel: Math.round(ziel * 100) / 100, endet, pause: video.paused,
    zeit: Math.round(video.currentTime * 100) / 100 });
  await warte(300);
}

// First line: clicks on its observations.
await zumEnde();
const knoepfe = [...document.querySelectorAll('#events button[data-e]')].slice(0, 4);
for (const knopf of knoepfe) await springe('Feststellung ' + knopf.dataset.e, () => knopf.click());

// Second line: the page sets the time, to places before and after the click targets.
document.querySelector('#lines button[data-l="1"]').click();
await bis(() => video.readyState >= 1 && window.__rv.state().sel === 1, 30000);
await zumEnde();
for (const anteil of [0.2, 0.9, 0.5]) await springe('Anteil ' + anteil, () => { video.currentTime = anteil * video.duration; });

// And from where the last jump went, playback runs on.
const ab = video.currentTime;
await spiele();
const laeuft = await bis(() => video.currentTime > ab + 0.5, 10000);
video.pause();
return { enden, spruenge, laeuft, erneuert: window.__rv.kern.sprungwache.sprungStand.erneuert };
