// dom.js: the page the game sees. Placeholders for interfaces the player
// lacks, events, elements and text nodes in a tree, inline styles over a
// small style-rule engine, the document, and the canvas element whose 2D
// context records commands that reach the native canvas once per frame;
// then the window around it: sizes, navigator, host messages, localStorage
// in the store file, images decoded natively, and small Web interfaces.
// Runs after prelude.js; calls layout.js's __cssParse, __htmlParse,
// __queryAll and __matches only at run time. The build joins the files of
// js/dom/ in name order into one script (tools/join_script.js).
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
// Page changes: __domDirty tells the UI layer to repaint, and the change
// record says what changed, so that the repaint can be limited to it.
// Changes are recorded for nodes in the page only (a tree built apart
// arrives as one insertion). A change that names no node (an image that
// loaded, a resize, a write of __domDirty) asks for the whole page.
//
// Recording a change costs the same at any depth, so that building a deep
// tree stays linear: nodes in the page carry `_inPage`, and nodes inside a
// subtree put into the page since the last record was taken carry that
// record's number (`_insertedIn`). Changes below such a node are not
// recorded one by one: the insertion lays out and paints the subtree anew.

let domDirty = true;
let pageChangesNumber = 1;
let pageChanges = newPageChanges(true);

// `restyled`: nodes whose declarations may have changed; `inserted`: roots
// of subtrees put into the page; `removed`: nodes taken out of it;
// `changed`: nodes whose own text, attributes or children changed.
function newPageChanges(whole) {
  return {
    whole, number: pageChangesNumber++,
    restyled: new Set(), inserted: new Set(), removed: new Set(), changed: new Set(),
  };
}

// The changes since the last call; recording goes on into a new record.
function takePageChanges() {
  const changes = pageChanges;
  pageChanges = newPageChanges(false);
  return changes;
}

Object.defineProperty(G, '__domDirty', {
  get() { return domDirty; },
  set(value) {
    domDirty = value;
    if (value) pageChanges.whole = true;
  },
  enumerable: true,
  configurable: true,
});

function markDirty() {
  domDirty = true;
  pageChanges.whole = true;
}

// The page may have changed, through changes recorded one by one.
function touchPage() { domDirty = true; }

// Whether the node is the body or lies below it.
function inPage(node) {
  return !!node && node._inPage === true;
}

// Visits the root and every node below it in document order, without
// recursion, so that a tree of any depth is walked; stops at the first node
// for which `visit` answers true and answers it, else null. With `enter`,
// only the nodes for which it answers true are visited below the root,
// and below those only.
function findInTree(root, visit, enter) {
  const stack = [root];
  while (stack.length) {
    const node = stack.pop();
    if (visit(node)) return node;
    const kids = node.childNodes;
    for (let k = kids.length - 1; k >= 0; k--) if (!enter || enter(kids[k])) stack.push(kids[k]);
  }
  return null;
}

// Brings `_inPage` of a subtree that was linked or unlinked up to date: a
// subtree that came into the page is marked, with its nodes, as part of
// this record's insertions. A move within the page, or apart from it,
// walks nothing. The body stays in the page wherever it is.
function setInPage(root, flag) {
  if (root._inPage === flag || root === doc.body) return;
  const number = pageChanges.number;
  findInTree(root, (node) => {
    node._inPage = flag;
    if (flag) node._insertedIn = number;
  });
}

// Whether a change of the node is to be recorded: it is in the page and
// not inside a subtree inserted since the last record was taken.
function recordsChangesOf(node) {
  return inPage(node) && node._insertedIn !== pageChanges.number;
}

function noteRestyle(node) {
  domDirty = true;
  if (recordsChangesOf(node)) pageChanges.restyled.add(node);
}

function noteChange(node) {
  domDirty = true;
  if (recordsChangesOf(node)) pageChanges.changed.add(node);
}

// After the node was linked below its parent.
function noteInsert(node) {
  domDirty = true;
  const parent = node.parentNode;
  if (!inPage(parent)) return;
  if (recordsChangesOf(parent)) pageChanges.inserted.add(node);
  node._insertedIn = pageChanges.number;
}

// Before the node leaves `parent`.
function noteRemove(node, parent) {
  domDirty = true;
  if (inPage(parent)) {
    pageChanges.removed.add(node);
    if (recordsChangesOf(parent)) pageChanges.changed.add(parent);
  }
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
