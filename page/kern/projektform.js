// The project record as the page reads it: project.json is checked and brought into one form
// once, when a project is opened, so that the core and every feature module can trust the
// types of what they read and no record can break the page half way through showing it.
//
// A project without which nothing can be shown (no lines, a line without id, axis or
// inspected length) is refused with a German text that names the line and the field. Anything
// else the page cannot use is left out and named in a hint for the check log: a record that
// is not an object or lacks what places it (an observation without station, a video without
// entry name) is skipped; an optional field of the wrong type is ignored, as if it were
// missing. A field that is null counts as missing and needs no hint: JSON writers use null
// for "not there". Keys the page does not read stay as they are. Only what changes is copied:
// a sound project comes out as the very object that was parsed.
//
// Pure logic without the DOM, so that it can be tested on its own.

// The answer of a value kind for a value the page cannot use.
const FALSCH = Symbol('falsch');

function zahl(v) {
  if (typeof v === 'number') return Number.isFinite(v) ? v : FALSCH;
  // numbers written as text ("12.5") are read as numbers; "12,5" is not a number here
  if (typeof v === 'string' && /^\s*-?\d+(?:\.\d+)?\s*$/.test(v)) return Number(v);
  return FALSCH;
}

// The list of the values' forms; the list itself when every value keeps its form.
function jedes(v, forme) {
  let out = v;
  for (let i = 0; i < v.length; i++) {
    const f = forme(v[i]);
    if (f === FALSCH) return FALSCH;
    if (f !== v[i]) {
      if (out === v) out = v.slice();
      out[i] = f;
    }
  }
  return out;
}

function punkt(v) {
  if (!Array.isArray(v) || v.length < 3) return FALSCH;
  return jedes(v.length === 3 ? v : v.slice(0, 3), zahl);
}

function punkte(mindestens) {
  return {
    was: 'keine Liste von mindestens ' + mindestens + ' Punkten [x, y, z]',
    forme: (v) => (Array.isArray(v) && v.length >= mindestens ? jedes(v, punkt) : FALSCH),
  };
}

// Kinds of values: `was` says what the value is not when it cannot be used; `forme` gives the
// value in the form the page reads, FALSCH, or undefined for a value that means "missing".
const TEXT = {
  was: 'kein Text',
  // a number where a text belongs ("id": 12) is read as its text
  forme: (v) => (typeof v === 'string' ? v : typeof v === 'number' && Number.isFinite(v) ? String(v) : FALSCH),
};
const ZAHL = { was: 'keine Zahl', forme: zahl };
const GANZ = { was: 'keine ganze Zahl', forme: (v) => { const z = zahl(v); return Number.isInteger(z) ? z : FALSCH; } };
const WAHR = { was: 'weder true noch false', forme: (v) => (typeof v === 'boolean' ? v : FALSCH) };
const PUNKT = { was: 'kein Punkt [x, y, z]', forme: punkt };
// One clock hour for a point, two for a range; a single number is taken as a point.
const UHR = {
  was: 'keine Uhrlage',
  forme(v) {
    const liste = Array.isArray(v) ? v : [v];
    if (liste.length === 0) return undefined; // no hour: the whole cross-section, as when missing
    return jedes(liste, zahl);
  },
};
// `wert1` of an observation is a number or a text that the reader of the value takes apart.
const ZAHL_ODER_TEXT = {
  was: 'weder Zahl noch Text',
  forme: (v) => (typeof v === 'string' ? v : zahl(v)),
};

// A record kind: its name in hints, its fields, and the fields without which it is skipped.
function satz(name, felder, pflicht = []) {
  return { name, felder, pflicht, eintraege: Object.entries(felder) };
}

// A list of records; records the page cannot use are left out.
function liste(art) {
  return {
    was: 'keine Liste',
    forme(v, wo, hinweise) {
      if (!Array.isArray(v)) return FALSCH;
      let out = v;
      for (let i = 0; i < v.length; i++) {
        const r = formeSatz(art, v[i], teil(wo, art.name + ' ' + (i + 1)), hinweise);
        if (r !== null && r === v[i]) {
          if (out !== v) out.push(r);
        } else {
          if (out === v) out = v.slice(0, i);
          if (r) out.push(r);
        }
      }
      return out;
    },
  };
}

// A record inside a record (`synchronisation`, `bezug`); it has no required fields.
function objekt(art) {
  return {
    was: 'kein Objekt',
    forme: (v, wo, hinweise) => (istObjekt(v) ? formeSatz(art, v, teil(wo, art.name), hinweise) : FALSCH),
  };
}

function istObjekt(v) {
  return v !== null && typeof v === 'object' && !Array.isArray(v);
}

function teil(wo, name) {
  return wo ? wo + ' · ' + name : name;
}

