// The update notice. A few seconds after start the installed application asks the host for a
// newer version; if there is one, a box at the bottom right offers it. "Jetzt installieren"
// lets the host download, verify and install it, with progress, and the application restarts.
// Outside the window (no host bridge) nothing happens at all. A program installed by the
// package manager is updated by it: the notice then offers the new Debian package, which the
// host downloads, verifies and saves, and says where it lies.
//
// For automation: window.__rvUpdateDa, __rvUpdateGefunden, __rvUpdateFehler, __rvUpdateErgebnis
// and __rvUpdatePruefen().

import { APP_BRUECKE, esc, fehlerText } from '../vertrag.js';

const bruecke = APP_BRUECKE;

const ERSTE_PRUEFUNG_MS = 4000;
const STAND_TAKT_MS = 400;

const STIL_BOX = 'position:fixed;right:16px;bottom:16px;z-index:2147483647;max-width:360px;box-sizing:border-box;' +
  'color:#eef5fa;background:#132232;border:1px solid #4ce1c2;border-radius:12px;padding:14px 16px;' +
  'box-shadow:0 10px 30px rgba(0,0,0,.5);font:14px/1.4 system-ui,-apple-system,"Segoe UI",sans-serif';
const STIL_NOTIZEN = 'margin-top:8px;font-size:12px;color:#a8c4da;white-space:pre-wrap;max-height:120px;overflow:auto';
const STIL_FEHLER = 'margin-top:8px;color:#ff9b9b';
const STIL_ORT = 'margin-top:8px;font-size:12px;color:#a8c4da;overflow-wrap:anywhere';
const STIL_KNOPF = 'margin-left:8px;padding:6px 12px;border-radius:8px;font:inherit;cursor:pointer;' +
  'color:#eef5fa;background:#192b40;border:1px solid #2f4a63';
const STIL_LOS = STIL_KNOPF + ';background:#1f8f78;border-color:#4ce1c2';

let box = null;

// Bytes in MiB with at most one decimal, as German numbers are written.
function mbText(bytes) {
  return String(Math.round(bytes / 1048576 * 10) / 10).replace('.', ',') + ' MB';
}

function zeige(u) {
  if (box) box.remove();
  box = document.createElement('div');
  box.id = 'updateHinweis';
  box.setAttribute('role', 'dialog');
  box.setAttribute('aria-label', 'Update');
  box.style.cssText = STIL_BOX;
  const paket = u.paketverwaltung === true;
  box.innerHTML =
    `<b style="color:#4ce1c2">Neue Fassung verfügbar: ${esc(u.version)}</b><br>` +
    (paket
      ? `Installiert ist ${esc(u.aktuell)} über die Paketverwaltung; sie installiert auch die neue Fassung. ` +
        'Jetzt das Paket herunterladen?'
      : `Installiert ist ${esc(u.aktuell)}. Jetzt herunterladen und installieren?`) +
    (u.notizen ? `<div class="notizen" style="${STIL_NOTIZEN}">${esc(u.notizen)}</div>` : '') +
    `<div class="fehler" style="${STIL_FEHLER}" hidden></div>` +
    (paket ? `<div class="ort" style="${STIL_ORT}" hidden></div>` : '') +
    `<div style="margin-top:12px;text-align:right">` +
    `<button type="button" class="spaeter" style="${STIL_KNOPF}">Später</button>` +
    `<button type="button" class="los" style="${STIL_LOS}">${paket ? 'Paket herunterladen' : 'Jetzt installieren'}</button></div>`;
  const spaeter = box.querySelector('.spaeter');
  const los = box.querySelector('.los');
  const fehler = box.querySelector('.fehler');
  const diese = box;
  spaeter.addEventListener('click', () => {
    diese.remove();
    if (box === diese) box = null;
  });
  los.addEventListener('click', () => installiere(los, spaeter, fehler, box.querySelector('.ort')));
  document.body.appendChild(box);
}

async function installiere(los, spaeter, fehler, ort) {
  los.disabled = true;
  spaeter.disabled = true;
  fehler.hidden = true;
  let laeuft = true;
  const takt = setInterval(async () => {
    let stand;
    try {
      stand = await bruecke.invoke('rv_update_stand');
    } catch (_) {
      return;  // progress is only a display: a missed beat changes nothing
    }
    if (!laeuft || !stand) return;
    los.textContent = stand.gesamt
      ? `Wird geladen … ${Math.round(100 * stand.geladen / stand.gesamt)} %`
      : `Wird geladen … ${mbText(stand.geladen)}`;
  }, STAND_TAKT_MS);
  try {
    const antwort = await bruecke.invoke('rv_update_installieren');
    laeuft = false;
    clearInterval(takt);
    if (ort && antwort && antwort.datei) {
      // The package manager's turn: the notice stays until closed and says where the package lies.
      los.textContent = 'Heruntergeladen';
      ort.textContent = `Gespeichert: ${antwort.datei}. Installieren mit der Paketverwaltung, ` +
        `etwa mit „sudo apt install ${antwort.datei}“.`;
      ort.hidden = false;
      spaeter.disabled = false;
    } else {
      los.textContent = antwort && antwort.installiert === false ? 'Geladen und geprüft (Test)' : 'Wird installiert …';
    }
    window.__rvUpdateErgebnis = antwort;
  } catch (e) {
    laeuft = false;
    clearInterval(takt);
    fehler.textContent = fehlerText(e);
    fehler.hidden = false;
    spaeter.disabled = false;
    los.disabled = false;
    los.textContent = 'Nochmal versuchen';
  }
}

async function pruefe() {
  try {
    const u = await bruecke.invoke('rv_update_pruefen');
    window.__rvUpdateGefunden = u || false;
    if (u) zeige(u);
  } catch (e) {
    window.__rvUpdateFehler = fehlerText(e);
  }
}

if (bruecke && !window.__rvUpdateDa) {
  window.__rvUpdateDa = true;
  window.__rvUpdatePruefen = pruefe;
  setTimeout(pruefe, ERSTE_PRUEFUNG_MS);
}
