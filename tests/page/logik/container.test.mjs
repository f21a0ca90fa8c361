// The page's own container reader (file mode) on real .rv3d files made by rv3d-packen: ZIP64,
// the edges of the end record search, and every container and manifest error, imported
// straight from the page core.
import { after, test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import { openRv3d } from '../../../page/kern/oeffnen.js';

const h = createRequire(import.meta.url)('../kern-hilfe.js');

// A picked file as the page sees it (name, size, slice to a Blob), read from disk at the
// position asked for. Node's own file-backed Blob cuts sizes above 4 GiB.
async function datei(pfad) {
  const fd = fs.openSync(pfad, 'r');
  after(() => fs.closeSync(fd));
  const size = fs.fstatSync(fd).size;
  const slice = (a = 0, b = size, type = '') => {
    const von = Math.min(Math.max(0, a), size);
    const bis = Math.min(Math.max(von, b), size);
    const puffer = Buffer.alloc(bis - von);
    fs.readSync(fd, puffer, 0, puffer.length, von);
    return new Blob([puffer], { type });
  };
  return { name: 'projekt.rv3d', size, slice };
}

test('ZIP64 containers and the edges of the end record search', async () => {
  const faelle = [
    { schalter: ['--zip64'], zip64: true },
    // an entry over 4 GiB (64-bit size in the extra field); the entries after it have only
    // their local header offset there
    { schalter: ['--sparse', 'gross.bin:5'], zip64: true, gross: 5 * 1024 * 1048576 },
    { schalter: ['--kommentar', '65535'], zip64: false },
    { schalter: ['--extra-abweichend', 'video/a.mp4'], zip64: false },
    { schalter: ['--doppelt', 'foto/b.jpg'], zip64: false, foto: 4006 },
    { schalter: ['--format-version', '0.9'], zip64: false, version: '0.9' },
    { schalter: ['--ohne-format-version'], zip64: false, version: '–' },
  ];
  const inhalt = h.standardDateien();
  for (const f of faelle) {
    const rv = await openRv3d(await datei(h.packeStandard(f.schalter)));
    const was = f.schalter.join(' ');
    assert.equal(rv.quelle, 'Dateiauswahl', was);
    assert.equal(rv.zip64, f.zip64, was);
    assert.equal(String(rv.manifest.formatVersion ?? '–'), f.version || '0.3', was);
    const foto = new Uint8Array(await rv.range('foto/b.jpg', 0, rv.groesse('foto/b.jpg')));
    const video = new Uint8Array(await rv.range('video/a.mp4', 3 * 1048576, 3 * 1048576 + 5));
    assert.deepEqual([...video], [...inhalt['video/a.mp4'].subarray(3 * 1048576)], was);
    if (f.gross) {
      const g = rv.groesse('gross.bin');
      assert.equal(g, f.gross);
      assert.deepEqual([...new Uint8Array(await rv.range('gross.bin', g - 3, g))], [0, 0, 0]);
    }
    if (f.foto) {
      // the later of two directory headers with the same name wins
      assert.equal(foto.length, f.foto);
      assert.equal(Buffer.from(foto.slice(-6)).toString(), 'ZWEITE');
    } else {
      assert.equal(foto.length, 4000);
    }
  }
});

test('every container and manifest error is refused with its text', async () => {
  const standard = h.standardDateien();
  const winzig = h.tmpPfad('winzig.rv3d');
  fs.writeFileSync(winzig, Buffer.from('PK\x05\x06 zu kurz'));
  const faelle = [
    { datei: winzig, text: 'Keine gültige Projektdatei (Inhaltsverzeichnis fehlt – Download unvollständig?)' },
    { schalter: ['--anhang', '65557'], text: 'Keine gültige Projektdatei (Inhaltsverzeichnis fehlt – Download unvollständig?)' },
    { schalter: ['--zip64-kaputt'], text: 'ZIP64-Verzeichnis beschädigt' },
    { schalter: ['--verzeichnis-versetzt', '100000'], text: 'Datei ist abgeschnitten (Download unvollständig)' },
    { schalter: ['--verzeichnis-kaputt'], text: 'Inhaltsverzeichnis beschädigt' },
    { schalter: ['--kopf-kaputt', 'foto/b.jpg'], text: 'Eintrag beschädigt: foto/b.jpg' },
    // an entry the project never uses still refuses the file
    { dateien: { ...standard, 'notiz.txt': 'unbenutzt '.repeat(50) }, schalter: ['--deflate', 'notiz.txt'],
      text: 'Nicht unterstützte Kompression in notiz.txt' },
    // the earlier entry's damaged header is reported before the later entry's method
    { schalter: ['--kopf-kaputt', 'foto/b.jpg', '--deflate', 'video/a.mp4'], text: 'Eintrag beschädigt: foto/b.jpg' },
    { schalter: ['--zu-lang', 'video/a.mp4'], text: 'Eintrag reicht über Dateiende: video/a.mp4' },
    { schalter: ['--ohne', 'manifest.json'], text: 'Fehlt in Projektdatei: manifest.json' },
    { schalter: ['--ohne', 'project.json'], text: 'Fehlt in Projektdatei: project.json' },
    { schalter: ['--format', 'zip'], text: 'Keine Rovena-Projektdatei' },
    { schalter: ['--format-version', '2.1-beta'], text: 'Diese Datei hat Formatversion 2.1-beta. Bitte Viewer aktualisieren.' },
    { schalter: ['--format-version', '1'], text: 'Diese Datei hat Formatversion 1. Bitte Viewer aktualisieren.' },
  ];
  // manifest.json that is no JSON: its opening brace (the first one before "format") becomes a letter
  const ohneJson = h.packeStandard();
  const bytes = fs.readFileSync(ohneJson);
  bytes[bytes.lastIndexOf('{', bytes.indexOf('"format": "rv3d"'))] = 0x58;
  fs.writeFileSync(ohneJson, bytes);
  faelle.push({ datei: ohneJson, text: 'Keine Rovena-Projektdatei' });
  for (const f of faelle) {
    const pfad = f.datei || h.packe(f.dateien || standard, ['--block-groesse', '1048576', ...(f.schalter || [])]);
    const was = (f.schalter || []).join(' ') || f.text;
    await assert.rejects(openRv3d(await datei(pfad)), (e) => e.message === f.text, was);
  }
});
