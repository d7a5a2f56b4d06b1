// ---------------------------------------------------------------------
// Style rules. A sheet holds the rules of one text: a text given to
// __cssAdd (the page's style blocks), which stays for the run, or a STYLE
// element's, while the element is in the document: it goes when the
// element leaves, by itself or with any ancestor, and comes back with the
// element. Sheets cascade in order: the page's sheets as they were added,
// then the STYLE elements' in document order (one whose text is written
// keeps its place), the rules of a sheet in source order. Each rule keeps
// its selector text and shares the declaration record of its block;
// layout.js's selector engine (__matches) decides which nodes a rule
// reaches. Later rules overwrite earlier ones name by name, whatever the
// weight of their selectors, except with a value that a browser drops
// (layOver).
//
// A node keeps, per sheet that reaches it, the merged declarations of
// that sheet's rules (`_rl`, layers in sheet order), its merged record of
// them all (`_rs`) and, when known, the record of all layers but the last
// (`_rb`; undefined when not known). A sheet added, taken out or written
// is matched alone against the page, over the layers of the others, and a
// node whose last layer came or went gets its record in one step: the
// cost of a sheet does not grow with the sheets before it.

// Sheets made so far (until the first, no node has rules to match).
let sheetsAdded = 0;

// The sheets in the document, in cascade order; each sheet's `order`
// grows along the list, so that rules and layers compare by it.
const sheetList = [];

// The rules of every sheet by what an element must have to match them
// (`__selectorKey`: its id, a class or its tag), each key with its rules
// in cascade order; rules without a key apply to any element.
const liveRules = newRuleIndex();

function newRuleIndex() {
  return { byKey: new Map(), any: [] };
}

// Whether rule `a` comes before rule `b` in the cascade.
function cascadesBefore(a, b) {
  return a.sheet.order !== b.sheet.order ? a.sheet.order < b.sheet.order : a.at < b.at;
}

function cascadeOrder(a, b) {
  return cascadesBefore(a, b) ? -1 : cascadesBefore(b, a) ? 1 : 0;
}

// The first place of a list in cascade order whose rule does not come
// before `rule`.
function placeFor(list, rule) {
  let low = 0;
  let high = list.length;
  while (low < high) {
    const mid = (low + high) >> 1;
    if (cascadesBefore(list[mid], rule)) low = mid + 1;
    else high = mid;
  }
  return low;
}

function ruleListOf(index, rule, make) {
  if (rule.key === null) return index.any;
  let list = index.byKey.get(rule.key);
  if (!list && make) index.byKey.set(rule.key, (list = []));
  return list;
}

// Rules of one sheet go in at their place: at the end, unless a sheet
// before others was written.
function indexRules(index, rules) {
  for (const rule of rules) {
    const list = ruleListOf(index, rule, true);
    if (!list.length || cascadesBefore(list[list.length - 1], rule)) list.push(rule);
    else list.splice(placeFor(list, rule), 0, rule);
  }
}

// Taken out last first, so that the rules of the newest sheet come off
// the ends of their lists.
function unindexRules(index, rules) {
  for (let k = rules.length - 1; k >= 0; k--) {
    const rule = rules[k];
    const list = ruleListOf(index, rule, false);
    if (!list) continue;
    if (list[list.length - 1] === rule) list.pop();
    else {
      const at = placeFor(list, rule);
      if (list[at] === rule) list.splice(at, 1);
    }
    if (!list.length && rule.key !== null) index.byKey.delete(rule.key);
  }
}

// The rules of an index that may match a node, in cascade order.
function candidateRules(index, node) {
  const lists = [];
  const add = (key) => {
    const list = index.byKey.get(key);
    if (list) lists.push(list);
  };
  if (node.id) add('id:' + node.id);
  add('tag:' + node.tagName);
  for (const name in node.classList._s) add('cls:' + name);
  if (!lists.length) return index.any;
  if (lists.length === 1 && !index.any.length) return lists[0];
  return index.any.concat(...lists).sort(cascadeOrder);
}

