// layout.js: the page UI's CSS and HTML. Declaration lists and their
// shorthands, the markup parser behind innerHTML, the selector engine behind
// querySelector, matches and the style rules, and computed styles with the
// CSS length rules that layout and painting read. Runs after dom.js and
// needs from it only element operations (createElement, createTextNode,
// setAttribute, appendChild, the class list, getAttribute). The build joins
// the files of js/layout/ in name order into one script
// (tools/join_script.js).
const G = globalThis;

// ---------------------------------------------------------------------
// Names and splitting.

// "background-color" -> "backgroundColor".
function camel(name) {
  return name.replace(/-([a-z])/g, (m, letter) => letter.toUpperCase());
}

function textOf(value) {
  return value === null || value === undefined ? '' : String(value);
}

// The parts of a text split at the characters that `isSeparator` accepts,
// outside parentheses and quotes; empty parts are kept.
function splitOutside(text, isSeparator) {
  const parts = [];
  let depth = 0;
  let quote = '';
  let start = 0;
  for (let i = 0; i < text.length; i++) {
    const ch = text[i];
    if (quote) {
      if (ch === '\\') i++;
      else if (ch === quote) quote = '';
    } else if (ch === '"' || ch === "'") {
      quote = ch;
    } else if (ch === '(') {
      depth++;
    } else if (ch === ')') {
      if (depth > 0) depth--;
    } else if (depth === 0 && isSeparator(ch)) {
      parts.push(text.slice(start, i));
      start = i + 1;
    }
  }
  parts.push(text.slice(start));
  return parts;
}

const isBlank = (ch) => ch === ' ' || ch === '\t' || ch === '\n' || ch === '\r' || ch === '\f';

// The parts of a value separated by white space outside parentheses:
// "1px calc(50% - 2px) auto" gives three parts.
function splitTop(text) {
  return splitOutside(textOf(text), isBlank).filter((part) => part !== '');
}

// The arguments of a function call's inside, split at commas outside
// parentheses.
function splitArgs(text) {
  return splitOutside(text, (ch) => ch === ',').map((part) => part.trim());
}

// ---------------------------------------------------------------------
// Declaration lists: "color: red; margin: 0 auto" into a record under
// camel-case names. A ";" inside parentheses or quotes does not end a
// declaration, so url(data:image/png;base64,...) survives.

function cssParse(text, record) {
  for (const piece of splitOutside(textOf(text), (ch) => ch === ';')) {
    const colon = piece.indexOf(':');
    if (colon < 0) continue;
    const name = piece.slice(0, colon).trim().toLowerCase();
    if (!name) continue;
    declare(record, name, withoutImportant(piece.slice(colon + 1).trim()));
  }
}

// "red !important" -> "red"; found from the last "!" so that long values
// cost one pass.
function withoutImportant(value) {
  const bang = value.lastIndexOf('!');
  if (bang < 0 || !/^!\s*important$/i.test(value.slice(bang))) return value;
  return value.slice(0, bang).trimEnd();
}

function declare(record, name, value) {
  if (name === 'inset' || name === 'place-items' || name === 'place-content') {
    const p = splitTop(value);
    if (p.length) declareSides(record, name, p);
  } else {
    record[camel(name)] = value;
  }
}

function declareSides(record, name, p) {
  if (name === 'inset') {
    record.top = p[0];
    record.right = p[1] || p[0];
    record.bottom = p[2] || p[0];
    record.left = p[3] || p[1] || p[0];
  } else if (name === 'place-items') {
    record.alignItems = p[0];
    record.justifyItems = p[1] || p[0];
  } else {
    record.alignContent = p[0];
    record.justifyContent = p[1] || p[0];
  }
}
