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
  // A walk rather than a selector, so that any id text is found; without
  // recursion, so that a deep tree does not exhaust the stack.
  getElementById(id) {
    const wanted = String(id);
    const root = this.documentElement;
    return findInTree(root, (node) => node !== root && node.tagName !== '#TEXT' && node.id === wanted);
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
  body._inPage = true;
  doc.activeElement = body;
}
