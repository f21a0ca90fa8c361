// The project source object RV: the same members whether the project was picked in
// the page (file mode) or handed over by the host (app mode), so that every reader of
// entries works without knowing where they come from.

import { ZIP_FEHLER } from './zip-fehler.js';

const LESEFEHLER = 'Lesefehler in Projektdatei: ';

// The shell's bridge object, injected before the page's scripts run; absent in a browser.
export function appBruecke() {
  return globalThis.APP_BRUECKE || null;
}

// Base address of the host's reading endpoint. In the installed application the shell's
// bridge turns scheme "rv" and an empty path into an address the page can load.
function appBasisVon(bruecke) {
  if (bruecke && bruecke.adresse) return String(bruecke.adresse('rv', ''));
  return '/rv/';
}

export const APP_BASIS = appBasisVon(appBruecke());

export function eintragsAdresse(name) {
  return APP_BASIS + 'e/' + encodeURIComponent(name);
}

// --- file mode -------------------------------------------------------------

export function dateiQuelle(file, inhalt, manifest, projekt) {
  const entries = inhalt.entries;
  const eintrag = (name) => {
    const e = Object.prototype.hasOwnProperty.call(entries, name) ? entries[name] : undefined;
    if (!e) throw new Error(ZIP_FEHLER.fehlt(name));
    return e;
  };
  return {
    quelle: 'Dateiauswahl',
    file,
    entries,
    manifest,
    projekt,
    zip64: inhalt.zip64,
    blobUrls: true,
    blobOf(name, type) {
      const e = eintrag(name);
      return file.slice(e.offset, e.offset + e.size, type || '');
    },
    urlOf(name, type) {
      return URL.createObjectURL(this.blobOf(name, type));
    },
    async range(name, a, b, ziel) {
      const e = eintrag(name);
      if (!(a < b)) return ziel ? ziel.subarray(0, 0) : new ArrayBuffer(0);
      const stueck = file.slice(e.offset + a, e.offset + Math.min(b, e.size));
      try {
        if (!ziel) return await stueck.arrayBuffer();
        const r = await liesInPuffer({ body: stueck.stream() }, ziel.subarray(0, b - a), 0);
        return r.ziel.subarray(0, r.n);
      } catch (err) {
        throw new Error(LESEFEHLER + name);
      }
    },
    groesse(name) {
      return Object.prototype.hasOwnProperty.call(entries, name) ? entries[name].size : undefined;
    },
  };
}

// --- app mode ----------------------------------------------------------------

// Copies a body (of a fetch answer or a Blob stream) into the view `ziel` from position
// `pos` on and yields {n, ziel}: the number of bytes written and the view to go on with.
// A byte stream is read straight into the view, with no chunk copies left to the
// collector; that read transfers the view's buffer, so the returned view (same offset and
// length, on the transferred buffer) replaces the one passed in. Bytes beyond the view
// are dropped.
export async function liesInPuffer(antwort, ziel, pos) {
  const len = ziel.length;
  let leser = null;
  try { leser = antwort.body.getReader({ mode: 'byob' }); } catch (e) { leser = null; }
  if (leser) {
    let buf = ziel.buffer;
    const anfang = ziel.byteOffset;
    let n = 0;
    let fertig = false;
    while (pos + n < len) {
      const { done, value } = await leser.read(new Uint8Array(buf, anfang + pos + n, len - pos - n));
      if (value) buf = value.buffer;
      if (done) { fertig = true; break; }
      n += value.byteLength;
    }
    if (!fertig) leser.cancel().catch(() => {});
    return { n, ziel: new Uint8Array(buf, anfang, len) };
  }
  if (!antwort.body) {
    const b = new Uint8Array(await antwort.arrayBuffer());
    const n = Math.min(b.length, len - pos);
    ziel.set(b.subarray(0, n), pos);
    return { n, ziel };
  }
  const leserStueck = antwort.body.getReader();
  let n = 0;
  for (;;) {
    const { done, value } = await leserStueck.read();
    if (done) break;
    const k = Math.min(value.length, len - pos - n);
    ziel.set(value.subarray(0, k), pos + n);
    n += k;
    if (pos + n >= len) { leserStueck.cancel().catch(() => {}); break; }
  }
  return { n, ziel };
}

// Bytes [a, b) of an entry by range requests. The endpoint caps every answer, so a
// short answer is followed by a request for the rest. With `puffer` (at least b - a
// bytes) the bytes go there and a view of them is returned, so that a caller reading
// block after block keeps one block in memory instead of leaving each to the collector.
// `puffer` may be transferred on the way: go on with the returned view's buffer.
async function appRange(name, a, b, puffer) {
  if (!(a < b)) return puffer ? puffer.subarray(0, 0) : new ArrayBuffer(0);
  let ziel = puffer ? puffer.subarray(0, b - a) : new Uint8Array(b - a);
  let p = a;
  while (p < b) {
    let n = 0;
    try {
      const r = await fetch(eintragsAdresse(name), {
        headers: { Range: 'bytes=' + p + '-' + (b - 1) }, cache: 'no-store',
      });
      if (r.ok) ({ n, ziel } = await liesInPuffer(r, ziel, p - a));
    } catch (e) {
      n = 0;
    }
    if (n <= 0) throw new Error(LESEFEHLER + name);
    p += n;
  }
  return puffer ? ziel : ziel.buffer;
}

export function appQuelle(index, manifest, projekt) {
  const entries = Object.create(null);
  for (const [name, e] of Object.entries(index.eintraege)) {
    entries[name] = { name, size: e && e.groesse, offset: e && e.offset };
  }
  return {
    quelle: 'App (Doppelklick / Öffnen mit)',
    kennung: index.kennung,
    file: { name: index.name, size: index.groesse },
    entries,
    manifest,
    projekt,
    zip64: index.groesse >= 0xFFFFFFFF,
    blobUrls: false,
    urlOf(name) {
      return eintragsAdresse(name);
    },
    range: appRange,
    groesse(name) {
      return Object.prototype.hasOwnProperty.call(entries, name) ? entries[name].size : undefined;
    },
  };
}
