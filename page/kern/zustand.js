// The open project and the selected line: what every part of the page reads.
// `RV` (the project source object) and `P` (its parsed project.json) change together, only
// when a new project was read completely; `sel` (the selected line's index in P.leitungen)
// changes only through selectLine.

export let RV = null;
export let P = null;
export let sel = 0;

export function setzeProjekt(quelle) {
  RV = quelle;
  P = quelle.projekt;
}

export function setzeSel(i) {
  sel = i;
}