// The record in the page's form, or null when it is skipped (with a hint).
function formeSatz(art, roh, wo, hinweise) {
  if (roh === null || roh === undefined) {
    hinweise.push(wo + ' übersprungen – leer (null)');
    return null;
  }
  if (!istObjekt(roh)) {
    hinweise.push(wo + ' übersprungen – kein Objekt');
    return null;
  }
  // Required fields first, so that a skipped record yields one hint, not one per field.
  for (const key of art.pflicht) {
    const v = roh[key];
    if (v === null || v === undefined) {
      hinweise.push(wo + ' übersprungen – ' + key + ' fehlt');
      return null;
    }
    if (art.felder[key].forme(v, wo, []) === FALSCH) {
      hinweise.push(wo + ' übersprungen – ' + key + ': ' + art.felder[key].was);
      return null;
    }
  }
  let out = roh;
  // Spread, not assignment: a key "__proto__" stays an ordinary key of the copy.
  const aendere = () => (out === roh ? (out = { ...roh }) : out);
  for (const [key, f] of art.eintraege) {
    if (!Object.hasOwn(roh, key)) continue;
    const v = roh[key];
    const form = v === null || v === undefined ? undefined : f.forme(v, wo, hinweise);
    if (form === undefined) {
      delete aendere()[key];
    } else if (form === FALSCH) {
      delete aendere()[key];
      hinweise.push(teil(wo, key) + ' ignoriert – ' + f.was);
    } else if (form !== v) {
      aendere()[key] = form;
    }
  }
  return out;
}

const ANKER = satz('Anker', { meter: ZAHL, zeit: ZAHL }, ['meter', 'zeit']);
const SYNCHRONISATION = satz('synchronisation', { status: TEXT, anker: liste(ANKER) });
const VIDEO = satz('Video', { pfad: TEXT, zuordnung: TEXT, quelleOriginal: TEXT, synchronisation: objekt(SYNCHRONISATION) }, ['pfad']);
const FESTSTELLUNG = satz('Feststellung', {
  station: ZAHL, code: TEXT, text: TEXT, uhr: UHR, klasse: TEXT, foto: TEXT, video: TEXT, videoOriginal: TEXT,
  xmlZeit: TEXT, xmlZeitSek: ZAHL, wert1: ZAHL_ODER_TEXT, kennzeichen: TEXT,
}, ['station']);
const WECHSEL = satz('Wechsel', { id: TEXT, typ: TEXT, station: ZAHL, wert: TEXT, status: TEXT, quelle: TEXT, autoId: TEXT });
const ABZWEIG = satz('Abzweig', { basis: PUNKT, spitze: PUNKT }, ['basis', 'spitze']);
// id, achse and inspektionslaenge are checked by leitung() below: without them the project is refused.
const LEITUNG = satz('Leitung', {
  dn: ZAHL, material: TEXT, fliessrichtung: TEXT, richtungQuelle: TEXT, richtungHinweis: TEXT,
  feststellungen: liste(FESTSTELLUNG), wechsel: liste(WECHSEL), abzweige: liste(ABZWEIG), videos: liste(VIDEO),
});
const SCHACHT = satz('Schacht', { name: TEXT, mitte: PUNKT, radius: ZAHL, sohle: ZAHL }, ['mitte']);
const STOCKWERK = satz('Stockwerk', { name: TEXT, boden: ZAHL, lichteHoehe: ZAHL, platte: ZAHL }, ['boden', 'lichteHoehe']);
const GESCHOSS = satz('Geschosse', { gebaeude: GANZ, name: TEXT, stockwerke: liste(STOCKWERK) }, ['gebaeude', 'stockwerke']);
const FLAECHE = satz('Fläche', { art: TEXT, ring: punkte(3) }, ['ring']);
const GEBAEUDE3D = satz('3D-Gebäude', { id: TEXT, hauptgebaeude: WAHR, hoehe: ZAHL, flaechen: liste(FLAECHE) }, ['flaechen']);
const UMGEBUNG = satz('umgebung', {
  gebaeude3d: liste(GEBAEUDE3D), radius: ZAHL, hoehenbezug: TEXT, quelle: TEXT, abgerufen: TEXT, hinweis: TEXT,
});
const BEZUG = satz('bezug', { art: TEXT, name: TEXT, leitung: TEXT, station: ZAHL });
// A photo without `punkt` is still listed, and one with a `key` is addressed without `foto`.
const UMGEBUNGSFOTO = satz('Umgebungsfoto', {
  id: TEXT, titel: TEXT, punkt: PUNKT, bezug: objekt(BEZUG), foto: TEXT, original: TEXT, key: TEXT,
});
const LABEL_OFFSET = satz('labelOffset', { x: ZAHL, y: ZAHL });
const MASSNAHME = satz('Maßnahme', {
  id: TEXT, leitung: TEXT, typ: TEXT, von: ZAHL, bis: ZAHL, farbe: TEXT, kommentar: TEXT, reihenfolge: ZAHL,
  labelOffset: objekt(LABEL_OFFSET), ausFeststellung: TEXT, vorschau: TEXT,
}, ['leitung']);
const DOKUMENT = satz('Dokument', {
  id: TEXT, titel: TEXT, datei: TEXT, original: TEXT, groesse: ZAHL, leitung: TEXT, schacht: TEXT,
}, ['datei']);

