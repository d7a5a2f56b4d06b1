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

function makeStyle(element) {
  return new Proxy(new Style(), {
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
}

// ---------------------------------------------------------------------
// Style rules: each rule keeps its selector text and shares the
// declaration record of its block; layout.js's selector engine (__matches)
// decides which nodes a rule reaches. Later rules overwrite earlier ones
// name by name, whatever the weight of their selectors.

const RULES = [];

function parseCss(text) {
  const rules = [];
  text = String(text).replace(/\/\*[\s\S]*?\*\//g, '');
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

// The merged rule record of every node of the subtree. The subtree is
// collected without recursion (deep trees cannot exhaust the stack), then
// each rule is matched against all its elements in turn (no selector
// matches a text node), so that one selector is used many times in a row;
// records still merge in rule order. A node whose record came out the same
// keeps its old one; the others are recorded as restyled.
function applyRules(root) {
  if (!RULES.length || !root) return;
  const nodes = [];
  const before = [];
  const stack = [root];
  while (stack.length) {
    const node = stack.pop();
    if (node.tagName !== '#TEXT') {
      nodes.push(node);
      before.push(node._rs);
    }
    node._rs = null;
    for (let k = node.childNodes.length - 1; k >= 0; k--) stack.push(node.childNodes[k]);
  }
  for (const rule of RULES) {
    for (const node of nodes) {
      if (G.__matches(node, rule.selector)) node._rs = Object.assign(node._rs || {}, rule.st);
    }
  }
  const recorded = inPage(root);
  for (let i = 0; i < nodes.length; i++) {
    const node = nodes[i];
    if (sameRecord(before[i], node._rs)) node._rs = before[i];
    else if (recorded) {
      domDirty = true;
      pageChanges.restyled.add(node);
    }
  }
}

// Whether two declaration records (or nulls) hold the same values.
function sameRecord(a, b) {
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
  for (const rule of rules) RULES.push(rule);
  if (doc && doc.body) applyRules(doc.body);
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
