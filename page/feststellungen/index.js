// The flat index of every observation of a project, one row per observation in project order
// (lines in list order, each line's observations as stored), with what the table shows, sorts
// and filters by made once. Pure: imports nothing of the page.

const KLASSEN = ['A', 'B', 'C'];
const SPRUNG_STATUS = ['vorschlag_xml_zeit', 'bestaetigt'];

// "A", "B" or "C" after trimming and upper-casing; '' for anything else (no class).
export function klasseVon(f) {
  const k = f && f.klasse != null ? String(f.klasse).trim().toUpperCase() : '';
  return KLASSEN.includes(k) ? k : '';
}

// Whether the side panel offers a jump into the line's video for this observation.
export function sprungMoeglich(l, f) {
  const v = l && Array.isArray(l.videos) ? l.videos[0] : null;
  const status = v && v.synchronisation ? v.synchronisation.status : undefined;
  return !!v && f.xmlZeitSek != null && Number.isFinite(Number(f.xmlZeitSek)) && SPRUNG_STATUS.includes(status);
}

// German numbers: a decimal comma and points between thousands ("1.234,50").
export function zahlText(x, stellen) {
  const [ganz, rest] = Math.abs(x).toFixed(stellen).split('.');
  const gruppiert = ganz.replace(/\B(?=(\d{3})+(?!\d))/g, '.');
  return (x < 0 && Number(Math.abs(x).toFixed(stellen)) !== 0 ? '-' : '') + gruppiert + (rest ? ',' + rest : '');
}

// The clock position as the side panel writes it: 0 as 12, a range joined by "–".
export function uhrText(uhr) {
  if (!Array.isArray(uhr) || !uhr.length) return '';
  return uhr.map((h) => (Number(h) === 0 ? 12 : h)).join('–');
}

function text(x) {
  return x == null ? '' : String(x);
}

// One row per observation: `l` and `e` are the line's and the observation's index; the rest is
// what the table shows, and the lower-cased forms the filter compares.
export function feststellungsIndex(P) {
  const zeilen = [];
  const leitungen = P && Array.isArray(P.leitungen) ? P.leitungen : [];
  leitungen.forEach((l, li) => {
    if (!l || !Array.isArray(l.feststellungen)) return;
    const id = text(l.id);
    const idK = id.toLowerCase();
    l.feststellungen.forEach((f, ei) => {
      if (!f || typeof f !== 'object') return;
      const station = Number(f.station);
      const code = text(f.code);
      const t = text(f.text);
      zeilen.push({
        l: li, e: ei, leitung: id, station: Number.isFinite(station) ? station : 0,
        code, text: t, uhr: uhrText(f.uhr), uhr0: Array.isArray(f.uhr) && f.uhr.length ? Number(f.uhr[0]) % 12 : -1,
        klasse: klasseVon(f), foto: !!f.foto, video: !!f.video, sprung: sprungMoeglich(l, f),
        idK, codeK: code.toLowerCase(), textK: t.toLowerCase(),
      });
    });
  });
  return zeilen;
}
