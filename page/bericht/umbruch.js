// Page breaking: the report's blocks onto sheets of a fixed height. Pure: the heights are
// measured by the page and handed in.
//
// Rules: a block never splits; a block marked `neuesBlatt` starts a sheet; a block marked
// `haftet` goes to the next sheet together with the block after it when that does not fit
// beside it; a block with a `kopf` (a table row) that opens a sheet gets its table's header
// row again above it. A block higher than a sheet gets a sheet of its own.

// `bloecke`: [{ hoehe, kopfHoehe, neuesBlatt, haftet, kopf }]; `platz`: a sheet's height.
// Gives the sheets as lists of { block: index } and { kopf: index } (the header of block i).
export function umbrechen(bloecke, platz) {
  const blaetter = [];
  let blatt = null;
  let frei = 0;
  const neues = () => {
    blatt = [];
    blaetter.push(blatt);
    frei = platz;
  };
  for (let i = 0; i < bloecke.length; i++) {
    const b = bloecke[i];
    // What must stand together: this block and the ones that stick to it.
    let zusammen = b.hoehe;
    for (let j = i; bloecke[j] && bloecke[j].haftet && bloecke[j + 1] && !bloecke[j + 1].neuesBlatt; j++) {
      zusammen += bloecke[j + 1].hoehe;
    }
    if (!blatt || (b.neuesBlatt && blatt.length)) neues();
    else if (zusammen > frei && blatt.length) neues();
    if (b.kopf && blatt.length === 0) {
      blatt.push({ kopf: i });
      frei -= b.kopfHoehe || 0;
    }
    blatt.push({ block: i });
    frei -= b.hoehe;
  }
  return blaetter;
}
