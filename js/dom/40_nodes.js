// ---------------------------------------------------------------------
// Nodes: elements, text nodes and fragments.

function textOf(value) {
  return value === null || value === undefined ? '' : String(value);
}

// The node's place in a child list, or -1. The place where it was last
// found (`_at`) and its neighbours, then the list's ends, are tried before
// a search, so that walking a list by siblings, or emptying it from either
// end, costs a few steps per node instead of a search each.
function placeIn(list, node) {
  const hint = node._at;
  if (hint !== undefined) {
    if (list[hint] === node) return hint;
    if (list[hint - 1] === node) return (node._at = hint - 1);
    if (list[hint + 1] === node) return (node._at = hint + 1);
  }
  const last = list.length - 1;
  if (list[last] === node) return (node._at = last);
  if (list[0] === node) return (node._at = 0);
  return (node._at = list.indexOf(node));
}

// The node at a place of a child list, given that place as its hint.
function nodeAt(list, at) {
  const node = list[at];
  if (!node) return null;
  node._at = at;
  return node;
}

function detach(node) {
  const parent = node.parentNode;
  if (parent) {
    noteRemove(node, parent);
    const at = placeIn(parent.childNodes, node);
    if (at >= 0) parent.childNodes.splice(at, 1);
  }
  node.parentNode = null;
  node.parentElement = null;
  if (parent) stylesUnlinked(node, parent);
}

function clearChildren(element) {
  const withStyles = [];
  for (const child of element.childNodes) {
    noteRemove(child, element);
    child.parentNode = null;
    child.parentElement = null;
    setInPage(child, false);
    if (child._styles) withStyles.push(child);
  }
  element.childNodes.length = 0;
  for (const child of withStyles) stylesUnlinked(child, element);
}

// A node may not go into itself or one of its descendants. The parent's
// ancestors and the node's subtree are walked in step, and the check ends
// with the shorter of the two walks: appending a new leaf to the deepest
// element, or a whole tree to a new element, costs a few steps, so a chain
// is built in linear time.
function checkInsert(parent, node) {
  if (!node || typeof node !== 'object' || !Array.isArray(node.childNodes)) {
    throw new TypeError('the value is not a node');
  }
  const below = [node];
  for (let up = parent; up && below.length; up = up.parentNode) {
    const next = below.pop();
    if (up === node || next === parent) {
      throw new DOMExceptionClass('The new child element contains the parent.', 'HierarchyRequestError');
    }
    for (let k = next.childNodes.length - 1; k >= 0; k--) below.push(next.childNodes[k]);
  }
}

function afterInsert(node) {
  setInPage(node, inPage(node.parentNode));
  noteInsert(node);
  noteChange(node.parentNode);
  applyRules(node);
  stylesLinked(node);
}

