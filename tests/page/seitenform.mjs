// The page's shape, checked: no source file longer than GRENZE lines (nor an inline script or
// style of index.html), every module of index.html's module list a folder NAME/ with haupt.js,
// and no feature module that reads the core's names as free globals: a feature module reaches
// the core only through page/vertrag.js. The free names are found by a real parser (acorn) and
// its scope analysis (eslint-scope), as a linter's no-undef does, against the browser's own
// globals.
//
//   node tests/page/seitenform.mjs [PAGE_DIR]     prints each finding, exits 1 if there is one
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import * as acorn from 'acorn';
import * as eslintScope from 'eslint-scope';
import globals from 'globals';

export const GRENZE = 420;

// Files that may still be longer, each until the work that splits it has landed. An entry
// that is no longer needed is a finding itself, so that this list cannot outlive its reason.
export const AUSNAHMEN_LAENGE = new Map();

// Modules of the list that may still be one classic script page/NAME.js, as above.
export const AUSNAHMEN_ORDNER = new Map();

// What a feature module may read without importing it: the browser's and the language's own
// globals, and what the bundler defines.
const ERLAUBT = new Set([...Object.keys(globals.browser), ...Object.keys(globals.builtin), 'VIEWER_VERSION']);
// Objects through which the core's names could be read past the contract module.
const GLOBALE_OBJEKTE = new Set(['window', 'globalThis', 'self']);

const parse = (text) => acorn.parse(text, { ecmaVersion: 'latest', sourceType: 'module', locations: true, ranges: true });

function alleDateien(ordner, unter = '') {
  const aus = [];
  for (const e of fs.readdirSync(path.join(ordner, unter), { withFileTypes: true })) {
    const rel = unter ? unter + '/' + e.name : e.name;
    if (e.isDirectory()) aus.push(...alleDateien(ordner, rel));
    else aus.push(rel);
  }
  return aus.sort();
}

const zeilen = (text) => (text === '' ? 0 : text.split('\n').length - (text.endsWith('\n') ? 1 : 0));

// The inline parts of index.html: scripts without src and styles, with the line they start on.
function inlineTeile(html) {
  const aus = [];
  const muster = /<(script|style)\b([^>]*)>([\s\S]*?)<\/\1\s*>/gi;
  for (const m of html.matchAll(muster)) {
    if (m[1].toLowerCase() === 'script' && /\bsrc\s*=/i.test(m[2])) continue;
    aus.push({ art: m[1].toLowerCase(), zeile: html.slice(0, m.index).split('\n').length, text: m[3] });
  }
  return aus;
}

// The module list: the names of index.html's <script src="/NAME.js"> lines, in order.
export function modulListe(html) {
  return [...html.matchAll(/<script\b[^>]*\bsrc\s*=\s*["']?\/([^"'\s>]+)\.js["']?[^>]*>/gi)].map((m) => m[1]);
}

// The names the contract module gives the feature modules: its exports and the live values
// of `jetzt`.
export function vertragsNamen(text) {
  const namen = new Set();
  for (const knoten of parse(text).body) {
    if (knoten.type !== 'ExportNamedDeclaration' || !knoten.declaration) continue;
    for (const d of knoten.declaration.declarations || []) {
      namen.add(d.id.name);
      const init = d.init;
      if (d.id.name === 'jetzt' && init && init.type === 'CallExpression' && init.arguments[0] && init.arguments[0].type === 'ObjectExpression') {
        for (const p of init.arguments[0].properties) if (p.key && p.key.type === 'Identifier') namen.add(p.key.name);
      }
    }
  }
  return namen;
}

// Every node of the tree, depth first.
function* knoten(n) {
  if (!n || typeof n.type !== 'string') return;
  yield n;
  for (const [k, v] of Object.entries(n)) {
    if (k === 'loc') continue;
    if (Array.isArray(v)) for (const x of v) yield* knoten(x);
    else if (v && typeof v === 'object') yield* knoten(v);
  }
}

