// Window benchmark of the plan, in the real window (WebKitGTK under Xvfb, drawn by Mesa's
// software GL), each figure against its goal:
// - frames of the site with 20,000 observations on one line as the camera turns, with and
//   without its balls, in a small and the laid-out canvas (what bounds a frame: the same
//   cases as plan-bench.js grenzen measures in headless Chromium);
// - selecting a line among 500 in the whole view, up to the frame drawn;
// - the start: from the launch to the demo's plan drawn, with the page's own part (from its
//   first byte to DOMContentLoaded) and the scripts it loads.
// Runs the window under xvfb-run and dbus-run-session. RV_BENCH_KURZ=1: small sites, one round.
//
//   node bench/plan/plan-fenster.js [BUILD_DIR] [frames|auswahl|start ...]   (default: build/, all)
'use strict';
const { spawn } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const ordnerArg = process.argv.slice(2).find((a) => !['frames', 'auswahl', 'start'].includes(a));
const BUILD = path.resolve(ordnerArg || process.env.RV_BUILD || path.join(__dirname, '..', '..', 'build'));
process.env.RV_BUILD = BUILD;
const h = require('../../tests/page/plan-hilfe.js');
const { projekt, vieleAufEinerLinie } = require('./projekte.js');
const { KURZ, jeNachModus } = require('../kurz.js');

// When the viewer's own process started (ms since the epoch, to the kernel's 10 ms ticks): the
// launch without Xvfb and the session bus that the benchmark starts around it.
function viewerStart(gruppe) {
  // the boot time in ms (/proc/stat's btime is whole seconds only)
  const btime = (Date.now() - Number(fs.readFileSync('/proc/uptime', 'utf8').split(' ')[0]) * 1000) / 1000;
  for (const pid of fs.readdirSync('/proc').filter((x) => /^\d+$/.test(x))) {
    try {
      const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
      const name = /\((.*)\)/.exec(stat)[1];
      const felder = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      // after the name: state, ppid, pgrp, …; starttime is field 22 of the whole line
      if (name === 'rovena-viewer' && Number(felder[2]) === gruppe) return btime * 1000 + Number(felder[19]) * 10;
    } catch { /* gone meanwhile */ }
  }
  return null;
}

const last = () => `Last ${os.loadavg()[0].toFixed(1)} auf ${os.cpus().length} Kernen`;

// Launches the window with a project and a page script; yields the script's result and the
// launch time (ms since the epoch, as the page's performance.timeOrigin counts).
// One home folder for all launches, as a user's: the caches there (GStreamer's plugin registry,
// which the page's codec check builds on the first launch) serve every launch after the first.
const heim = fs.mkdtempSync(path.join(os.tmpdir(), 'rv-plan-fenster-heim-'));
process.on('exit', () => { try { fs.rmSync(heim, { recursive: true, force: true }); } catch { /* a mount left */ } });

async function imFenster(datei, skript, vorspann = '') {
  const ordner = fs.mkdtempSync(path.join(os.tmpdir(), 'rv-plan-fenster-'));
  const ergebnis = path.join(ordner, 'ergebnis.json');
  let text = vorspann + fs.readFileSync(skript, 'utf8');
  if (KURZ) text = 'window.__planFensterRunden = 1;\n' + text;
  fs.writeFileSync(path.join(ordner, 'skript.js'), text);
  const env = { ...process.env, HOME: heim, RV_TEST_ERGEBNIS: ergebnis, RV_TEST_SKRIPT: path.join(ordner, 'skript.js') };
  const gestartet = Date.now();
  const viewer = spawn('xvfb-run', ['-a', '-s', '-screen 0 1600x1000x24', 'dbus-run-session', '--',
    path.join(BUILD, 'rovena-viewer'), '--automatisierung', datei], { env, cwd: ordner, stdio: 'ignore', detached: true });
  try {
    const ende = Date.now() + 600000;
    while (!fs.existsSync(ergebnis) && Date.now() < ende) await new Promise((r) => setTimeout(r, 100));
    const e = JSON.parse(fs.readFileSync(ergebnis, 'utf8'));
    if (!e || e.fehler) throw new Error('Fenster: ' + JSON.stringify(e));
    return { e, gestartet, viewer: viewerStart(viewer.pid) };
  } finally {
    const weg = new Promise((r) => { if (viewer.exitCode !== null) r(); else viewer.once('exit', r); });
    try { process.kill(-viewer.pid, 'SIGTERM'); } catch { /* already gone */ }
    await Promise.race([weg, new Promise((r) => setTimeout(r, 5000))]);
    // the session's document portal may still hold its mount in the home folder a moment
    for (let i = 0; i < 20; i++) {
      try { fs.rmSync(ordner, { recursive: true, force: true }); break; } catch { await new Promise((r) => setTimeout(r, 250)); }
    }
  }
}

function zielZeile(name, wert, ziel, einheit = 'ms') {
  return `${name.padEnd(34)} ${wert.toFixed(1).padStart(8)} ${einheit} · Ziel ${ziel} ${einheit} · Verhältnis ${(wert / ziel).toFixed(2)}`;
}

