// The measures' styles: the toolbar switch, the side panel's cards and overview, the labels.

export const M_STIL = `
#mFilter { display: contents; }
#mFilter[hidden] { display: none; }
.mumsch { display: flex; gap: 6px; margin-bottom: 8px; }
.mumsch button { flex: 1 1 0; min-width: 0; min-height: 32px; padding: 4px 8px; font-size: 12px; }
.mumsch button.active { background: #156b64; border-color: #42c7b2; }
.massn { border-left: 4px solid; background: #1b2b3e; border-radius: 6px; padding: 7px 9px; margin: 5px 0; font-size: 12px; }
.massn button { min-height: 30px; padding: 4px 9px; font-size: 12px; margin-top: 5px; }
.mges { background: #14263a; border: 1px solid #2c4560; border-radius: 8px; padding: 8px 10px; font-size: 12px; margin-bottom: 6px; }
.mges table { width: 100%; border-collapse: collapse; margin-top: 4px; }
.mges td { padding: 2px 4px; }
.mges td:nth-child(2), .mges td:nth-child(3) { text-align: right; white-space: nowrap; }
.mpunkt { display: inline-block; width: 10px; height: 10px; border-radius: 50%; margin-right: 6px; vertical-align: -1px; }
.mgl { border: 1px solid #2b4057; border-radius: 8px; padding: 5px 7px; margin: 6px 0; }
.mgl.gew { border-color: #42c7b2; background: #12302f; }
.mgl .mglWahl { border: 0; background: none; font-size: 13px; text-align: left; padding: 4px 0; min-height: 0; }
.mgl .mglNur { float: right; min-height: 26px; padding: 2px 8px; font-size: 11px; }
.mgm { clear: both; border-left: 4px solid; padding: 2px 7px; margin: 3px 0; font-size: 12px; }
.mpruef { margin-top: 10px; border-top: 1px solid #2b4057; padding-top: 8px; font-size: 12px; }
.mpruef h4 { margin: 0 0 4px; font-size: 13px; color: #a8c4da; }
.mpKopf { font-weight: 600; margin: 6px 0 3px; }
.mpListe { list-style: none; margin: 0; padding: 0; display: flex; flex-direction: column; gap: 3px; }
.mpListe button, .mpMehr { width: 100%; text-align: left; min-height: 30px; padding: 4px 8px; font-size: 12px; border-left-width: 4px; }
.mpMehr { margin-top: 3px; text-align: center; }
.mpKl { display: inline-block; min-width: 16px; height: 16px; line-height: 16px; border-radius: 8px; text-align: center; font-size: 10px; font-weight: bold; color: #fff; }
.mpKl.A { background: #b3262b; } .mpKl.B { background: #8a5a00; }
#mlabels { position: absolute; inset: 0; overflow: hidden; pointer-events: none; }
#mlabels > svg { position: absolute; inset: 0; width: 100%; height: 100%; overflow: visible; }
#mlabels .mlabel {
  position: absolute; left: 0; top: 0; box-sizing: border-box; width: max-content; max-width: min(230px, 62vw);
  pointer-events: auto; cursor: move; user-select: none; -webkit-user-select: none; touch-action: none;
  font-size: 12px; font-weight: 600; line-height: 1.3; color: #f2f7ff; overflow-wrap: anywhere;
  background: #0d1a29f5; border: 1px solid #486079; border-left: 4px solid var(--f, #486079);
  border-radius: 5px; padding: 3px 8px;
}
#mlabels .mlabel.rechts { border-left: 1px solid #486079; border-right: 4px solid var(--f, #486079); }
#mlabels .mlabel em { font-style: normal; color: #9fd8ff; }
#mlabels .mlabel.weg { display: none; }
`;
