'use strict';
// The rehabilitation preview in the real window (GTK4 + WebKitGTK under Xvfb) on the demo
// project: the connection of GL 01 played alone with the five measures before it done, stepped
// through the milling robot's work steps, played on to the end.

const { test } = require('node:test');
const assert = require('node:assert/strict');
const fenster = require('./fenster-hilfe');

// Runs in the page as the body of an async function once the page has loaded. RV_TEST_HALT
// (milliseconds) keeps each state on screen for screenshots taken from outside. A frame
// advances the preview by at most 0.1 s, so on a busy machine it plays slower: long waits.
const SKRIPT = (halt) => `
${fenster.warteImSkript(50)}
const pause = (ms) => new Promise((ok) => setTimeout(ok, ms));
const I = window.__rvInnen;
const e = (id) => document.getElementById(id);
await warte(() => P && P.leitungen, 40000);
selectLine(P.leitungen.findIndex((l) => l.id === 'GL 01'));
e('innenBtn').click();
await warte(() => I.zustand().bilder > 0, 20000);
const r = { optionen: [...e('swahl').options].map((o) => o.textContent), schritte: [] };
const bild = async () => {
  const n = I.zustand().bilder;
  I.setzeMeter(I.zustand().m);
  await warte(() => I.zustand().bilder > n, 10000);
  const s = I.san();
  r.schritte.push({ p: s.fortschritt.map((x) => x.p), text: s.text, bewegt: s.bewegteEcken, sitzend: s.sitzendeEcken, m: I.zustand().m });
  await pause(${halt});
};
e('snach').click();
await bild();
e('swahl').value = 'm6';
e('seine').click();
e('spause').click();
await bild();
for (let i = 0; i < 2; i++) {
  e('sschritt').click();
  await bild();
}
// milling: let it run a moment
e('spause').click();
await warte(() => I.san().fortschritt[5].p > 0.6, 90000);
e('spause').click();
await bild();
e('spause').click();
await warte(() => I.san().modus === 'nachher', 90000);
await bild();
r.caption = e('isan').innerText;
return r;
`;

test('the demo in the real window: the milling robot reopens the connection of GL 01', { timeout: 280000 }, async () => {
  const r = await fenster.imFenster('vorschau-fenster', SKRIPT(Number(process.env.RV_TEST_HALT) || 0), { ms: 270000 });
  assert.equal(r.fehler, undefined, r.fehler);
  assert.deepEqual(r.optionen.slice(0, 3), ['1. Leitung vorbereiten gesamte Leitung (0,00–10,85 m)', '2. Fräsarbeiten bei 8,40 m', '3. Kurzliner 1,05–1,65 m']);
  const [nachher, start, ausrichten, fraesBeginn, fraesen, fertig] = r.schritte;
  assert.deepEqual(nachher.p, [1, 1, 1, 1, 1, 1, 1]);
  assert.ok(nachher.sitzend > 0 && nachher.bewegt === 0, JSON.stringify(nachher));
  assert.deepEqual(start.p, [1, 1, 1, 1, 1, 0, 0]);
  assert.equal(start.text, 'Maßnahme 6 von 7 · Abzweig öffnen / erhalten bei 4,20 m: Fräsroboter fährt zum Anschluss');
  assert.ok(start.bewegt > 0 && start.sitzend > 0, JSON.stringify(start));
  assert.match(ausrichten.text, /: Fräskopf wird ausgerichtet \(2 Uhr\)$/);
  // the short and bend liners lie elsewhere: at 4.20 m the robot mills the bare pipe
  assert.equal(fraesBeginn.p[5], 0.4);
  assert.match(fraesen.text, /: Der Anschluss wird nachgefräst \(an dieser Stelle liegt kein Liner\)$/);
  assert.ok(fraesen.p[5] > 0.6 && fraesen.p[5] < 0.85, JSON.stringify(fraesen));
  assert.deepEqual(fertig.p, [1, 1, 1, 1, 1, 1, 0]);
  assert.equal(fertig.bewegt, 0);
  assert.equal(r.caption, 'Fertig – so sieht die Leitung nach der Sanierung aus.\nSchematische Darstellung – keine Ausführungsplanung');
  // the camera stood still before the connection while the robot worked
  assert.ok(start.m < 4.2 - 0.18 && start.m === fraesen.m, JSON.stringify([start.m, fraesen.m]));
});
