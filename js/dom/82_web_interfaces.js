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
