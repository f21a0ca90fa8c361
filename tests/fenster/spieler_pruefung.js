// Runs inside the real window's page (RV_TEST_SKRIPT): the first line has a video, the second
// none. Reports the player and the info line for both.
const warte = (ms) => new Promise((r) => setTimeout(r, ms));
const bereit = () => window.__rv && window.__rv.state().log.some((z) => z.includes('Video bereit'));
for (let i = 0; i < 600 && !bereit(); i++) await warte(100);
const video = document.getElementById('video');
const box = (el) => {
  const r = el.getBoundingClientRect();
  return { oben: Math.round(r.top), hoehe: Math.round(r.height) };
};
const zustand = () => ({
  sel: window.__rv.state().sel,
  spieler: box(video),
  spielerSichtbar: getComputedStyle(video).display !== 'none',
  info: document.getElementById('vinfo').textContent,
  infoBox: box(document.getElementById('vinfo')),
});
const mit = zustand();
document.querySelector('#lines button[data-l="1"]').click();
await warte(500);
const ohne = zustand();
return { mit, ohne };