// A feature module's file: its free names that are no global of the browser, and its reads of
// a contract name on window, globalThis or self; each {zeile, name}.
export function freieNamen(text, vertrag) {
  const ast = parse(text);
  const scopes = eslintScope.analyze(ast, { ecmaVersion: 2022, sourceType: 'module' });
  const aus = [];
  for (const ref of scopes.globalScope.through) {
    const name = ref.identifier.name;
    if (!ERLAUBT.has(name)) aus.push({ zeile: ref.identifier.loc.start.line, name });
  }
  for (const n of knoten(ast)) {
    if (n.type !== 'MemberExpression' || n.object.type !== 'Identifier' || !GLOBALE_OBJEKTE.has(n.object.name)) continue;
    const name = n.computed ? (n.property.type === 'Literal' ? String(n.property.value) : null) : n.property.name;
    if (name && vertrag.has(name)) aus.push({ zeile: n.loc.start.line, name: n.object.name + '.' + name });
  }
  return aus.sort((a, b) => a.zeile - b.zeile);
}

// All findings for the page in `seite`, each a line of text; `ausnahmen` for other lists of
// exceptions than this page's.
export function pruefeSeite(seite, ausnahmen = {}) {
  const { laenge = AUSNAHMEN_LAENGE, ordner: nurDatei = AUSNAHMEN_ORDNER } = ausnahmen;
  const befunde = [];
  const dateien = alleDateien(seite);
  const lang = new Set();

  for (const rel of dateien.filter((d) => d.endsWith('.js'))) {
    const n = zeilen(fs.readFileSync(path.join(seite, rel), 'utf8'));
    if (n > GRENZE) lang.add(rel);
    if (n > GRENZE && !laenge.has(rel)) befunde.push(`${rel}: ${n} Zeilen, mehr als ${GRENZE}`);
  }
  for (const [rel, grund] of laenge) {
    if (!lang.has(rel)) befunde.push(`${rel}: Ausnahme von der Zeilengrenze („${grund}“) nicht mehr nötig – aus AUSNAHMEN_LAENGE streichen`);
  }
  const html = fs.readFileSync(path.join(seite, 'index.html'), 'utf8');
  for (const t of inlineTeile(html)) {
    const n = zeilen(t.text.replace(/^\r?\n/, ''));   // the lines between the tags
    if (n > GRENZE) befunde.push(`index.html:${t.zeile}: eingebettetes ${t.art} mit ${n} Zeilen, mehr als ${GRENZE}`);
  }

  const module = modulListe(html);
  for (const name of module) {
    const ordner = fs.existsSync(path.join(seite, name, 'haupt.js'));
    if (!ordner && !nurDatei.has(name)) befunde.push(`Modul ${name}: kein Ordner ${name}/ mit haupt.js`);
    if (ordner && fs.existsSync(path.join(seite, name + '.js'))) befunde.push(`Modul ${name}: ${name}.js neben dem Ordner ${name}/`);
    if (ordner && nurDatei.has(name)) befunde.push(`Modul ${name}: Ausnahme („${nurDatei.get(name)}“) nicht mehr nötig – aus AUSNAHMEN_ORDNER streichen`);
  }
  for (const rel of dateien.filter((d) => /^[^/]+\.js$/.test(d) && d !== 'vertrag.js')) {
    if (!module.includes(rel.slice(0, -3))) befunde.push(`${rel}: Skript außerhalb der Modulliste`);
  }

  const vertrag = vertragsNamen(fs.readFileSync(path.join(seite, 'vertrag.js'), 'utf8'));
  for (const rel of dateien.filter((d) => /^[^/]+\/.+\.js$/.test(d) && !d.startsWith('kern/'))) {
    let frei;
    try {
      frei = freieNamen(fs.readFileSync(path.join(seite, rel), 'utf8'), vertrag);
    } catch (e) {
      befunde.push(`${rel}: nicht lesbar (${e.message})`);
      continue;
    }
    for (const f of frei) befunde.push(`${rel}:${f.zeile}: ${f.name} ohne Import (über ../vertrag.js lesen)`);
  }
  return befunde;
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const seite = process.argv[2] || path.join(path.dirname(fileURLToPath(import.meta.url)), '..', '..', 'page');
  const befunde = pruefeSeite(seite);
  for (const b of befunde) console.log(b);
  if (befunde.length) {
    console.log(`seitenform: ${befunde.length} Befund(e)`);
    process.exit(1);
  }
  console.log('seitenform: die Seite hält ihre Form');
}
