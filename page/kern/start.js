// Page start: the start line, the first look at the host's index, the re-check when the
// page becomes visible, the file picker and drop, and window.__rv.

function startZeile() {
  const ua = navigator.userAgent || '';
  const marken = (ua.match(/(?:Chrome|Firefox|Safari|Edg)\/[0-9.]+/g) || []).join(' ');
  const v = document.createElement('video');
  const kann = (typ) => v.canPlayType(typ) || 'nein';
  return 'Viewer 0.18 gestartet' + (appBruecke() ? ' (installierte App)' : '') + ' ·'
    + (marken ? ' ' + marken : '')
    + ' · H.264: ' + kann('video/mp4; codecs="avc1.640028"')
    + ' · MPEG-2 (MPG): ' + kann('video/mpeg');
}

async function startIndex() {
  try {
    const r = await fetch(APP_BASIS + 'index', { cache: 'no-store' });
    if (r.status !== 204) open('app');
  } catch (e) {
    log('Lesedienst nicht erreichbar: ' + fehlerText(e), 'err');
  }
}

// A second file handed to the running application may only bring the window to the
// front; the page then finds the new file by the index's `kennung`.
async function pruefeBeiSichtbarkeit() {
  if (document.visibilityState !== 'visible' || !appBruecke()) return;
  let r;
  try {
    r = await fetch(APP_BASIS + 'index', { cache: 'no-store' });
  } catch (e) {
    return; // asked again at the next change to visible
  }
  if (r.status === 204) return;
  if (!r.ok) {
    const text = await fehlerDerAntwort(r);
    if (text !== letzterIndexFehler) {
      letzterIndexFehler = text;
      open('app');
    }
    return;
  }
  let index = null;
  try { index = await r.json(); } catch (e) { return; }
  if (!index || !RV || RV.kennung !== index.kennung) open('app');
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

function zustand() {
  const lies = (f) => { try { return f(); } catch (e) { return undefined; } };
  const kopie = (x) => (x && typeof x === 'object' ? structuredClone(x) : x);
  return {
    RV, P,
    sel: lies(() => sel),
    vertCount: lies(() => vertCount),
    frames: lies(() => frames),
    log: logLines.slice(),
    ansicht: lies(() => kopie(ANS)),
    cam: lies(() => kopie(cam)),
  };
}

window.__rv = {
  open,
  verify: () => verify(RV),
  state: zustand,
};

function starteSeite() {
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

// Module scripts load after the core; start once they are all there.
if (document.readyState === 'loading') {
  document.addEventListener('DOMContentLoaded', starteSeite);
} else {
  starteSeite();
}