// The text without its comments, each from "/*" to the next "*/"; found
// with indexOf, in one pass. A comment that is never closed stays, and so
// does everything after it (no later one can be closed either).
function withoutComments(text) {
  let out = '';
  let from = 0;
  for (;;) {
    const open = text.indexOf('/*', from);
    if (open < 0) break;
    const close = text.indexOf('*/', open + 2);
    if (close < 0) break;
    out += text.slice(from, open);
    from = close + 2;
  }
  return out + text.slice(from);
}

function parseCss(text, sheet) {
  const rules = [];
  text = withoutComments(String(text));
  const keyOf = typeof G.__selectorKey === 'function' ? G.__selectorKey : () => null;
  for (const piece of text.split('}')) {
    const open = piece.indexOf('{');
    if (open < 0) continue;
    const selectors = piece.slice(0, open).trim();
    if (!selectors || selectors[0] === '@') continue;
    const st = {};
    G.__cssParse(piece.slice(open + 1), st);
    for (let selector of selectors.split(',')) {
      selector = selector.trim();
      if (!selector || selector.includes(':') || /^(html|body|canvas)$/i.test(selector)) continue;
      rules.push({ selector, st, key: keyOf(selector), sheet, at: rules.length });
    }
  }
  return rules;
}

function setSheetText(sheet, text) {
  sheet.text = text;
  sheet.rules = parseCss(text, sheet);
  indexRules(liveRules, sheet.rules);
}

// Whether a record of declarations holds one that a browser drops as it
// reads it (layout.js's __declarationDropped: a colour that cannot be
// painted), found when first asked (rule records do not change once
// parsed) and kept; a merged record takes it from the records merged into
// it, and keeps "may hold" once one that holds one was laid over it.
const dropsHeld = new WeakMap();

function holdsDropped(record) {
  if (!record) return false;
  let held = dropsHeld.get(record);
  if (held === undefined) {
    held = false;
    const dropped = G.__declarationDropped;
    if (typeof dropped === 'function') {
      for (const key of Object.keys(record)) {
        if (dropped(key, record[key])) {
          held = true;
          break;
        }
      }
    }
    dropsHeld.set(record, held);
  }
  return held;
}

// A copy of a record of declarations, that holds what the record holds
// (kept only when it holds one: most copies are never asked).
function copyRecord(record) {
  const copy = Object.assign({}, record);
  if (holdsDropped(record)) dropsHeld.set(copy, true);
  return copy;
}

// Lays the declarations of `over` over those of `record`, which it
// changes and answers: a later declaration replaces an earlier one of its
// property, unless it is one that a browser drops as it reads it, which
// leaves the earlier one.
function layOver(record, over) {
  if (!holdsDropped(over)) return Object.assign(record, over);
  dropsHeld.set(record, true);
  const dropped = G.__declarationDropped;
  for (const key of Object.keys(over)) {
    const value = over[key];
    if (record[key] !== undefined && dropped(key, value)) continue;
    record[key] = value;
  }
  return record;
}

// The merged declarations of the rules of an index that match a node, or
// null; one matching rule gives its own record.
function matchedDeclarations(index, node) {
  let record = null;
  let own = false;
  for (const rule of candidateRules(index, node)) {
    if (!G.__matches(node, rule.selector)) continue;
    if (!record) {
      record = rule.st;
    } else {
      if (!own) record = copyRecord(record);
      own = true;
      layOver(record, rule.st);
    }
  }
  return record;
}

// The merged record of the first `count` layers, or null. A node's layers
// (`_rl`) are a flat list: each sheet that reaches it, then that sheet's
// merged declarations for it.
function mergedLayers(layers, count) {
  if (count < 1) return null;
  if (count === 1) return layers[1];
  const record = {};
  for (let k = 0; k < count; k++) layOver(record, layers[2 * k + 1]);
  return record;
}

// The place of a sheet's layer among the node's layers (counted in
// layers), by the sheet's place in the cascade.
function layerPlace(layers, sheet) {
  let low = 0;
  let high = layers.length >> 1;
  while (low < high) {
    const mid = (low + high) >> 1;
    if (layers[2 * mid].order < sheet.order) low = mid + 1;
    else high = mid;
  }
  return low;
}

