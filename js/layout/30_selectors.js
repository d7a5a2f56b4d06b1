// ---------------------------------------------------------------------
// Selectors: compounds of tag, id, classes, attribute tests and :not,
// joined by descendant and child combinators; selector lists split at
// commas. The engine behind querySelector, matches, closest and the
// style rules of dom.js. Other pseudo-classes match every element;
// "+" and "~" are not combinators here (their compounds match anything).

// Nested :not(...) deeper than this is dropped; longer selectors match
// nothing. Both keep matching within the script stack.
const NOT_DEPTH_LIMIT = 16;
const COMPOUND_LIMIT = 500;

// The index of the ")" that closes the "(" at `open`, or the text's end.
function closingParen(text, open) {
  let depth = 0;
  for (let i = open; i < text.length; i++) {
    if (text[i] === '(') depth++;
    else if (text[i] === ')' && --depth === 0) return i;
  }
  return text.length;
}

// One attribute test from the text inside "[...]": name, operator and
// value, the value's quotes (double or single) removed.
function attributeTest(inside) {
  const m = /^\s*([^\s~|^$*=]+)\s*(?:([~|^$*]?=)\s*("[^"]*"|'[^']*'|[^\s]*))?/.exec(inside);
  if (!m) return null;
  let value = m[3] === undefined ? null : m[3];
  if (value !== null && value.length >= 2 && (value[0] === '"' || value[0] === "'") && value[value.length - 1] === value[0]) {
    value = value.slice(1, -1);
  }
  return { name: m[1], op: m[2] || null, value };
}

// The tokens of a compound: a tag name, "#" or "." and a name, an
// attribute test in brackets (quotes may hold "]"), ":" and a name, "*",
// or any other character (ignored).
const COMPOUND_TOKEN = /([a-zA-Z][\w\-\u00a0-\uffff]*)|([#.])([\w\-\u00a0-\uffff]*)|\[((?:[^\]"']|"[^"]*"|'[^']*')*)\]?|:([\w\-\u00a0-\uffff]*)|[^]/gy;

function compound(text, depth = 0) {
  const part = { tag: null, id: null, cls: [], attrs: [], not: null };
  // One shared expression: a nested :not compound restarts it, and the
  // loop below goes on from where the pseudo-class ends.
  const tokens = COMPOUND_TOKEN;
  tokens.lastIndex = 0;
  let m;
  while (tokens.lastIndex < text.length && (m = tokens.exec(text))) {
    if (m[1] !== undefined) {
      part.tag = m[1].toUpperCase();
    } else if (m[2] !== undefined) {
      if (m[3] && m[2] === '#') part.id = m[3];
      else if (m[3]) part.cls.push(m[3]);
    } else if (m[4] !== undefined) {
      const test = attributeTest(m[4]);
      if (test) part.attrs.push(test);
    } else if (m[5] !== undefined) {
      tokens.lastIndex = pseudoClass(text, tokens.lastIndex, m[5], part, depth);
    } else if (m[0] === '*') {
      part.tag = null;
    }
  }
  return part;
}

// After ":" and its name, ending at `at`: :not(...) holds a nested
// compound up to the first ")"; any other pseudo-class is skipped with its
// argument. Answers where the pseudo-class ends.
function pseudoClass(text, at, name, part, depth) {
  if (text[at] !== '(') return at;
  if (name.toLowerCase() === 'not') {
    const close = text.indexOf(')', at);
    const end = close < 0 ? text.length : close;
    if (depth < NOT_DEPTH_LIMIT) part.not = compound(text.slice(at + 1, end), depth + 1);
    return end + 1;
  }
  return closingParen(text, at) + 1;
}

// A selector into its compounds from left to right, with the combinator
// before each (">" child, " " descendant); null when it has none.
function parseSelector(text) {
  const parts = [];
  const combinators = [];
  let pending = '';
  let start = -1;
  let depth = 0;
  let quote = '';
  const endCompound = (end) => {
    if (start < 0) return;
    combinators.push(parts.length ? pending || ' ' : '');
    parts.push(compound(text.slice(start, end)));
    start = -1;
    pending = '';
  };
  for (let i = 0; i < text.length; i++) {
    const ch = text[i];
    if (quote) {
      if (ch === quote) quote = '';
    } else if (ch === '"' || ch === "'") {
      quote = ch;
    } else if (ch === '(' || ch === '[') {
      depth++;
    } else if ((ch === ')' || ch === ']') && depth > 0) {
      depth--;
    } else if (depth === 0 && (isBlank(ch) || ch === '>')) {
      endCompound(i);
      if (ch === '>') pending = '>';
      continue;
    }
    if (start < 0) start = i;
  }
  endCompound(text.length);
  if (!parts.length || parts.length > COMPOUND_LIMIT) return null;
  return { parts, combinators };
}

// Parsed selector lists by text, so that the style rules and repeated
// queries parse each list once; cleared whole when it grows large.
const SELECTOR_CACHE = new Map();
const SELECTOR_CACHE_LIMIT = 10000;

// The last list asked for is kept apart: the style rules ask for one
// selector many times in a row.
let lastSelectorText = null;
let lastSelectorList = null;

function selectorList(text) {
  if (text === lastSelectorText) return lastSelectorList;
  let list = SELECTOR_CACHE.get(text);
  if (list === undefined) {
    list = splitArgs(text).map(parseSelector).filter((selector) => selector !== null);
    if (SELECTOR_CACHE.size >= SELECTOR_CACHE_LIMIT) SELECTOR_CACHE.clear();
    SELECTOR_CACHE.set(text, list);
  }
  lastSelectorText = text;
  lastSelectorList = list;
  return list;
}

// ---------------------------------------------------------------------
// Matching.

function attributeValue(el, name) {
  if (name === 'class') return el.className || (el.hasAttribute('class') ? '' : null);
  if (name === 'id') return el.id || (el.hasAttribute('id') ? '' : null);
  return el.getAttribute(name);
}

function matchAttribute(el, test) {
  const value = attributeValue(el, test.name);
  if (value === null || value === undefined) return false;
  if (test.op === null) return true;
  const v = String(value);
  const want = test.value;
  switch (test.op) {
    case '=': return v === want;
    case '*=': return v.includes(want);
    case '^=': return v.startsWith(want);
    case '$=': return v.endsWith(want);
    case '~=': return v.split(/\s+/).includes(want);
    case '|=': return v === want || v.startsWith(want + '-');
    default: return false;
  }
}

// Elements only: text nodes, fragments and the document never match.
function matchC(el, part) {
  if (!el || !el.classList || typeof el.tagName !== 'string' || el.tagName[0] === '#') return false;
  if (part.tag !== null && el.tagName !== part.tag) return false;
  if (part.id !== null && el.id !== part.id) return false;
  for (const name of part.cls) if (!el.classList.contains(name)) return false;
  for (const test of part.attrs) if (!matchAttribute(el, test)) return false;
  return !(part.not && matchC(el, part.not));
}

// Right-to-left matching with backtracking over descendant combinators.
// A descendant walk that runs out of ancestors fails for every ancestor
// farther up too, which keeps the backtracking linear in practice (the
// same cut browsers make).
const MATCHED = 0;
const FAILED_HERE = 1;
const FAILED_ALL = 2;

function matchBefore(el, selector, i) {
  if (i === 0) return MATCHED;
  const part = selector.parts[i - 1];
  if (selector.combinators[i] === '>') {
    const parent = el.parentNode;
    if (!parent) return FAILED_ALL;
    return matchC(parent, part) ? matchBefore(parent, selector, i - 1) : FAILED_HERE;
  }
  for (let up = el.parentNode; up; up = up.parentNode) {
    if (!matchC(up, part)) continue;
    const result = matchBefore(up, selector, i - 1);
    if (result !== FAILED_HERE) return result;
  }
  return FAILED_ALL;
}

function matchSel(el, selector) {
  const last = selector.parts.length - 1;
  return matchC(el, selector.parts[last]) && matchBefore(el, selector, last) === MATCHED;
}

function matchesList(el, list) {
  for (const selector of list) if (matchSel(el, selector)) return true;
  return false;
}

function matches(el, text) {
  return matchesList(el, selectorList(textOf(text)));
}

// What every element that a selector list matches has, for indexing the
// style rules: "id:" and the id, else "cls:" and a class, else "tag:" and
// the tag of the last compound of its one selector; null when there is
// none (it may match elements of any kind).
function selectorKey(text) {
  const list = selectorList(textOf(text));
  if (list.length !== 1) return null;
  const parts = list[0].parts;
  const last = parts[parts.length - 1];
  if (last.id !== null) return 'id:' + last.id;
  if (last.cls.length) return 'cls:' + last.cls[0];
  if (last.tag !== null) return 'tag:' + last.tag;
  return null;
}

// The elements below `root` (not the root itself) that match, in
// document order; with `one`, at most the first.
function queryAll(root, text, one) {
  const found = [];
  const list = selectorList(textOf(text));
  if (!list.length || !root || !root.childNodes) return found;
  const stack = [];
  const pushChildren = (node) => {
    for (let k = node.childNodes.length - 1; k >= 0; k--) stack.push(node.childNodes[k]);
  };
  pushChildren(root);
  while (stack.length) {
    const node = stack.pop();
    if (node.tagName === '#TEXT') continue;
    if (matchesList(node, list)) {
      found.push(node);
      if (one) break;
    }
    pushChildren(node);
  }
  return found;
}
