// Page start: the start line, the file picker and drop, and the first look at the host's index.

import { $ } from './hilfen.js';
import { log } from './protokoll.js';
import { appBruecke } from './quelle.js';
import { open, pruefeBeiSichtbarkeit, startIndex } from './oeffnen.js';
import { pruefeDatei } from './pruefung.js';

// VIEWER_VERSION is put in by the build from the project's version.
function startZeile() {
  const ua = navigator.userAgent || '';
  const marken = (ua.match(/(?:Chrome|Firefox|Safari|Edg)\/[0-9.]+/g) || []).join(' ');
  const v = document.createElement('video');
  const kann = (typ) => v.canPlayType(typ) || 'nein';
  return 'Viewer ' + VIEWER_VERSION + ' gestartet' + (appBruecke() ? ' (installierte App)' : '') + ' ·'
    + (marken ? ' ' + marken : '')
    + ' · H.264: ' + kann('video/mp4; codecs="avc1.640028"')
    + ' · MPEG-2 (MPG): ' + kann('video/mpeg');
}

function verbindeDateiwahl() {
  const input = $('#datei');
  $('#oeffnen').addEventListener('click', () => input.click());
  input.addEventListener('change', () => {
    const f = input.files && input.files[0];
    input.value = ''; // picking the same file again must open it again
    if (f) open(f);
  });
  const buehne = $('#buehne');
  const ablage = $('#ablage');
  const erlaube = (e) => {
    e.preventDefault();
    if (e.dataTransfer) e.dataTransfer.dropEffect = 'copy';
    ablage.classList.add('ziehen');
  };
  buehne.addEventListener('dragenter', erlaube);
  buehne.addEventListener('dragover', erlaube);
  buehne.addEventListener('dragleave', () => ablage.classList.remove('ziehen'));
  buehne.addEventListener('drop', (e) => {
    e.preventDefault();
    ablage.classList.remove('ziehen');
    const f = e.dataTransfer && e.dataTransfer.files && e.dataTransfer.files[0];
    if (f) open(f);
  });
  // A file dropped beside the stage must not replace the page.
  window.addEventListener('dragover', (e) => e.preventDefault());
  window.addEventListener('drop', (e) => e.preventDefault());
}

// Runs once the document is parsed, that is after the feature modules' scripts.
export function starteSeite() {
  log(startZeile());
  verbindeDateiwahl();
  $('#pruefen').addEventListener('click', pruefeDatei);
  document.addEventListener('visibilitychange', pruefeBeiSichtbarkeit);
  if (appBruecke()) {
    startIndex();
  } else if (/^https?:$/.test(location.protocol) && location.hash === '#app') {
    open('app');
  }
}
