#!/usr/bin/env node
// The check of project.json at open against its anchor, JSON.parse of the same text: a large
// sound project (500 lines with 40 observations each, about 2.6 MB) and the same project with
// every tenth observation null and every line's `dn` a word (2,500 hints). Prints the
// milliseconds of each and the ratio to parsing alone (goal: a sound project well under 1.5,
// since only what is wrong gets copied).
//
//   node bench/page/projektform-bench.mjs
import { formeProjekt } from '../../page/kern/projektform.js';

function projekt(feindlich) {
  const leitung = (i) => ({
    id: 'L' + i, achse: [[i, 0, -2], [i, 50, -2.5]], inspektionslaenge: 50, dn: feindlich ? 'DN 150' : 150, material: 'STZ',
    feststellungen: Array.from({ length: 40 }, (_, k) => (feindlich && k % 10 === 0 ? null : {
      station: k, code: 'BAB', text: 'Riss, längs', uhr: [11, 1], klasse: 'B', foto: 'fotos/' + i + '_' + k + '.jpg',
      xmlZeit: '00:00:10', xmlZeitSek: 10,
    })),
    videos: [{ pfad: 'videos/' + i + '.mp4', synchronisation: { status: 'bestaetigt', anker: [{ meter: 0, zeit: 0 }, { meter: 50, zeit: 100 }] } }],
  });
  return JSON.stringify({ name: 'Groß', leitungen: Array.from({ length: 500 }, (_, i) => leitung(i)) });
}

// The median of several runs, after one to warm up.
function ms(f) {
  f();
  const zeiten = [];
  for (let i = 0; i < 9; i++) {
    const t0 = performance.now();
    f();
    zeiten.push(performance.now() - t0);
  }
  return zeiten.sort((a, b) => a - b)[4];
}

for (const [was, feindlich] of [['gesund', false], ['feindlich', true]]) {
  const text = projekt(feindlich);
  const anker = ms(() => JSON.parse(text));
  let hinweise = 0;
  const pruefen = ms(() => { hinweise = formeProjekt(text).hinweise.length; });
  console.log(was + ': ' + (text.length / 1048576).toFixed(1) + ' MB, ' + hinweise + ' Hinweise · JSON.parse ' + anker.toFixed(1)
    + ' ms · Prüfen mit Parsen ' + pruefen.toFixed(1) + ' ms · Verhältnis ' + (pruefen / anker).toFixed(2));
}
