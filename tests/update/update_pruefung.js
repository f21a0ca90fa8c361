// Runs in the real window's page (RV_TEST_SKRIPT) as the body of an async function: waits for
// the update check and reports what the notice shows and where its install button is.
const warte = (ms) => new Promise((r) => setTimeout(r, ms));
for (let i = 0; i < 300 && window.__rvUpdateGefunden === undefined && window.__rvUpdateFehler === undefined; i++) {
  await warte(100);
}
const ergebnis = {
  da: window.__rvUpdateDa === true,
  gefunden: window.__rvUpdateGefunden === undefined ? null : window.__rvUpdateGefunden,
  fehler: window.__rvUpdateFehler === undefined ? null : window.__rvUpdateFehler,
  hinweis: null,
};
const box = document.getElementById('updateHinweis');
if (box) {
  const stil = getComputedStyle(box);
  const los = box.querySelector('.los');
  const r = los.getBoundingClientRect();
  const b = box.getBoundingClientRect();
  const notizen = box.querySelector('.notizen');
  ergebnis.hinweis = {
    titel: box.querySelector('b').textContent,
    text: box.innerText,
    notizen: notizen ? notizen.textContent : null,
    farbe: stil.color,
    hintergrund: stil.backgroundColor,
    rand: stil.borderTopColor,
    abstandRechts: innerWidth - b.right,
    abstandUnten: innerHeight - b.bottom,
    breite: b.width,
    knopf: { text: los.textContent, x: r.x + r.width / 2, y: r.y + r.height / 2, links: r.x + 4 },
    innenHoehe: innerHeight,
  };
}
return ergebnis;
