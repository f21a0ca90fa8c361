'use strict';
// The interior view in the real window (GTK4 + WebKitGTK under Xvfb) on the demo project: the
// pipe follows the playing video, a drive moves the video, and choosing an observation sends
// both there.

const { test } = require('node:test');
const assert = require('node:assert/strict');
const fenster = require('./fenster-hilfe');

// Runs in the page as the body of an async function once the page has loaded.
const SKRIPT = `
${fenster.warteImSkript()}
const pause = (ms) => new Promise((ok) => setTimeout(ok, ms));
await warte(() => window.__rv.state().log.some((z) => z.includes('Video bereit nach')), 40000);
const I = window.__rvInnen;
const v = document.getElementById('video');
const r = { linie: P.leitungen[sel].id };
document.getElementById('innenBtn').click();
await warte(() => I.zustand().bilder > 0, 20000);
r.wirt = v.parentElement.id;
r.sync = document.getElementById('isync').textContent;
v.muted = true;
await v.play();
await warte(() => v.currentTime > 4, 30000);
// The camera moves on the next frame after the video's clock; on a busy machine frames come
// late, so look for the moment a frame has caught up rather than at one arbitrary instant.
await warte(() => {
  r.spielt = [I.zustand().m, I.meterFuer(v.currentTime)];
  return r.spielt[0] > 1 && Math.abs(r.spielt[0] - r.spielt[1]) < 0.3;
}, 10000).catch(() => {});
v.pause();
await pause(300);
const vorher = I.zustand().m;
document.getElementById('ivor').click();
await warte(() => I.zustand().m > vorher + 0.3, 30000);
document.getElementById('ivor').click();
await pause(300);
r.fahrt = [I.zustand().m, v.currentTime, I.zeitFuer(I.zustand().m)];
I.waehle(6);
await warte(() => I.zustand().ziel === null, 30000);
r.gewaehlt = [I.zustand().m, v.currentTime];
r.detail = document.getElementById('idetail').innerText;
document.getElementById('izu').click();
r.zurueck = v.nextElementSibling && v.nextElementSibling.id;
return r;
`;

test('the demo in the real window: the pipe follows the video and the video follows the pipe', { timeout: 150000 }, async () => {
  const r = await fenster.imFenster('innen-fenster', SKRIPT, { ms: 140000 });
  assert.equal(r.fehler, undefined, r.fehler);
  assert.equal(r.linie, 'GL 01');
  assert.equal(r.wirt, 'ivideohost');
  assert.equal(r.sync, '✓ Video und Meter synchronisiert (bestätigt, 5 Zeitanker)');
  // playing: the camera stands where the video is (within a frame or two of playback)
  assert.ok(r.spielt[0] > 1 && Math.abs(r.spielt[0] - r.spielt[1]) < 0.3, JSON.stringify(r.spielt));
  // driving: the video stands at the camera's time, give or take the 0.15 s it may lag
  assert.ok(Math.abs(r.fahrt[1] - r.fahrt[2]) < 0.16, JSON.stringify(r.fahrt));
  // the observation at 8,40 m: the camera 0.35 m before it, the video at its arrival
  assert.ok(Math.abs(r.gewaehlt[0] - 8.05) < 0.006 && r.gewaehlt[1] === 26, JSON.stringify(r.gewaehlt));
  assert.match(r.detail, /8,40 m · BAB Rohrbruch mit Scherbenbildung, Boden sichtbar · Lage 4–8 Uhr\nVideo springt auf 00:26 \(bestätigte Synchronisation\)\.$/);
  assert.equal(r.zurueck, 'vinfo');
});
