// The generated sites of the plan's benchmarks (plan-bench.js, plan-fenster.js): the same
// pseudo-random sequence every run, so that every run measures the same site.
'use strict';

const LEITUNGEN = 500;
const JE_LEITUNG = 40;
const CODES = ['BAB', 'BAC', 'BAJ', 'BCA', 'BCC', 'BDB'];

let saat = 12345;
function zufall() {
  saat = (saat * 1103515245 + 12345) % 2147483648;
  return saat / 2147483648;
}

function projekt(anzahl = LEITUNGEN) {
  saat = 12345;
  const leitungen = [];
  const schaechte = [];
  for (let i = 0; i < anzahl; i++) {
    const x = (i % 25) * 22;
    const y = Math.floor(i / 25) * 22;
    const knicke = 1 + (i % 3);
    const achse = [[x, y, -1.5]];
    for (let k = 1; k <= knicke + 1; k++) achse.push([x + k * 5 + zufall() * 2, y + (k % 2) * 4 * zufall(), -1.5 - k * 0.05]);
    const L = Number((achse.reduce((s, p, j) => (j ? s + Math.hypot(p[0] - achse[j - 1][0], p[1] - achse[j - 1][1], p[2] - achse[j - 1][2]) : 0), 0)).toFixed(2));
    const feststellungen = [];
    for (let j = 0; j < JE_LEITUNG; j++) {
      const station = Number((L * (j + 0.5) / JE_LEITUNG).toFixed(2));
      const code = CODES[j % CODES.length];
      const f = { station, code, text: code === 'BDB' ? (j % 12 === 5 ? 'Revisionsöffnung' : 'Bemerkung') : 'Riss', uhr: [Math.floor(zufall() * 12)] };
      if (j === 10) Object.assign(f, { code: 'AEC', wert1: 150 });
      if (j === 20) Object.assign(f, { code: 'AED', text: 'Werkstoff, PVC' });
      if (j === 30) Object.assign(f, { code: 'BDB', text: 'Materialwechsel auf Beton' });
      if (j % 7 === 0) f.klasse = 'ABC'[j % 3];
      feststellungen.push(f);
    }
    leitungen.push({
      id: 'H' + String(i).padStart(3, '0'), achse, inspektionslaenge: L, dn: 200, material: i % 2 ? 'STZ' : 'Beton',
      fliessrichtung: i % 3 ? 'mit' : 'gegen', feststellungen, abzweige: [{ basis: achse[1], spitze: [achse[1][0], achse[1][1] + 1, achse[1][2]] }],
    });
    schaechte.push({ name: 'S' + i, mitte: [x, y, 0], radius: 0.5, sohle: -1.6 });
  }
  return { name: 'Benchmark', leitungen, schaechte };
}

// The same site with its first line's id, its first observation's text and its first
// manhole's name 1 MB long each.
function langeTexte(p) {
  const lang = (anfang) => anfang + ' ' + 'Langer Text äöü 0123456789 '.repeat(Math.ceil(1048576 / 28)).slice(0, 1048576 - anfang.length - 1);
  p.leitungen[0].id = lang(p.leitungen[0].id);
  p.leitungen[0].feststellungen[0].text = lang('Riss');
  p.schaechte[0].name = lang(p.schaechte[0].name);
  return p;
}

// 20,000 observations (or as many as given) on the first of a few lines, every 5 mm over
// 100 m, with clock positions and classes as a long inspection brings them.
function vieleAufEinerLinie(anzahl = 20000) {
  const p = projekt(10);
  const erste = p.leitungen[0];
  erste.achse = [[0, 0, -1.5], [40, 0, -1.6], [70, 20, -1.7], [100, 20, -1.8]];
  erste.inspektionslaenge = Number((40.000125 + Math.hypot(30, 20, 0.1) + 30.000167).toFixed(2));
  erste.feststellungen = [];
  for (let j = 0; j < anzahl; j++) {
    const code = CODES[j % CODES.length];
    const f = { station: Number((erste.inspektionslaenge * (j + 0.5) / anzahl).toFixed(3)), code, text: 'Riss', uhr: [j % 12] };
    if (j % 3 === 0) f.klasse = 'ABC'[j % 9 / 3];
    erste.feststellungen.push(f);
  }
  return p;
}

module.exports = { projekt, langeTexte, vieleAufEinerLinie };
