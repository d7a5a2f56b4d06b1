// ---------------------------------------------------------------------
// Names: camel case for style and dataset names, hyphen form back.

function camelCase(name) {
  return name.replace(/-([a-z])/g, (m, letter) => letter.toUpperCase());
}

function styleName(name) {
  name = String(name);
  const dash = name.indexOf('-');
  return dash > 0 ? camelCase(name) : name;
}

function hyphenCase(name) {
  return name.replace(/[A-Z]/g, (letter) => '-' + letter.toLowerCase());
}

// ---------------------------------------------------------------------
// Inline style: a record of declarations behind a proxy that reads
// through to the element's matched rule record.

function Style() {}
Style.prototype.setProperty = function (name, value) {
  this[styleName(name)] = value;
  touchPage();
};
Style.prototype.getPropertyValue = function (name) {
  const value = this[styleName(name)];
  return value === undefined || value === null || value === '' ? '' : value;
};
Style.prototype.removeProperty = function (name) {
  delete this[styleName(name)];
};

const SHORTHANDS = { inset: 'inset', placeItems: 'place-items', placeContent: 'place-content' };

function cssTextOf(record) {
  return Object.keys(record).map((k) => hyphenCase(k) + ':' + record[k]).join(';');
}

// The element keeps its record of inline declarations (`_sr`) and the
// proxy (`_sp`), for layout to read the record directly while the style
// is that proxy.
function makeStyle(element) {
  const inline = new Style();
  element._sr = inline;
  element._sp = new Proxy(inline, {
    get(record, key) {
      if (key === 'cssText') return cssTextOf(record);
      if (key in record) return record[key];
      if (typeof key === 'string' && element._rs) return element._rs[key];
      return undefined;
    },
    set(record, key, value) {
      if (typeof key === 'symbol') {
        record[key] = value;
        return true;
      }
      if (key === 'cssText') {
        for (const k of Object.keys(record)) delete record[k];
        G.__cssParse(value === null || value === undefined ? '' : String(value), record);
        noteRestyle(element);
        return true;
      }
      const name = styleName(key);
      if (Object.prototype.hasOwnProperty.call(SHORTHANDS, name)) {
        G.__cssParse(SHORTHANDS[name] + ':' + value, record);
        noteRestyle(element);
        return true;
      }
      // As in browsers, the empty text or null removes the declaration,
      // so that a rule's value shows again.
      if (value === '' || value === null) {
        if (Object.prototype.hasOwnProperty.call(record, name)) {
          delete record[name];
          noteRestyle(element);
        }
        return true;
      }
      if (record[name] !== value) {
        record[name] = value;
        noteRestyle(element);
      }
      return true;
    },
    deleteProperty(record, key) {
      delete record[key];
      noteRestyle(element);
      return true;
    },
  });
  return element._sp;
}

// ---------------------------------------------------------------------
// Style rules: each rule keeps its selector text and shares the
// declaration record of its block; layout.js's selector engine (__matches)
// decides which nodes a rule reaches. Later rules overwrite earlier ones
// name by name, whatever the weight of their selectors.

const RULES = [];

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

function parseCss(text) {
  const rules = [];
  text = withoutComments(String(text));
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
      rules.push({ selector, st });
    }
  }
  return rules;
}

// The rules by what an element must have to match them (`__selectorKey`:
// its id, a class or its tag), each key with its rules' places in the
// list; rules without a key apply to any element. Made again when rules
// were added.
let ruleIndex = null;

// The index of the rules from place `from` on.
function rulesIndex(from) {
  const byKey = new Map();
  const any = [];
  for (let at = from; at < RULES.length; at++) {
    const key = typeof G.__selectorKey === 'function' ? G.__selectorKey(RULES[at].selector) : null;
    if (key === null) {
      any.push(at);
      continue;
    }
    const list = byKey.get(key);
    if (list) list.push(at);
    else byKey.set(key, [at]);
  }
  return { count: RULES.length, byKey, any };
}

function indexedRules() {
  if (!ruleIndex || ruleIndex.count !== RULES.length) ruleIndex = rulesIndex(0);
  return ruleIndex;
}

// The places of the rules that may match a node, in list order.
function candidateRules(index, node) {
  let places = index.any;
  const add = (key) => {
    const list = index.byKey.get(key);
    if (list) places = places.length ? places.concat(list) : list;
  };
  if (node.id) add('id:' + node.id);
  add('tag:' + node.tagName);
  for (const name in node.classList._s) add('cls:' + name);
  return places === index.any || places.length < 2 ? places : places.slice().sort((a, b) => a - b);
}

// The merged rule record of every node of the subtree, walked without
// recursion (deep trees cannot exhaust the stack); each
// element is matched against the rules that it can match (no selector
// matches a text node), and their records merge in rule order. A node
// whose record came out the same keeps its old one; the others are
// recorded as restyled. With `from`, only the rules from that place on are
// matched, over the records of the rules before it: rules added last merge
// last, so that gives the record of matching them all.
function applyRules(root, from = 0) {
  if (RULES.length <= from || !root) return;
  const index = from ? rulesIndex(from) : indexedRules();
  findInTree(root, (node) => {
    if (node.tagName === '#TEXT') {
      node._rs = null;
      return;
    }
    const before = node._rs;
    let record = null;
    for (const at of candidateRules(index, node)) {
      const rule = RULES[at];
      if (!G.__matches(node, rule.selector)) continue;
      if (!record) record = from && before ? Object.assign({}, before) : {};
      Object.assign(record, rule.st);
    }
    if (from && !record) record = before;
    if (sameDeclarations(before, record)) {
      node._rs = before;
    } else {
      node._rs = record;
      noteRestyle(node);
    }
  });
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

function cssAdd(text) {
  const rules = parseCss(text === null || text === undefined ? '' : text);
  if (!rules.length) return;
  const from = RULES.length;
  for (const rule of rules) RULES.push(rule);
  if (doc && doc.body) applyRules(doc.body, from);
  touchPage();
}

// ---------------------------------------------------------------------
// Class lists.

class ClassList {
  constructor(element) {
    this._s = Object.create(null);
    Object.defineProperty(this, '_el', { value: element });
  }
  _changed() {
    touchPage();
    applyRules(this._el);
  }
  add(...names) {
    for (const name of names) this._s[String(name)] = 1;
    this._changed();
  }
  remove(...names) {
    for (const name of names) delete this._s[String(name)];
    this._changed();
  }
  toggle(name, force) {
    name = String(name);
    const on = force === undefined ? !this._s[name] : !!force;
    if (on) this._s[name] = 1;
    else delete this._s[name];
    this._changed();
    return on;
  }
  contains(name) { return !!this._s[String(name)]; }
}
