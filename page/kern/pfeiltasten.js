// Lists of buttons one walks through with the arrow keys, as the side panel's line and
// observation lists.

// ↑ and ↓ move the focus through a list's rows (the visible ones, `auswahl`); `mehr` builds
// further rows when the last built one is reached.
export function pfeilTasten(el, auswahl, mehr = () => false) {
  el.addEventListener('keydown', (ev) => {
    if (ev.key !== 'ArrowDown' && ev.key !== 'ArrowUp') return;
    const hier = ev.target.closest(auswahl);
    if (!hier) return;
    const zeilen = () => [...el.querySelectorAll(auswahl)].filter((b) => !b.hidden);
    let liste = zeilen();
    let i = liste.indexOf(hier) + (ev.key === 'ArrowDown' ? 1 : -1);
    if (i >= liste.length && mehr()) liste = zeilen();
    if (i < 0 || i >= liste.length) return;
    ev.preventDefault();
    liste[i].focus();
    liste[i].scrollIntoView({ block: 'nearest' });
  });
}
