// German number, station, clock and date texts of the condition report. Pure.

const ZAHL = new Map();

function format(stellen) {
  if (!ZAHL.has(stellen)) {
    ZAHL.set(stellen, new Intl.NumberFormat('de-DE', { minimumFractionDigits: stellen, maximumFractionDigits: stellen }));
  }
  return ZAHL.get(stellen);
}

// A number with exactly `stellen` decimals, decimal comma and thousands points ("1.234,50");
// "–" for what is no number.
export function zahlText(x, stellen) {
  if (x === null || x === undefined || x === '') return '–';
  const v = Number(x);
  return Number.isFinite(v) ? format(stellen).format(v) : '–';
}

// A station with two decimals ("12,30"), metres with the unit ("12,30 m").
export const stationText = (s) => zahlText(s, 2);
export const meterText = (m) => (zahlText(m, 2) === '–' ? '–' : zahlText(m, 2) + ' m');

// A clock position as the side panel shows it: [11, 1] → "11–1", [0] → "12"; "–" without one.
export function uhrText(uhr) {
  if (!Array.isArray(uhr) || !uhr.length) return '–';
  return uhr.map((h) => (Number(h) === 0 ? 12 : h)).join('–');
}

// A video time from the inspection data; "00:12:34" stays whole, as the report's reader
// compares it with the video's counter.
export function videozeitText(e) {
  return e && typeof e.xmlZeit === 'string' && e.xmlZeit.trim() ? e.xmlZeit.trim() : '–';
}

// "05.01.2027" for a date; an ISO text ("2026-03-10" or with a time) is shown as its date.
export function datumText(d) {
  if (typeof d === 'string') {
    const m = /^(\d{4})-(\d{2})-(\d{2})/.exec(d.trim());
    return m ? `${m[3]}.${m[2]}.${m[1]}` : d.trim();
  }
  if (d instanceof Date && !Number.isNaN(d.getTime())) {
    const zwei = (n) => String(n).padStart(2, '0');
    return `${zwei(d.getDate())}.${zwei(d.getMonth() + 1)}.${d.getFullYear()}`;
  }
  return '';
}
