// The plan reads the view settings `ANS` of the toolbar. Until the toolbar exists on a page,
// the plan draws with the settings a fresh page starts with.
const PLAN_START_ANS = Object.freeze({
  modus: 'bestand', rohre: true, real: false, schnitt: false, symbole: true, schrift: true, fotos: true,
});

function planANS() {
  return (typeof ANS === 'object' && ANS) ? ANS : PLAN_START_ANS;
}

// The open project, or null while none is open.
function planProjekt() {
  return (typeof P === 'object' && P) ? P : null;
}
