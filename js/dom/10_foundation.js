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
