// Angles round the pipe wall in radians: 0 at the crown (12 o'clock), growing clockwise as
// seen in inspection direction.

// A clock position (hours) as an angle.
export function winkel(h) {
  return ((((h % 12) + 12) % 12) / 12) * 2 * Math.PI;
}

// The signed difference a − b, folded into (−π, π].
export function wdiff(a, b) {
  let d = (a - b) % (2 * Math.PI);
  if (d > Math.PI) d -= 2 * Math.PI;
  if (d < -Math.PI) d += 2 * Math.PI;
  return d;
}
