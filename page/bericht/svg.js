// Draws the line graphic's shapes (grafik.js) as SVG markup. Pure; `esc` is the core's.

import { G } from './grafik.js';

const z = (v) => (Math.round(v * 100) / 100).toString();

export function grafikSvg(formen, esc) {
  const teile = formen.map((f) => {
    const k = f.klasse ? ` class="${esc(f.klasse)}"` : '';
    const farbe = f.farbe ? ` fill="${esc(f.farbe)}"` : '';
    switch (f.art) {
      case 'rechteck':
        return `<rect x="${z(f.x)}" y="${z(f.y)}" width="${z(f.b)}" height="${z(f.h)}"${k}${farbe}/>`;
      case 'kreis':
        return `<circle cx="${z(f.x)}" cy="${z(f.y)}" r="${z(f.r)}"${k}${farbe}/>`;
      case 'linie':
        return `<line x1="${z(f.x1)}" y1="${z(f.y1)}" x2="${z(f.x2)}" y2="${z(f.y2)}"${k}/>`;
      case 'text':
        return `<text x="${z(f.x)}" y="${z(f.y)}"${k}>${esc(f.text)}</text>`;
      default:
        return '';
    }
  });
  return `<svg class="bGrafik" xmlns="http://www.w3.org/2000/svg" viewBox="0 0 ${G.breite} ${G.hoehe}" ` +
    `width="${G.breite}mm" height="${G.hoehe}mm" role="img" aria-label="Haltungsgrafik">${teile.join('')}</svg>`;
}
