// ---------------------------------------------------------------------
// Canvas element: commands are recorded per canvas and sent as one batch
// per frame through QZN.c2d.

// Canvas ids count from 1; image ids from 1,000,000 (native side). So that
// the two never meet, canvas ids go on from 2^31 after 999,999.
let nextCanvasId = 1;
function takeCanvasId() {
  const id = nextCanvasId++;
  if (nextCanvasId === 1000000) nextCanvasId = 2147483648;
  return id;
}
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
    this._id = takeCanvasId();
    this._w = 300;
    this._h = 150;
    this._cmds = [];
    this._sized = true;
    this._ctx = null;
    this._last = null;
    this._uiDirty = false;
    // Counts the batches sent and the size changes: the page UI repaints
    // a picture of this canvas when it changed since the last paint.
    this._version = 0;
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
  // sides: `rst` returns the native state to its defaults as well. Inside
  // the page, its box is painted again, cleared.
  _resize(width, height) {
    this._sendReaders();
    this._w = width;
    this._h = height;
    this._version++;
    this._forgetSources();
    this._cmds = [['rst'], ['cr', 0, 0, width, height]];
    this._sized = true;
    if (this._ctx) this._ctx._reset();
    this._changedInPage();
  }

  // The width and height attributes size the canvas as the properties do
  // (markup sets them this way too); removing one brings its default back.
  setAttribute(name, value) {
    super.setAttribute(name, value);
    const key = String(name);
    if (key === 'width' || key === 'height') this[key] = this._attrs[key];
  }

  removeAttribute(name) {
    const key = String(name);
    const had = this.hasAttribute(key);
    super.removeAttribute(key);
    if (had && key === 'width') this.width = 300;
    else if (had && key === 'height') this.height = 150;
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
  _record(cmd) {
    this._sendReaders();
    this._cmds.push(cmd);
    this._changedInPage();
  }

  // A 2D canvas inside the page (not a screen layer of its own) whose
  // picture changed joins the UI layer's repaint list.
  _changedInPage() {
    const parent = this.parentNode;
    if (parent && parent !== doc.body && !this._uiDirty && !this._is3d) {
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
    this._version++;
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
