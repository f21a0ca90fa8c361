// The interior view's state, shared by its parts: the workplace `I`, the rehabilitation
// preview `SAN` and its buffers' bookkeeping, and whether the surface is built and the frame
// loop runs.

export const I = {
  offen: false, m: 0.5, yaw: 0, pitch: 0, fahrt: 0, tempo: 0.25, gewaehlt: null, ziel: null,
  anker: [], schmutzig: true, bahn: null, netz: null, massnAus: false, zuletzt: 0, bilder: 0,
  eigenBis: 0, dnStart: 150, dnWechsel: [],
  // the preview's moving parts of the current frame (vertex data), none outside playing
  dynAus: null,
  // how often the tube mesh was built and how long the last build took (ms), and for which
  // project the lists were filled
  bauten: 0, netzMs: 0, projekt: null,
};

// The preview: progress per measure, the queue still to play, the playing measure, its
// caption and mode ("vorher", "spielt", "nachher"); vorschau/verlauf.js plays it.
export const SAN = {
  p: new Map(), queue: [], aktiv: null, pause: false, tempo: 1, modus: 'vorher', text: '', zeit: 0, kamNeu: false,
};

// the sitting liners' buffer: for which line, project and key it was built, its vertex count
// and how often it was built
export const SITZ = { leitung: null, projekt: null, kennung: null, ecken: 0, bauten: 0 };

// what the last frame drew of the preview: vertices of the sitting liners and moving parts
export const SAN_BILD = { sitzend: 0, bewegt: 0 };

// the surface is built on the first opening; the frame loop runs while the view is open
export const ablauf = { gebaut: false, schleife: false };
