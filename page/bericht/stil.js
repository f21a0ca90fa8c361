// The report's look: the preview over the window, the A4 sheets, and what printing shows
// (only the sheets, one per page, without the page's own margins).

export const BERICHT_STIL = `
#bericht { position: fixed; inset: 0; z-index: 30; overflow: auto; background: #4a5159; color: #111; }
#bericht .bLeiste { position: sticky; top: 0; z-index: 1; display: flex; flex-wrap: wrap; align-items: center; gap: 8px;
  padding: 8px 14px; background: #101d2d; color: #e8eef8; border-bottom: 1px solid #2b4057; }
#bericht .bLeiste b { font-size: 14px; margin-right: auto; }
#bericht .bLeiste button { min-height: 34px; padding: 5px 12px; font-size: 13px; }
#bericht .bStand { font-size: 13px; color: #bcd; }
#bericht .bStand.err { color: #ff8a8a; }
#bericht progress { width: 160px; }
#bericht .bBlaetter { display: flex; flex-direction: column; align-items: center; gap: 14px; padding: 16px 0 40px; }
.bBlatt { box-sizing: border-box; width: 210mm; height: 296mm; padding: 10mm 15mm 0; position: relative; overflow: hidden;
  background: #fff; color: #111; box-shadow: 0 2px 10px rgba(0,0,0,.45); flex: none;
  font: 9pt/1.35 "DejaVu Sans", "Liberation Sans", Arial, sans-serif;
  -webkit-print-color-adjust: exact; print-color-adjust: exact; }
.bBlatt.bMessen { position: absolute; left: -10000px; top: 0; visibility: hidden; }
.bLaufkopf { height: 7mm; font-size: 7.5pt; color: #555; border-bottom: 0.3mm solid #9aa; box-sizing: border-box; overflow: hidden; white-space: nowrap; text-overflow: ellipsis; }
.bInhalt { height: 254mm; overflow: hidden; padding-top: 3mm; box-sizing: border-box; }
.bFuss { position: absolute; left: 15mm; right: 15mm; bottom: 9mm; font-size: 8pt; color: #444; text-align: right;
  border-top: 0.3mm solid #9aa; padding-top: 1.5mm; }
.bBlock { display: flow-root; padding-bottom: 1.2mm; }
.bBlatt h1 { font-size: 26pt; margin: 40mm 0 6mm; }
.bBlatt h2.bTitel { font-size: 14pt; margin: 0 0 3mm; }
.bBlatt h3 { font-size: 10.5pt; margin: 3mm 0 1.5mm; }
.bProjekt { font-size: 16pt; margin: 0 0 10mm; }
.bFelder { display: grid; grid-template-columns: 42mm 1fr; gap: 1mm 4mm; margin: 0; }
.bFelder dt { color: #555; }
.bFelder dd { margin: 0; overflow-wrap: anywhere; }
.bDeckblatt .bFelder { font-size: 11pt; }
.bGrafik { display: block; font-family: inherit; }
.bGrafik .gWand { fill: #f2f5f8; stroke: #556; stroke-width: 0.25; }
.bGrafik .gGitter { stroke: #b8c2cc; stroke-width: 0.15; stroke-dasharray: 1 1; }
.bGrafik .gTeilung { stroke: #556; stroke-width: 0.2; }
.bGrafik text { font-size: 2.6px; fill: #222; }
.bGrafik .gUhr { text-anchor: end; }
.bGrafik .gStation, .bGrafik .gNummer, .bGrafik .gMarke { text-anchor: middle; }
.bGrafik .gNummer { font-size: 2.1px; fill: #333; }
.bGrafik .gAchse, .bGrafik .gRechts { text-anchor: end; }
.bGrafik .gEnde { font-size: 3px; font-weight: bold; }
.bGrafik .gMarke { font-size: 2.2px; fill: #1d3f8a; }
.bGrafik .gWechsel { stroke: #1d3f8a; stroke-width: 0.5; }
.bGrafik .gAbzweig { stroke: #6b4f1d; stroke-width: 0.35; stroke-dasharray: 1.2 0.8; }
.bGrafik .gSpanne { stroke: rgba(0,0,0,.35); stroke-width: 0.12; }
.bGrafik .gQuerschnitt { opacity: 0.55; }
.bGrafik .gPunkt { stroke: #222; stroke-width: 0.15; }
.bLegende { display: flex; flex-wrap: wrap; gap: 1mm 4mm; font-size: 7.5pt; color: #333; margin-top: 1mm; }
.bLegende i { display: inline-block; width: 3mm; height: 3mm; border-radius: 50%; margin-right: 1mm; vertical-align: -0.4mm; }
.bLegende i.bOhne { background: rgb(176,176,176); }
.bLegende i.bWechselMarke { background: #1d3f8a; border-radius: 0; width: 0.8mm; }
.bLegende i.bAbzweigMarke { background: #6b4f1d; border-radius: 0; width: 0.5mm; }
.bSumme { margin: 1mm 0 0; font-weight: bold; }
.bLeer { color: #555; margin: 0; }
.bZeile, .bMZeile, .bUZeile { display: grid; gap: 0 2mm; padding: 0.8mm 1mm; border-bottom: 0.2mm solid #ccd3da; }
.bZeile { grid-template-columns: 7mm 15mm 11mm 1fr 11mm 26mm 17mm; }
.bMZeile { grid-template-columns: 7mm 42mm 40mm 1fr; }
.bUZeile { grid-template-columns: 20mm 22mm 1fr 16mm 7mm 7mm 7mm 26mm 12mm; }
.bZeile > span, .bMZeile > span, .bUZeile > span { overflow-wrap: anywhere; min-width: 0; }
.bKopfzeile { font-weight: bold; background: #e6ebf0; border-bottom: 0.3mm solid #889; }
.bZeile.bKA { background: #fdeeee; }
.bZeile.bKB { background: #fef6e8; }
.bKlasse { display: inline-block; min-width: 3.6mm; padding: 0 0.6mm; border-radius: 1.8mm; color: #fff; font-weight: bold; text-align: center; font-size: 7.5pt; }
.bFarbe { display: inline-block; width: 2.6mm; height: 2.6mm; border-radius: 50%; margin-right: 1.2mm; vertical-align: -0.3mm; }
.bFotos { display: grid; grid-template-columns: 1fr 1fr; gap: 4mm; }
.bFotos figure { margin: 0; }
.bBild { height: 62mm; display: flex; align-items: center; justify-content: center; background: #f1f3f5; color: #666; font-size: 8pt; }
.bBild img { max-width: 100%; max-height: 62mm; display: block; }
.bFotos figcaption { font-size: 8pt; margin-top: 1mm; overflow-wrap: anywhere; }
@page { size: A4 portrait; margin: 0; }
@media print {
  html, body { height: auto !important; display: block !important; background: #fff !important; overflow: visible !important; }
  body.bDruck > *:not(#bericht) { display: none !important; }
  #bericht { position: static; overflow: visible; background: none; }
  #bericht .bLeiste { display: none; }
  #bericht .bBlaetter { display: block; padding: 0; }
  .bBlatt { box-shadow: none; break-after: page; }
  .bBlatt:last-child { break-after: auto; }
}
`;
