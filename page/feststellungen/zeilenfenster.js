// Which rows of a long list of equal-height rows a scrolled view shows, with a few more above
// and below so that a fast scroll does not show empty space before the next frame.
// Pure: imports nothing of the page.

export function zeilenFenster(scrollTop, sichtHoehe, zeilenHoehe, anzahl, vorrat = 6) {
  if (!(anzahl > 0) || !(zeilenHoehe > 0)) return { ab: 0, bis: 0 };
  const erste = Math.floor(Math.max(0, scrollTop) / zeilenHoehe);
  const letzte = Math.ceil((Math.max(0, scrollTop) + Math.max(0, sichtHoehe)) / zeilenHoehe);
  return { ab: Math.max(0, Math.min(anzahl, erste - vorrat)), bis: Math.min(anzahl, letzte + vorrat) };
}

// The scroll position that brings row `i` into view with the least movement.
export function scrollFuer(i, scrollTop, sichtHoehe, zeilenHoehe) {
  const oben = i * zeilenHoehe;
  const unten = oben + zeilenHoehe;
  if (oben < scrollTop) return oben;
  if (unten > scrollTop + sichtHoehe) return Math.max(0, unten - sichtHoehe);
  return scrollTop;
}
