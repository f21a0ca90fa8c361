// Page script of the soak benchmark (RV_TEST_SKRIPT, after the plan `PLAN` that
// dauerlauf.py writes in front of it): for PLAN.dauer seconds the user's day in the window.
// The video of the selected line plays and is sought every few seconds, lines are switched,
// the interior view and the PDF viewer open and close, and "Datei prüfen" runs on schedule.
// The hand-overs of another project come from outside (a second launch); the script notices
// them by the project's identification and goes on with whatever project is shown.
// Markers go to the console ("DAUERLAUF {json}"), which the benchmark reads from the terminal.
const warte = (ms) => new Promise((r) => setTimeout(r, ms));
const jetzt = () => performance.now() / 1000;
const melde = (was) => console.log('DAUERLAUF ' + JSON.stringify({ t: Math.round(jetzt() - anfang), ...was }));
const geladen = () => typeof RV !== 'undefined' && RV && typeof P !== 'undefined' && P && P.leitungen;
async function bis(bedingung, sekunden) {
  const ende = jetzt() + sekunden;
  while (jetzt() < ende) {
    const wert = bedingung();
    if (wert) return wert;
    await warte(100);
  }
  return null;
}

for (let i = 0; i < 1200 && !geladen(); i++) await warte(100);
const anfang = jetzt();
const video = document.getElementById('video');
video.muted = true;
const ergebnis = { pruefungen: [], spruenge: 0, linien: 0, innen: 0, pdf: 0, projekte: [], abweichungen: [] };
const abweichung = (text) => {
  const a = { t: Math.round(jetzt() - anfang), text, leitung: window.__rv.state().sel,
    video: { bereit: video.readyState, netz: video.networkState, pause: video.paused, ende: video.ended,
      zeit: Math.round(video.currentTime * 10) / 10, dauer: Math.round(video.duration), fehler: video.error && video.error.code } };
  ergebnis.abweichungen.push(a);
  melde({ abweichung: a });
};
// Which steps run (all unless the plan names some): for finding what makes memory grow.
const tue = (schritt) => !PLAN.schritte || PLAN.schritte.includes(schritt);

// A seeded sequence, so that every run seeks to the same places.
let saat = 12345;
const zufall = () => ((saat = (saat * 1103515245 + 12345) % 2147483648) / 2147483648);

let kennung = null;
let linienMitVideo = [];
let naechsteLinie = 0;
function neuesProjekt() {
  kennung = RV.kennung;
  linienMitVideo = P.leitungen.map((l, i) => (Array.isArray(l.videos) && l.videos.length ? i : -1)).filter((i) => i >= 0);
  naechsteLinie = 0;
  ergebnis.projekte.push({ t: Math.round(jetzt() - anfang), name: RV.file ? RV.file.name : String(kennung) });
  melde({ projekt: kennung, linien: linienMitVideo.length });
}

async function waehleLinie() {
  if (!linienMitVideo.length) return;
  // Every other switch goes back to the first line with a video, the project's big one; the
  // others take turns in between.
  const andere = linienMitVideo.slice(1);
  const n = naechsteLinie++;
  const i = n % 2 === 0 || !andere.length ? linienMitVideo[0] : andere[((n - 1) / 2) % andere.length];
  selectLine(i);
  ergebnis.linien++;
  if (!(await bis(() => video.readyState >= 1 || video.error, 30))) abweichung('Video der Leitung ' + i + ' lädt nicht');
  await spiele();
}

// play() whose promise may never settle when the media stalls: bounded, so the day goes on.
async function spiele() {
  let fehler = null;
  const gespielt = await Promise.race([video.play().then(() => true, (e) => { fehler = e; return true; }), warte(10000)]);
  if (fehler) abweichung('play: ' + fehler);
  else if (!gespielt) abweichung('play endet nicht');
}

async function springe() {
  if (!(video.duration > 0)) return;
  const stelle = zufall() * video.duration * 0.98;
  video.currentTime = stelle;
  ergebnis.spruenge++;
  if (!(await bis(() => !video.seeking, 30))) abweichung('Sprung nach ' + Math.round(stelle) + ' s endet nicht');
  if (video.paused) await spiele();
}

async function innenAufZu() {
  const innen = window.__rvInnen;
  if (!innen) return abweichung('Innenansicht fehlt');
  innen.oeffne();
  await warte(4000);
  if (!innen.zustand().offen) abweichung('Innenansicht öffnet nicht');
  innen.schliesse();
  ergebnis.innen++;
}

async function pdfAufZu() {
  const knopf = document.querySelector('#doksBtn');
  if (!knopf || knopf.hidden || !window.__rvDok) return;
  knopf.click();
  const dok = document.querySelector('#dokListe .dokKnopf');
  if (!dok) return abweichung('Dokumentenliste leer');
  dok.click();
  if (!(await bis(() => window.__rvDok.zustand().gezeichneteSeiten.includes(1), 60))) abweichung('PDF zeigt keine Seite');
  await warte(1500);
  document.querySelector('#pdfAnsicht button[data-pdf="zu"]').click();
  ergebnis.pdf++;
}

// "Datei prüfen" as the user presses it; the result is the log line it writes.
async function pruefe() {
  const vorher = window.__rv.state().log.length;
  const t0 = jetzt();
  document.querySelector('#pruefen').click();
  const zeile = await bis(() => window.__rv.state().log.slice(vorher)
    .find((z) => / Dateien unversehrt|BESCHÄDIGT|FEHLER/.test(z)), 600);
  const p = { t: Math.round(t0 - anfang), sekunden: Math.round((jetzt() - t0) * 10) / 10, ok: !!zeile && zeile.includes('unversehrt'), zeile };
  ergebnis.pruefungen.push(p);
  melde({ pruefung: p });
}

neuesProjekt();
await waehleLinie();
let naechstePruefung = anfang + PLAN.pruefenErst;
let naechsteLinienwahl = anfang + PLAN.linieAlle;
let naechsteInnen = anfang + PLAN.innenAlle / 2;
let naechstesPdf = anfang + PLAN.pdfAlle;
while (jetzt() < anfang + PLAN.dauer) {
  await warte(PLAN.sprungAlle * 1000);
  if (!geladen()) continue;  // a hand-over is under way
  if (RV.kennung !== kennung) {
    neuesProjekt();
    await waehleLinie();
    continue;
  }
  const t = jetzt();
  if (t >= naechstePruefung && tue('pruefen')) {
    naechstePruefung += PLAN.pruefenAlle;
    await pruefe();
  } else if (t >= naechsteInnen && tue('innen')) {
    naechsteInnen += PLAN.innenAlle;
    await innenAufZu();
  } else if (t >= naechstesPdf && tue('pdf')) {
    naechstesPdf += PLAN.pdfAlle;
    await pdfAufZu();
  } else if (t >= naechsteLinienwahl && tue('linie')) {
    naechsteLinienwahl += PLAN.linieAlle;
    await waehleLinie();
  } else if (tue('springen')) {
    await springe();
  }
}
video.pause();
ergebnis.fehlerImProtokoll = [...document.querySelectorAll('#log .err')].map((z) => z.textContent);
ergebnis.protokollZeilen = window.__rv.state().log.length;
ergebnis.sekunden = Math.round(jetzt() - anfang);
return ergebnis;
