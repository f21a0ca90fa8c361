// A label's leader line and dot: kept vector-graphics elements whose attributes are written
// only when they changed.

export const SVG_NS = 'http://www.w3.org/2000/svg';

// A kept vector-graphics element of a label; `fest` are the attributes it never changes.
function mStrich(s, feld, name, fest) {
  let e = s[feld];
  if (!e) {
    e = s[feld] = document.createElementNS(SVG_NS, name);
    e._attr = {};
    for (const [a, v] of Object.entries(fest)) e.setAttribute(a, v);
  }
  return e;
}

// Writes an attribute only when its value changed.
function mAttr(e, name, wert) {
  if (e._attr[name] !== wert) {
    e._attr[name] = wert;
    e.setAttribute(name, wert);
  }
}

// The leader line from the measure's point to the label's nearest side, and the dot, added
// to `striche` in drawing order.
export function mLeitlinie(s, lage, striche) {
  const { x, y, w, h } = s;
  const l = lage.links;
  const o = lage.oben;
  let zx = null;
  let zy = null;
  if (x < l) [zx, zy] = [l, o + h / 2];
  else if (x > l + w) [zx, zy] = [l + w, o + h / 2];
  else if (y < o) [zx, zy] = [x, o];
  else if (y > o + h) [zx, zy] = [x, o + h];
  const px = x.toFixed(1);
  const py = y.toFixed(1);
  if (zx !== null) {
    const linie = mStrich(s, 'linie', 'line', { 'stroke-width': '1.8' });
    mAttr(linie, 'x1', px);
    mAttr(linie, 'y1', py);
    mAttr(linie, 'x2', zx.toFixed(1));
    mAttr(linie, 'y2', zy.toFixed(1));
    mAttr(linie, 'stroke', s.rgb);
    striche.push(linie);
  }
  const punkt = mStrich(s, 'punkt', 'circle', { r: '4' });
  mAttr(punkt, 'cx', px);
  mAttr(punkt, 'cy', py);
  mAttr(punkt, 'fill', s.rgb);
  striche.push(punkt);
}
