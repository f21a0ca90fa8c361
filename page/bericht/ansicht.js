// The report's preview over the window: a bar with the state, progress, cancel, save and print,
// and below it the sheets as they will be printed. While it is open, printing shows only the
// sheets.

const LEISTE = '<div class="bLeiste"><b></b><span class="bStand" role="status"></span>' +
  '<progress max="1" value="0"></progress>' +
  '<button type="button" data-b="abbrechen">Abbrechen</button>' +
  '<button type="button" data-b="speichern" hidden>💾 Als PDF speichern</button>' +
  '<button type="button" data-b="drucken" hidden>🖨 Drucken</button>' +
  '<button type="button" data-b="schliessen">✕ Schließen</button></div><div class="bBlaetter"></div>';

// Opens the preview; `aktion(name)` gets the buttons' clicks.
export function oeffneAnsicht(titel, aktion) {
  schliesseAnsicht();
  const el = document.createElement('div');
  el.id = 'bericht';
  el.setAttribute('role', 'dialog');
  el.setAttribute('aria-label', 'Zustandsbericht');
  el.innerHTML = LEISTE;
  el.querySelector('.bLeiste b').textContent = titel;
  el.addEventListener('click', (ev) => {
    const b = ev.target.closest('button[data-b]');
    if (b && !b.disabled) aktion(b.dataset.b);
  });
  document.body.appendChild(el);
  document.body.classList.add('bDruck');
  // The printed file's title.
  vorherigerTitel = document.title;
  document.title = titel;
  return {
    el,
    blaetter: el.querySelector('.bBlaetter'),
    stand(text, fehler = false) {
      const s = el.querySelector('.bStand');
      s.textContent = text;
      s.classList.toggle('err', fehler);
    },
    fortschritt(anteil) {
      const p = el.querySelector('progress');
      p.hidden = anteil == null;
      if (anteil != null) p.value = anteil;
    },
    // While building: only "Abbrechen" and "Schließen"; when ready: save and print.
    bereit(speichern) {
      el.querySelector('[data-b="abbrechen"]').hidden = true;
      el.querySelector('[data-b="speichern"]').hidden = !speichern;
      el.querySelector('[data-b="drucken"]').hidden = false;
    },
    sperre(an) {
      for (const b of el.querySelectorAll('[data-b="speichern"], [data-b="drucken"]')) b.disabled = an;
    },
  };
}

let vorherigerTitel = null;

export function schliesseAnsicht() {
  const el = document.getElementById('bericht');
  if (el) el.remove();
  document.body.classList.remove('bDruck');
  if (vorherigerTitel != null) document.title = vorherigerTitel;
  vorherigerTitel = null;
}
