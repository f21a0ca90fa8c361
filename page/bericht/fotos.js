// The report's photos: each decoded once and scaled to its print size into a small JPEG, a few
// at a time, so that memory holds only a few full photos however many the project has.

// 480 × 360 pixels fill a photo box (85 × 62 mm) at about 145 dpi, as sharp as the video stills
// most inspection photos are. WebKit writes photos into the PDF as decoded pixels, not as
// JPEG, so a larger size would swell the file for little gain.
export const FOTO_MAX = Object.freeze({ breite: 480, hoehe: 360 });
const GLEICHZEITIG = 3;
const QUALITAET = 0.85;

// A small JPEG (Blob) of the entry `name`, or null when it is not in the project file.
async function verkleinere(RV, name, leinwand) {
  if (!RV.entries || !Object.hasOwn(RV.entries, name)) return null;
  const typ = /\.png$/i.test(name) ? 'image/png' : 'image/jpeg';
  // Through the project source's ranges: the same in both opening modes, and no address that
  // the page's policy would have to allow.
  const groesse = RV.entries[name].size;
  const daten = await RV.range(name, 0, groesse);
  const bild = await createImageBitmap(new Blob([daten], { type: typ }));
  try {
    const f = Math.min(1, FOTO_MAX.breite / bild.width, FOTO_MAX.hoehe / bild.height);
    leinwand.width = Math.max(1, Math.round(bild.width * f));
    leinwand.height = Math.max(1, Math.round(bild.height * f));
    const c = leinwand.getContext('2d');
    c.fillStyle = '#fff';
    c.fillRect(0, 0, leinwand.width, leinwand.height);
    c.drawImage(bild, 0, 0, leinwand.width, leinwand.height);
  } finally {
    bild.close();
  }
  return new Promise((fertig) => leinwand.toBlob(fertig, 'image/jpeg', QUALITAET));
}

// Decodes `namen` in order, at most GLEICHZEITIG at once; `jedes(i, blob | null, fehler)` is
// called for each as soon as it is ready. Stops early when `abgebrochen()` says so.
export async function ladeFotos(RV, namen, jedes, abgebrochen) {
  let naechstes = 0;
  const arbeiter = async () => {
    const leinwand = document.createElement('canvas');
    while (naechstes < namen.length && !abgebrochen()) {
      const i = naechstes++;
      try {
        jedes(i, await verkleinere(RV, namen[i], leinwand), null);
      } catch (e) {
        jedes(i, null, e);
      }
    }
    leinwand.width = leinwand.height = 0;
  };
  await Promise.all(Array.from({ length: Math.min(GLEICHZEITIG, namen.length) }, arbeiter));
}
