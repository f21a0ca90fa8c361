'use strict';
// Accessibility in the real window (GTK4 + WebKitGTK under Xvfb): axe-core, run inside the
// web view on the demo project, finds nothing "serious" or "critical" with the page as it
// opens, with the table of all observations and with measuring switched on.

const { test } = require('node:test');
const assert = require('node:assert/strict');
const { spawn } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const h = require('./panel-hilfe');

const AXE = fs.readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8');

// Runs in the page as the body of an async function once the page has loaded.
const SKRIPT = AXE + `
const warte = (f, ms) => new Promise((ok, nein) => {
  const t0 = Date.now();
  const i = setInterval(() => {
    let r = false;
    try { r = f(); } catch (e) { r = false; }
    if (r) { clearInterval(i); ok(r); } else if (Date.now() - t0 > ms) { clearInterval(i); nein(new Error('Zeitüberschreitung')); }
  }, 100);
});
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
  const ordner = h.neuerOrdner('zugang-fenster');
  const skript = path.join(ordner, 'skript.js');
  const ergebnis = path.join(ordner, 'ergebnis.json');
  fs.writeFileSync(skript, SKRIPT);
  const p = spawn('xvfb-run', ['-a', '-s', '-screen 0 1400x900x24', 'dbus-run-session', '--',
    path.join(h.BUILD, 'rovena-viewer'), '--automatisierung', path.join(h.BUILD, 'demo.rv3d')], {
    detached: true, stdio: 'ignore',
    env: { ...process.env, RV_TEST_SKRIPT: skript, RV_TEST_ERGEBNIS: ergebnis },
  });
  try {
    const t0 = Date.now();
    while (!fs.existsSync(ergebnis) || fs.statSync(ergebnis).size === 0) {
      assert.ok(Date.now() - t0 < 100000, 'kein Ergebnis aus dem Fenster');
      await new Promise((ok) => setTimeout(ok, 250));
    }
    const r = JSON.parse(fs.readFileSync(ergebnis, 'utf8'));
    assert.equal(r.fehler, undefined, r.fehler);
    assert.equal(r.version, require('axe-core/package.json').version);
    assert.deepEqual({ start: r.start, tabelle: r.tabelle, messen: r.messen }, { start: [], tabelle: [], messen: [] });
  } finally {
    try { process.kill(-p.pid); } catch (e) { /* already gone */ }
  }
});
