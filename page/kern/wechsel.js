// Diameter and material changes along a line: derived from the observations, merged with the
// decisions stored in the line's `wechsel` records, and the state in force at any station.

import { esc, meterText } from './hilfen.js';
import { stationsEnde } from './plan-geometrie.js';

const MATERIAL_CODES = {
  STZ: 'Steinzeug', PVC: 'PVC', PVCM: 'PVC-M', PVCU: 'PVC-U', GG: 'Grauguss',
  B: 'Beton', BET: 'Beton', PE: 'PE', PP: 'PP', GFK: 'GFK',
};

// Codes and words for the same material must compare equal ("STZ" and "Steinzeug").
export function materialName(text) {
  const t = text == null ? '' : String(text).trim();
  if (!t) return 'Unbekannt';
  const code = MATERIAL_CODES[t.toUpperCase()];
  if (code) return code;
  const k = t.toLowerCase();
  if (k.includes('polyvinylchlorid')) {
    if (k.includes('modifiziert')) return 'PVC-M';
    if (k.includes('weichmacherfrei') || k.includes('hart')) return 'PVC-U';
    return 'PVC';
  }
  return t;
}

// Numbers inside ids in their shortest decimal form: 12.5 → "12.5", 100 → "100".
function wechselZahl(x) {
  return String(Number(x));
}

// The new diameter of an "AEC" observation: `wert1` when it is a positive number, else the
// first number in the text written with "mm" after it.
function aecDurchmesser(f) {
  const w = parseFloat(String(f.wert1 ?? ''));
  if (w > 0) return w;
  const m = /(\d+(?:[.,]\d+)?)\s*mm/i.exec(String(f.text ?? ''));
  if (!m) return 0;
  return Number(m[1].replace(',', '.'));
}

const WECHSEL_WORT = /(?:Materialwechsel|Materialänderung|Wechsel\s+(?:auf|zu))\s*(?::|–|-)?\s*(Steinzeug|PVC|PE-HD|PE|PP|Beton|GFK|Guss)/i;

export function wechselVorschlaege(line) {
  const out = [];
  let dn = Number(line.dn) || 0;
  let material = materialName(line.material);
  const ende = stationsEnde(line) + 0.01;
  const liste = (Array.isArray(line.feststellungen) ? line.feststellungen : [])
    .filter((f) => f && typeof f.station === 'number' && f.station >= 0 && f.station <= ende);
  // Array.prototype.sort is stable: equal stations keep their stored order.
  liste.sort((a, b) => a.station - b.station);
  for (const f of liste) {
    const text = f.text == null ? '' : String(f.text);
    if (f.code === 'AEC') {
      const neu = aecDurchmesser(f);
      if (neu > 0 && neu !== dn) {
        dn = neu;
        out.push({
          id: 'auto-' + wechselZahl(f.station) + '-' + wechselZahl(neu), typ: 'dn', station: f.station,
          wert: String(neu), quelle: 'Inspektion, Code AEC („' + text + '“)', status: 'inspektion',
        });
      }
    } else if (f.code === 'AED') {
      const m = /Werkstoff\s*,\s*([\s\S]*)$/i.exec(text);
      const hatKz = f.kennzeichen != null && String(f.kennzeichen) !== '';
      if (!m && !hatKz) continue;
      const name = materialName(m ? m[1] : f.kennzeichen);
      if (name !== material) {
        material = name;
        out.push({
          id: 'aed-' + wechselZahl(f.station) + '-' + name, typ: 'material', station: f.station,
          wert: name, quelle: 'Inspektion, Code AED („' + text + '“)', status: 'inspektion',
        });
      }
    } else {
      const m = WECHSEL_WORT.exec(text);
      if (m) {
        out.push({
          id: 'auto-mat-' + wechselZahl(f.station), typ: 'material', station: f.station,
          wert: m[1], quelle: 'Feststellung ' + (f.code ?? ''), status: 'vorschlag',
        });
      }
    }
  }
  return out;
}

// A station that cannot be read sorts after all others instead of upsetting the order.
export function wechselStation(w) {
  const s = Number(w.station);
  return Number.isFinite(s) ? s : Infinity;
}

export function alleWechsel(line) {
  const gespeichert = (Array.isArray(line.wechsel) ? line.wechsel : []).filter((w) => w && typeof w === 'object');
  const erledigt = new Set(gespeichert.filter((w) => w.autoId != null).map((w) => String(w.autoId)));
  const abgeleitet = wechselVorschlaege(line).filter((w) => !erledigt.has(w.id));
  const behalten = gespeichert.filter((w) => w.status !== 'verworfen');
  // Stable sort over derived-then-stored: at equal stations the derived ones come first.
  return abgeleitet.concat(behalten).sort((a, b) => wechselStation(a) - wechselStation(b));
}

export function wirksameWechsel(line) {
  return alleWechsel(line).filter((w) => w.status !== 'vorschlag');
}

export function rohrZustand(line, s, wirksame) {
  let dn = Number(line.dn) || 150;
  let material = materialName(line.material);
  for (const w of wirksame || wirksameWechsel(line)) {
    if (wechselStation(w) > s + 0.0000001) break;
    if (w.typ === 'dn') {
      const v = Number(w.wert);
      if (v > 0) dn = v;
    } else if (w.typ === 'material') {
      material = w.wert;
    }
  }
  return { dn, material };
}

export function wechselText(w) {
  return (w.typ === 'dn' ? 'DN ' : '') + (w.wert ?? '') + (w.status === 'vorschlag' ? ' ?' : '');
}

export function dnText(line) {
  const teile = ['DN ' + (line.dn ?? '')];
  for (const w of wirksameWechsel(line)) if (w.typ === 'dn') teile.push(String(w.wert ?? ''));
  return teile.join(' → ');
}

export function materialText(line) {
  const teile = [materialName(line.material)];
  for (const w of wirksameWechsel(line)) if (w.typ === 'material') teile.push(String(w.wert ?? ''));
  return teile.join(' → ');
}

const WECHSEL_STATUS_TEXT = {
  vorschlag: 'Unbestätigter Hinweis – ändert die Darstellung noch nicht',
  inspektion: 'aus der Inspektion übernommen',
  bestaetigt: 'Bestätigt',
};

export function zeigeWechsel(line) {
  const box = document.querySelector('#wechsel');
  if (!box || !line) return;
  const liste = alleWechsel(line);
  if (!liste.length) {
    box.innerHTML = '<div class="muted">Keine Wechsel in dieser Leitung: durchgehend DN ' + esc(line.dn) +
      ', ' + esc(materialName(line.material)) + '.</div>';
    return;
  }
  box.innerHTML = liste.map((w) => {
    const was = w.typ === 'dn' ? 'Nennweite' : 'Material';
    const wert = wechselText(w).replace(/ \?$/, '');
    const status = WECHSEL_STATUS_TEXT[w.status] || 'Manuell eingetragen';
    return '<div class="wechselEintrag' + (w.status === 'vorschlag' ? ' frage' : '') + '"><b>' +
      esc(meterText(wechselStation(w))) + ' · ' + was + ' wechselt auf ' + esc(wert) + '</b>' +
      '<div class="muted">' + esc(w.quelle || 'Manuell') + ' · ' + status + '</div></div>';
  }).join('');
}
