// Runs inside the real window's page (RV_TEST_SKRIPT): presses "🖨 Zustandsbericht" beside the
// selected line, then the one in the toolbar, and reports what each preview showed once the
// host had written its PDF (bericht_test.py sets RV_TEST_SPEICHERN_ORDNER).
const warte = (ms) => new Promise((r) => setTimeout(r, ms));
async function bis(bedingung, sekunden = 120) {
  for (let i = 0; i < sekunden * 10; i++) {
    const wert = bedingung();
    if (wert) return wert;
    await warte(100);
  }
  throw new Error('nicht erreicht: ' + bedingung);
}
const $ = (s) => document.querySelector(s);
const $$ = (s) => [...document.querySelectorAll(s)];
await bis(() => typeof P !== 'undefined' && P && $('#berichtBtn') && !$('#berichtBtn').hidden && $('#berichtLeitung'));

async function bericht(knopf) {
  $(knopf).click();
  const stand = await bis(() => {
    const s = $('#bericht .bStand');
    return s && /^(Gespeichert|Speichern)/.test(s.textContent) && s.textContent;
  });
  const e = {
    stand,
    titel: $('#bericht .bLeiste b').textContent,
    blaetter: $$('#bericht .bBlatt').length,
    fotos: $$('#bericht .bBild img').length,
    zeilen: $$('#bericht .bZeile:not(.bKopfzeile)').length,
  };
  $('#bericht [data-b="schliessen"]').click();
  return e;
}
const linie = await bericht('#berichtLeitung');
const projekt = await bericht('#berichtBtn');
// boese: set by markup from a hostile project, had any of it become an element
return { leitung: P.leitungen[sel].id, linie, projekt, boese: globalThis.boese ?? null };