// Building outlines keep their places: the storeys name them by index. An outline the plan
// cannot draw becomes empty, a point it cannot place is left out.
const UMRISSE = {
  was: 'keine Liste',
  forme(v, wo, hinweise) {
    if (!Array.isArray(v)) return FALSCH;
    return v.map((umriss, i) => {
      const name = teil(wo, 'Gebäudeumriss ' + (i + 1));
      if (!Array.isArray(umriss)) {
        hinweise.push(name + ' übersprungen – keine Punktliste');
        return [];
      }
      const p = umriss.map(punkt);
      const schlecht = p.filter((q) => q === FALSCH).length;
      if (schlecht) hinweise.push(name + ': ' + schlecht + ' von ' + p.length + ' Punkten ignoriert – kein Punkt [x, y, z]');
      return p.filter((q) => q !== FALSCH);
    });
  },
};

const PROJEKT = satz('Projekt', {
  name: TEXT, schaechte: liste(SCHACHT), gebaeude: UMRISSE, geschosse: liste(GESCHOSS), umgebung: objekt(UMGEBUNG),
  umgebungsfotos: liste(UMGEBUNGSFOTO), massnahmen: liste(MASSNAHME), dokumente: liste(DOKUMENT),
});

const NICHT_ANZEIGBAR = ' – Projekt kann nicht angezeigt werden';

// A line in the page's form; a line without id, axis or inspected length refuses the project.
function leitung(roh, i, hinweise) {
  if (!istObjekt(roh)) return { fehler: 'Leitung Nr. ' + (i + 1) + ' ist unlesbar' + NICHT_ANZEIGBAR };
  const id = roh.id === null || roh.id === undefined ? FALSCH : TEXT.forme(roh.id);
  if (id === FALSCH) return { fehler: 'Leitung Nr. ' + (i + 1) + ': Kennung (id) fehlt' + NICHT_ANZEIGBAR };
  const wer = 'Leitung ' + id;
  const achse = punkte(2).forme(roh.achse);
  if (achse === FALSCH) return { fehler: wer + ': Achse mit weniger als zwei gültigen Punkten' + NICHT_ANZEIGBAR };
  const laenge = roh.inspektionslaenge === null || roh.inspektionslaenge === undefined ? FALSCH : zahl(roh.inspektionslaenge);
  if (laenge === FALSCH) return { fehler: wer + ': Inspektionslänge fehlt' + NICHT_ANZEIGBAR };
  const l = formeSatz(LEITUNG, roh, wer, hinweise);
  if (l === roh && id === roh.id && achse === roh.achse && laenge === roh.inspektionslaenge) return { leitung: l };
  return { leitung: { ...l, id, achse, inspektionslaenge: laenge } };
}

// project.json as text → { projekt, hinweise } with the record in the page's form and the
// hints for the log, or { fehler } with the German text that refuses the project.
export function formeProjekt(text) {
  let roh;
  try {
    roh = JSON.parse(text);
  } catch (e) {
    return { fehler: 'project.json ist kein gültiges JSON und kann nicht gelesen werden' };
  }
  if (!istObjekt(roh)) return { fehler: 'project.json enthält kein Projekt (kein JSON-Objekt)' };
  if (!Array.isArray(roh.leitungen) || roh.leitungen.length === 0) {
    return { fehler: 'Projekt enthält keine Leitungen und kann nicht angezeigt werden' };
  }
  const hinweise = [];
  let leitungen = roh.leitungen;
  for (let i = 0; i < roh.leitungen.length; i++) {
    const r = leitung(roh.leitungen[i], i, hinweise);
    if (r.fehler) return { fehler: r.fehler };
    if (r.leitung !== roh.leitungen[i]) {
      if (leitungen === roh.leitungen) leitungen = roh.leitungen.slice();
      leitungen[i] = r.leitung;
    }
  }
  const projekt = formeSatz(PROJEKT, roh, '', hinweise);
  if (leitungen === roh.leitungen) return { projekt, hinweise };
  return { projekt: projekt === roh ? { ...roh, leitungen } : Object.assign(projekt, { leitungen }), hinweise };
}
