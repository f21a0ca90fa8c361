// Window benchmark of the plan: what bounds a frame in the real window (WebKitGTK under Xvfb,
// drawn by Mesa's software GL), the same cases as plan-bench.js grenzen measures in headless
// Chromium: the site with 20,000 observations on one line, with and without its balls, in a
// small and the laid-out canvas. Runs itself under xvfb-run and dbus-run-session.
//
//   node bench/plan/plan-fenster.js [BUILD_DIR]   (default: build/)
'use strict';
const { spawn } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const BUILD = path.resolve(process.argv[2] || process.env.RV_BUILD || path.join(__dirname, '..', '..', 'build'));
process.env.RV_BUILD = BUILD;
const h = require('../../tests/page/plan-hilfe.js');
const { vieleAufEinerLinie } = require('./projekte.js');

async function main() {
  const ordner = fs.mkdtempSync(path.join(os.tmpdir(), 'rv-plan-fenster-'));
  const ergebnis = path.join(ordner, 'ergebnis.json');
  const datei = h.packe(vieleAufEinerLinie(), 'fenster');
  const env = { ...process.env, HOME: ordner, RV_TEST_ERGEBNIS: ergebnis, RV_TEST_SKRIPT: path.join(__dirname, 'plan-fenster-seite.js') };
  const viewer = spawn('xvfb-run', ['-a', '-s', '-screen 0 1600x1000x24', 'dbus-run-session', '--',
    path.join(BUILD, 'rovena-viewer'), '--automatisierung', datei], { env, cwd: ordner, stdio: 'ignore', detached: true });
  try {
    const ende = Date.now() + 600000;
    while (!fs.existsSync(ergebnis) && Date.now() < ende) await new Promise((r) => setTimeout(r, 200));
    const e = JSON.parse(fs.readFileSync(ergebnis, 'utf8'));
    if (e.fehler || !e.faelle) throw new Error('Fenster: ' + JSON.stringify(e));
    console.log(`Fenster (WebKitGTK, Xvfb, ${e.renderer}): 1 Leitung mit 20000 Feststellungen; Last ${os.loadavg()[0].toFixed(1)} auf ${os.cpus().length} Kernen`);
    const f = Object.fromEntries(e.faelle.map((x) => [x.fall, x]));
    for (const x of e.faelle) {
      console.log(`Frame ${x.fall.padEnd(14)} Wandzeit ${x.ms.toFixed(1).padStart(8)} ms, ${x.ecken} Eckpunkte, ${x.w}×${x.h} Pixel · ${(1000 / x.ms).toFixed(1)} Frames/s`);
    }
    const jeEcke = (f.schadenklein.ms - f.bestandklein.ms) / (f.schadenklein.ecken - f.bestandklein.ecken) * 1000;
    const jePixel = (f.schadengross.ms - f.schadenklein.ms) / (f.schadengross.w * f.schadengross.h - f.schadenklein.w * f.schadenklein.h) * 1e6;
    console.log(`je Eckpunkt ${jeEcke.toFixed(3)} µs (Schäden gegen Bestand im kleinen Bild); je Bildpixel ${jePixel.toFixed(1)} ns (Schäden, groß gegen klein); Ziel 33,3 ms je Frame`);
  } finally {
    try { process.kill(-viewer.pid, 'SIGTERM'); } catch { /* already gone */ }
    fs.rmSync(ordner, { recursive: true, force: true });
  }
}

main().catch((e) => { console.error(e); process.exit(1); });
