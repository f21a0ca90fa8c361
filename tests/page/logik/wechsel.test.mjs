// Diameter and material changes: derived from observations, merged with stored decisions,
// the state in force along a line and the texts, imported straight from the page core.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { alleWechsel, dnText, materialName, materialText, rohrZustand, wechselText } from '../../../page/kern/wechsel.js';

const basis = (mehr) => Object.assign({ id: 'L', achse: [[0, 0, 0], [20, 0, 0]], inspektionslaenge: 20, dn: 150, material: 'STZ' }, mehr);
const aec = (station, wert1, text = 'Profiländerung') => ({ station, code: 'AEC', text, ...(wert1 === undefined ? {} : { wert1 }) });

const kurz = (liste) => liste.map((w) => `${w.station} ${w.typ} ${w.wert} ${w.status} ${w.id}`);

test('materialName unifies codes and words', () => {
  const faelle = [
    ['STZ', 'Steinzeug'], [' stz ', 'Steinzeug'], ['PVCM', 'PVC-M'], ['pvcu', 'PVC-U'], ['GG', 'Grauguss'],
    ['B', 'Beton'], ['BET', 'Beton'], ['PE', 'PE'], ['PP', 'PP'], ['GFK', 'GFK'], ['PVC', 'PVC'],
    ['Polyvinylchlorid modifiziert', 'PVC-M'], ['polyvinylchlorid, weichmacherfrei', 'PVC-U'],
    ['Polyvinylchlorid hart', 'PVC-U'], ['Polyvinylchlorid', 'PVC'], ['  Steinzeug glasiert ', 'Steinzeug glasiert'],
    ['', 'Unbekannt'], ['   ', 'Unbekannt'], [null, 'Unbekannt'],
  ];
  const ist = faelle.map(([t]) => materialName(t ?? undefined));
  faelle.forEach(([t, soll], i) => assert.equal(ist[i], soll, JSON.stringify(t)));
});

test('changes derived from observations and merged with stored records', () => {
  const faelle = [
    ['AEC with the diameter already in force yields nothing', basis({ feststellungen: [aec(4, 150)] }), []],
    ['AEC 100 then AEC 150 further on yields two changes', basis({ feststellungen: [aec(8, 150), aec(4, 100)] }),
      ['4 dn 100 inspektion auto-4-100', '8 dn 150 inspektion auto-8-150']],
    ['without wert1 the number before "mm" in the text counts', basis({ dn: 100, feststellungen: [aec(3, undefined, 'Form, 150 mm')] }),
      ['3 dn 150 inspektion auto-3-150']],
    ['a decimal comma in the text', basis({ feststellungen: [aec(2.25, 0, 'auf 162,5mm verjüngt')] }),
      ['2.25 dn 162.5 inspektion auto-2.25-162.5']],
    ['numeric text in wert1', basis({ feststellungen: [aec(12.5, '100 mm')] }), ['12.5 dn 100 inspektion auto-12.5-100']],
    ['a diameter without "mm" yields nothing', basis({ dn: 100, feststellungen: [aec(3, undefined, 'Form, DN 150')] }), []],
    ['AED naming the material already in force yields nothing', basis({ feststellungen: [{ station: 6, code: 'AED', text: 'Werkstoff, Steinzeug' }] }), []],
    ['AED after "Werkstoff," in any case', basis({ feststellungen: [{ station: 6, code: 'AED', text: 'Neuer WERKSTOFF ,  Polyvinylchlorid modifiziert' }] }),
      ['6 material PVC-M inspektion aed-6-PVC-M']],
    ['AED falls back to the code in kennzeichen', basis({ feststellungen: [{ station: 7, code: 'AED', text: 'Materialänderung', kennzeichen: 'PVCU' }] }),
      ['7 material PVC-U inspektion aed-7-PVC-U']],
    ['AED without phrase and without kennzeichen yields nothing', basis({ feststellungen: [{ station: 7, code: 'AED', text: 'Materialänderung' }] }), []],
    ['a remark in words yields a suggestion with the word as written', basis({ feststellungen: [{ station: 9, code: 'BDB', text: 'Materialwechsel auf PVC' }] }),
      ['9 material PVC vorschlag auto-mat-9']],
    ['other phrasings of a suggestion', basis({ feststellungen: [
      { station: 1, code: 'BDB', text: 'Wechsel zu: Beton' }, { station: 2, code: 'BDB', text: 'materialänderung – pe-hd' },
      { station: 3, code: 'BDB', text: 'Wechsel auf Rohr' }, { station: 4, code: 'BDB', text: 'Wechselauf PVC' }] }),
      ['1 material Beton vorschlag auto-mat-1', '2 material pe-hd vorschlag auto-mat-2']],
    ['observations up to 0.01 m past the inspection length count', basis({ dn: 150, feststellungen: [aec(20.005, 100), aec(20.02, 200), aec(-1, 300)] }),
      ['20.005 dn 100 inspektion auto-20.005-100']],
    ['a stored "verworfen" record removes the derived change and is not shown', basis({ feststellungen: [aec(5, 100)],
      wechsel: [{ id: 'x', autoId: 'auto-5-100', status: 'verworfen', typ: 'dn', station: 5, wert: '100' }] }), []],
    ['a stored "bestaetigt" record replaces the suggestion it settles', basis({ feststellungen: [{ station: 9, code: 'BDB', text: 'Materialwechsel auf PVC' }],
      wechsel: [{ id: 'b1', autoId: 'auto-mat-9', status: 'bestaetigt', typ: 'material', station: 9, wert: 'PVC' }] }),
      ['9 material PVC bestaetigt b1']],
    ['at equal stations derived changes come first, each group in its own order', basis({
      feststellungen: [aec(5, 100), { station: 5, code: 'AED', text: 'Werkstoff, Beton' }],
      wechsel: [{ id: 's2', typ: 'dn', station: 5, wert: '90', status: 'manuell' }, { id: 's1', typ: 'material', station: 2, wert: 'GFK', status: 'manuell' },
        { id: 's3', typ: 'material', station: 5, wert: 'PP', status: 'manuell' }] }),
      ['2 material GFK manuell s1', '5 dn 100 inspektion auto-5-100', '5 material Beton inspektion aed-5-Beton', '5 dn 90 manuell s2', '5 material PP manuell s3']],
    ['equal stations among the observations keep their stored order', basis({ feststellungen: [aec(5, 100), aec(5, 80)] }),
      ['5 dn 100 inspektion auto-5-100', '5 dn 80 inspektion auto-5-80']],
  ];
  const ist = faelle.map(([, l]) => alleWechsel(l));
  faelle.forEach(([text, , soll], i) => assert.deepEqual(kurz(ist[i]), soll, text));
});

