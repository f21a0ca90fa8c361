'use strict';
// Accessibility in the real window (GTK4 + WebKitGTK under Xvfb): axe-core, run inside the
// web view on the demo project, finds nothing "serious" or "critical" with the page as it
// opens, with the table of all observations and with measuring switched on.

const { test } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const fenster = require('./fenster-hilfe');

const AXE = fs.readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8');

// Runs in the page as the body of an async function once the page has loaded.
const SKRIPT = AXE + `
${fenster.warteImSkript()}
await warte(() => window.__rv.state().log.some((z) => z.includes(' 3D: ')), 30000);
const schwere = async () => (await window.axe.run(document, { resultTypes: ['violations'] })).violations
  .filter((v) => v.impact === 'serious' || v.impact === 'critical')
  .map((v) => v.id + ': ' + v.nodes.map((n) => n.target.join(' ')).join(', '));
const r = { version: window.axe.version };
r.start = await schwere();
document.getElementById('fstBtn').click();
await warte(() => document.querySelectorAll('#fstListe .fstZeile').length > 0, 10000);
r.tabelle = await schwere();
document.querySelector('#fstTafel .fstZu').click();
document.getElementById('messBtn').click();
r.messen = await schwere();
return r;
`;

test('axe-core in the real window finds nothing serious or critical', { timeout: 120000 }, async () => {
  const r = await fenster.imFenster('zugang-fenster', SKRIPT, { ms: 100000 });
  assert.equal(r.fehler, undefined, r.fehler);
  assert.equal(r.version, require('axe-core/package.json').version);
  assert.deepEqual({ start: r.start, tabelle: r.tabelle, messen: r.messen }, { start: [], tabelle: [], messen: [] });
});
