// Script prelude: the little of a browser that three.js, the engine and the
// game need before anything else runs: global names, a console that writes
// to the game log, a monotonic performance.now, timers and animation frames
// driven by the player's frames, queueMicrotask, placeholder document and
// navigator objects (dom.js replaces them), and the frame entry __frame.

// --- Global names -----------------------------------------------------------

var window = globalThis;
var self = globalThis;

// --- Built-ins as they were at start -----------------------------------------

// The player's reports and its microtasks use the built-ins taken here,
// before any game runs, so that a game that replaces one (an old library's
// Array.prototype.concat or String, a polyfill's Promise) changes neither,
// as in a browser, whose own reports and scheduling use none of the page's.
var __intrinsics = (function () {
  var call = Function.prototype.call;
  // f's method as a function of its receiver and arguments; it calls the
  // method taken now, whatever becomes of f, `call` and `apply` later.
  function uncurried(f) { return call.bind(f); }
  return Object.freeze({
    apply: Reflect.apply,
    String: String,
    Error: Error,
    map: uncurried(Array.prototype.map),
    join: uncurried(Array.prototype.join),
    concat: uncurried(Array.prototype.concat),
    slice: uncurried(String.prototype.slice),
    exec: uncurried(RegExp.prototype.exec),
    hasOwn: uncurried(Object.prototype.hasOwnProperty),
    objectTag: uncurried(Object.prototype.toString),
    // The brand check of typed arrays: their name, or undefined for any
    // other value (a proxy included); it never throws.
    typedArrayName: uncurried(Object.getOwnPropertyDescriptor(
      Object.getPrototypeOf(Int8Array.prototype), Symbol.toStringTag).get),
    then: uncurried(Promise.prototype.then),
  });
})();

// --- Console ----------------------------------------------------------------

var __warned = {};
var __vcon = globalThis.__QZ_INSPECT ? globalThis.console : null;