test('the state in force along a line ignores suggestions and unreadable values', () => {
  const faelle = [
    ['two diameter changes give three sections', basis({ feststellungen: [aec(4, 100), aec(8, 150), aec(8.5, 200)] }),
      [[2, 150, 'Steinzeug'], [4, 100, 'Steinzeug'], [6, 100, 'Steinzeug'], [8.2, 150, 'Steinzeug'], [19, 200, 'Steinzeug']]],
    ['a suggestion keeps the material', basis({ feststellungen: [{ station: 9, code: 'BDB', text: 'Materialwechsel auf PVC' }] }),
      [[10, 150, 'Steinzeug']]],
    ['a discarded change keeps the diameter', basis({ feststellungen: [aec(5, 100)], wechsel: [{ autoId: 'auto-5-100', status: 'verworfen' }] }),
      [[10, 150, 'Steinzeug']]],
    ['a stored diameter that is not a number leaves the diameter', basis({ wechsel: [{ id: 'k', typ: 'dn', station: 3, wert: 'groß', status: 'manuell' }] }),
      [[10, 150, 'Steinzeug']]],
    ['a material change sets the value as written', basis({ wechsel: [{ id: 'k', typ: 'material', station: 3, wert: 'PVC', status: 'bestaetigt' }] }),
      [[2.9, 150, 'Steinzeug'], [3, 150, 'PVC']]],
    ['a line without dn is drawn with 150 mm', basis({ dn: undefined, material: undefined }), [[1, 150, 'Unbekannt']]],
  ];
  const ist = faelle.map(([, l, punkte]) => punkte.map(([s]) => rohrZustand(l, s)));
  faelle.forEach(([text, , punkte], i) => punkte.forEach(([s, dn, material], j) => assert.deepEqual(ist[i][j], { dn, material }, `${text} (${s} m)`)));
});

test('texts of changes, diameters and materials', () => {
  const r = (() => {
    const l = {
      id: 'x', achse: [[0, 0, 0], [20, 0, 0]], inspektionslaenge: 20, dn: 125, material: 'STZ',
      feststellungen: [{ station: 4, code: 'AEC', wert1: 100 }, { station: 6, code: 'BDB', text: 'Materialwechsel auf PVC' }],
      wechsel: [{ id: 'm', typ: 'material', station: 9, wert: 'Beton', status: 'manuell' }],
    };
    const ohneDn = { id: 'y', achse: [[0, 0, 0], [5, 0, 0]], inspektionslaenge: 5, feststellungen: [{ station: 2, code: 'AEC', wert1: 100 }] };
    return {
      texte: alleWechsel(l).map(wechselText), dn: dnText(l), material: materialText(l), ohneDn: dnText(ohneDn),
      leer: dnText({ dn: 150, achse: [[0, 0, 0], [1, 0, 0]], inspektionslaenge: 1 }),
    };
  })();
  assert.deepEqual(r.texte, ['DN 100', 'PVC ?', 'Beton']);
  assert.equal(r.dn, 'DN 125 → 100');
  assert.equal(r.material, 'Steinzeug → Beton');
  assert.equal(r.ohneDn, 'DN  → 100');
  assert.equal(r.leer, 'DN 150');
});
