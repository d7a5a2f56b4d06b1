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
