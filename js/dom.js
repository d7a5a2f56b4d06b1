// dom.js: the page the game sees. Placeholders for interfaces the player
// lacks, events, elements and text nodes in a tree, inline styles over a
// small style-rule engine, the document, and the canvas element whose 2D
// context records commands that reach the native canvas once per frame;
// then the window around it: sizes, navigator, host messages, localStorage
// in the store file, images decoded natively, and small Web interfaces.
// Runs after prelude.js; calls layout.js's __cssParse, __htmlParse,
// __queryAll and __matches only at run time.
(function () {
  'use strict';
  const G = globalThis;

  // ---------------------------------------------------------------------
  // Placeholders: callable objects on which any chain of member reads,
  // calls and constructions runs without an exception.

  function dummy() {
    const base = function () {};
    return new Proxy(base, {
      get(target, key) {
        if (key === Symbol.toPrimitive) return () => 0;
        if (key === 'then') return undefined;
        if (typeof key === 'symbol') return target[key];
        if (key === 'caller' || key === 'arguments') return undefined;
        if (key in target) return target[key];
        const made = dummy();
        target[key] = made;
        return made;
      },
      set(target, key, value) {
        try {
          target[key] = value;
        } catch (e) {
          // Read-only members of functions keep their value.
        }
        return true;
      },
      apply() { return dummy(); },
      construct() { return dummy(); },
    });
  }

  // ---------------------------------------------------------------------
  // Page changes: __domDirty tells the UI layer to repaint.

  G.__domDirty = true;
  function markDirty() { G.__domDirty = true; }

  function reportListenerError(e) {
    console.error(e && e.stack ? e.stack : e);
  }

  // Thrown where a browser would throw a DOMException.
  const DOMExceptionClass = typeof G.DOMException === 'function' ? G.DOMException : (() => {
    class DOMException extends Error {
      constructor(message, name) {
        super(message === undefined ? '' : String(message));
        this.name = name === undefined ? 'Error' : String(name);
      }
    }
    return DOMException;
  })();

  // ---------------------------------------------------------------------
  // Events and event targets. One dispatch never propagates: callers that
  // walk the tree check _stop between targets.

  class Ev {
    constructor(type, options) {
      this.type = type;
      this.bubbles = !!(options && options.bubbles);
      this.defaultPrevented = false;
      this.target = null;
      this.currentTarget = null;
      this.timeStamp = performance.now();
      this._stop = false;
      this._stopNow = false;
      if (options) for (const key of Object.keys(options)) this[key] = options[key];
    }
    preventDefault() { this.defaultPrevented = true; }
    stopPropagation() { this._stop = true; }
    stopImmediatePropagation() { this._stop = true; this._stopNow = true; }
  }

  function callListener(target, listener, event) {
    try {
      if (typeof listener === 'function') listener.call(target, event);
      else if (listener && typeof listener.handleEvent === 'function') listener.handleEvent(event);
    } catch (e) {
      reportListenerError(e);
    }
  }

  class Target {
    constructor() { this._ls = Object.create(null); }

    addEventListener(type, fn, options) {
      if (fn === null || fn === undefined) return;
      const cap = options === true || !!(options && typeof options === 'object' && options.capture);
      (this._ls[type] || (this._ls[type] = [])).push({ fn, cap });
    }

    removeEventListener(type, fn) {
      const list = this._ls[type];
      if (list) this._ls[type] = list.filter((r) => r.fn !== fn);
    }

    dispatchEvent(event) {
      if (!event.target) event.target = this;
      event.currentTarget = this;
      const list = (this._ls[event.type] || []).slice();
      for (const registration of list) {
        if (event._stopNow) break;
        callListener(this, registration.fn, event);
      }
      if (!event._stopNow) {
        const handler = this['on' + event.type];
        if (typeof handler === 'function') callListener(this, handler, event);
      }
      return !event.defaultPrevented;
    }
  }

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
    markDirty();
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
          markDirty();
          return true;
        }
        const name = styleName(key);
        if (Object.prototype.hasOwnProperty.call(SHORTHANDS, name)) {
          G.__cssParse(SHORTHANDS[name] + ':' + value, record);
          markDirty();
          return true;
        }
        // As in browsers, the empty text or null removes the declaration,
        // so that a rule's value shows again.
        if (value === '' || value === null) {
          if (Object.prototype.hasOwnProperty.call(record, name)) {
            delete record[name];
            markDirty();
          }
          return true;
        }
        if (record[name] !== value) {
          record[name] = value;
          markDirty();
        }
        return true;
      },
      deleteProperty(record, key) {
        delete record[key];
        markDirty();
        return true;
      },
    });
  }

  // ---------------------------------------------------------------------
  // Style rules: selectors of compound parts joined by descendant or child
  // combinators; later rules overwrite earlier ones name by name.

  const RULES = [];

  function parseCompound(text, child) {
    const part = { tag: null, cls: [], id: null, child };
    const tokens = /([.#]?)([\w-]+)/g;
    let m;
    while ((m = tokens.exec(text))) {
      if (m[1] === '.') part.cls.push(m[2]);
      else if (m[1] === '#') part.id = m[2];
      else part.tag = m[2].toUpperCase();
    }
    return part;
  }

  // `child` on a part: the part before it must match the parent itself.
  function parseChain(selector) {
    const chain = [];
    let child = false;
    for (const token of selector.replace(/>/g, ' > ').trim().split(/\s+/)) {
      if (token === '>') {
        child = chain.length > 0;
        continue;
      }
      chain.push(parseCompound(token, child));
      child = false;
    }
    return chain;
  }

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
        const chain = parseChain(selector);
        if (chain.length) rules.push({ chain, st });
      }
    }
    return rules;
  }

  function matchOne(node, part) {
    if (!node || !node.classList) return false;
    if (part.tag !== null && node.tagName !== part.tag) return false;
    if (part.id !== null && node.id !== part.id) return false;
    for (const name of part.cls) if (!node.classList._s[name]) return false;
    return true;
  }

  // `node` matched chain[i]; do the parts before it match above it?
  function matchAbove(node, chain, i) {
    if (i === 0) return true;
    const part = chain[i - 1];
    if (chain[i].child) {
      const parent = node.parentNode;
      return matchOne(parent, part) && matchAbove(parent, chain, i - 1);
    }
    for (let up = node.parentNode; up && up.classList; up = up.parentNode) {
      if (matchOne(up, part) && matchAbove(up, chain, i - 1)) return true;
    }
    return false;
  }

  function matchChain(node, chain) {
    const last = chain.length - 1;
    return matchOne(node, chain[last]) && matchAbove(node, chain, last);
  }

  function applyRules(root) {
    if (!RULES.length || !root) return;
    let merged = null;
    for (const rule of RULES) {
      if (matchChain(root, rule.chain)) merged = Object.assign(merged || {}, rule.st);
    }
    root._rs = merged;
    for (const child of root.childNodes) applyRules(child);
  }

  function cssAdd(text) {
    const rules = parseCss(text === null || text === undefined ? '' : text);
    if (!rules.length) return;
    for (const rule of rules) RULES.push(rule);
    if (doc && doc.body) applyRules(doc.body);
    markDirty();
  }

  // ---------------------------------------------------------------------
  // Class lists.

  class ClassList {
    constructor(element) {
      this._s = Object.create(null);
      Object.defineProperty(this, '_el', { value: element });
    }
    _changed() {
      markDirty();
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

  // ---------------------------------------------------------------------
  // Nodes: elements, text nodes and fragments.

  function textOf(value) {
    return value === null || value === undefined ? '' : String(value);
  }

  function detach(node) {
    const parent = node.parentNode;
    if (parent) {
      const at = parent.childNodes.indexOf(node);
      if (at >= 0) parent.childNodes.splice(at, 1);
    }
    node.parentNode = null;
    node.parentElement = null;
  }

  function clearChildren(element) {
    for (const child of element.childNodes) {
      child.parentNode = null;
      child.parentElement = null;
    }
    element.childNodes.length = 0;
  }

  // A node may not go into itself or one of its descendants.
  function checkInsert(parent, node) {
    if (!node || typeof node !== 'object' || !Array.isArray(node.childNodes)) {
      throw new TypeError('the value is not a node');
    }
    for (let up = parent; up; up = up.parentNode) {
      if (up === node) {
        throw new DOMExceptionClass('The new child element contains the parent.', 'HierarchyRequestError');
      }
    }
  }

  function afterInsert(node) {
    if (node.tagName === 'STYLE') cssAdd(node.textContent);
    else applyRules(node);
  }

  function asNode(item) {
    return item !== null && typeof item === 'object' ? item : doc.createTextNode(String(item));
  }

  function leadingNumber(text) {
    const n = parseFloat(text);
    return Number.isNaN(n) ? undefined : n;
  }

  class El extends Target {
    constructor(tag) {
      super();
      this.tagName = tag === undefined ? 'DIV' : String(tag).toUpperCase();
      this.nodeName = this.tagName;
      this.style = makeStyle(this);
      this.childNodes = [];
      this.parentNode = null;
      this.parentElement = null;
      this.dataset = {};
      this._attrs = Object.create(null);
      this._text = '';
      this.disabled = false;
      this.value = '';
      this.id = '';
      this.classList = new ClassList(this);
    }

    // Tree reading.
    get children() { return this.childNodes.filter((n) => n.tagName !== '#TEXT'); }
    get childElementCount() { return this.children.length; }
    get firstElementChild() { return this.children[0] || null; }
    get lastElementChild() { const c = this.children; return c[c.length - 1] || null; }
    get firstChild() { return this.childNodes[0] || null; }
    get lastChild() { return this.childNodes[this.childNodes.length - 1] || null; }
    get nextSibling() {
      const p = this.parentNode;
      return p ? p.childNodes[p.childNodes.indexOf(this) + 1] || null : null;
    }
    get previousSibling() {
      const p = this.parentNode;
      return p ? p.childNodes[p.childNodes.indexOf(this) - 1] || null : null;
    }
    get nextElementSibling() {
      const p = this.parentNode;
      if (!p) return null;
      const c = p.children;
      return c[c.indexOf(this) + 1] || null;
    }
    get nodeType() { return this.tagName === '#TEXT' ? 3 : 1; }

    // Flags, classes and text.
    get hidden() { return !!this._hidden; }
    set hidden(value) {
      const flag = !!value;
      if (flag !== !!this._hidden) markDirty();
      this._hidden = flag;
    }
    get className() { return Object.keys(this.classList._s).join(' '); }
    set className(value) {
      const set = Object.create(null);
      for (const name of textOf(value).split(/\s+/)) if (name) set[name] = 1;
      this.classList._s = set;
      markDirty();
      applyRules(this);
    }
    get data() { return this._text; }
    set data(value) { this._text = String(value); markDirty(); }
    get nodeValue() { return this.tagName === '#TEXT' ? this._text : null; }
    set nodeValue(value) {
      if (this.tagName !== '#TEXT') return;
      this._text = String(value);
      markDirty();
    }
    get textContent() {
      if (this.tagName === '#TEXT') return this._text;
      let text = this._text;
      for (const child of this.childNodes) text += child.textContent;
      return text;
    }
    set textContent(value) {
      const text = textOf(value);
      if (text === this._text && !this.childNodes.length) return;
      this._text = text;
      clearChildren(this);
      this._html = undefined;
      markDirty();
    }
    get innerText() { return this.textContent; }
    set innerText(value) { this.textContent = value; }
    get innerHTML() { return this._html !== undefined && this._html !== null ? this._html : this._text; }
    set innerHTML(value) {
      const text = textOf(value);
      clearChildren(this);
      this._text = '';
      this._html = text;
      markDirty();
      if (text.indexOf('<') < 0 && text.indexOf('&') < 0) {
        this._text = text;
        return;
      }
      G.__htmlParse(text, this, doc);
    }
    get outerHTML() {
      const tag = this.tagName.toLowerCase();
      return '<' + tag + '>' + this.innerHTML + '</' + tag + '>';
    }
    get offsetWidth() { return this.getBoundingClientRect().width; }
    get clientWidth() { return this.getBoundingClientRect().width; }
    get offsetHeight() { return this.getBoundingClientRect().height; }
    get clientHeight() { return this.getBoundingClientRect().height; }

    // Tree changes.
    appendChild(node) {
      if (node && node._frag) {
        markDirty();
        for (const child of node.childNodes.slice()) this.appendChild(child);
        return node;
      }
      checkInsert(this, node);
      markDirty();
      detach(node);
      this.childNodes.push(node);
      node.parentNode = this;
      node.parentElement = this;
      afterInsert(node);
      return node;
    }
    append(...items) {
      for (const item of items) this.appendChild(asNode(item));
    }
    prepend(...items) {
      markDirty();
      const first = this.firstChild;
      for (const item of items) this.insertBefore(asNode(item), first);
    }
    insertBefore(node, reference) {
      if (node && node._frag) {
        markDirty();
        for (const child of node.childNodes.slice()) this.insertBefore(child, reference);
        return node;
      }
      checkInsert(this, node);
      markDirty();
      if (node === reference) return node;
      detach(node);
      const at = reference ? this.childNodes.indexOf(reference) : -1;
      if (at < 0) this.childNodes.push(node);
      else this.childNodes.splice(at, 0, node);
      node.parentNode = this;
      node.parentElement = this;
      afterInsert(node);
      return node;
    }
    removeChild(node) {
      markDirty();
      if (node && node.parentNode === this) detach(node);
      return node;
    }
    remove() {
      if (this.parentNode) this.parentNode.removeChild(this);
    }
    replaceChildren(...items) {
      clearChildren(this);
      markDirty();
      this.append(...items);
    }
    replaceWith(node) {
      const parent = this.parentNode;
      if (!parent) return;
      parent.insertBefore(asNode(node), this);
      parent.removeChild(this);
    }
    _insertAdjacent(position, nodes) {
      const where = String(position).toLowerCase();
      const parent = this.parentNode;
      if (where === 'afterbegin') {
        const first = this.firstChild;
        for (const node of nodes) this.insertBefore(node, first);
      } else if (where === 'beforebegin' && parent) {
        for (const node of nodes) parent.insertBefore(node, this);
      } else if (where === 'afterend' && parent) {
        const next = this.nextSibling;
        for (const node of nodes) parent.insertBefore(node, next);
      } else {
        for (const node of nodes) this.appendChild(node);
      }
    }
    insertAdjacentHTML(position, markup) {
      const holder = new El('div');
      G.__htmlParse(textOf(markup), holder, doc);
      this._insertAdjacent(position, holder.childNodes.slice());
    }
    insertAdjacentElement(position, element) {
      this._insertAdjacent(position, [element]);
      return element;
    }
    cloneNode(deep) {
      let copy;
      if (this.tagName === '#TEXT') copy = doc.createTextNode(this._text);
      else if (this._frag) copy = doc.createDocumentFragment();
      else copy = doc.createElement(this.tagName.toLowerCase());
      for (const name of Object.keys(this._attrs)) copy.setAttribute(name, this._attrs[name]);
      // Classes and the id may have been set as properties, not attributes.
      if (this.className !== copy.className) copy.className = this.className;
      copy.id = this.id;
      copy._text = this._text;
      for (const name of Object.keys(this.style)) copy.style[name] = this.style[name];
      if (deep) for (const child of this.childNodes) copy.appendChild(child.cloneNode(true));
      return copy;
    }
    hasChildNodes() { return this.childNodes.length > 0; }

    // Attributes.
    setAttribute(name, value) {
      name = String(name);
      const text = String(value);
      this._attrs[name] = text;
      markDirty();
      if (name === 'id') {
        this.id = text;
        applyRules(this);
      } else if (name === 'class') {
        this.className = text;
      } else if (name === 'style') {
        this.style.cssText = text;
      } else if (name === 'hidden') {
        this.hidden = true;
      } else if (name.startsWith('data-')) {
        this.dataset[camelCase(name.slice(5))] = text;
      }
    }
    getAttribute(name) {
      name = String(name);
      if (name === 'class') return this.className || null;
      if (name === 'id') return this.id || null;
      return name in this._attrs ? this._attrs[name] : null;
    }
    removeAttribute(name) {
      name = String(name);
      delete this._attrs[name];
      markDirty();
      if (name === 'id') {
        this.id = '';
        applyRules(this);
      } else if (name === 'class') {
        this.className = '';
      } else if (name === 'style') {
        this.style.cssText = '';
      } else if (name === 'hidden') {
        this.hidden = false;
      } else if (name.startsWith('data-')) {
        delete this.dataset[camelCase(name.slice(5))];
      }
    }
    toggleAttribute(name, force) {
      const on = force === undefined ? !this.hasAttribute(name) : !!force;
      if (on) this.setAttribute(name, '');
      else this.removeAttribute(name);
      return on;
    }
    hasAttribute(name) { return String(name) in this._attrs; }

    // Focus, clicks, pointer lock.
    focus() { doc.activeElement = this; }
    blur() { if (doc.activeElement === this) doc.activeElement = doc.body; }
    click() { this.dispatchEvent(new Ev('click')); }
    requestPointerLock() {
      QZN.pointerLock(true);
      doc.pointerLockElement = this;
      doc.dispatchEvent(new Ev('pointerlockchange'));
      return Promise.resolve();
    }
    requestFullscreen() { return Promise.resolve(); }
    animate() { return dummy(); }

    // Queries.
    contains(node) {
      for (let up = node; up; up = up.parentNode) if (up === this) return true;
      return false;
    }
    querySelector(selector) { return G.__queryAll(this, String(selector), true)[0] || null; }
    querySelectorAll(selector) { return G.__queryAll(this, String(selector), false); }
    getElementsByTagName(tag) { return G.__queryAll(this, String(tag), false); }
    getElementsByClassName(names) { return G.__queryAll(this, classSelector(names), false); }
    matches(selector) { return G.__matches(this, String(selector)); }
    closest(selector) {
      for (let up = this; up && up.classList; up = up.parentElement) {
        if (G.__matches(up, String(selector))) return up;
      }
      return null;
    }

    getBoundingClientRect() {
      const box = this._box;
      const isCanvas = this.tagName === 'CANVAS';
      if (box && (!isCanvas || (this.parentNode && this.parentNode !== doc.body))) {
        return rect(box.x, box.y, box.w, box.h);
      }
      const ratio = G.devicePixelRatio || 1;
      let width = leadingNumber(this.style.width);
      if (width === undefined) width = isCanvas ? this.width / ratio : G.innerWidth;
      let height = leadingNumber(this.style.height);
      if (height === undefined) height = isCanvas ? this.height / ratio : G.innerHeight;
      const left = leadingNumber(this.style.left) || 0;
      const top = leadingNumber(this.style.top) || 0;
      return rect(left, top, width, height);
    }
  }

  function rect(x, y, width, height) {
    return { left: x, top: y, x, y, width, height, right: x + width, bottom: y + height };
  }

  function classSelector(names) {
    const list = textOf(names).trim().split(/\s+/).filter(Boolean);
    return list.map((name) => '.' + name).join('');
  }

  // ---------------------------------------------------------------------
  // The document.

  class Doc extends Target {
    constructor() {
      super();
      this.hidden = false;
      this.visibilityState = 'visible';
      this.readyState = 'complete';
      this.documentElement = null;
      this.head = null;
      this.body = null;
      this.activeElement = null;
      this.pointerLockElement = null;
      this.fullscreenElement = null;
      this.fonts = {
        load() { return Promise.resolve([]); },
        ready: Promise.resolve(),
        add() {},
        check() { return true; },
      };
    }

    createElement(tag) {
      const name = String(tag).toLowerCase();
      if (name === 'canvas') return new Canvas();
      if (name === 'img') return typeof G.Image === 'function' ? new G.Image() : new El('img');
      return new El(tag);
    }
    createElementNS(namespace, tag) { return this.createElement(tag); }
    createTextNode(text) {
      const node = new El('#text');
      node._text = textOf(text);
      return node;
    }
    createDocumentFragment() {
      const fragment = new El('#fragment');
      fragment._frag = true;
      return fragment;
    }
    // A walk rather than a selector, so that any id text is found.
    getElementById(id) {
      const wanted = String(id);
      const walk = (node) => {
        for (const child of node.childNodes) {
          if (child.tagName !== '#TEXT' && child.id === wanted) return child;
          const found = walk(child);
          if (found) return found;
        }
        return null;
      };
      return walk(this.documentElement);
    }
    querySelector(selector) {
      selector = String(selector);
      if (selector.includes('last-of-type')) {
        const all = G.__queryAll(this.documentElement, selector.split(':last-of-type').join(''), false);
        return all[all.length - 1] || null;
      }
      return G.__queryAll(this.documentElement, selector, true)[0] || null;
    }
    querySelectorAll(selector) { return G.__queryAll(this.documentElement, String(selector), false); }
    getElementsByTagName(tag) { return G.__queryAll(this.documentElement, String(tag), false); }
    getElementsByClassName(names) {
      return G.__queryAll(this.documentElement, classSelector(names), false);
    }
    exitPointerLock() {
      if (!this.pointerLockElement) return;
      QZN.pointerLock(false);
      this.pointerLockElement = null;
      this.dispatchEvent(new Ev('pointerlockchange'));
    }
    exitFullscreen() { return Promise.resolve(); }
    hasFocus() { return true; }
  }

  const doc = new Doc();
  {
    const html = new El('html');
    const head = new El('head');
    const body = new El('body');
    html.appendChild(head);
    html.appendChild(body);
    doc.documentElement = html;
    doc.head = head;
    doc.body = body;
    doc.activeElement = body;
  }

  // ---------------------------------------------------------------------
  // Canvas element: commands are recorded per canvas and sent as one batch
  // per frame through QZN.c2d.

  let nextCanvasId = 1;
  const cvAll = [];
  const uiCvDirty = [];

  function canvasSize(value) {
    const n = Math.floor(Number(value));
    return Number.isFinite(n) && n > 0 ? n : 0;
  }

  function isClearingBatch(cmds) {
    return (cmds.length > 1 && cmds[0][0] === 'cr') ||
      (cmds.length > 1 && cmds[0][0] === 'sv' && cmds[1][0] === 'cr');
  }

  function logBatchChange(canvas, previousText, cmds) {
    const previous = JSON.parse(previousText);
    const count = Math.max(previous.length, cmds.length);
    for (let i = 0; i < count; i++) {
      const before = JSON.stringify(previous[i]);
      const after = JSON.stringify(cmds[i]);
      if (before === after) continue;
      QZN.log('пульт изменился, команда', i, before, '→', after,
        JSON.stringify(cmds.slice(Math.max(0, i - 4), i)));
      return;
    }
  }

  class Canvas extends El {
    constructor() {
      super('canvas');
      this._id = nextCanvasId++;
      this._w = 300;
      this._h = 150;
      this._cmds = [];
      this._sized = true;
      this._ctx = null;
      this._last = null;
      this._uiDirty = false;
      this._dumped = 0;
      this._diffs = 0;
      // Canvases whose pending batches draw this one, and the canvases
      // that this one's pending batch draws.
      this._readers = [];
      this._sources = [];
      cvAll.push(this);
    }

    get width() { return this._w; }
    set width(value) { this._resize(canvasSize(value), this._h); }
    get height() { return this._h; }
    set height(value) { this._resize(this._w, canvasSize(value)); }

    // A size write clears the canvas and resets the drawing state on both
    // sides: `rst` returns the native state to its defaults as well.
    _resize(width, height) {
      this._sendReaders();
      this._w = width;
      this._h = height;
      this._forgetSources();
      this._cmds = [['rst'], ['cr', 0, 0, width, height]];
      this._sized = true;
      if (this._ctx) this._ctx._reset();
    }

    getContext(kind) {
      if (kind !== '2d') return null;
      if (!this._ctx) this._ctx = new Ctx2D(this);
      return this._ctx;
    }

    toDataURL(type) {
      this._flush();
      if (type !== undefined && !this._is3d && typeof QZN.c2dPng === 'function') {
        const url = QZN.c2dPng(this._id);
        if (url) return url;
      }
      return 'qzcanvas:' + this._id;
    }

    toBlob(callback) { callback(null); }

    // Records one command. Batches that drew this canvas's current content
    // are sent first, so that they show it as it was when they drew it.
    _c(cmd) {
      this._sendReaders();
      this._cmds.push(cmd);
      const parent = this.parentNode;
      if (parent && parent !== doc.body && !this._uiDirty) {
        this._uiDirty = true;
        uiCvDirty.push(this);
      }
    }

    _sendReaders() {
      if (!this._readers.length) return;
      const readers = this._readers;
      this._readers = [];
      for (const reader of readers) reader._flush();
    }

    _readBy(reader) {
      if (!this._readers.includes(reader)) this._readers.push(reader);
      if (!reader._sources.includes(this)) reader._sources.push(this);
    }

    _forgetSources() {
      for (const source of this._sources) {
        const at = source._readers.indexOf(this);
        if (at >= 0) source._readers.splice(at, 1);
      }
      this._sources.length = 0;
    }

    _flush() {
      if (this._is3d) return;
      if (!this._sized && !this._cmds.length) return;
      const cmds = this._cmds;
      const text = cmds.length ? JSON.stringify(cmds) : '[]';
      if (QZN.dump && text.length > 2) {
        this._dumped++;
        if (this._dumped === 300) {
          QZN.log('canvas', this._id, this._w + 'x' + this._h, text.length, text.slice(0, 40000));
        }
      }
      const clearing = isClearingBatch(cmds);
      // A batch that draws another canvas is always sent: the source may
      // have changed even when the text has not.
      if (!this._sized && clearing && !this._sources.length && text === this._last) {
        this._cmds = [];
        G.__c2dSkipped = (G.__c2dSkipped || 0) + 1;
        return;
      }
      if (QZN.dump && clearing && this._last !== null && performance.now() > 5000) {
        this._diffs++;
        if (this._diffs <= 4) logBatchChange(this, this._last, cmds);
      }
      this._last = clearing ? text : null;
      QZN.c2d(this._id, this._w, this._h, text);
      this._cmds = [];
      this._sized = false;
      this._forgetSources();
    }

    _drop() {
      const at = cvAll.indexOf(this);
      if (at >= 0) cvAll.splice(at, 1);
      QZN.dropCanvas(this._id);
      this._cmds = [];
      this._forgetSources();
      this._readers = [];
    }
  }

  // ---------------------------------------------------------------------
  // 2D context: state, transforms and recorded commands.

  // Recorded state: property, default, op.
  const RECORDED_STATE = [
    ['fillStyle', '#000000', 'fs'],
    ['strokeStyle', '#000000', 'ss'],
    ['lineWidth', 1, 'lw'],
    ['lineCap', 'butt', 'lc'],
    ['lineJoin', 'miter', 'lj'],
    ['globalAlpha', 1, 'ga'],
    ['globalCompositeOperation', 'source-over', 'gc'],
    ['font', '10px sans-serif', 'ft'],
    ['textAlign', 'start', 'ta'],
    ['textBaseline', 'alphabetic', 'tb'],
    ['shadowColor', 'rgba(0, 0, 0, 0)', 'sc'],
    ['shadowBlur', 0, 'sb'],
    ['shadowOffsetX', 0, 'sx'],
    ['shadowOffsetY', 0, 'sy'],
    ['imageSmoothingEnabled', true, 'sm'],
  ];

  // Kept only: reading gives back what was set.
  const STORED_STATE = [
    ['miterLimit', 10],
    ['lineDashOffset', 0],
    ['filter', 'none'],
    ['direction', 'ltr'],
    ['letterSpacing', '0px'],
    ['imageSmoothingQuality', undefined],
    ['fontKerning', undefined],
    ['textRendering', undefined],
  ];

  function defaultState() {
    const state = {};
    for (const [name, value] of RECORDED_STATE) state[name] = value;
    for (const [name, value] of STORED_STATE) state[name] = value;
    return state;
  }

  function styleValue(value) {
    return value && typeof value === 'object' && value._g ? value._g : String(value);
  }

  function grad(description) {
    description.stops = [];
    return {
      _g: description,
      addColorStop(offset, color) { description.stops.push([Number(offset), String(color)]); },
    };
  }

  const mcache = new Map();

  function fontPixelSize(font) {
    const at = font.indexOf('px');
    if (at < 0) return 10;
    let start = at;
    while (start > 0 && /[0-9.]/.test(font[start - 1])) start--;
    const size = parseFloat(font.slice(start, at));
    return Number.isNaN(size) ? 10 : size;
  }

  function bytesToBase64(bytes) {
    let binary = '';
    for (let i = 0; i < bytes.length; i += 0x8000) {
      const chunk = bytes.subarray ? bytes.subarray(i, i + 0x8000) : bytes.slice(i, i + 0x8000);
      binary += String.fromCharCode.apply(null, chunk);
    }
    return G.btoa(binary);
  }

  class Ctx2D {
    constructor(canvas) {
      this.canvas = canvas;
      this._reset();
    }

    _reset() {
      this._s = defaultState();
      this._stack = [];
      this._dash = [];
      this._m = [1, 0, 0, 1, 0, 0];
    }

    _rec(cmd) { this.canvas._c(cmd); }

    // State stack.
    save() {
      this._stack.push({ s: Object.assign({}, this._s), m: this._m.slice(), d: this._dash.slice() });
      this._rec(['sv']);
    }
    restore() {
      const saved = this._stack.pop();
      if (!saved) return;
      this._s = saved.s;
      this._m = saved.m;
      this._dash = saved.d;
      this._rec(['rs']);
    }

    // Transforms. setTransform() without arguments, or with an object that
    // lacks members, takes the identity's values for them, as browsers do.
    setTransform(a, b, c, d, e, f) {
      if (a === undefined || (a !== null && typeof a === 'object')) {
        const m = a || {};
        const pick = (key, fallback) => (m[key] === undefined ? fallback : m[key]);
        [a, b, c, d, e, f] = [pick('a', 1), pick('b', 0), pick('c', 0), pick('d', 1), pick('e', 0), pick('f', 0)];
      }
      this._m = [a, b, c, d, e, f];
      this._rec(['tf', a, b, c, d, e, f]);
    }
    resetTransform() { this.setTransform(1, 0, 0, 1, 0, 0); }
    transform(a, b, c, d, e, f) {
      const m = this._m;
      this._m = [
        m[0] * a + m[2] * b, m[1] * a + m[3] * b,
        m[0] * c + m[2] * d, m[1] * c + m[3] * d,
        m[0] * e + m[2] * f + m[4], m[1] * e + m[3] * f + m[5],
      ];
      this._rec(['x', a, b, c, d, e, f]);
    }
    translate(x, y) { this.transform(1, 0, 0, 1, x, y); }
    scale(x, y) { this.transform(x, 0, 0, y, 0, 0); }
    rotate(angle) {
      const cos = Math.cos(angle);
      const sin = Math.sin(angle);
      this.transform(cos, sin, -sin, cos, 0, 0);
    }
    getTransform() {
      const [a, b, c, d, e, f] = this._m;
      return { a, b, c, d, e, f, m11: a, m12: b, m21: c, m22: d, m41: e, m42: f };
    }

    // Paths.
    beginPath() { this._rec(['bp']); }
    closePath() { this._rec(['cp']); }
    moveTo(x, y) { this._rec(['m', x, y]); }
    lineTo(x, y) { this._rec(['l', x, y]); }
    quadraticCurveTo(cpx, cpy, x, y) { this._rec(['q', cpx, cpy, x, y]); }
    bezierCurveTo(c1x, c1y, c2x, c2y, x, y) { this._rec(['b', c1x, c1y, c2x, c2y, x, y]); }
    arc(x, y, r, start, end, ccw) { this._rec(['a', x, y, r, start, end, !!ccw]); }
    ellipse(x, y, rx, ry, rotation, start, end, ccw) {
      this._rec(['e', x, y, rx, ry, rotation, start, end, !!ccw]);
    }
    arcTo(x1, y1, x2, y2) {
      this._rec(['l', x1, y1]);
      this._rec(['l', x2, y2]);
    }
    rect(x, y, w, h) { this._rec(['r', x, y, w, h]); }
    roundRect(x, y, w, h, radii) {
      let radius = 0;
      if (Array.isArray(radii)) radius = radii[0];
      else if (radii !== null && typeof radii === 'object') radius = radii.x === undefined ? 0 : radii.x;
      else if (radii !== undefined && radii !== null) radius = radii;
      this._rec(['rr', x, y, w, h, radius]);
    }

    // Drawing.
    fill(rule) { this._rec(['f', typeof rule === 'string' ? rule : 'nonzero']); }
    stroke() { this._rec(['s']); }
    clip() { this._rec(['clip']); }
    fillRect(x, y, w, h) { this._rec(['fr', x, y, w, h]); }
    strokeRect(x, y, w, h) { this._rec(['sr', x, y, w, h]); }
    clearRect(x, y, w, h) { this._rec(['cr', x, y, w, h]); }
    fillText(text, x, y, maxWidth) { this._text('ftx', text, x, y, maxWidth); }
    strokeText(text, x, y, maxWidth) { this._text('stx', text, x, y, maxWidth); }
    _text(op, text, x, y, maxWidth) {
      const cmd = [op, String(text), x, y];
      if (maxWidth !== undefined && maxWidth !== null) cmd.push(maxWidth);
      this._rec(cmd);
    }
    setLineDash(list) {
      this._dash = list ? Array.prototype.slice.call(list) : [];
      this._rec(['ld', this._dash.slice()]);
    }
    getLineDash() { return this._dash.slice(); }

    drawImage(image, ...numbers) {
      if (!image || !image._id) return;
      const source = this.canvas;
      if (image instanceof Canvas && image !== source) {
        image._flush();
        image._readBy(source);
      }
      const sw = image._w || image.width || 0;
      const sh = image._h || image.height || 0;
      if (!sw || !sh) return;
      const n = numbers;
      if (n.length <= 2) this._rec(['di', image._id, 0, 0, sw, sh, n[0], n[1], sw, sh]);
      else if (n.length <= 4) this._rec(['di', image._id, 0, 0, sw, sh, n[0], n[1], n[2], n[3]]);
      else this._rec(['di', image._id, n[0], n[1], n[2], n[3], n[4], n[5], n[6], n[7]]);
    }

    putImageData(imageData, x, y) {
      this._rec(['pid', bytesToBase64(imageData.data), x, y, imageData.width, imageData.height]);
    }

    measureText(text) {
      text = String(text);
      const font = this._s.font;
      const key = font + '\u0001' + text;
      let width = mcache.get(key);
      if (width === undefined) {
        width = QZN.measure(font, text);
        mcache.set(key, width);
      }
      const size = fontPixelSize(String(font));
      return {
        width,
        actualBoundingBoxAscent: size * 0.78,
        actualBoundingBoxDescent: size * 0.22,
        actualBoundingBoxLeft: 0,
        actualBoundingBoxRight: width,
        fontBoundingBoxAscent: size * 0.92,
        fontBoundingBoxDescent: size * 0.24,
      };
    }

    getImageData(x, y, w, h) {
      this.canvas._flush();
      const bytes = QZN.c2dGet(this.canvas._id, x, y, w, h);
      return new ImageData(new Uint8ClampedArray(bytes || 0), w, h);
    }
    createImageData(w, h) {
      if (w !== null && typeof w === 'object') return new ImageData(w.width, w.height);
      return new ImageData(w, h);
    }

    createLinearGradient(x0, y0, x1, y1) { return grad({ g: 'l', x0, y0, x1, y1 }); }
    createRadialGradient(x0, y0, r0, x1, y1, r1) { return grad({ g: 'r', x0, y0, r0, x1, y1, r1 }); }
    createConicGradient() { return grad({ g: 'l', x0: 0, y0: 0, x1: 1, y1: 0 }); }
    createPattern() { return '#888888'; }
    isPointInPath() { return false; }
    isPointInStroke() { return false; }
  }

  for (const [name, , op] of RECORDED_STATE) {
    const styled = name === 'fillStyle' || name === 'strokeStyle';
    Object.defineProperty(Ctx2D.prototype, name, {
      get() { return this._s[name]; },
      set(value) {
        if (value === this._s[name]) return;
        this._s[name] = value;
        this._rec([op, styled ? styleValue(value) : value]);
      },
      configurable: true,
    });
  }
  for (const [name] of STORED_STATE) {
    Object.defineProperty(Ctx2D.prototype, name, {
      get() { return this._s[name]; },
      set(value) { this._s[name] = value; },
      configurable: true,
    });
  }

  class ImageData {
    constructor(data, width, height) {
      if (typeof data === 'number') {
        this.width = data;
        this.height = width;
        this.data = new Uint8ClampedArray(Math.max(0, data * width * 4) || 0);
      } else {
        this.data = data;
        this.width = width;
        this.height = height === undefined ? data.length / 4 / width : height;
      }
    }
  }

  function OffscreenCanvas(width, height) {
    const canvas = doc.createElement('canvas');
    canvas.width = width;
    canvas.height = height;
    return canvas;
  }

  const BASE64 = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/';
  function btoa(text) {
    text = String(text);
    let out = '';
    for (let i = 0; i < text.length; i += 3) {
      const a = text.charCodeAt(i);
      const b = i + 1 < text.length ? text.charCodeAt(i + 1) : 0;
      const c = i + 2 < text.length ? text.charCodeAt(i + 2) : 0;
      if (a > 255 || b > 255 || c > 255) {
        throw new DOMExceptionClass('The string contains characters outside of the Latin1 range.',
          'InvalidCharacterError');
      }
      const bits = (a << 16) | (b << 8) | c;
      out += BASE64[bits >> 18] + BASE64[(bits >> 12) & 63] +
        (i + 1 < text.length ? BASE64[(bits >> 6) & 63] : '=') +
        (i + 2 < text.length ? BASE64[bits & 63] : '=');
    }
    return out;
  }

  // ---------------------------------------------------------------------
  // The window: its own event target, the sizes the game sees, screen,
  // location, navigator and the small members games touch.

  const hasOwn = (object, key) => Object.prototype.hasOwnProperty.call(object, key);

  // Defines a global only when the global object holds no value of that name.
  function defineMissing(name, value) {
    if (G[name] === undefined) G[name] = value;
  }

  // Separate from the global object: handler properties (onresize and the
  // like) are read from this target, so assigning them on the global does
  // nothing.
  const win = new Target();

  function setSizes(width, height, ratio) {
    G.devicePixelRatio = ratio > 0 ? ratio : 1;
    G.innerWidth = width / G.devicePixelRatio;
    G.innerHeight = height / G.devicePixelRatio;
  }
  setSizes(QZN.width, QZN.height, QZN.scale);

  const screenInfo = {
    width: G.innerWidth,
    height: G.innerHeight,
    availWidth: G.innerWidth,
    availHeight: G.innerHeight,
    orientation: { type: 'landscape-primary', angle: 0 },
  };

  const locationInfo = {
    href: 'about:srcdoc',
    search: '',
    hash: '',
    origin: 'null',
    protocol: 'about:',
    host: '',
    pathname: 'srcdoc',
  };

  const navigatorInfo = {
    userAgent: 'QuzellePlayer/Q9',
    language: 'ru',
    languages: ['ru'],
    maxTouchPoints: QZN.touch ? 5 : 0,
    hardwareConcurrency: 8,
    platform: 'MacIntel',
    getGamepads() { return G.__pads ? G.__pads : []; },
    vibrate() { return false; },
    clipboard: { writeText() { return Promise.resolve(); } },
  };

  function matchMedia() {
    return { matches: false, addEventListener() {}, removeEventListener() {}, addListener() {} };
  }

  function getComputedStyle(element) {
    return element && element.style ? element.style : new Style();
  }

  // The shell's resize hook: the window's new size in physical pixels and
  // its pixel ratio. The screen keeps its first values and nothing else is
  // resized; the page UI follows at its next change.
  function resize(width, height, ratio) {
    setSizes(width, height, ratio);
    QZN.width = width;
    QZN.height = height;
    win.dispatchEvent(new Ev('resize'));
  }

  // ---------------------------------------------------------------------
  // Messages between the game and its host: postMessage of parent and top
  // goes out as QZMSG lines in bridge mode; host lines come in as window
  // message events.

  const host = {
    postMessage(message) {
      const typed = message !== null && typeof message === 'object';
      if (typed && (message.type === 'qz:error' || message.type === 'qz:ready')) {
        QZN.log(message.type, message.message == null ? '' : message.message,
          message.line == null ? '' : message.line);
      }
      if (!QZN.bridge || !message || (typed && message.type === 'qz:perf')) return;
      let text;
      try {
        text = JSON.stringify(message);
      } catch (e) {
        return;  // a value without a JSON text (a cycle, for example) is not sent
      }
      if (typeof text === 'string') QZN.send(text);
    },
  };

  function post(data) {
    win.dispatchEvent(new Ev('message', { data, source: host, origin: 'null' }));
  }

  function postJson(text) {
    let data;
    try {
      data = JSON.parse(text);
    } catch (e) {
      console.error('мост: ' + e);
      return;
    }
    post(data);
  }

  // ---------------------------------------------------------------------
  // localStorage, kept in the store file, and sessionStorage, in memory
  // only. Maps have no prototype, so any key text is an ordinary key; their
  // key order (array indices ascending, then insertion order) is the
  // engine's own property order.

  function makeStorage(changed) {
    let map = Object.create(null);
    const area = {
      getItem(key) {
        key = String(key);
        return hasOwn(map, key) ? map[key] : null;
      },
      setItem(key, value) {
        map[String(key)] = String(value);
        changed();
      },
      removeItem(key) {
        delete map[String(key)];
        changed();
      },
      clear() {
        map = Object.create(null);
        changed();
      },
      key(index) {
        const keys = Object.keys(map);
        const at = Number(index) >>> 0;
        return at < keys.length ? keys[at] : null;
      },
      get length() { return Object.keys(map).length; },
    };
    return { area, map: () => map, replace(next) { map = next; } };
  }

  let storeDirty = false;  // changed since the last save
  let storeAt = 0;         // QZN.clock() of the last save
  const store = makeStorage(() => { storeDirty = true; });
  const session = makeStorage(() => {});

  function loadStore() {
    if (typeof QZN.storeLoad !== 'function') return;
    try {
      const text = QZN.storeLoad();
      if (typeof text !== 'string' || text === '') return;
      const parsed = JSON.parse(text);
      if (parsed === null || typeof parsed !== 'object') throw new TypeError('в хранилище не объект JSON');
      const map = Object.create(null);
      for (const key of Object.keys(parsed)) map[key] = parsed[key];
      store.replace(map);
    } catch (e) {
      console.warn('localStorage: ' + e);
    }
  }
  loadStore();

  // Saves at most once per second of the player clock unless forced. The
  // native answers 0 when it could not save; the store then stays changed,
  // so a later flush tries again.
  function flushStore(force) {
    if (!storeDirty || typeof QZN.storeSave !== 'function') return;
    const now = typeof QZN.clock === 'function' ? QZN.clock() : 0;
    if (!force && now - storeAt < 1000) return;
    storeDirty = false;
    storeAt = now;
    try {
      if (QZN.storeSave(JSON.stringify(store.map())) === 0) storeDirty = true;
    } catch (e) {
      storeDirty = true;
    }
  }

  function closeWindow() {
    if (typeof G.__flushStore === 'function') G.__flushStore(true);
    QZN.quit();
  }

  // ---------------------------------------------------------------------
  // Images: data URLs are decoded by the native side when src is written;
  // load or error follows in the next frame's timer pass.

  class ImageElement extends El {
    constructor() {
      super('img');
      this.complete = false;
      this.naturalWidth = 0;
      this.naturalHeight = 0;
      this._w = 0;
      this._h = 0;
      this._id = 0;
      let src = '';
      Object.defineProperty(this, 'src', {
        get() { return src; },
        set(value) { src = startImageLoad(this, value); },
        enumerable: true,
        configurable: true,
      });
    }

    decode() { return Promise.resolve(); }

    _drop() {
      if (!this._id) return;
      QZN.dropImage(this._id);
      this._id = 0;
    }
  }

  // Answers the text that src reads back.
  function startImageLoad(image, value) {
    let url = String(value);
    const blob = url.startsWith('blob:') ? blobs.get(url) : undefined;
    if (blob instanceof Blob) url = blob._data();
    const answer = url.startsWith('data:image/') && typeof QZN.image === 'function' ? QZN.image(url) : null;
    setTimeout(() => finishImageLoad(image, answer), 0);
    return url;
  }

  // The native answers [id, width, height], or null when it cannot decode.
  function finishImageLoad(image, answer) {
    if (!Array.isArray(answer) || answer.length < 3 || !(answer[0] > 0)) {
      image.dispatchEvent(new Ev('error'));
      return;
    }
    const [id, width, height] = answer;
    image._id = id;
    image._w = image.width = image.naturalWidth = width;
    image._h = image.height = image.naturalHeight = height;
    image.complete = true;
    image.dispatchEvent(new Ev('load'));
  }

  // Callable with or without new.
  function Image() { return new ImageElement(); }
  Image.prototype = ImageElement.prototype;

  // No media element: sound goes through Web Audio.
  function Audio() { return dummy(); }

  // ---------------------------------------------------------------------
  // Base64 and UTF-8 text codecs.

  const BASE64_VALUES = (() => {
    const values = new Int16Array(128).fill(-1);
    for (let i = 0; i < BASE64.length; i++) values[BASE64.charCodeAt(i)] = i;
    return values;
  })();

  // Characters outside the alphabet are skipped rather than refused.
  function atob(text) {
    text = String(text).replace(/[\s=]/g, '');
    const chunks = [];
    let codes = [];
    let bits = 0;
    let count = 0;
    for (let i = 0; i < text.length; i++) {
      const code = text.charCodeAt(i);
      const value = code < 128 ? BASE64_VALUES[code] : -1;
      if (value < 0) continue;
      bits = ((bits << 6) | value) & 0xffffff;
      count += 6;
      if (count >= 8) {
        count -= 8;
        codes.push((bits >> count) & 0xff);
        if (codes.length === 0x8000) {
          chunks.push(String.fromCharCode.apply(null, codes));
          codes = [];
        }
      }
    }
    chunks.push(String.fromCharCode.apply(null, codes));
    return chunks.join('');
  }

  // The bytes of a typed array, a data view or an array buffer.
  function bytesOf(value) {
    if (value instanceof Uint8Array) return value;
    if (ArrayBuffer.isView(value)) return new Uint8Array(value.buffer, value.byteOffset, value.byteLength);
    if (value instanceof ArrayBuffer) return new Uint8Array(value);
    return null;
  }

  // UTF-8 without validation: the lead byte alone says how many bytes follow.
  function utf8Decode(input) {
    const bytes = bytesOf(input);
    if (!bytes) return '';
    const chunks = [];
    let codes = [];
    for (let i = 0; i < bytes.length;) {
      const lead = bytes[i];
      const extra = lead < 0x80 ? 0 : lead < 0xe0 ? 1 : lead < 0xf0 ? 2 : 3;
      let point = extra === 0 ? lead : lead & (0x3f >> extra);
      for (let k = 1; k <= extra; k++) point = (point << 6) | ((bytes[i + k] || 0) & 0x3f);
      i += extra + 1;
      if (point > 0xffff) {
        point -= 0x10000;
        codes.push(0xd800 + (point >> 10), 0xdc00 + (point & 0x3ff));
      } else {
        codes.push(point);
      }
      if (codes.length >= 0x8000) {
        chunks.push(String.fromCharCode.apply(null, codes));
        codes = [];
      }
    }
    chunks.push(String.fromCharCode.apply(null, codes));
    return chunks.join('');
  }

  function utf8Encode(text) {
    text = textOf(text);
    const out = new Uint8Array(text.length * 3);
    let n = 0;
    for (let i = 0; i < text.length; i++) {
      let point = text.charCodeAt(i);
      if (point >= 0xd800 && point <= 0xdfff) {
        const next = text.charCodeAt(i + 1);
        if (point > 0xdbff || !(next >= 0xdc00 && next <= 0xdfff)) {
          throw new TypeError('в тексте непарный суррогат на месте ' + i);
        }
        point = 0x10000 + ((point - 0xd800) << 10) + (next - 0xdc00);
        i++;
      }
      if (point < 0x80) {
        out[n++] = point;
      } else if (point < 0x800) {
        out[n++] = 0xc0 | (point >> 6);
        out[n++] = 0x80 | (point & 0x3f);
      } else if (point < 0x10000) {
        out[n++] = 0xe0 | (point >> 12);
        out[n++] = 0x80 | ((point >> 6) & 0x3f);
        out[n++] = 0x80 | (point & 0x3f);
      } else {
        out[n++] = 0xf0 | (point >> 18);
        out[n++] = 0x80 | ((point >> 12) & 0x3f);
        out[n++] = 0x80 | ((point >> 6) & 0x3f);
        out[n++] = 0x80 | (point & 0x3f);
      }
    }
    return out.slice(0, n);
  }

  // The encoding label is ignored: every text is UTF-8.
  class TextDecoder {
    constructor() { this.encoding = 'utf-8'; }
    decode(input) { return utf8Decode(input); }
  }

  class TextEncoder {
    constructor() { this.encoding = 'utf-8'; }
    encode(text) { return utf8Encode(text); }
  }

  // ---------------------------------------------------------------------
  // Blobs and URLs. Object URLs only let images load blobs: an image given
  // a registered blob: URL loads the blob's data URL instead.

  const blobs = new Map();
  let blobN = 0;

  class Blob {
    constructor(parts, options) {
      const pieces = [];
      for (const part of parts || []) {
        if (typeof part === 'string') pieces.push(utf8Encode(part));
        else if (part instanceof Blob) pieces.push(part._u8);
        else {
          const bytes = bytesOf(part);
          if (bytes) pieces.push(bytes);
        }
      }
      let size = 0;
      for (const piece of pieces) size += piece.length;
      this._u8 = new Uint8Array(size);
      let at = 0;
      for (const piece of pieces) {
        this._u8.set(piece, at);
        at += piece.length;
      }
      this.size = size;
      this.type = options && options.type ? String(options.type) : '';
    }

    arrayBuffer() { return Promise.resolve(this._u8.slice().buffer); }

    _data() {
      return 'data:' + (this.type || 'application/octet-stream') + ';base64,' + bytesToBase64(this._u8);
    }
  }

  function createObjectURL(blob) {
    const url = 'blob:qz/' + ++blobN;
    blobs.set(url, blob);
    return url;
  }

  function revokeObjectURL(url) { blobs.delete(String(url)); }

  function percentDecoded(text) {
    try {
      return decodeURIComponent(text);
    } catch (e) {
      return text;  // a malformed escape stays as written
    }
  }

  // The query's names and values; set changes this map only.
  class SearchParams {
    constructor(search) {
      this._m = new Map();
      for (const item of search.replace(/^\?/, '').split('&')) {
        if (!item) continue;
        const eq = item.indexOf('=');
        const name = percentDecoded(eq < 0 ? item : item.slice(0, eq));
        if (!this._m.has(name)) this._m.set(name, percentDecoded(eq < 0 ? '' : item.slice(eq + 1)));
      }
    }
    get(name) {
      name = String(name);
      return this._m.has(name) ? this._m.get(name) : null;
    }
    has(name) { return this._m.has(String(name)); }
    set(name, value) { this._m.set(String(name), String(value)); }
    forEach(callback) { this._m.forEach((value, name) => callback(value, name)); }
  }

  // A relative URL is joined to the base's folder; dot segments stay.
  class URLParts {
    constructor(url, base) {
      let href = String(url);
      const scheme = /^[A-Za-z]+:/;
      if (base !== undefined && !scheme.test(href)) {
        const baseText = String(base);
        href = baseText.slice(0, baseText.lastIndexOf('/') + 1) + href;
      }
      this.href = href;
      const protocol = scheme.exec(href);
      this.protocol = protocol ? protocol[0] : '';
      let rest = href.slice(this.protocol.length);
      let authority = '';
      if (rest.startsWith('//')) {
        const end = rest.slice(2).search(/[/?#]/);
        authority = end < 0 ? rest.slice(2) : rest.slice(2, end + 2);
        rest = end < 0 ? '' : rest.slice(end + 2);
      }
      this.host = authority;
      this.hostname = authority;
      const hashAt = rest.indexOf('#');
      this.hash = hashAt < 0 ? '' : rest.slice(hashAt);
      if (hashAt >= 0) rest = rest.slice(0, hashAt);
      const queryAt = rest.indexOf('?');
      this.search = queryAt < 0 ? '' : rest.slice(queryAt);
      this.pathname = (queryAt < 0 ? rest : rest.slice(0, queryAt)) || '/';
      this.origin = this.protocol && this.host ? this.protocol + '//' + this.host : 'null';
      this.searchParams = new SearchParams(this.search);
    }
    toString() { return this.href; }
  }

  // ---------------------------------------------------------------------
  // Small Web interfaces that loaders and game code touch.

  class AbortController {
    constructor() {
      this.signal = {
        aborted: false,
        reason: undefined,
        onabort: null,
        addEventListener() {},
        removeEventListener() {},
        throwIfAborted() {},
      };
    }
    abort(reason) {
      const signal = this.signal;
      signal.aborted = true;
      signal.reason = reason;
      if (typeof signal.onabort === 'function') signal.onabort.call(signal, new Ev('abort'));
    }
  }

  function randomByte() { return Math.floor(Math.random() * 256); }

  function getRandomValues(array) {
    for (let i = 0; i < array.length; i++) array[i] = randomByte();
    return array;
  }

  function randomUUID() {
    const hex = (count) => {
      let text = '';
      for (let i = 0; i < count; i++) text += Math.floor(Math.random() * 16).toString(16);
      return text;
    };
    const variant = '89ab'[Math.floor(Math.random() * 4)];
    return hex(8) + '-' + hex(4) + '-4' + hex(3) + '-' + variant + hex(3) + '-' + hex(12);
  }

  function structuredClone(value) {
    return value === undefined ? undefined : JSON.parse(JSON.stringify(value));
  }

  function requestIdleCallback(callback) {
    return setTimeout(() => callback({ didTimeout: false, timeRemaining: () => 5 }), 1);
  }

  function cancelIdleCallback(id) { clearTimeout(id); }

  class Headers {
    constructor(initial) {
      this._h = Object.create(null);
      if (initial instanceof Headers) initial.forEach((value, name) => this.set(name, value));
      else if (initial && typeof initial === 'object') {
        for (const name of Object.keys(initial)) this.set(name, initial[name]);
      }
    }
    get(name) {
      const value = this._h[String(name).toLowerCase()];
      return value === undefined || value === '' ? null : value;
    }
    set(name, value) { this._h[String(name).toLowerCase()] = String(value); }
    has(name) { return hasOwn(this._h, String(name).toLowerCase()); }
    append(name, value) { this.set(name, value); }
    forEach(callback) {
      for (const name of Object.keys(this._h)) callback(this._h[name], name);
    }
  }

  class Request {
    constructor(url, options) {
      options = options || {};
      this.url = String(url);
      this.method = options.method === undefined ? 'GET' : options.method;
      this.headers = new Headers(options.headers);
    }
  }

  // Observers that watch nothing: their callbacks are never called.
  class InertObserver {
    observe() {}
    unobserve() {}
    disconnect() {}
  }

  function FontFace() {
    const face = { load() { return Promise.resolve(face); } };
    return face;
  }

  function fetch() { return Promise.reject(new Error('нет сети в игре')); }

  function XMLHttpRequest() { return dummy(); }

  // ---------------------------------------------------------------------
  // Published names.

  G.__dummy = dummy;
  G.__cssAdd = cssAdd;
  G.document = doc;
  for (const name of ['Event', 'CustomEvent', 'KeyboardEvent', 'MouseEvent', 'PointerEvent', 'WheelEvent', 'TouchEvent']) {
    G[name] = Ev;
  }
  G.HTMLElement = El;
  G.Element = El;
  G.Node = El;
  G.EventTarget = Target;
  if (typeof G.DOMException !== 'function') G.DOMException = DOMExceptionClass;
  G.HTMLCanvasElement = Canvas;
  G.CanvasRenderingContext2D = Ctx2D;
  G.ImageData = ImageData;
  G.OffscreenCanvas = OffscreenCanvas;
  if (typeof G.btoa !== 'function') G.btoa = btoa;
  G.__flushCanvases = function () {
    for (let i = 0; i < cvAll.length; i++) cvAll[i]._flush();
  };

  // The window.
  G.__win = win;
  G.addEventListener = (type, fn, options) => win.addEventListener(type, fn, options);
  G.removeEventListener = (type, fn) => win.removeEventListener(type, fn);
  G.dispatchEvent = (event) => win.dispatchEvent(event);
  G.__resize = resize;
  G.screen = screenInfo;
  G.location = locationInfo;
  G.history = { pushState() {}, replaceState() {} };
  G.matchMedia = matchMedia;
  G.getComputedStyle = getComputedStyle;
  G.navigator = navigatorInfo;
  // So that a test for ontouchstart in the window succeeds on touch set-ups.
  if (QZN.touch) G.ontouchstart = null;
  G.parent = host;
  G.top = host;
  G.close = closeWindow;
  G.__post = post;
  G.__postJson = postJson;
  G.localStorage = store.area;
  G.sessionStorage = session.area;
  G.__flushStore = flushStore;
  G.Image = Image;
  G.Audio = Audio;
  G.speechSynthesis = undefined;

  // Minimal Web interfaces.
  defineMissing('atob', atob);
  if (typeof G.TextDecoder !== 'function') G.TextDecoder = TextDecoder;
  else if (typeof G.TextDecoder.prototype.decode !== 'function') G.TextDecoder.prototype.decode = TextDecoder.prototype.decode;
  if (typeof G.TextEncoder !== 'function') G.TextEncoder = TextEncoder;
  else if (typeof G.TextEncoder.prototype.encode !== 'function') G.TextEncoder.prototype.encode = TextEncoder.prototype.encode;
  defineMissing('AbortController', AbortController);
  G.Blob = Blob;
  if (typeof G.URL !== 'function') G.URL = URLParts;
  G.URL.createObjectURL = createObjectURL;
  G.URL.revokeObjectURL = revokeObjectURL;
  defineMissing('crypto', {});
  if (G.crypto.getRandomValues === undefined) G.crypto.getRandomValues = getRandomValues;
  if (G.crypto.randomUUID === undefined) G.crypto.randomUUID = randomUUID;
  defineMissing('structuredClone', structuredClone);
  defineMissing('requestIdleCallback', requestIdleCallback);
  defineMissing('cancelIdleCallback', cancelIdleCallback);
  defineMissing('Headers', Headers);
  defineMissing('Request', Request);
  G.ResizeObserver = InertObserver;
  G.IntersectionObserver = InertObserver;
  G.MutationObserver = InertObserver;
  G.FontFace = FontFace;
  G.fetch = fetch;
  G.XMLHttpRequest = XMLHttpRequest;
  G.Worker = undefined;
})();
