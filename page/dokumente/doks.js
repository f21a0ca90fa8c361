// The project's documents as the side panel and the overview show them: which records count,
// their kinds, groups, titles, sizes and file names. Pure.

const MIB = 1048576;

const MB_FORMAT = new Intl.NumberFormat('de-DE', { maximumFractionDigits: 1 });

// "1,5 MB", "90 MB" above one MiB; else whole KiB, at least 1, without grouping.
export function dokGroesseText(bytes) {
  if (bytes > MIB) return MB_FORMAT.format(bytes / MIB) + ' MB';
  return Math.max(1, Math.round(bytes / 1024)) + ' KB';
}

// Line names compare without regard to case and runs of white space.
export function leitungsSchluessel(name) {
  return String(name == null ? '' : name).toLowerCase().replace(/\s+/g, ' ').trim();
}

function hatText(v) {
  return typeof v === 'string' && v !== '';
}

// The records that can be shown: the others (missing, without `datei`) count nowhere.
export function dokListe(projekt) {
  const liste = projekt && Array.isArray(projekt.dokumente) ? projekt.dokumente : [];
  return liste.filter((d) => d && typeof d === 'object' && hatText(d.datei));
}

// 'leitung' (also when a manhole is named as well), 'schacht' or 'projekt'.
export function dokArt(d) {
  if (hatText(d.leitung)) return 'leitung';
  if (hatText(d.schacht)) return 'schacht';
  return 'projekt';
}

export function dokListenTitel(d) {
  return dokArt(d) === 'schacht' ? d.schacht + ': ' + (d.titel || '') : (d.titel || '');
}

// The side panel's groups for the selected line's id.
export function panelGruppen(doks, leitungId) {
  const schluessel = leitungsSchluessel(leitungId);
  return {
    zurLeitung: doks.filter((d) => dokArt(d) === 'leitung' && leitungsSchluessel(d.leitung) === schluessel),
    projekt: doks.filter((d) => dokArt(d) === 'projekt'),
    schaechte: doks.filter((d) => dokArt(d) === 'schacht'),
  };
}

// The overview's groups in order: the whole project, one per line as written, in the order
// of first occurrence, then the manholes. Empty groups are left out.
export function uebersichtGruppen(doks) {
  const gruppen = [{ titel: 'Ganzes Projekt', doks: doks.filter((d) => dokArt(d) === 'projekt') }];
  const nachLeitung = new Map();
  for (const d of doks) {
    if (dokArt(d) !== 'leitung') continue;
    if (!nachLeitung.has(d.leitung)) nachLeitung.set(d.leitung, []);
    nachLeitung.get(d.leitung).push(d);
  }
  for (const [leitung, liste] of nachLeitung) gruppen.push({ titel: 'Leitung ' + leitung, doks: liste });
  gruppen.push({ titel: 'Schächte', doks: doks.filter((d) => dokArt(d) === 'schacht') });
  return gruppen.filter((g) => g.doks.length > 0);
}

export function dokDateiname(d) {
  const name = String(d.original || d.titel || 'Bericht').trim();
  return /\.pdf$/i.test(name) ? name : name + '.pdf';
}

export function viewerTitel(d) {
  const titel = d.titel || '';
  if (dokArt(d) === 'leitung') return titel + ' · Leitung ' + d.leitung;
  if (dokArt(d) === 'schacht') return titel + ' · Schacht ' + d.schacht;
  return titel;
}
