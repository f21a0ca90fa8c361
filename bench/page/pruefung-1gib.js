#!/usr/bin/env node
// Integrity check of a project with a 1 GiB entry in app mode (rovena-dienst + Chromium)
// against sha256sum of the same bytes, and against `openssl dgst -sha256`, which uses the CPU's
// SHA instructions and so is this machine's real limit. Prints the throughput ratios (goal
// >= 0.6 of sha256sum) and the page's peak JS heap and array buffer memory during the check
// (goal: one block plus little). It also measures the check's two steps alone (reading the
// blocks, digesting them), whose sum bounds a check that reads and hashes one block after the
// other.
//
//   RV_BUILD=build node bench/page/pruefung-1gib.js [--echt]
//
// Without --echt the entry is a sparse file of zero bytes (no disk, made in a moment);
// with --echt it is 1 GiB of random bytes written to the temp folder. The short mode
// (RV_BENCH_KURZ=1) checks a 64 MiB entry.
'use strict';
const { execSync } = require('node:child_process');
const fs = require('node:fs');
const h = require('../../tests/page/kern-hilfe');
const { jeNachModus } = require('../kurz.js');

const GIB = 1024 * 1048576;
const GROESSE = jeNachModus(GIB, GIB / 16);

async function main() {
  const echt = process.argv.includes('--echt');
  const dateien = { 'project.json': h.projektBeschreibung('Benchmark') };
  const schalter = [];
  if (echt) {
    const roh = h.tmpPfad('gross.bin');
    execSync(`head -c ${GROESSE} /dev/urandom > ${roh}`);
    dateien['gross.bin'] = fs.readFileSync(roh);
  } else {
    schalter.push('--sparse', `gross.bin:${GROESSE / GIB}`);
  }
  const datei = h.packe(dateien, schalter);
  const dienst = await h.starteDienst(datei);
  const idx = await (await fetch(dienst.adresse + 'rv/index')).json();
  const e = idx.eintraege['gross.bin'];

  // anchor: sha256sum of the entry's bytes, read from the same file
  let t = process.hrtime.bigint();
  execSync(`dd if=${datei} bs=8M iflag=skip_bytes,count_bytes skip=${e.offset} count=${e.groesse} status=none | sha256sum`);
  const anker = Number(process.hrtime.bigint() - t) / 1e9;
  t = process.hrtime.bigint();
  execSync(`dd if=${datei} bs=8M iflag=skip_bytes,count_bytes skip=${e.offset} count=${e.groesse} status=none | openssl dgst -sha256`);
  const openssl = Number(process.hrtime.bigint() - t) / 1e9;

  // context: the same 8 MiB ranges fetched by curl from the same endpoint and hashed
  t = process.hrtime.bigint();
  const adresse = dienst.adresse + 'rv/e/gross.bin';
  execSync(`for a in $(seq 0 ${8 * 1048576} ${e.groesse - 1}); do `
    + `curl -s -H "Range: bytes=$a-$((a + ${8 * 1048576 - 1}))" ${adresse}; done | sha256sum`, { shell: '/bin/bash' });
  const curl = Number(process.hrtime.bigint() - t) / 1e9;

  const browser = await h.starteBrowser();
  const page = await h.neueSeite(browser, dienst.adresse + '#app');
  await h.warteAufZeile(page, /\] Quelle: /, 0);
  const cdp = await page.context().newCDPSession(page);
  let spitzeHeap = 0;
  let spitzePuffer = 0;
  let messen = true;
  const messung = (async () => {
    while (messen) {
      const u = await cdp.send('Runtime.getHeapUsage');
      spitzeHeap = Math.max(spitzeHeap, u.usedSize);
      if (u.backingStorageSize !== undefined) spitzePuffer = Math.max(spitzePuffer, u.backingStorageSize);
      await new Promise((ok) => setTimeout(ok, 25));
    }
  })();
  t = process.hrtime.bigint();
  const fehler = await page.evaluate(() => window.__rv.verify());
  const seite = Number(process.hrtime.bigint() - t) / 1e9;
  messen = false;
  await messung;

  // The check reads a block, then hashes it, then reads the next: its bound is set by the
  // two steps measured alone, in the same page.
  const teile = await page.evaluate(async ({ groesse }) => {
    const { sha256hex } = window.__rv.kern.pruefung;
    const BS = 8 * 1048576;
    let puffer = new Uint8Array(BS);
    let t0 = performance.now();
    for (let a = 0; a < groesse; a += BS) puffer = await RV.range('gross.bin', a, Math.min(groesse, a + BS), puffer);
    const lesen = (performance.now() - t0) / 1000;
    t0 = performance.now();
    for (let a = 0; a < groesse; a += BS) await sha256hex(puffer);
    const hashen = (performance.now() - t0) / 1000;
    t0 = performance.now();
    const klein = puffer.subarray(0, 65536);
    for (let i = 0; i < 1024; i++) await sha256hex(klein);
    const klein_s = (performance.now() - t0) / 1000;
    return { lesen, hashen, klein: 64 / klein_s };
  }, { groesse: e.groesse });
  await browser.close();
  dienst.stop();

  const mbs = (s) => (GROESSE / 1048576 / s).toFixed(0) + ' MB/s';
  if (fehler.length) throw new Error('Prüfung meldet: ' + fehler.join('; '));
  console.log(`Eintrag: ${GROESSE / 1048576} MiB ${echt ? 'Zufallsdaten' : 'Nullbytes (sparse)'}, Blockgröße 8 MiB, Befund: ${fehler.length ? fehler.join('; ') : 'unversehrt'}`);
  console.log(`sha256sum:        ${anker.toFixed(2)} s  (${mbs(anker)})`);
  console.log(`openssl dgst -sha256 (SHA-Befehle der CPU): ${openssl.toFixed(2)} s  (${mbs(openssl)})`);
  console.log(`curl, 8-MiB-Bereiche über den Lesedienst: ${curl.toFixed(2)} s  (${mbs(curl)})`);
  console.log(`Seite (App-Modus): ${seite.toFixed(2)} s  (${mbs(seite)})`);
  console.log(`Verhältnis Durchsatz Seite/sha256sum: ${(anker / seite).toFixed(2)}  (Ziel >= 0,6)`);
  console.log(`Verhältnis Durchsatz Seite/openssl: ${(openssl / seite).toFixed(2)}  (die Grenze der Maschine)`);
  console.log(`  davon allein: Lesen der Blöcke ${teile.lesen.toFixed(2)} s (${mbs(teile.lesen)}), `
    + `crypto.subtle.digest je 8 MiB ${teile.hashen.toFixed(2)} s (${mbs(teile.hashen)}; je 64 KiB ${teile.klein.toFixed(0)} MB/s)`);
  const grenze = teile.lesen + teile.hashen;
  console.log(`  Obergrenze beim Lesen und Hashen nacheinander: ${grenze.toFixed(2)} s (${mbs(grenze)}), `
    + `Verhältnis zu sha256sum höchstens ${(anker / grenze).toFixed(2)}`);
  console.log(`Spitze JS-Heap: ${(spitzeHeap / 1048576).toFixed(1)} MiB, Spitze ArrayBuffer-Speicher: `
    + (spitzePuffer ? (spitzePuffer / 1048576).toFixed(1) + ' MiB' : 'nicht gemeldet') + '  (Ziel: ein Block = 8 MiB plus wenig)');
}

main().catch((e) => { console.error(e); process.exit(1); });