// The first element of a child list from a place on, going by `step`.
function elementFrom(list, at, step) {
  for (; at >= 0 && at < list.length; at += step) if (list[at].tagName !== '#TEXT') return nodeAt(list, at);
  return null;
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
    this._inPage = false;
    this._insertedIn = 0;
    this._styles = this.tagName === 'STYLE' ? 1 : 0;
  }

  // Tree reading.
  get children() { return this.childNodes.filter((n) => n.tagName !== '#TEXT'); }
  get childElementCount() {
    let count = 0;
    for (const n of this.childNodes) if (n.tagName !== '#TEXT') count++;
    return count;
  }
  get firstElementChild() { return elementFrom(this.childNodes, 0, 1); }
  get lastElementChild() { return elementFrom(this.childNodes, this.childNodes.length - 1, -1); }
  get firstChild() { return this.childNodes[0] || null; }
  get lastChild() { return this.childNodes[this.childNodes.length - 1] || null; }
  get nextSibling() {
    const p = this.parentNode;
    if (!p) return null;
    const at = placeIn(p.childNodes, this);
    return at < 0 ? null : nodeAt(p.childNodes, at + 1);
  }
  get previousSibling() {
    const p = this.parentNode;
    if (!p) return null;
    const at = placeIn(p.childNodes, this);
    return at < 0 ? null : nodeAt(p.childNodes, at - 1);
  }
  get nextElementSibling() {
    const p = this.parentNode;
    if (!p) return null;
    const at = placeIn(p.childNodes, this);
    return at < 0 ? null : elementFrom(p.childNodes, at + 1, 1);
  }
  get nodeType() { return this.tagName === '#TEXT' ? 3 : 1; }

  // Flags, classes and text.
  get hidden() { return !!this._hidden; }
  set hidden(value) {
    const flag = !!value;
    const changed = flag !== !!this._hidden;
    this._hidden = flag;
    if (changed) noteRestyle(this);
  }
  get className() { return Object.keys(this.classList._s).join(' '); }
  set className(value) {
    const set = Object.create(null);
    for (const name of textOf(value).split(/\s+/)) if (name) set[name] = 1;
    this.classList._s = set;
    touchPage();
    applyRules(this);
  }
  get data() { return this._text; }
  set data(value) {
    this._text = String(value);
    noteChange(this);
  }
  get nodeValue() { return this.tagName === '#TEXT' ? this._text : null; }
  set nodeValue(value) {
    if (this.tagName !== '#TEXT') return;
    this._text = String(value);
    noteChange(this);
  }
  // Read without recursion, so that a deep tree's text can be read.
  get textContent() {
    if (this.tagName === '#TEXT') return this._text;
    let text = '';
    findInTree(this, (node) => {
      text += node._text;
    });
    return text;
  }
  set textContent(value) {
    const text = textOf(value);
    if (text === this._text && !this.childNodes.length) return;
    this._text = text;
    clearChildren(this);
    this._html = undefined;
    noteChange(this);
    if (this._sheet) styleTextWritten(this);
  }
  get innerText() { return this.textContent; }
  set innerText(value) { this.textContent = value; }
  get innerHTML() { return this._html !== undefined && this._html !== null ? this._html : this._text; }
  set innerHTML(value) {
    const text = textOf(value);
    clearChildren(this);
    this._text = '';
    this._html = text;
    noteChange(this);
    if (text.indexOf('<') < 0 && text.indexOf('&') < 0) this._text = text;
    else G.__htmlParse(text, this, doc);
    if (this._sheet) styleTextWritten(this);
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
      touchPage();
      for (const child of node.childNodes.slice()) this.appendChild(child);
      return node;
    }
    checkInsert(this, node);
    touchPage();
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
    touchPage();
    const first = this.firstChild;
    for (const item of items) this.insertBefore(asNode(item), first);
  }
  insertBefore(node, reference) {
    if (node && node._frag) {
      touchPage();
      for (const child of node.childNodes.slice()) this.insertBefore(child, reference);
      return node;
    }
    checkInsert(this, node);
    touchPage();
    if (node === reference) return node;
    detach(node);
    const at = reference && reference.parentNode === this ? placeIn(this.childNodes, reference) : -1;
    if (at < 0) this.childNodes.push(node);
    else this.childNodes.splice(at, 0, node);
    node.parentNode = this;
    node.parentElement = this;
    afterInsert(node);
    return node;
  }
  removeChild(node) {
    touchPage();
    if (node && node.parentNode === this) {
      detach(node);
      setInPage(node, false);
    }
    return node;
  }
  remove() {
    if (this.parentNode) this.parentNode.removeChild(this);
  }
  replaceChildren(...items) {
    clearChildren(this);
    touchPage();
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
    const copy = this._copyAlone();
    if (!deep) return copy;
    // Level by level from a list, so that a tree of any depth is copied.
    const pending = [this, copy];
    while (pending.length) {
      const into = pending.pop();
      const from = pending.pop();
      for (const child of from.childNodes) {
        const childCopy = child._copyAlone();
        into.appendChild(childCopy);
        pending.push(child, childCopy);
      }
    }
    return copy;
  }
  // A copy of this node without its children.
  _copyAlone() {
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
    return copy;
  }
  hasChildNodes() { return this.childNodes.length > 0; }

  // Attributes.
  setAttribute(name, value) {
    name = String(name);
    const text = String(value);
    this._attrs[name] = text;
    noteChange(this);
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
    noteChange(this);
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