async function frames() {
  const { e } = await imFenster(h.packe(vieleAufEinerLinie(jeNachModus(20000, 500)), 'fenster'), path.join(__dirname, 'plan-fenster-seite.js'));
  console.log(`Fenster (WebKitGTK, Xvfb, ${e.renderer}): 1 Leitung mit ${jeNachModus(20000, 500)} Feststellungen; ${last()}`);
  const f = Object.fromEntries(e.faelle.map((x) => [x.fall, x]));
  for (const x of e.faelle) {
    console.log(`Frame ${x.fall.padEnd(14)} Wandzeit ${x.ms.toFixed(1).padStart(8)} ms, ${x.ecken} Eckpunkte gezeichnet, ${x.w}×${x.h} Pixel · ${(1000 / x.ms).toFixed(1)} Frames/s`);
  }
  const jeEcke = (f.schadenklein.ms - f.bestandklein.ms) / Math.max(1, f.schadenklein.ecken - f.bestandklein.ecken) * 1000;
  const jePixel = (f.schadengross.ms - f.schadenklein.ms) / (f.schadengross.w * f.schadengross.h - f.schadenklein.w * f.schadenklein.h) * 1e6;
  console.log(`je Eckpunkt ${jeEcke.toFixed(3)} µs (Schäden gegen Bestand im kleinen Bild); je Bildpixel ${jePixel.toFixed(1)} ns (Schäden, groß gegen klein)`);
  for (const [fall, was] of [['schadengross', 'ganz'], ['schadennah', 'nah']]) {
    console.log(zielZeile(`Frame dreht, Schäden ${was} ${(1000 / f[fall].ms).toFixed(1)}/s`, f[fall].ms, Number((1000 / 15).toFixed(1))) + ' (15 Frames/s)');
  }
}

async function auswahl() {
  const { e } = await imFenster(h.packe(projekt(jeNachModus(500, 30)), 'fenster-gross'), path.join(__dirname, 'plan-fenster-start.js'),
    'window.__planFensterAuswahl = true;\n');
  const a = e.auswahl;
  console.log(`Fenster: ${jeNachModus(500, 30)} Leitungen, ganze Ansicht (Bestand), ${a.ecken} Eckpunkte gezeichnet, ${(a.gpu / 1048576).toFixed(1)} MB auf der GPU; ${last()}`);
  console.log(zielZeile('Leitung wählen bis Frame', a.ms, 100));
}

// The start, a few launches of the demo (or a small project) after one that fills the caches,
// their median.
async function start() {
  const demo = path.join(BUILD, 'demo.rv3d');
  const datei = fs.existsSync(demo) ? demo : h.packe(projekt(10), 'fenster-start');
  await imFenster(datei, path.join(__dirname, 'plan-fenster-start.js'));
  const laeufe = [];
  for (let i = 0; i < jeNachModus(5, 1); i++) {
    const { e, gestartet, viewer } = await imFenster(datei, path.join(__dirname, 'plan-fenster-start.js'));
    const ab = viewer || gestartet;
    laeufe.push({ ...e.start, bisPlan: e.start.zeitNull + e.start.ersterFrame - ab, bisSeite: e.start.zeitNull - ab, umgebung: ab - gestartet });
  }
  laeufe.sort((a, b) => a.bisPlan - b.bisPlan);
  const m = laeufe[Math.floor(laeufe.length / 2)];
  console.log(`Start des Fensters mit ${path.basename(datei)} (Median von ${laeufe.length}); ${last()}`);
  console.log(`  Xvfb und Sitzungsbus ${m.umgebung.toFixed(0)} ms vor dem Programm; Programmstart bis Seitenaufruf ${m.bisSeite.toFixed(0)} ms; Seite: erstes Byte ${m.antwort.toFixed(0)} ms, DOMContentLoaded ${m.geparst.toFixed(0)} ms, ` +
    `load ${m.geladen.toFixed(0)} ms, erster Plan-Frame ${m.ersterFrame.toFixed(0)} ms nach dem Seitenaufruf`);
  console.log('  Schritte der Seite: ' + m.marken.map(([n, t]) => `${n.slice(3)} ${t.toFixed(0)}`).join(', ') + ' ms');
  for (const s of m.skripte) console.log(`  Skript ${s.name.padEnd(18)} ${s.ms.toFixed(0).padStart(5)} ms geladen, ${s.bytes} Bytes`);
  console.log(zielZeile('Programmstart bis Plan gezeichnet', m.bisPlan, 600));
}

// node plan-fenster.js [BUILD_DIR] [frames|auswahl|start ...]: only those cases
(async () => {
  const faelle = { frames, auswahl, start };
  const gewaehlt = process.argv.slice(2).filter((a) => faelle[a]);
  for (const f of gewaehlt.length ? gewaehlt : Object.keys(faelle)) await faelle[f]();
})().catch((e) => { console.error(e); process.exit(1); });