var console = (function () {
  var I = __intrinsics;

  // A value's text, as its string conversion gives it; when that throws or
  // there is none (no prototype, a revoked proxy) its [object ...] tag.
  // A symbol reads as String() gives it: Symbol(s).
  function textOf(value) {
    try {
      return I.String(value);
    } catch (e) { /* falls back to the tag */ }
    try {
      return I.objectTag(value);
    } catch (e) {
      return typeof value === 'function' ? '[object Function]' : '[object Object]';
    }
  }

  // A value as the game log takes it, so that the bridge's own conversion
  // cannot throw: primitives other than symbols, and the typed arrays that
  // the bridge copies, stay as they are (it writes them in its own way).
  function loggable(value) {
    var primitive = value === null || (typeof value !== 'object' && typeof value !== 'function');
    if (primitive && typeof value !== 'symbol') return value;
    var name = I.typedArrayName(value);
    return name === 'Float32Array' || name === 'Uint32Array' ? value : textOf(value);
  }

  function loggables(args) {
    return I.map(args, loggable);
  }

  // The values joined by single spaces as arrays join them (undefined and
  // null give nothing).
  function joined(args) {
    return I.join(I.map(args, function (value) {
      return value === undefined || value === null ? '' : textOf(value);
    }), ' ');
  }

  var MISSING_INTERFACE = /ReferenceError: (?:Can't find variable: )?([A-Za-z_$][\w$]*)/;

  var methods = {
    log: function () { I.apply(QZN.log, null, loggables(arguments)); },
    info: function () { I.apply(QZN.log, null, loggables(arguments)); },
    warn: function () {
      var text = joined(arguments);
      if (I.hasOwn(__warned, text)) return;
      __warned[text] = true;
      QZN.log('warn:', text);
    },
    error: function () {
      I.apply(QZN.log, null, I.concat(['error:'], loggables(arguments)));
      if (!globalThis.__QZ_FALLBACK) return;
      // In fallback mode a missing browser interface ends the game.
      var match = I.exec(MISSING_INTERFACE, joined(arguments));
      if (match) QZN.quit(3, 'api:' + match[1]);
    },
    debug: function () {},
  };

  if (!__vcon) return methods;
  // Mirror every call into the DevTools console first.
  var mirrored = {};
  Object.keys(methods).forEach(function (name) {
    mirrored[name] = function () {
      var target = typeof __vcon[name] === 'function' ? __vcon[name] : __vcon.log;
      I.apply(target, __vcon, arguments);
      return I.apply(methods[name], null, arguments);
    };
  });
  return mirrored;
})();

// The console functions as installed here, for the player's own reports
// (uncaught exceptions, rejections nobody handles, bridge and store
// errors): a browser reports those whatever a page does to `console`, so a
// game that replaces it or silences console.error still gets them, and in
// fallback mode a missing interface still ends the game. The game's own
// calls go through `console` as the game leaves it.
Object.defineProperty(globalThis, '__playerConsole', {
  value: Object.freeze(Object.assign({}, console)),
  writable: false,
  enumerable: false,
  configurable: false,
});

// --- Time -------------------------------------------------------------------

var __now = 0;          // frame time in milliseconds, set by each tick
var __clockAt = 0;      // QZN.clock() at the last tick
var __nowLast = 0;      // last answer of performance.now
// Added to frame time so that performance.now continues from what start-up
// read instead of standing still until game time catches up with the clock.
var __clockOrigin = null;

var performance = {
  now: function () {
    var origin = __clockOrigin === null ? 0 : __clockOrigin;
    var value = __now + origin + (QZN.clock() - __clockAt);
    if (value < __nowLast) value = __nowLast;
    __nowLast = value;
    return value;
  },
};

// --- Timers and animation frames ------------------------------------------------

var __timers = [];      // pending timers: {id, f, due}
var __raf = [];         // callbacks for the next animation frame: {id, f}
var __tid = 1;          // next timer id
var __rafId = 1;        // next animation-frame id
var __cancelled = {};   // timer ids cleared during the current tick
var __rafCancelled = {}; // animation-frame ids cancelled before they ran

// An exception that a callback run through QZN.callback did not catch (the
// runtime calls this); the callbacks run without a catch of ours around
// them, so that such an exception is uncaught for a debugger, as in a
// browser.
function __report(e) {
  var stack;
  try {
    stack = e && e.stack;
  } catch (ignored) { /* a revoked proxy, a stack getter that throws: the value itself */ }
  __playerConsole.error(stack ? stack : e);
}

// A promise rejected without a handler that still has none once the
// microtasks have run (the runtime calls this, with the engine's text for
// the reason), in a browser console's words: Uncaught (in promise) ...
function __reportRejection(reason, text) {
  var stack = '';
  try {
    stack = reason instanceof __intrinsics.Error ? reason.stack : '';
  } catch (ignored) { /* a revoked proxy, a stack getter that throws: the engine's text */ }
  var shown = typeof stack === 'string' && stack ? stack : '' + text;
  if (__intrinsics.slice(shown, 0, 9) === 'Uncaught ') shown = __intrinsics.slice(shown, 9);
  __playerConsole.error('Uncaught (in promise) ' + shown);
}

// A timer delay as browsers read it: converted to a number, then to a
// 32-bit integer (NaN and the infinities give 0), never below 0.
function __delay(ms) {
  return Math.max(0, +ms | 0);
}

function setTimeout(f, ms) {
  var id = __tid++;
  __timers.push({ id: id, f: f, due: __now + __delay(ms) });
  return id;
}

function clearTimeout(id) {
  __timers = __timers.filter(function (timer) { return timer.id !== id; });
  __cancelled[id] = true;
}

var clearInterval = clearTimeout;

function setInterval(f, ms) {
  var id = __tid++;
  var step = Math.max(1, __delay(ms));
  var due = __now + step;
  function tick() {
    // Rescheduled before the call, so a throwing callback keeps its interval
    // and the plan, not the moment of the call, sets the next due time.
    due = Math.max(due + step, __now + 1);
    __timers.push({ id: id, f: tick, due: due });
    f();
  }
  __timers.push({ id: id, f: tick, due: due });
  return id;
}

function requestAnimationFrame(f) {
  var id = __rafId++;
  __raf.push({ id: id, f: f });
  return id;
}

function cancelAnimationFrame(id) {
  __raf = __raf.filter(function (entry) { return entry.id !== id; });
  __rafCancelled[id] = true;
}

// A promise of the engine's own, already resolved, whose reactions are the
// microtasks. Its own `constructor` is undefined, so that `then` makes its
// next promise with the engine's constructor whatever a game does to
// `Promise` and its prototype (core-js replaces `Promise`, wraps the
// engine's `then` and deletes its prototype's `constructor`; its promises
// schedule through queueMicrotask, so going through them would recurse).
var __microtasks = Object.defineProperty(Promise.resolve(), 'constructor', { value: undefined });

// Its exceptions are reported as a timer's are, not as rejections.
function queueMicrotask(f) {
  __intrinsics.then(__microtasks, function () { QZN.callback(f); });
}

// --- Placeholders until dom.js --------------------------------------------------

var document = {
  hidden: false,
  addEventListener: function () {},
  removeEventListener: function () {},
  createElement: function () {
    return {
      style: {},
      getContext: function () { return null; },
      addEventListener: function () {},
      appendChild: function () {},
    };
  },
  createElementNS: function () {
    return { style: {}, getContext: function () { return null; }, addEventListener: function () {} };
  },
};

var navigator = { userAgent: 'QuzellePlayer/Q9' };

// --- Frame ------------------------------------------------------------------

var __pf = { frames: 0, game: 0, canvas: 0 };

function __tick(t) {
  __now = t * 1000;
  __clockAt = QZN.clock();
  if (__clockOrigin === null) __clockOrigin = Math.max(0, __clockAt - __now);

  var due = [];
  var rest = [];
  __timers.forEach(function (timer) { (timer.due <= __now ? due : rest).push(timer); });
  __timers = rest;
  due.forEach(function (timer) {
    if (!__cancelled[timer.id]) QZN.callback(timer.f, globalThis);
  });
  __cancelled = {};

  var frames = __raf;
  __raf = [];
  __rafCancelled = {};
  // Animation-frame callbacks get a time comparable with performance.now.
  var stamp = __now + __clockOrigin;
  frames.forEach(function (entry) {
    if (!__rafCancelled[entry.id]) QZN.callback(entry.f, undefined, stamp);
  });
}

function __frame(t, dt) {
  var p = globalThis.__QZ_PROF;
  var t0 = p ? QZN.clock() : 0;
  __tick(t);
  if (typeof globalThis.frame === 'function') globalThis.frame(t, dt);
  var t1 = p ? QZN.clock() : 0;
  if (globalThis.__flushCanvases) {
    __flushCanvases();
    if (globalThis.__layers) __layers();
  }
  if (globalThis.__flushAudio) __flushAudio();
  if (globalThis.__flushStore) __flushStore(false);
  if (p) {
    __pf.game += t1 - t0;
    __pf.canvas += QZN.clock() - t1;
    __pf.frames += 1;
    if (__pf.frames === 60) {
      QZN.log('кадр JS: игра+движок ' + (__pf.game / 60).toFixed(2) + ' мс · холсты ' +
              (__pf.canvas / 60).toFixed(2) + ' мс');
      __pf = { frames: 0, game: 0, canvas: 0 };
    }
  }
}
