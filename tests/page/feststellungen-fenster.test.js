'use strict';
// The table of all observations and measuring in the real window (GTK4 + WebKitGTK under
// Xvfb) on the demo project: the table opens, a row of a line with a suggested
// synchronisation jumps the web view's own player, and two taps on the plan draw a measure.

const { test } = require('node:test');
const assert = require('node:assert/strict');
const fenster = require('./fenster-hilfe');

// Runs in the page as the body of an async function once the page has loaded.
const SKRIPT = `
${fenster.warteImSkript()}
await warte(() => window.__rv.state().log.some((z) => z.includes(' 3D: ')), 30000);
const r = {};
document.getElementById('fstBtn').click();
await warte(() => document.querySelectorAll('#fstListe .fstZeile').length > 0, 10000);
r.anzahl = document.getElementById('fstAnzahl').textContent;
const suche = document.getElementById('fstSuche');
suche.value = 'GL 02';
suche.dispatchEvent(new Event('input'));
const zeile = [...document.querySelectorAll('#fstListe .fstZeile')].find((z) => z.lastElementChild.textContent.includes('▶'));
r.zeile = zeile.textContent;
zeile.click();
const video = document.getElementById('video');
await warte(() => video.currentTime > 0.5 && !video.seeking, 20000);
const l = window.__rv.state().P.leitungen[window.__rv.state().sel];
r.leitung = l.id;
r.zeit = video.currentTime;
r.soll = l.feststellungen[Number(document.querySelector('#events .evText.sel').dataset.e)].xmlZeitSek;
r.offen = window.__rvFeststellungen.offen();
document.getElementById('fstTafel').querySelector('.fstZu').click();
video.pause();
document.getElementById('tTop').click();
document.getElementById('messBtn').click();
const frames = window.__rv.state().frames;
await warte(() => window.__rv.state().frames > frames, 5000);
const c = document.getElementById('gl');
const tippe = (p) => {
  const b = c.getBoundingClientRect();
  const [x, y] = project(p);
  const o = { pointerId: 7, bubbles: true, clientX: b.left + x * b.width / c.width, clientY: b.top + y * b.height / c.height, buttons: 1 };
  c.dispatchEvent(new PointerEvent('pointerdown', o));
  c.dispatchEvent(new PointerEvent('pointerup', { ...o, buttons: 0 }));
};
const P = window.__rv.state().P;
tippe(P.schaechte[0].mitte);
tippe(P.schaechte[2].mitte);
await warte(() => document.querySelectorAll('#messSchicht circle').length === 2, 5000);
r.messen = window.__rvMessen.zustand();
r.info = document.getElementById('messInfo').textContent;
return r;
`;

test('the observation table and measuring in the real window', { timeout: 120000 }, async () => {
  const r = await fenster.imFenster('fst-fenster', SKRIPT, { ms: 100000 });
  assert.equal(r.fehler, undefined, r.fehler);
  assert.match(r.anzahl, /^\d+ von \d+ Feststellungen$/);
  assert.equal(r.leitung, 'GL 02');
  assert.equal(r.offen, true);
  // the jump starts playback, so the video may have run on a little
  assert.ok(r.zeit >= r.soll - 0.1 && r.zeit < r.soll + 3, JSON.stringify(r));
  assert.deepEqual(r.messen.punkte.map((t) => t.art + ' ' + t.name), ['schacht S1', 'schacht S3']);
  assert.deepEqual([r.messen.kreise, r.messen.linien], [2, 1]);
  assert.equal(r.messen.ergebnis[0], 'Abstand 16,10 m');
  assert.match(r.info, /Schacht S1 → Schacht S3.*Abstand 16,10 m/);
});
