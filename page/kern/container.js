// Reads the table of a picked .rv3d file (a ZIP or ZIP64 container with stored entries)
// from a few slices of the file; nothing is unpacked and media is never read.

import { fehlerText } from './hilfen.js';
import { ZIP_FEHLER } from './zip-fehler.js';

const SIG_ENDE = 0x06054b50;
const SIG_Z64_ZEIGER = 0x07064b50;
const SIG_Z64_ENDE = 0x06064b50;
const SIG_VERZEICHNIS = 0x02014b50;
const SIG_LOKAL = 0x04034b50;
const ZIP_SUCHFENSTER = 65578; // longest comment + end record + ZIP64 locator
const VOLL32 = 0xFFFFFFFF;

export async function liesScheibe(file, a, b) {
  try {
    return new DataView(await file.slice(a, b).arrayBuffer());
  } catch (e) {
    throw new Error('Projektdatei kann nicht gelesen werden: ' + fehlerText(e));
  }
}

function u16(dv, p) { return dv.getUint16(p, true); }
function u32(dv, p) { return p + 4 <= dv.byteLength ? dv.getUint32(p, true) : -1; }
function u64(dv, p) { return Number(dv.getBigUint64(p, true)); }

// Steps 1 to 5: end record, optional ZIP64 record, where the directory lies.
async function findeVerzeichnis(file) {
  const S = file.size;
  const T = Math.min(S, ZIP_SUCHFENSTER);
  const tail = await liesScheibe(file, S - T, S);
  let e = -1;
  for (let i = T - 22; i >= 0; i--) {
    if (tail.getUint32(i, true) === SIG_ENDE) { e = i; break; }
  }
  if (e < 0) throw new Error(ZIP_FEHLER.ohneEnde);
  let anzahl = u16(tail, e + 10);
  let groesse = tail.getUint32(e + 12, true);
  let offset = tail.getUint32(e + 16, true);
  let zip64 = false;
  if (e >= 20 && tail.getUint32(e - 20, true) === SIG_Z64_ZEIGER) {
    const wo = u64(tail, e - 20 + 8);
    const rec = await liesScheibe(file, wo, wo + 56);
    if (rec.byteLength < 56 || rec.getUint32(0, true) !== SIG_Z64_ENDE) throw new Error(ZIP_FEHLER.zip64);
    anzahl = u64(rec, 32);
    groesse = u64(rec, 40);
    offset = u64(rec, 48);
    zip64 = true;
  }
  if (offset + groesse > S) throw new Error(ZIP_FEHLER.abgeschnitten);
  return { anzahl, groesse, offset, zip64 };
}

// The ZIP64 extended information replaces the 32-bit fields that hold 0xFFFFFFFF,
// in the order size, compressed size, local header offset.
function wendeZip64An(dv, von, bis, k) {
  let p = von;
  while (bis - p >= 4) {
    const id = u16(dv, p);
    const len = u16(dv, p + 2);
    const daten = p + 4;
    const ende = Math.min(daten + len, bis);
    if (id === 0x0001) {
      let q = daten;
      const nimm = () => { if (q + 8 > ende) return null; const v = u64(dv, q); q += 8; return v; };
      if (k.size === VOLL32) { const v = nimm(); if (v !== null) k.size = v; }
      if (k.csize === VOLL32) { const v = nimm(); if (v !== null) k.csize = v; }
      if (k.lho === VOLL32) { const v = nimm(); if (v !== null) k.lho = v; }
    }
    p = daten + len;
  }
}

// Step 6: every central directory header, in directory order.
function leseKoepfe(dir, anzahl) {
  const dec = new TextDecoder('utf-8');
  const koepfe = [];
  let p = 0;
  for (let k = 0; k < anzahl; k++) {
    if (p + 46 > dir.byteLength || dir.getUint32(p, true) !== SIG_VERZEICHNIS) {
      throw new Error(ZIP_FEHLER.verzeichnis);
    }
    const n = u16(dir, p + 28), x = u16(dir, p + 30), c = u16(dir, p + 32);
    if (p + 46 + n + x + c > dir.byteLength) throw new Error(ZIP_FEHLER.verzeichnis);
    const kopf = {
      name: dec.decode(new Uint8Array(dir.buffer, dir.byteOffset + p + 46, n)),
      method: u16(dir, p + 10),
      csize: dir.getUint32(p + 20, true),
      size: dir.getUint32(p + 24, true),
      lho: dir.getUint32(p + 42, true),
    };
    wendeZip64An(dir, p + 46 + n, p + 46 + n + x, kopf);
    koepfe.push(kopf);
    p += 46 + n + x + c;
  }
  return koepfe;
}

// Step 7: one 30-byte local header per entry. Read a few at a time, judged in
// directory order so that the first fault in the file is the one reported.
async function leseLokaleKoepfe(file, koepfe) {
  const S = file.size;
  const STUECK = 32;
  for (let i = 0; i < koepfe.length; i += STUECK) {
    const teil = koepfe.slice(i, i + STUECK);
    const lokal = await Promise.all(teil.map((k) => liesScheibe(file, k.lho, k.lho + 30)));
    teil.forEach((k, j) => {
      const dv = lokal[j];
      if (dv.byteLength < 30 || dv.getUint32(0, true) !== SIG_LOKAL) throw new Error(ZIP_FEHLER.kopf(k.name));
      k.offset = k.lho + 30 + u16(dv, 26) + u16(dv, 28);
      if (k.method !== 0) throw new Error(ZIP_FEHLER.kompression(k.name));
      if (k.offset + k.size > S) throw new Error(ZIP_FEHLER.ueberEnde(k.name));
    });
  }
}

// The entry table of a picked file: {entries, zip64}. A later header with the same
// name wins. The table has no prototype, so any entry name is just a key.
export async function liesInhaltsverzeichnis(file) {
  const v = await findeVerzeichnis(file);
  const dir = await liesScheibe(file, v.offset, v.offset + v.groesse);
  const koepfe = leseKoepfe(dir, v.anzahl);
  await leseLokaleKoepfe(file, koepfe);
  const entries = Object.create(null);
  for (const k of koepfe) {
    entries[k.name] = { name: k.name, method: k.method, size: k.size, lho: k.lho, offset: k.offset };
  }
  return { entries, zip64: v.zip64 };
}
