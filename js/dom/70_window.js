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
// its pixel ratio. The screen keeps its first values and no canvas is
// resized; the page UI is laid out again at the new size.
function resize(width, height, ratio) {
  setSizes(width, height, ratio);
  markDirty();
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
    if (!QZN.bridge || (typed && message.type === 'qz:perf')) return;
    // Every value with a JSON text goes, falsy ones too (a score of 0).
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
    // Handed over as a value: the console gives it a text even when its
    // own conversion throws (a game may replace Error.prototype.toString).
    __playerConsole.error('мост:', e);
    return;
  }
  post(data);
}
