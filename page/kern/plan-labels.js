// The layer of HTML labels over the plan, rebuilt in every frame from the projected anchors
// and thinned out by rank where labels would overlap.

// Derived per-line data that every frame needs; cleared whenever the scene is rebuilt.
let planLinienCache = new WeakMap();

function planLinienDaten(line) {
  let d = planLinienCache.get(line);
  if (!d) {
    const feststellungen = Array.isArray(line.feststellungen) ? line.feststellungen : [];
    d = {
      wechsel: alleWechsel(line),
      revi: feststellungen.filter((f) => f && typeof f === 'object' && istRevi(f)),
    };
    planLinienCache.set(line, d);
  }
  return d;
}

function labelRang(el) {
  const c = el.classList;
  if (c.contains('ufoto')) return 0;
  if (c.contains('utitel') || c.contains('geschoss')) return 2;
  if (c.contains('revi')) return c.contains('fern') ? 3 : 1;
  if (c.contains('sel') || (c.contains('w') && !c.contains('fern'))) return 0;
  if (c.contains('schacht')) return 1;
  if (c.contains('w')) return 3;
  return 2;
}

// Boxes taken so far, filed in a coarse grid so that each label is checked only against
// its neighbours.
const LABEL_ZELLE = 64;

function labelsAusduennen(schicht) {
  const els = Array.from(schicht.children);
  const boxen = els.map((el) => el.getBoundingClientRect());
  const reihe = els.map((el, i) => ({ el, i, rang: labelRang(el) }));
  reihe.sort((a, b) => a.rang - b.rang || a.i - b.i);
  const gitter = new Map();
  const zellen = (b, f) => {
    const x0 = Math.floor(b.l / LABEL_ZELLE);
    const x1 = Math.floor(b.r / LABEL_ZELLE);
    const y0 = Math.floor(b.o / LABEL_ZELLE);
    const y1 = Math.floor(b.u / LABEL_ZELLE);
    for (let x = x0; x <= x1; x++) for (let y = y0; y <= y1; y++) if (f(x + ',' + y)) return true;
    return false;
  };
  for (const { el, i, rang } of reihe) {
    const r = boxen[i];
    const b = { l: r.left - 4, r: r.right + 4, o: r.top - 1, u: r.bottom + 1 };
    const frei = !zellen(b, (key) => (gitter.get(key) || []).some((t) => t.l < b.r && b.l < t.r && t.o < b.u && b.o < t.u));
    if (frei || rang === 0) {
      zellen(b, (key) => {
        if (!gitter.has(key)) gitter.set(key, []);
        gitter.get(key).push(b);
        return false;
      });
      el.style.visibility = '';
    } else {
      el.style.visibility = 'hidden';
    }
  }
}

function labelSchicht() {
  const schicht = document.querySelector('#labels');
  const p = planProjekt();
  if (!schicht || !p) return;
  const k = canvas.clientWidth / canvas.width;
  const ans = planANS();
  const selIndex = typeof sel === 'number' ? sel : 0;
  const teile = [];
  const label = (punkt, klasse, html) => {
    const q = project(punkt);
    if (!(q[2] > 0)) return;
    teile.push('<span class="' + klasse + '" style="left:' + (q[0] * k).toFixed(1) + 'px;top:' +
      (q[1] * k).toFixed(1) + 'px">' + html + '</span>');
  };
  if (typeof umgebungLabels === 'function') teile.push(umgebungLabels(k) || '');
  if (typeof geschossLabels === 'function') teile.push(geschossLabels(k) || '');
  if (ans.schrift) {
    p.leitungen.forEach((line, i) => {
      for (const f of planLinienDaten(line).revi) {
        const a = pointAt(line, f.station);
        label([a[0], a[1], a[2] + 0.2], i === selIndex ? 'revi' : 'revi fern',
          'Revisionsöffnung' + (i === selIndex ? ' ' + esc(meterText(Number(f.station) || 0)) : ''));
      }
    });
    p.leitungen.forEach((line, i) => {
      label(pointAt(line, (Number(line.inspektionslaenge) || 0) / 2), i === selIndex ? 'sel' : '',
        esc(line.id) + ' · ' + esc(dnText(line)));
    });
  }
  const gewaehlt = p.leitungen[selIndex];
  if (gewaehlt) {
    const L = stationsEnde(gewaehlt);
    label(pointAt(gewaehlt, 0), 'w ende', 'Start 0 m');
    label(pointAt(gewaehlt, L), 'w ende', 'Ende ' + esc(meterText(L)));
  }
  for (const s of Array.isArray(p.schaechte) ? p.schaechte : []) {
    if (s && Array.isArray(s.mitte)) label(s.mitte, 'schacht', 'Schacht ' + esc(s.name));
  }
  p.leitungen.forEach((line, i) => {
    for (const w of planLinienDaten(line).wechsel) {
      label(pointAt(line, w.station), 'w ' + (w.status === 'vorschlag' ? 'frage' : 'ok') + (i === selIndex ? '' : ' fern'),
        esc(wechselText(w)) + ' ab ' + esc(meterText(wechselStation(w))));
    }
  });
  schicht.innerHTML = teile.join('');
  labelsAusduennen(schicht);
  if (typeof massnLabels === 'function') massnLabels(k);
  if (typeof schadenBilder === 'function') schadenBilder(k);
}