// Whether two declaration records (or nulls) hold the same values.
function sameDeclarations(a, b) {
  if (a === b) return true;
  if (!a || !b) return false;
  const keys = Object.keys(a);
  if (keys.length !== Object.keys(b).length) return false;
  for (const key of keys) {
    if (a[key] !== b[key] || !Object.prototype.hasOwnProperty.call(b, key)) return false;
  }
  return true;
}

// A node whose record came out the same keeps its old one; the others are
// recorded as restyled.
function setRuleRecord(node, record) {
  if (sameDeclarations(node._rs, record)) return;
  node._rs = record;
  noteRestyle(node);
}

// The node's layers with the one of `sheet` put in, replaced or taken out
// (`st` null), and its records after that.
function setLayer(node, sheet, st) {
  let layers = node._rl;
  if (!layers) {
    if (!st) return;
    layers = node._rl = [];
  }
  const count = layers.length >> 1;
  const at = layerPlace(layers, sheet);
  const here = at < count && layers[2 * at] === sheet;
  if (!here && !st) return;
  if (at >= count - (here ? 1 : 0)) {
    // The last layer changes: the record below it is known, or made once.
    let below = here ? node._rb : node._rs || null;
    if (below === undefined) below = mergedLayers(layers, count - 1);
    if (here) layers.length -= 2;
    if (st) {
      layers.push(sheet, st);
      node._rb = below;
      setRuleRecord(node, below ? layOver(copyRecord(below), st) : st);
    } else {
      node._rb = undefined;
      setRuleRecord(node, below);
    }
  } else {
    if (here && st) layers[2 * at + 1] = st;
    else if (here) layers.splice(2 * at, 2);
    else layers.splice(2 * at, 0, sheet, st);
    const n = layers.length >> 1;
    node._rb = mergedLayers(layers, n - 1);
    setRuleRecord(node, layOver(copyRecord(node._rb), layers[2 * n - 1]));
  }
  if (!layers.length) node._rl = null;
}

// Matches one sheet's rules against every node of the page again, over
// the layers of the other sheets; a sheet without rules takes its layers
// out.
function restyleForSheet(sheet) {
  if (!doc || !doc.body) return;
  const index = newRuleIndex();
  indexRules(index, sheet.rules);
  const empty = !sheet.rules.length;
  findInTree(doc.body, (node) => {
    if (node.tagName === '#TEXT') return;
    setLayer(node, sheet, empty ? null : matchedDeclarations(index, node));
  });
}

const layerScratch = [];

// The layers and records of every node of the subtree from every sheet,
// walked without recursion (deep trees cannot exhaust the stack); each
// element is matched against the rules that it can match (no selector
// matches a text node). Until a first sheet there is nothing to match.
function applyRules(root) {
  if (!sheetsAdded || !root) return;
  findInTree(root, (node) => {
    if (node.tagName === '#TEXT') {
      node._rs = null;
      node._rl = null;
      return;
    }
    // A layer's declarations are its rule's own record until a second rule
    // of its sheet is merged into them. The layers are gathered in
    // `layerScratch` and copied into the node's own list, which is made
    // again only when their number changed.
    const layers = layerScratch;
    layers.length = 0;
    let own = false;
    for (const rule of candidateRules(liveRules, node)) {
      if (!G.__matches(node, rule.selector)) continue;
      const end = layers.length;
      if (!end || layers[end - 2] !== rule.sheet) {
        layers.push(rule.sheet, rule.st);
        own = false;
        continue;
      }
      if (!own) layers[end - 1] = copyRecord(layers[end - 1]);
      own = true;
      layOver(layers[end - 1], rule.st);
    }
    const count = layers.length >> 1;
    if (!count) node._rl = null;
    else if (!node._rl || node._rl.length !== layers.length) node._rl = layers.slice();
    else for (let k = 0; k < layers.length; k++) node._rl[k] = layers[k];
    node._rb = mergedLayers(layers, count - 1);
    const record = count > 1 ? layOver(copyRecord(node._rb), layers[2 * count - 1]) : mergedLayers(layers, count);
    setRuleRecord(node, record);
  });
  layerScratch.length = 0;
}

