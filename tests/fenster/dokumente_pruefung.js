// Runs inside the real window's page (RV_TEST_SKRIPT): opens the large report from the
// overview, zooms, then presses "💾 Speichern" twice at once and waits for the outcome, which
// dokumente_test.py brings about (a test folder, or Escape in the real save dialog).
const warte = (ms) => new Promise((r) => setTimeout(r, ms));
async function bis(bedingung, sekunden = 60) {
  for (let i = 0; i < sekunden * 10; i++) {
    const wert = bedingung();
    if (wert) return wert;
    await warte(100);
  }
  throw new Error('nicht erreicht: ' + bedingung);
}
const $$ = (s) => [...document.querySelectorAll(s)];
const dok = () => window.__rvDok.zustand();
const meldung = () => document.querySelector('#dokMeldung');
await bis(() => typeof RV !== 'undefined' && RV && document.querySelector('#doksBtn') && !document.querySelector('#doksBtn').hidden);
const e = { knopf: document.querySelector('#doksBtn').textContent };
document.querySelector('#doksBtn').click();
e.gruppen = $$('#dokListe .dokGruppe').map((g) => g.textContent);
$$('#dokListe .dokKnopf').find((k) => k.textContent.includes('Gesamtbericht') && !k.textContent.includes('Webanzeige')).click();
await bis(() => dok().gezeichneteSeiten.includes(1));
e.info = document.querySelector('#pdfInfo').textContent;
document.querySelector('#pdfAnsicht button[title="Vergrößern"]').click();
await bis(() => dok().zoom > 1 && dok().gezeichneteSeiten.includes(1));
e.zoom = dok().zoom;
e.breite = document.querySelector('#pdfSeiten .pdfSeite').offsetWidth;
const speichern = document.querySelector('#pdfAnsicht button[data-pdf="speichern"]');
speichern.click();
speichern.click();
e.waehrend = meldung().textContent;
e.knopfWaehrend = speichern.textContent;
await bis(() => !meldung().textContent.includes('wird gespeichert'), 120);
e.meldung = meldung().textContent;
e.fehlerKlasse = meldung().classList.contains('fehler');
e.knopfDanach = speichern.textContent;
return e;
