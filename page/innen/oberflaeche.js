// The view's surface, laid over the whole window: its style and markup, built on the first
// opening.

import { ablauf } from './zustand.js';

const STIL = `
#innen { display: none; position: fixed; inset: 0; z-index: 40; background: #0c1422; flex-direction: column;
  gap: 8px; padding: 10px; overflow: auto; box-sizing: border-box; }
#innen.offen { display: flex; }
#innen .itop, #innen .ictl { display: flex; flex-wrap: wrap; gap: 8px; align-items: center; }
#innen .itop { justify-content: space-between; }
#innen .itop > div { display: flex; gap: 8px; align-items: center; flex-wrap: wrap; }
#innen .ictl { padding: 7px 9px; font-size: 13px; }
#innen .ictl button { padding: 6px 10px; min-height: 34px; font-size: 13px; }
#innen button.an { background: #156b64; border-color: #42c7b2; }
#innen button:disabled, #innen select:disabled { opacity: 0.45; }
#innen .igrid { flex: 1; display: grid; grid-template-columns: minmax(0, 1fr) minmax(0, 1fr); gap: 10px; min-height: 260px; }
#innen .ipane { background: #0a1421; border: 1px solid #36506a; border-radius: 9px; display: flex;
  flex-direction: column; overflow: hidden; min-height: 0; }
#innen .ipane > h4 { margin: 0; padding: 8px 10px; background: #1b3045; font-size: 13px; font-weight: 600; }
#ivideohost { flex: 1; display: flex; align-items: center; justify-content: center; min-height: 180px; background: #050a11; }
#ivideohost video { width: 100%; height: 100%; max-height: none; border-radius: 0; }
#innen .ipipe { position: relative; flex: 1; min-height: 180px; background: #000; }
#igl { position: absolute; inset: 0; width: 100%; height: 100%; display: block; touch-action: none; cursor: grab; }
#ihud { position: absolute; top: 8px; left: 8px; font-size: 12px; background: #101c2bd0; border: 1px solid #314257;
  border-radius: 7px; padding: 5px 8px; pointer-events: none; }
#isan { position: absolute; left: 8px; right: 8px; bottom: 8px; font-size: 14px; font-weight: 600; background: #101c2be8;
  border: 1px solid #42c7b2; border-radius: 8px; padding: 7px 10px; pointer-events: none; }
#isan[hidden] { display: none; }
#isan small { font-weight: 400; font-size: 11px; color: #9eb2c8; }
#swahl { max-width: 230px; }
#imeter { flex: 1; min-width: 120px; }
#imzahl { width: 86px; }
#innen input[type=text], #innen select { background: #0e1b2a; color: #eef5fa; border: 1px solid #3a536b;
  border-radius: 7px; padding: 6px; font: inherit; }
/* WebKitGTK draws native selectors light, under the light text: draw them as the fields */
#innen select { -webkit-appearance: none; appearance: none; padding-right: 22px;
  background: #0e1b2a url("data:image/svg+xml,%3Csvg xmlns='http://www.w3.org/2000/svg' width='10' height='6'%3E%3Cpath d='M0 0h10L5 6z' fill='%23eef5fa'/%3E%3C/svg%3E") no-repeat right 7px center; }
#ievents { display: flex; gap: 6px; overflow-x: auto; flex-shrink: 0; }
#ievents button { flex: none; min-width: 160px; max-width: 220px; width: 190px; text-align: left; font-size: 11px;
  white-space: normal; padding: 7px; min-height: 52px; border-left: 4px solid; }
#ievents button.sel { border-color: #4ce1c2; background: #16473f; }
#idetail { display: flex; gap: 10px; align-items: flex-start; font-size: 12px; color: #b4c9d8; min-height: 34px; }
#idetail img { max-height: 110px; border-radius: 6px; }
#idetail button { min-height: 30px; padding: 4px 9px; font-size: 12px; }
#innen .inote { padding: 9px 12px; font-size: 12px; line-height: 1.5; background: #34291e; color: #ffe4bc;
  border-top: 1px solid #815f39; }
#ivinfo { padding: 4px 10px; }
@media (max-width: 760px) {
  #innen .igrid { grid-template-columns: minmax(0, 1fr); flex: none; }
  #innen .ipane { overflow: visible; }
  #innen .ipipe { flex: none; min-height: 46vh; }
  #ivideohost { flex: none; min-height: 150px; max-height: 30vh; }
  #ivideohost video { max-height: 30vh; }
  #ihud { font-size: 11px; right: 8px; }
  #innen .itop, #innen .itop > div { flex-wrap: nowrap; }
  #ivinfo, #innen .ihinweis { display: none; }
}`;

