// Photos of the surroundings (a manhole from above, a cellar, the front of a house): a camera
// symbol with its caption at each placed photo in the plan, a list of all of them in the side
// panel, and the large photo view stepping through the placed ones. Everything is derived
// from the project on each frame and each line selection; the module keeps no state.

import { APP_BASIS, esc, jetzt, meterText, project, rvHaken, zeigeBilder } from '../vertrag.js';
import { uAlle as alle, uBezugText as bezugText, uBildTyp, uPlatziert, uPlatzierte as platzierte } from './fotos.js';

const uAlle = () => alle(jetzt.P);
const uPlatzierte = () => platzierte(jetzt.P);
const uBezugText = (r) => bezugText(r, meterText);

// A media key names a route the reading endpoint does not serve; a record that also names
// its photo as an entry of the project shows that entry instead of no picture.
function uMitKey(r) {
  const key = r.key == null ? '' : String(r.key);
  if (!key) return false;
  return !(typeof r.foto === 'string' && jetzt.RV.groesse(r.foto) !== undefined);
}

// The photo's address. Made only when the large view shows the photo: in file mode it is an
// object URL, released again when the next photo is shown.
function uUrl(r) {
  if (uMitKey(r)) return APP_BASIS + 'm/' + encodeURIComponent(String(r.key));
  const name = typeof r.foto === 'string' ? r.foto : '';
  // the large view logs this and shows the caption without a picture
  if (!name) throw new Error('Umgebungsfoto „' + String(r.titel ?? r.id ?? '') + '“ nennt keine Bilddatei');
  return jetzt.RV.urlOf(name, uBildTyp(name));
}

function zeigeFotoGross(n) {
  if (!jetzt.P || !(n >= 0)) return;
  const liste = uPlatzierte().map((r) => ({
    get url() { return uUrl(r); },
    text: String(r.titel ?? '') + ' · ' + uBezugText(r),
    frei: !uMitKey(r) && !!jetzt.RV.blobUrls,
  }));
  if (n < liste.length) zeigeBilder(liste, n);
}

// The camera symbols (and with "Beschriftungen" their captions) 0.35 m above each placed
// photo's point; none for a point behind the camera.
function umgebungLabels(k) {
  const { ANS, P } = jetzt;
  if (!P || !ANS.fotos) return '';
  let h = '';
  uPlatzierte().forEach((r, n) => {
    const q = project([Number(r.punkt[0]), Number(r.punkt[1]), Number(r.punkt[2]) + 0.35]);
    if (!(q[2] > 0)) return;
    const ort = 'left:' + (q[0] * k).toFixed(1) + 'px;top:' + (q[1] * k).toFixed(1) + 'px';
    const titel = esc(r.titel);
    h += '<span class="ufoto" data-ufoto="' + n + '" style="' + ort + '" title="' + titel + '">📷</span>';
    if (ANS.schrift) h += '<span class="utitel" style="' + ort + '">' + titel + '</span>';
  });
  return h;
}

function zeigeUmgebung() {
  if (!jetzt.P) return;
  const box = document.getElementById('umgebungBox');
  const el = document.getElementById('umgebung');
  if (!box || !el) return;
  const alle = uAlle();
  box.hidden = alle.length === 0;
  let n = 0;
  el.innerHTML = alle.map((r) => {
    const nummer = uPlatziert(r) ? n++ : -1;
    return '<button type="button" class="uEintrag" data-ufoto="' + nummer + '">📷 <b>' + esc(r.titel) + '</b> · ' +
      esc(uBezugText(r)) + '</button>';
  }).join('');
}

// All event wiring, once when the script runs after the core.
const schicht = document.getElementById('labels');
if (schicht) {
  schicht.addEventListener('pointerdown', (ev) => {
    const sym = ev.target instanceof Element ? ev.target.closest('.ufoto') : null;
    if (!sym) return;
    ev.preventDefault();
    ev.stopPropagation();
    zeigeFotoGross(Number(sym.dataset.ufoto));
  });
}
const liste = document.getElementById('umgebung');
if (liste) {
  liste.addEventListener('click', (ev) => {
    const knopf = ev.target instanceof Element ? ev.target.closest('button[data-ufoto]') : null;
    if (knopf) zeigeFotoGross(Number(knopf.dataset.ufoto));
  });
}
const stil = document.createElement('style');
stil.textContent = `
#labels > span.ufoto {
  box-sizing: border-box; width: 32px; height: 32px; border-radius: 50%; border: 2px solid #ffd15c;
  background: #0d1a29f2; font-size: 16px; line-height: 28px; text-align: center; color: #fff; text-shadow: none;
  transform: translate(-50%, -115%); pointer-events: auto; cursor: pointer;
}
#labels > span.ufoto:hover { background: #27405c; }
#labels > span.utitel {
  font-size: 11px; font-weight: bold; color: #ffe9b0; max-width: 150px; overflow: hidden; text-overflow: ellipsis;
  transform: translate(-50%, 8%);
}
#umgebung { display: flex; flex-direction: column; gap: 4px; }
#umgebung .uEintrag { width: 100%; text-align: left; font-size: 12px; min-height: 34px; padding: 6px 9px; }
`;
document.head.append(stil);
rvHaken({ umgebungLabels, zeigeUmgebung });

// for automation: the place text and the photo address of a record
window.__rvUmgebung = Object.freeze({ uBezugText, uUrl, zeigeFotoGross });
