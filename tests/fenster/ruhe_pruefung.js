// Runs inside the real window's page (RV_TEST_SKRIPT): plays the selected line's video for a
// moment, so that the sound output is set up as it is for a user.
const warte = (ms) => new Promise((r) => setTimeout(r, ms));
const bereit = () => window.__rv && window.__rv.state().log.some((z) => z.includes('Video bereit'));
for (let i = 0; i < 600 && !bereit(); i++) await warte(100);
const video = document.querySelector('#video');
try { await video.play(); } catch (e) { return { fehler: String(e) }; }
for (let i = 0; i < 100 && video.currentTime < 1; i++) await warte(100);
video.pause();
return { zeit: video.currentTime };
