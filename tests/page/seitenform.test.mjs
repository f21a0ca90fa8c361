// The page's shape: the real page holds it, and each rule of the check finds what it is for in
// a small page of the test's own.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { GRENZE, pruefeSeite } from './seitenform.mjs';

const SEITE = path.join(path.dirname(fileURLToPath(import.meta.url)), '..', '..', 'page');

test('the page holds its shape', () => {
  assert.deepEqual(pruefeSeite(SEITE), []);
});

// A page with one feature module `a` that does everything right: the core through the contract
// module, the browser's own globals freely, a parameter that shares a core name.
const GRUND = {
  'index.html': '<html><style>\nbody {}\n</style>\n<!-- KERN -->\n<script src="/a.js"></script>\n</html>\n',
  'vertrag.js': 'const w = globalThis;\nexport const jetzt = Object.freeze({ get P() { return w.P; }, get sel() { return w.sel; } });\n' +
    'export const esc = w.esc;\n',
  'kern/gross.js': 'export const x = 1;\n',
  'a/haupt.js': "import { esc, jetzt } from '../vertrag.js';\nimport { teil } from './teil.js';\n" +
    'document.title = esc(jetzt.P.name) + teil(1);\nif (typeof ResizeObserver === "function") localStorage.getItem("x");\n',
  'a/teil.js': 'export function teil(P) {\n  return P + Math.PI;\n}\n',
};

function seite(aenderung) {
  const ordner = fs.mkdtempSync(path.join(os.tmpdir(), 'seitenform-'));
  const dateien = { ...GRUND, ...aenderung };
  for (const [rel, text] of Object.entries(dateien)) {
    if (text === null) continue;
    fs.mkdirSync(path.dirname(path.join(ordner, rel)), { recursive: true });
    fs.writeFileSync(path.join(ordner, rel), text);
  }
  return ordner;
}

const lang = (n) => '// eine Zeile\n'.repeat(n);

test('each rule finds its fault', () => {
  const faelle = [
    // [what, files changed (null: removed), exceptions, the findings expected]
    ['nothing wrong', {}, {}, []],
    ['a core name read as a free global', { 'a/teil.js': 'export function teil(x) {\n  return x + P.leitungen.length + sel;\n}\n' }, {},
      [/^a\/teil\.js:2: P ohne Import/, /^a\/teil\.js:2: sel ohne Import/]],
    ['a core helper called as a free global', { 'a/teil.js': 'export const teil = (x) => esc(x);\n' }, {}, [/^a\/teil\.js:1: esc ohne Import/]],
    ['a name assigned without declaring it', { 'a/teil.js': 'export function teil(x) {\n  cache = x;\n  return x;\n}\n' }, {},
      [/^a\/teil\.js:2: cache ohne Import/]],
    ['a contract name read on window, globalThis or self',
      { 'a/teil.js': "export const teil = () => window.esc('x') + globalThis['P'] + self.sel + window.innerWidth;\n" }, {},
      [/^a\/teil\.js:1: window\.esc/, /^a\/teil\.js:1: globalThis\.P/, /^a\/teil\.js:1: self\.sel/]],
    ['a file that does not parse', { 'a/teil.js': 'export function teil( {\n' }, {}, [/^a\/teil\.js: nicht lesbar/]],
    ['a feature file over the limit', { 'a/lang.js': lang(GRENZE + 1) }, {}, [new RegExp(`^a/lang\\.js: ${GRENZE + 1} Zeilen`)]],
    ['a file at the limit', { 'a/lang.js': lang(GRENZE) }, {}, []],
    ['a core file over the limit', { 'kern/gross.js': lang(GRENZE + 5) }, {}, [/^kern\/gross\.js: 425 Zeilen/]],
    ['a long file that is a listed exception', { 'kern/gross.js': lang(GRENZE + 5) }, { laenge: new Map([['kern/gross.js', 'x']]) }, []],
    ['an exception no longer needed', {}, { laenge: new Map([['kern/gross.js', 'wird aufgeteilt']]) },
      [/^kern\/gross\.js: Ausnahme .*nicht mehr nötig/]],
    ['an inline style over the limit', { 'index.html': GRUND['index.html'].replace('body {}\n', 'p {}\n'.repeat(GRENZE + 1)) }, {},
      [/^index\.html:1: eingebettetes style mit 421 Zeilen/]],
    ['a listed module without its folder', { 'index.html': GRUND['index.html'].replace('</html>', '<script src="/b.js"></script>\n</html>') }, {},
      [/^Modul b: kein Ordner b\/ mit haupt\.js/]],
    ['a listed module as one classic script', { 'index.html': GRUND['index.html'].replace('</html>', '<script src="/b.js"></script>\n</html>'), 'b.js': 'var x;\n' }, {},
      [/^Modul b: kein Ordner/]],
    ['the same as a listed exception', { 'index.html': GRUND['index.html'].replace('</html>', '<script src="/b.js"></script>\n</html>'), 'b.js': 'var x;\n' },
      { ordner: new Map([['b', 'x']]) }, []],
    ['an old script beside its folder', { 'a.js': 'var x;\n' }, {}, [/^Modul a: a\.js neben dem Ordner/]],
    ['a script outside the module list', { 'c.js': 'var x;\n' }, {}, [/^c\.js: Skript außerhalb der Modulliste/]],
  ];
  for (const [was, aenderung, ausnahmen, erwartet] of faelle) {
    const befunde = pruefeSeite(seite(aenderung), { laenge: new Map(), ordner: new Map(), ...ausnahmen });
    assert.equal(befunde.length, erwartet.length, `${was}: ${JSON.stringify(befunde)}`);
    erwartet.forEach((muster, i) => assert.match(befunde[i], muster, was));
  }
});
