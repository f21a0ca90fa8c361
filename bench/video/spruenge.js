// Page script of the seek benchmark (RV_TEST_SKRIPT, after the plan `PLAN` that spruenge.py
// writes in front of it): seeks in the side panel's video at random places, in the situations
// a user meets, one after the other over the project's lines with a video. Each seek is given
// PLAN.frist seconds to end; one that does not is counted with the video's state, and the video
// is played for a moment before the next, so that every seek starts afresh.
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
// A seeded sequence: every run seeks to the same places.
let saat = 20270105;
const zufall = () => ((saat = (saat * 1103515245 + 12345) % 2147483648) / 2147483648);
// Playback is started and waited for by the element's state: once a video has played to its
// end, the web view here leaves the promise of every later play() pending, playing or not.
const spiele = () => {
  video.play().catch(() => {});
  return bis(() => !video.paused, 5000);
};
const erneuert = () => {
  const w = window.__rv.kern && window.__rv.kern.sprungwache;
  return w ? w.sprungStand.erneuert : 0;
};
const zustand = () => ({ pause: video.paused, bereit: video.readyState, netz: video.networkState,
  zeit: Math.round(video.currentTime * 100) / 100, fehler: video.error && video.error.code });

// How the video stands when the seek comes.
const LAGEN = {
  spielt: async () => {
    await spiele();
    await warte(400 + 800 * zufall());
  },
  pausiert: async () => {
    video.pause();
    await warte(200);
  },
  'nach dem Ende': async () => {
    video.currentTime = video.duration - 0.4;
    await bis(() => !video.seeking, PLAN.frist * 1000);
    await spiele();
    await bis(() => video.ended, 5000);
    await warte(200);
  },
  gestapelt: async () => {
    await spiele();
    await warte(400);
    video.currentTime = zufall() * video.duration * 0.98;  // still pending when the next comes
    await warte(40);
  },
};

const linien = P.leitungen.map((l, i) => (Array.isArray(l.videos) && l.videos.length ? i : -1)).filter((i) => i >= 0);
const ergebnis = { lagen: {}, haenger: [] };
for (const name of Object.keys(LAGEN)) ergebnis.lagen[name] = { spruenge: 0, haengen: 0, ms: [] };
const vorher = erneuert();
for (let k = 0; k < PLAN.spruenge; k++) {
  const li = linien[Math.floor(k / Object.keys(LAGEN).length / PLAN.jeLinie) % linien.length];
  if (window.__rv.state().sel !== li) {
    selectLine(li);
    await bis(() => video.readyState >= 2, 30000);
  }
  const name = Object.keys(LAGEN)[k % Object.keys(LAGEN).length];
  await LAGEN[name]();
  const lage = ergebnis.lagen[name];
  const ziel = zufall() * video.duration * 0.98;
  const t0 = performance.now();
  video.currentTime = ziel;
  lage.spruenge++;
  if (await bis(() => !video.seeking, PLAN.frist * 1000)) {
    lage.ms.push(Math.round(performance.now() - t0));
  } else {
    lage.haengen++;
    ergebnis.haenger.push({ lage: name, leitung: li, ziel: Math.round(ziel * 100) / 100, video: zustand() });
    await spiele();
    await bis(() => !video.seeking, 5000);
  }
  video.pause();
}
ergebnis.erneuert = erneuert() - vorher;
return ergebnis;
