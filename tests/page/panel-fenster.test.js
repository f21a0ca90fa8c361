'use strict';
// The side panel and the toolbar in the real window (GTK4 + WebKitGTK under Xvfb): the demo
// project's video loads through the web view's own player, the damage mode shows the line's
// photos in the plan, and a tap opens the large photo view.

const { test } = require('node:test');
const assert = require('node:assert/strict');
const fenster = require('./fenster-hilfe');

// Runs in the page as the body of an async function once the page has loaded.
const SKRIPT = `
${fenster.warteImSkript()}
const pause = (ms) => new Promise((ok) => setTimeout(ok, ms));
await warte(() => window.__rv.state().log.some((z) => z.includes(' 3D: ')), 30000);
await warte(() => window.__rv.state().log.some((z) => z.includes('Video bereit nach')), 30000);
document.querySelector('[data-modus="schaden"]').click();
const sichtbar = () => [...document.querySelectorAll('#sfotos .sfoto')].filter((t) => t.style.display !== 'none');
await warte(() => sichtbar().length > 0 && sichtbar().every((t) => t.querySelector('img').naturalWidth > 0), 15000);
const r = {
  log: window.__rv.state().log,
  filter: [...document.querySelectorAll('#skFilter button')].map((b) => b.textContent),
  bilder: sichtbar().length,
  badges: document.querySelectorAll('#events .skBadge').length,
};
sichtbar()[0].click();
await warte(() => document.getElementById('fgBild').naturalWidth > 0, 10000);
r.foto = document.getElementById('fgText').textContent;
await pause(700);
document.getElementById('fotoGross').click();
r.zu = document.getElementById('fotoGross').hidden;
return r;
`;

test('the demo in the real window: video, damage photos in the plan, the large photo view', { timeout: 120000 }, async () => {
  const r = await fenster.imFenster('fenster', SKRIPT, { ms: 100000 });
  assert.equal(r.fehler, undefined, r.fehler);
  assert.ok(r.log.some((z) => /\] Video bereit nach \d+\.\d\d s: videos\/\S+\.mp4 · \d+,\d MB · Laufzeit \d+,\d min · 640×360$/.test(z)), r.log.join('\n'));
  assert.deepEqual(r.filter.slice(0, 1), ['Alle Feststellungen']);
  assert.ok(r.bilder > 0 && r.badges > 0, JSON.stringify(r));
  assert.match(r.foto, /^\S.* · \d+,\d\d m · [A-Z]{3} · .+ \(1 von \d+\)$/);
  assert.equal(r.zu, true);
});
