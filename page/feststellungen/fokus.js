// Keeps Tab and Shift+Tab inside a dialog while the focus is in it: from its last control on
// to its first and back. A focus that is outside (the user clicked elsewhere) is left alone.

const FOKUSSIERBAR = 'button:not([disabled]), input:not([disabled]), select, textarea, a[href], [tabindex]:not([tabindex="-1"])';

export function fokusFalle(dialog) {
  return (ev) => {
    if (!dialog.contains(document.activeElement)) return;
    const ziele = [...dialog.querySelectorAll(FOKUSSIERBAR)].filter((el) => !el.hidden && el.offsetParent !== null);
    if (!ziele.length) return;
    const erstes = ziele[0];
    const letztes = ziele[ziele.length - 1];
    if (ev.shiftKey && document.activeElement === erstes) {
      ev.preventDefault();
      letztes.focus();
    } else if (!ev.shiftKey && document.activeElement === letztes) {
      ev.preventDefault();
      erstes.focus();
    }
  };
}
