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

// Run through QZN.callback, so that an exception of the listener is
// reported and uncaught (a debugger stops at it), and the dispatch goes on.
function invokeListener(listener, event) {
  if (typeof listener === 'function') listener.call(this, event);
  else if (listener && typeof listener.handleEvent === 'function') listener.handleEvent(event);
}

function callListener(target, listener, event) {
  QZN.callback(invokeListener, target, listener, event);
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
