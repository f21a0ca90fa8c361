// The project source object RV: the same members whether the project was picked in
// the page (file mode) or handed over by the host (app mode), so that every reader of
// entries works without knowing where they come from.

const LESEFEHLER = 'Lesefehler in Projektdatei: ';

function appBruecke() {
  try {
    if (typeof APP_BRUECKE !== 'undefined' && APP_BRUECKE) return APP_BRUECKE;
  } catch (e) { /* not injected */ }
  return null;
}

// Base address of the host's reading endpoint. In the installed application the shell's
// bridge turns scheme "rv" and an empty path into an address the page can load.
function appBasisVon(bruecke) {
  if (!bruecke) return '/rv/';
  const umwandeln = bruecke.adresse || bruecke.url || bruecke.convertFileSrc;
  if (typeof umwandeln === 'function') return String(umwandeln.call(bruecke, 'rv', ''));
  if (typeof bruecke.basis === 'string') return bruecke.basis;
  return '/rv/';
}

const APP_BASIS = appBasisVon(appBruecke());

function eintragsAdresse(name) {
  return APP_BASIS + 'e/' + encodeURIComponent(name);
}

// --- file mode -------------------------------------------------------------

function dateiQuelle(file, inhalt, manifest, projekt) {
  const entries = inhalt.entries;
  const eintrag = (name) => {
    const e = Object.prototype.hasOwnProperty.call(entries, name) ? entries[name] : undefined;
    if (!e) throw new Error(ZIP_FEHLER.fehlt + name);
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
    async range(name, a, b) {
      const e = eintrag(name);
      if (!(a < b)) return new ArrayBuffer(0);
      try {
        return await file.slice(e.offset + a, e.offset + Math.min(b, e.size)).arrayBuffer();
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

// Copies a response body into ziel from position pos on, as a stream (faster than
// arrayBuffer() for large bodies and never more than the target in memory).
// Yields the number of bytes written; bytes beyond the target are dropped.
async function liesInPuffer(antwort, ziel, pos) {
  const platz = ziel.length - pos;
  if (!antwort.body) {
    const b = new Uint8Array(await antwort.arrayBuffer());
    const n = Math.min(b.length, platz);
    ziel.set(b.subarray(0, n), pos);
    return n;
  }
  const leser = antwort.body.getReader();
  let n = 0;
  for (;;) {
    const { done, value } = await leser.read();
    if (done) break;
    const k = Math.min(value.length, platz - n);
    ziel.set(value.subarray(0, k), pos + n);
    n += k;
    if (n >= platz) { leser.cancel().catch(() => {}); break; }
  }
  return n;
}

// Bytes [a, b) of an entry by range requests. The endpoint caps every answer, so a
// short answer is followed by a request for the rest.
async function appRange(name, a, b) {
  if (!(a < b)) return new ArrayBuffer(0);
  const ziel = new Uint8Array(b - a);
  let p = a;
  while (p < b) {
    let n = 0;
    try {
      const r = await fetch(eintragsAdresse(name), {
        headers: { Range: 'bytes=' + p + '-' + (b - 1) }, cache: 'no-store',
      });
      if (r.ok) n = await liesInPuffer(r, ziel, p - a);
    } catch (e) {
      n = 0;
    }
    if (n <= 0) throw new Error(LESEFEHLER + name);
    p += n;
  }
  return ziel.buffer;
}

function appQuelle(index, manifest, projekt) {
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