// Whether node `a` comes before node `b` in document order (both in the
// document): their paths from the root part below a shared ancestor,
// whose children they are ordered by.
function precedesInDocument(a, b) {
  const path = (node) => {
    const up = [];
    for (; node; node = node.parentNode) up.push(node);
    return up.reverse();
  };
  const pathA = path(a);
  const pathB = path(b);
  let k = 0;
  while (k < pathA.length && k < pathB.length && pathA[k] === pathB[k]) k++;
  if (k === pathA.length) return true;
  if (k === pathB.length) return false;
  const kids = pathA[k - 1].childNodes;
  return placeIn(kids, pathA[k]) < placeIn(kids, pathB[k]);
}

// Puts a sheet into the list at its place: a page sheet after the page
// sheets so far, a STYLE element's among the others by document order. A
// sheet that goes last takes the next order; one that goes between
// others renumbers the list, which keeps every comparison as it was.
function placeSheet(sheet) {
  let low = 0;
  let high = sheetList.length;
  while (low < high) {
    const mid = (low + high) >> 1;
    const other = sheetList[mid].owner;
    const before = !other || (sheet.owner !== null && precedesInDocument(other, sheet.owner));
    if (before) low = mid + 1;
    else high = mid;
  }
  sheetList.splice(low, 0, sheet);
  if (low === sheetList.length - 1) {
    sheet.order = low ? sheetList[low - 1].order + 1 : 1;
  } else {
    for (let k = 0; k < sheetList.length; k++) sheetList[k].order = k + 1;
  }
}

// A new sheet of the text, owned by a STYLE element or by the page, in its
// place in the cascade. A sheet with rules restyles the page.
function addSheet(text, owner) {
  sheetsAdded++;
  const sheet = { order: 0, text: '', rules: [], owner };
  placeSheet(sheet);
  setSheetText(sheet, text);
  if (sheet.rules.length) {
    restyleForSheet(sheet);
    touchPage();
  }
  return sheet;
}

function cssAdd(text) {
  addSheet(text === null || text === undefined ? '' : String(text), null);
}

// Whether the node is in the document: below its root element.
function inDocument(node) {
  let root = node;
  while (root.parentNode) root = root.parentNode;
  return root === doc.documentElement;
}

// The STYLE elements of a subtree, in document order: only the parts that
// hold some (`_styles`, the count of STYLE elements at or below a node)
// are walked.
function stylesIn(root) {
  const found = [];
  findInTree(root, (node) => {
    if (node.tagName === 'STYLE') found.push(node);
    return false;
  }, (node) => node._styles > 0);
  return found;
}

// After a subtree was linked below a parent: the counts of its ancestors
// grow, and when it came into the document its STYLE elements bring their
// sheets.
function stylesLinked(node) {
  const count = node._styles;
  if (!count) return;
  for (let up = node.parentNode; up; up = up.parentNode) up._styles += count;
  if (!inDocument(node)) return;
  for (const style of stylesIn(node)) style._sheet = addSheet(style.textContent, style);
}

// After a subtree was unlinked from `parent`: the counts of the old
// ancestors shrink, and its STYLE elements take their sheets' rules with
// them (only an element in the document has a sheet).
function stylesUnlinked(node, parent) {
  const count = node._styles;
  if (!count) return;
  for (let up = parent; up; up = up.parentNode) up._styles -= count;
  for (const style of stylesIn(node)) if (style._sheet) dropStyleElementSheet(style);
}

function dropStyleElementSheet(style) {
  const sheet = style._sheet;
  style._sheet = null;
  sheetList.splice(sheetList.indexOf(sheet), 1);
  unindexRules(liveRules, sheet.rules);
  if (!sheet.rules.length) return;
  sheet.rules = [];
  restyleForSheet(sheet);
  touchPage();
}

// After a write of a STYLE element's text: a sheet in the document takes
// the new text's rules, in its place in the cascade.
function styleTextWritten(style) {
  const sheet = style._sheet;
  if (!sheet) return;
  const text = style.textContent;
  if (text === sheet.text) return;
  const had = sheet.rules.length;
  unindexRules(liveRules, sheet.rules);
  setSheetText(sheet, text);
  if (!had && !sheet.rules.length) return;
  restyleForSheet(sheet);
  touchPage();
}
