import { $ } from './hilfen.js';

// The check log: the page's one message log. Lines are kept for the whole page life.

export const logLines = [];

// Seconds since the page started, two decimals, decimal point.
function logZeit() {
  return (performance.now() / 1000).toFixed(2);
}

export function log(message, cls) {
  const zeile = '[' + logZeit() + 's] ' + message;
  logLines.push(zeile);
  const box = $('#log');
  if (box) {
    const d = document.createElement('div');
    d.textContent = zeile;
    if (cls) d.className = cls;
    box.appendChild(d);
    box.scrollTop = box.scrollHeight;
  }
  return zeile;
}

// Brings the check log's box (heading, progress bar and lines) into the visible part of the
// side panel, for results the user asked for and would otherwise not see below the lists.
export function zeigeProtokoll() {
  const box = $('#log');
  const ganz = box && box.closest('.box');
  if (ganz) ganz.scrollIntoView({ block: 'nearest' });
}