const MARKUP = `
<div class="itop">
  <div><b id="ititel">Innenansicht</b><select id="ileitung" aria-label="Leitung"></select></div>
  <button type="button" id="izu">✕ Außenansicht</button>
</div>
<div class="igrid">
  <section class="ipane">
    <h4>📹 Inspektionsvideo</h4>
    <div id="ivideohost"></div>
    <div id="ivnote" class="inote" hidden></div>
    <div id="ivinfo" class="muted"></div>
  </section>
  <section class="ipane">
    <h4>🧱 Virtuelles Rohr von innen (schematisch, keine Rekonstruktion aus dem Video)</h4>
    <div class="ipipe"><canvas id="igl"></canvas><div id="ihud"></div><div id="isan" hidden><span id="isantext"></span><br><small>Schematische Darstellung – keine Ausführungsplanung</small></div></div>
    <div class="ictl">
      <button type="button" id="iback" title="Kamerafahrt zurück">◀ Fahrt</button>
      <button type="button" id="ivor" title="Kamerafahrt vorwärts">Fahrt ▶</button>
      <select id="itempo" title="Geschwindigkeit der Kamerafahrt" aria-label="Geschwindigkeit der Kamerafahrt">
        <option value="0.1">langsam</option><option value="0.25" selected>normal</option><option value="0.6">schnell</option>
      </select>
      <input type="range" id="imeter" min="0" max="1" step="0.01" value="0" aria-label="Meter">
      <input type="text" id="imzahl" inputmode="decimal" min="0" max="1" step="0.01" aria-label="Meter als Zahl"> m
      <button type="button" id="igerade" title="Blick wieder in Fahrtrichtung">Blick geradeaus</button>
    </div>
    <div class="ictl" id="isanctl">
      <b>Sanierungsvorschau</b>
      <button type="button" id="svor" title="Bestand, wie inspiziert">Vorher</button>
      <button type="button" id="snach" title="alle geplanten Maßnahmen ausgeführt">Nachher</button>
      <button type="button" id="salle" class="primary">▶ Sanierung abspielen</button>
      <select id="swahl" aria-label="einzelne Maßnahme"></select>
      <button type="button" id="seine" title="nur die gewählte Maßnahme zeigen (frühere gelten als ausgeführt)">▶ Diese</button>
      <button type="button" id="spause">⏸ Pause</button>
      <button type="button" id="sschritt" title="zum Ende des laufenden Arbeitsschritts springen">⏭ Schritt</button>
      <select id="stempo" title="Geschwindigkeit der Vorschau" aria-label="Geschwindigkeit der Vorschau">
        <option value="0.5">langsam</option><option value="1" selected>normal</option><option value="2.5">schnell</option>
      </select>
      <span id="skeine" class="muted">Für diese Leitung sind keine Sanierungsmaßnahmen geplant.</span>
    </div>
    <div class="ictl muted ihinweis">Ziehen: umsehen · Mausrad oder ← →: fahren · helle Ringe: volle Meter · farbige Marken: Feststellungen in ihrer Uhrzeigerlage</div>
  </section>
</div>
<div class="ictl">
  <b>Feststellungen</b><span id="isync"></span>
  <label id="ifolgenL"><input type="checkbox" id="ifolgen" checked> Rohr folgt dem Video</label>
  <label><input type="checkbox" id="imass" checked> Sanierungsmaßnahmen zeigen</label>
</div>
<div id="ievents"></div>
<div id="idetail"></div>`;

export function baueOberflaeche() {
  ablauf.gebaut = true;
  const stil = document.createElement('style');
  stil.textContent = STIL;
  document.head.append(stil);
  const div = document.createElement('div');
  div.id = 'innen';
  div.innerHTML = MARKUP;
  document.body.append(div);
}
