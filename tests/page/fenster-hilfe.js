'use strict';
// The real window (GTK4 + WebKitGTK under Xvfb, with a session bus of its own) in its test
// automation mode, for the page tests that must also hold in the web view users have.

const assert = require('node:assert/strict');
const { spawn } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');

const { BUILD } = require('./gemeinsam');
const { neuerOrdner } = require('./panel-hilfe');

// The page-side helper the window scripts poll with: `warte(f, ms)` resolves with the first true
// value of f(), asked every `takt` ms, and fails after ms.
function warteImSkript(takt = 100) {
  return `const warte = (f, ms) => new Promise((ok, nein) => {
  const t0 = Date.now();
  const i = setInterval(() => {
    let r = false;
    try { r = f(); } catch (e) { r = false; }
    if (r) { clearInterval(i); ok(r); } else if (Date.now() - t0 > ms) { clearInterval(i); nein(new Error('Zeitüberschreitung')); }
  }, ${takt});
});
`;
}

// Opens `projekt` in the window, runs `skript` in its page as the body of an async function once
// the page has loaded (RV_TEST_SKRIPT), and gives back the script's JSON result (RV_TEST_ERGEBNIS);
// the window's processes end then. No result within `ms` fails the test.
async function imFenster(name, skript, { projekt = path.join(BUILD, 'demo.rv3d'), ms = 100000 } = {}) {
  const ordner = neuerOrdner(name);
  const datei = path.join(ordner, 'skript.js');
  const ergebnis = path.join(ordner, 'ergebnis.json');
  fs.writeFileSync(datei, skript);
  const p = spawn('xvfb-run', ['-a', '-s', '-screen 0 1400x900x24', 'dbus-run-session', '--',
    path.join(BUILD, 'rovena-viewer'), '--automatisierung', projekt], {
    detached: true, stdio: 'ignore',
    env: { ...process.env, RV_TEST_SKRIPT: datei, RV_TEST_ERGEBNIS: ergebnis },
  });
  try {
    const t0 = Date.now();
    while (!fs.existsSync(ergebnis) || fs.statSync(ergebnis).size === 0) {
      assert.ok(Date.now() - t0 < ms, 'kein Ergebnis aus dem Fenster');
      await new Promise((ok) => setTimeout(ok, 250));
    }
    return JSON.parse(fs.readFileSync(ergebnis, 'utf8'));
  } finally {
    try { process.kill(-p.pid); } catch (e) { /* already gone */ }
  }
}

module.exports = { imFenster, warteImSkript };
