'use strict';
// Small helpers that every page script uses.

const $ = (sel) => document.querySelector(sel);

const ESC_ZEICHEN = { '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' };

// Every project text that goes into markup passes through here.
function esc(v) {
  if (v === undefined || v === null) return '';
  return String(v).replace(/[&<>"']/g, (c) => ESC_ZEICHEN[c]);
}

function fmtMB(bytes) {
  return (bytes / 1048576).toFixed(1).replace('.', ',') + ' MB';
}

function meterText(m) {
  return Number(m).toFixed(2).replace('.', ',') + ' m';
}

// The message of a caught error, as the user should read it.
function fehlerText(e) {
  if (e instanceof Error) return e.message;
  return String(e);
}
