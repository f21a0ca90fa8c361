// Small helpers that every page script uses.

export const $ = (sel) => document.querySelector(sel);

const ESC_ZEICHEN = { '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' };

// Every project text that goes into markup passes through here.
export function esc(v) {
  if (v === undefined || v === null) return '';
  return String(v).replace(/[&<>"']/g, (c) => ESC_ZEICHEN[c]);
}

export function fmtMB(bytes) {
  return (bytes / 1048576).toFixed(1).replace('.', ',') + ' MB';
}

export function meterText(m) {
  return Number(m).toFixed(2).replace('.', ',') + ' m';
}

// The message of a caught error, as the user should read it.
export function fehlerText(e) {
  if (e instanceof Error) return e.message;
  return String(e);
}
