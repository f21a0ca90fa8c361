// Runs inside the real window's page (RV_TEST_SKRIPT) as the body of an async function.
// Whatever it returns is written as JSON for fenster_test.py to judge.
const warte = (ms) => new Promise((r) => setTimeout(r, ms));
const ergebnis = {};

async function fehlerVon(name, args) {
  try {
    const wert = await APP_BRUECKE.invoke(name, args);
    return { aufgeloest: wert };
  } catch (e) {
    return { abgelehnt: e, typ: typeof e };
  }
}

// Commands through the bridge.
ergebnis.stand = await APP_BRUECKE.invoke('rv_update_stand', {});
ergebnis.standOhneArgumente = await APP_BRUECKE.invoke('rv_update_stand');
ergebnis.grossKlein = await fehlerVon('RV_UPDATE_STAND', {});
ergebnis.unbekannt = await fehlerVon('rv_gibt_es_nicht', {});
ergebnis.pruefen = await fehlerVon('rv_update_pruefen', {});
ergebnis.falscheArgumente = await fehlerVon('rv_dokument_speichern', { eintrag: 5, name: 'x.pdf' });

// The page's own start-up opens the project; wait for it before saving from it.
for (let i = 0; i < 200 && !(typeof RV !== 'undefined' && RV); i++) await warte(100);
ergebnis.gespeichert = await fehlerVon('rv_dokument_speichern',
  { eintrag: 'doc/bericht-ak04.pdf', name: '  ..Bericht: AK04?.pdf' });
ergebnis.fehlt = await fehlerVon('rv_dokument_speichern', { eintrag: 'doc/fehlt.pdf', name: 'fehlt.pdf' });

// The page's content security policy arrived with it through the asset scheme: eval is blocked.
try {
  (0, eval)('1');
  ergebnis.evalGesperrt = false;
} catch (e) {
  ergebnis.evalGesperrt = e instanceof EvalError || String(e).includes('EvalError');
}

// The rv scheme answers in both forms.
// The page's base address is the bridge's address for the rv scheme; entries are read below it.
const basis = window.__rv.basis;
ergebnis.basis = basis;
ergebnis.basisGleich = basis === APP_BRUECKE.adresse('rv', '');
ergebnis.indexHttp = (await (await fetch(basis + 'index')).json()).name;
try {
  ergebnis.indexSchema = (await (await fetch('rv://localhost/index')).json()).name;
} catch (e) {
  ergebnis.indexSchema = 'FEHLER: ' + String(e);
}
// Every answer of the page's scheme says nosniff, errors included. (The other addresses are of
// another origin, whose field the page cannot read; their tests ask them directly.)
ergebnis.nosniff = {};
for (const [name, adresse] of [['seite', location.origin + '/index.html'], ['seiteFehlt', location.origin + '/gibt-es-nicht']]) {
  try {
    const antwort = await fetch(adresse);
    ergebnis.nosniff[name] = [antwort.status, antwort.headers.get('x-content-type-options')];
  } catch (e) {
    ergebnis.nosniff[name] = 'FEHLER: ' + String(e);
  }
}

// A video plays from the project through the address the page uses for entries.
const video = document.createElement('video');
video.muted = true;
video.playsInline = true;
// Keeps playing while the test takes its screenshots.
video.loop = true;
video.style.cssText = 'position:fixed;right:0;bottom:0;width:320px;height:180px;z-index:99999;background:#000';
video.src = basis + 'e/' + encodeURIComponent('videos/GL01.mp4');
document.body.appendChild(video);
try {
  await video.play();
} catch (e) {
  ergebnis.playFehler = String(e);
}
for (let i = 0; i < 150 && video.currentTime < 0.5 && !video.error; i++) await warte(100);
ergebnis.video = {
  currentTime: video.currentTime,
  readyState: video.readyState,
  fehler: video.error ? video.error.code : null,
  breite: video.videoWidth,
};
const rahmen = video.getBoundingClientRect();
ergebnis.videoRahmen = {
  x: Math.round(rahmen.left), y: Math.round(rahmen.top),
  breite: Math.round(rahmen.width), hoehe: Math.round(rahmen.height),
  innenHoehe: window.innerHeight, innenBreite: window.innerWidth,
};
return ergebnis;
