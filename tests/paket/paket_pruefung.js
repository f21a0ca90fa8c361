// Runs in the page of the installed package's window (RV_TEST_SKRIPT) as the body of an async
// function: waits for the update notice, reports what it offers, presses its button and reports
// the host's answer and what the notice says then.
const warte = (ms) => new Promise((r) => setTimeout(r, ms));
const bis = async (bedingung, sekunden) => {
  for (let i = 0; i < sekunden * 10 && !bedingung(); i++) await warte(100);
  return bedingung();
};
await bis(() => window.__rvUpdateGefunden !== undefined || window.__rvUpdateFehler !== undefined, 60);
const box = document.getElementById('updateHinweis');
const knoepfe = () => [...document.querySelectorAll('#updateHinweis button')]
  .map((b) => ({ text: b.textContent, aus: b.disabled }));
const ergebnis = {
  gefunden: window.__rvUpdateGefunden === undefined ? null : window.__rvUpdateGefunden,
  fehler: window.__rvUpdateFehler === undefined ? null : window.__rvUpdateFehler,
  text: box ? box.innerText : null,
  vorher: box ? knoepfe() : null,
};
if (box) {
  box.querySelector('.los').click();
  await bis(() => window.__rvUpdateErgebnis !== undefined || !box.querySelector('.fehler').hidden, 120);
  const ort = box.querySelector('.ort');
  ergebnis.antwort = window.__rvUpdateErgebnis === undefined ? null : window.__rvUpdateErgebnis;
  ergebnis.nachher = knoepfe();
  ergebnis.ort = ort && !ort.hidden ? ort.textContent : null;
  ergebnis.fehlerzeile = box.querySelector('.fehler').hidden ? null : box.querySelector('.fehler').textContent;
}
return ergebnis;
