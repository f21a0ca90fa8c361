// Runs inside the real window's page (RV_TEST_SKRIPT), with `BILDER` (whether screenshots are
// taken) set by gebaeude_test.py in front of it: notes the building mode the window started with, then moves it on with the
// button through the whole cycle and one step further, showing the demo's neighbourhood in each
// mode for a screenshot; looks at the photos of the surroundings and opens one from its symbol.
const warte = (ms) => new Promise((r) => setTimeout(r, ms));
async function bis(bedingung, sekunden = 60) {
  for (let i = 0; i < sekunden * 10; i++) {
    const wert = bedingung();
    if (wert) return wert;
    await warte(100);
  }
  throw new Error('nicht erreicht: ' + bedingung);
}
const knopf = () => document.querySelector('#geb3dBtn');
await bis(() => typeof P !== 'undefined' && P && window.__rvGeb3d && knopf() && !knopf().hidden);
const e = { start: window.__rvGeb3d.zustand().modus, startText: knopf().textContent, modi: [] };
cam.target = [14, -2, 0]; cam.dist = 95; cam.pitch = 0.62; cam.yaw = -1.2;
for (let i = 0; i < 4; i++) {
  knopf().click();
  await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
  const z = window.__rvGeb3d.zustand();
  e.modi.push({ modus: z.modus, text: knopf().textContent, aktiv: knopf().classList.contains('active') });
  if (BILDER && i < 3) {
    log('Gebäudemodus: ' + z.modus);
    await warte(3000);   // time for the screenshot from outside
  }
}
const z = window.__rvGeb3d.zustand();
e.anzahl = z.anzahl;
e.gebaeude = z.gebaeude;
e.box = [...document.querySelectorAll('#geb3d .geb3dZeile')].map((d) => d.innerText);
e.gespeichert = localStorage.getItem('rv-geb3d-modus');
e.symbole = document.querySelectorAll('#labels .ufoto').length;
e.liste = [...document.querySelectorAll('#umgebung button')].map((b) => b.textContent);
const symbol = document.querySelector('#labels .ufoto');
symbol.dispatchEvent(new PointerEvent('pointerdown', { bubbles: true, cancelable: true }));
const bild = document.querySelector('#fgBild');
await bis(() => bild.complete && bild.naturalWidth > 0, 30);
e.gross = { text: document.querySelector('#fgText').textContent, breite: bild.naturalWidth };
document.querySelector('#fgZu').click();
return e;
