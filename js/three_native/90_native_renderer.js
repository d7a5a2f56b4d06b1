// ---------------------------------------------------------------------
// NativeRenderer
// ---------------------------------------------------------------------
class NativeRenderer {
  constructor(options) {
    options = options || {};
    const canvas = options.canvas ||
      (typeof document !== 'undefined' ? document.createElement('canvas') : {});
    canvas._is3d = true;
    this.domElement = canvas;
    this.shadowMap = { enabled: false, type: 0, autoUpdate: true, needsUpdate: false };
    this.toneMapping = T.NoToneMapping;
    this.toneMappingExposure = 1;
    this.outputColorSpace = T.SRGBColorSpace;
    this.info = {
      render: { calls: 0, triangles: 0, frame: 0 },
      memory: { geometries: 0, textures: 0 },
      programs: [], skipped: 0, unsupported: [], reset: function () {},
    };
    this.autoClear = true;
    this._clear = new T.Color(0, 0, 0);
    this._clearAlpha = undefined;
    this._pr = 1;
    this.capabilities = { isWebGL2: true, maxTextures: 16, getMaxAnisotropy: function () { return 1; } };
    this._target = null;
    this._lc = null;
    this._bloom = null;
    this._grade = null;
    this._unsup = 0;
    this._pf = null;
    this._loop = null;
    // Members of the WebGL renderer that are not here (cube maps, PMREM
    // internals, extensions) read as placeholders, so engine code keeps
    // running. `then` stays undefined: the renderer is not a promise.
    return new Proxy(this, {
      get: function (target, key, receiver) {
        if (typeof key === 'symbol' || key in target) return Reflect.get(target, key, receiver);
        if (key === 'then') return undefined;
        const value = placeholder();
        target[key] = value;
        return value;
      },
    });
  }

  setSize(w, h, updateStyle) {
    const style = this.domElement.style;
    if (updateStyle !== false && style) { style.width = w + 'px'; style.height = h + 'px'; }
  }
  getSize(target) {
    target = target || new T.Vector2();
    return target.set(QZN.width / this._pr, QZN.height / this._pr);
  }
  setPixelRatio(ratio) { this._pr = ratio; }
  getPixelRatio() { return this._pr; }
  setClearColor(c, a) {
    this._clear.set(c);
    if (a !== null && a !== undefined) this._clearAlpha = a;
  }
  getClearColor(target) { return (target || new T.Color()).copy(this._clear); }
  getClearAlpha() { return this._clearAlpha === undefined ? 1 : this._clearAlpha; }
  setRenderTarget(rt) { this._target = rt || null; }
  getRenderTarget() { return this._target; }

  // WebGL reads rows bottom-up; the pixels are kept top row first, at the
  // size they were drawn at (the target's size clamped to 1..2048).
  readRenderTargetPixels(rt, x, y, w, h, buf) {
    if (rt && rt._qzCleared) drawCleared(rt);
    const src = rt && rt._qzPixels;
    if (!src || !buf) return;
    const W = rt._qzWidth, H = rt._qzHeight;
    const x0 = Math.max(0, x | 0), x1 = Math.min(W, (x | 0) + (w | 0));
    if (x1 <= x0) return;
    for (let r = 0; r < h; r++) {
      const sr = H - 1 - (y + r);
      if (sr < 0 || sr >= H) continue;
      const from = (sr * W + x0) * 4, to = r * w * 4 + (x0 - x) * 4;
      const len = Math.min((x1 - x0) * 4, buf.length - to, src.length - from);
      if (len <= 0) continue;
      buf.set(src.subarray(from, from + len), to);
    }
  }

  setAnimationLoop(f) {
    const token = f ? { f: f } : null;
    this._loop = token;
    if (!token) return;
    const self = this;
    function tick(time) {
      if (self._loop !== token) return;
      f(time);
      if (self._loop === token) requestAnimationFrame(tick);
    }
    requestAnimationFrame(tick);
  }

  compile() {}
  dispose() {}
  // Clearing a target gives it the clear colour of the moment; it is drawn
  // so when it is read, unless a render draws it first (which clears it
  // anyway). The screen is cleared by every frame.
  clear(color) {
    const rt = this._target;
    if (!rt || color === false) return;
    rt._qzCleared = [this._clear.r, this._clear.g, this._clear.b, this.getClearAlpha()];
  }
  clearColor() { this.clear(true); }
  getContext() { return null; }

  render(scene, camera) {
    if (!scene || !camera) return;
    if (this._target) { renderToTarget(this, scene, camera); return; }
    renderScreen(this, scene, camera);
  }
}

// The side a target is drawn at: the native's conversion (truncation,
// NaN and negatives 0), then 1..2048.
function targetSide(side) {
  const n = Math.trunc(+side) || 0;
  return Math.min(Math.max(n, 1), MAX_TARGET_SIDE);
}

// A disposed target lets go of its pixels (up to 16 MiB), as WebGL's
// reads nothing from a deleted framebuffer.
function onTargetDispose(event) {
  const rt = event.target;
  rt.removeEventListener('dispose', onTargetDispose);
  rt._qzPixels = null;
}

// Keeps a target's pixels as drawn, when QZN.renderTarget answered them.
function keepPixels(rt, pixels) {
  const w = targetSide(rt.width), h = targetSide(rt.height);
  if (!pixels || pixels.length !== w * h * 4) return;
  if (!rt._qzPixels && typeof rt.addEventListener === 'function')
    rt.addEventListener('dispose', onTargetDispose);
  rt._qzPixels = pixels;
  rt._qzWidth = w;
  rt._qzHeight = h;
  rt._qzCleared = null;
}

function drawnTarget(rt) {
  return rt.width > 0 && rt.height > 0 && typeof QZN.renderTarget === 'function' && !rt.isWebGLCubeRenderTarget;
}

// A target cleared and not drawn since: drawn with no records on the
// colour it was cleared to.
function drawCleared(rt) {
  const colour = rt._qzCleared;
  if (!drawnTarget(rt)) return;
  keepPixels(rt, QZN.renderTarget(QZN.draws.subarray(0, 0), QZN.head, 0, rt.width, rt.height,
    colour[0], colour[1], colour[2], colour[3]));
}

// A render into a target draws it at once through QZN.renderTarget and
// puts the screen frame's records, header and lamps back afterwards. Only
// the frame's records are handed over, not the whole array.
function renderToTarget(r, scene, camera) {
  const rt = r._target;
  if (!drawnTarget(rt)) return;
  if (typeof __flushCanvases === 'function') __flushCanvases();
  const head = QZN.head, draws = QZN.draws, lamps = QZN.lamps;
  const drawCount = Math.min(Math.max(head[H_COUNT] | 0, 0), MAXD);
  const lampCount = Math.min(Math.max(head[H_LAMP_COUNT] | 0, 0), MAXL);
  const savedDraws = draws.slice(0, drawCount * DS);
  const savedHead = head.slice();
  const savedLamps = lamps.slice(0, lampCount * LS);
  r._target = null;
  try {
    renderScreen(r, scene, camera);
    const count = head[H_COUNT];
    keepPixels(rt, QZN.renderTarget(draws.subarray(0, Math.min(count, MAXD) * DS), head, count,
      rt.width, rt.height, r._clear.r, r._clear.g, r._clear.b, r.getClearAlpha()));
  } finally {
    r._target = rt;
    draws.set(savedDraws);
    head.set(savedHead);
    lamps.set(savedLamps);
  }
}
