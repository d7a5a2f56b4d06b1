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

// Text widths by font and text, shared by all contexts; cleared whole past
// 20,000 entries.
const mcache = new Map();
const MCACHE_LIMIT = 20000;

function fontPixelSize(font) {
  const at = font.indexOf('px');
  if (at < 0) return 10;
  let start = at;
  while (start > 0 && /[0-9.]/.test(font[start - 1])) start--;
  const size = parseFloat(font.slice(start, at));
  return Number.isNaN(size) ? 10 : size;
}

// Whether a font text holds a size the native font reader takes: a token
// ending in px (before any "/") or pt that reads as a number. A font
// without one is ignored, as browsers ignore a font they cannot parse.
const FONT_NUMBER = /^[+-]?((\d+(?:\.\d*)?|\.\d+)([eE][+-]?\d+)?|inf|infinity|nan)$/i;
function fontHasSize(font) {
  for (const token of font.split(/\s+/)) {
    if (token.endsWith('px')) {
      let number = token.split('/')[0];
      if (number.endsWith('px')) number = number.slice(0, -2);
      if (FONT_NUMBER.test(number)) return true;
    } else if (token.endsWith('pt') && FONT_NUMBER.test(token.slice(0, -2))) {
      return true;
    }
  }
  return false;
}

// fontHasSize of the fonts set so far; cleared whole past 1,000.
const fontVerdicts = new Map();
function fontReadable(font) {
  let verdict = fontVerdicts.get(font);
  if (verdict === undefined) {
    if (fontVerdicts.size >= 1000) fontVerdicts.clear();
    verdict = fontHasSize(font);
    fontVerdicts.set(font, verdict);
  }
  return verdict;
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

  _rec(cmd) { this.canvas._record(cmd); }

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
      if (mcache.size >= MCACHE_LIMIT) mcache.clear();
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
      if (name === 'font' && !fontReadable(String(value))) return;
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

