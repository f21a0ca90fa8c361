// The integrity check: every entry the manifest lists, by size and SHA-256, read through
// RV so that it works alike for picked files and files served by the host. A large entry
// is hashed block by block; at most one block is held at a time.

import { $, fehlerText } from './hilfen.js';
import { log, zeigeProtokoll } from './protokoll.js';
import { RV } from './zustand.js';

export async function sha256hex(bytes) {
  if (!(globalThis.crypto && crypto.subtle)) {
    throw new Error('Prüfsummen können hier nicht berechnet werden (keine Web-Kryptografie in dieser Umgebung)');
  }
  const d = new Uint8Array(await crypto.subtle.digest('SHA-256', bytes));
  let s = '';
  for (const b of d) s += b.toString(16).padStart(2, '0');
  return s;
}

async function pruefeBloecke(source, d, size, fortschritt) {
  const bs = source.manifest.blockGroesse;
  if (!(Number.isSafeInteger(bs) && bs > 0)) return d.pfad + ': Blockgröße im Manifest fehlt';
  // one block buffer for the whole entry, refilled block after block
  let puffer = new Uint8Array(Math.min(bs, size));
  for (let i = 0; i < d.bloecke.length; i++) {
    const a = i * bs;
    const block = await source.range(d.pfad, a, Math.min(size, a + bs), puffer);
    if (ArrayBuffer.isView(block)) puffer = new Uint8Array(block.buffer);
    const h = await sha256hex(block);
    if (h !== d.bloecke[i]) return d.pfad + ': Block ' + (i + 1) + ' beschädigt';
    fortschritt(Math.max(0, Math.min(bs, size - a)));
  }
  // Bytes past the last listed block would otherwise pass unchecked as intact.
  if (d.bloecke.length * bs < size) return d.pfad + ': Prüfsummen decken nicht die ganze Datei ab';
  return null;
}

export async function verify(source, onProgress) {
  if (!source) throw new Error('Kein Projekt geöffnet');
  const liste = source.manifest && source.manifest.dateien;
  if (!Array.isArray(liste)) throw new Error('Manifest ohne Dateiliste – Prüfung nicht möglich');
  const total = liste.reduce((s, d) => s + (d && typeof d.groesse === 'number' ? d.groesse : 0), 0);
  let done = 0;
  const melde = (n) => {
    done += n;
    if (onProgress) onProgress(total > 0 ? done / total : 1);
  };
  const fehler = [];
  for (const d of liste) {
    const size = source.groesse(d.pfad);
    if (size === undefined || size !== d.groesse) {
      fehler.push(d.pfad + ': Größe falsch oder fehlt');
      continue;
    }
    if (Array.isArray(d.bloecke)) {
      const f = await pruefeBloecke(source, d, size, melde);
      if (f) fehler.push(f);
    } else {
      const h = await sha256hex(await source.range(d.pfad, 0, size));
      // A damaged entry's bytes are not counted, so that any finding leaves the bar short.
      if (h !== d.sha256) fehler.push(d.pfad + ': Prüfsumme falsch');
      else melde(d.groesse);
    }
  }
  return fehler;
}

let pruefungLaeuft = false;

// The header button: progress bar, log lines.
export async function pruefeDatei() {
  if (!RV) return;
  if (pruefungLaeuft) {
    log('Prüfung läuft bereits …', 'warn');
    return;
  }
  pruefungLaeuft = true;
  const bar = $('#prog');
  bar.hidden = false;
  bar.value = 0;
  const t0 = performance.now();
  const q = RV;
  log('Prüfe alle Dateien gegen Prüfsummen …');
  zeigeProtokoll();
  try {
    const fehler = await verify(q, (f) => { bar.value = f; });
    if (fehler.length) {
      log('BESCHÄDIGT: ' + fehler.join('; '), 'err');
    } else {
      log('Alle ' + q.manifest.dateien.length + ' Dateien unversehrt ('
        + ((performance.now() - t0) / 1000).toFixed(1) + ' s)', 'ok');
    }
  } catch (e) {
    log('FEHLER: ' + fehlerText(e), 'err');
  } finally {
    pruefungLaeuft = false;
    zeigeProtokoll();
  }
}
