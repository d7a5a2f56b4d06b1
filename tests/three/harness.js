// Runs three.js and three_native.js in node with a stand-in for the player's
// bridge object and a minimal browser: shared arrays of the player's sizes,
// recorders for geometry, logs, quits and render-target calls.
'use strict';
const fs = require('fs');
const path = require('path');
const vm = require('vm');
const { joinScript } = require('../../tools/join_script.js');

const root = path.resolve(__dirname, '..', '..');
const threePath = process.env.QZ_THREE ||
  path.join(root, 'lib', 'velmar', 'three-0.186.1-fx.js');

// A callable placeholder: any member read or call gives another one.
function dummy() {
  const store = function () {};
  return new Proxy(store, {
    get(target, key) {
      if (key === Symbol.toPrimitive) return () => 0;
      if (key === 'then') return undefined;
      if (typeof key === 'symbol' || key in target) return target[key];
      const value = dummy();
      target[key] = value;
      return value;
    },
    set(target, key, value) { target[key] = value; return true; },
    apply() { return dummy(); },
    construct() { return dummy(); },
  });
}

function makeBridge() {
  const q = {
    draws: new Float32Array(2621440),
    head: new Float32Array(320),
    layers: new Float32Array(385),
    lamps: new Float32Array(16384),
    width: 1280, height: 720, scale: 1, touch: false,
    geoCalls: [], drops: [], logs: [], quits: [], targetCalls: [],
    geo(id, positions, normals, colours, indices, uvs, tints, lamps) {
      q.geoCalls.push({ id, positions, normals, colours, indices, uvs, tints, lamps });
    },
    dropGeo(id) { q.drops.push(id); },
    log(text) { q.logs.push(String(text)); },
    quit(code, reason) { q.quits.push({ code, reason }); },
    clock() { return performance.now(); },
    // As the native: an image of the size clamped to 1..2048, pixel (x, y)
    // holding (y, x, 7, 255) in bytes.
    renderTarget(draws, head, count, w, h, r, g, b, a) {
      q.targetCalls.push({ count, w, h, r, g, b, a, head: head.slice(), draws: draws.slice(0, count * 40),
        drawsLength: draws.length });
      w = Math.min(Math.max(w | 0, 1), 2048);
      h = Math.min(Math.max(h | 0, 1), 2048);
      const px = new Uint8Array(w * h * 4);
      for (let y = 0; y < h; y++) for (let x = 0; x < w; x++) {
        const o = (y * w + x) * 4;
        px[o] = y; px[o + 1] = x; px[o + 2] = 7; px[o + 3] = 255;
      }
      return px;
    },
  };
  return q;
}

function makeDocument(dropped) {
  let nextCanvas = 1;
  function element(tag) {
    return {
      tagName: tag.toUpperCase(), style: {}, parentNode: null, children: [],
      appendChild(c) { c.parentNode = this; this.children.push(c); return c; },
      removeChild(c) { c.parentNode = null; this.children = this.children.filter((x) => x !== c); return c; },
      addEventListener() {}, removeEventListener() {},
    };
  }
  const doc = element('#document');
  doc.documentElement = doc.appendChild(element('html'));
  doc.body = doc.documentElement.appendChild(element('body'));
  doc.canvases = [];
  doc.createElement = function (tag) {
    const el = element(tag);
    if (tag === 'canvas') {
      doc.canvases.push(el);
      el.width = 300; el.height = 150;
      el._id = nextCanvas++;
      el._drop = function () { dropped.push(el._id); };
      // A 2D context whose drawing calls do nothing, except image data.
      const ctx = dummy();
      ctx.createImageData = (w, h) => ({ width: w, height: h, data: new Uint8ClampedArray(w * h * 4) });
      ctx.putImageData = (img) => { el._pixels = img; };
      el.getContext = () => ctx;
    }
    return el;
  };
  return doc;
}

// Sets up the globals and evaluates the scripts; returns what tests need.
function load(options) {
  options = options || {};
  const QZN = makeBridge();
  const dropped = [];
  const frames = [];
  globalThis.QZN = QZN;
  globalThis.window = globalThis;
  globalThis.document = makeDocument(dropped);
  globalThis.__dummy = dummy;
  globalThis.requestAnimationFrame = (f) => { frames.push(f); return frames.length; };
  globalThis.addEventListener = () => {};
  globalThis.devicePixelRatio = 1;
  globalThis.innerWidth = 1280;
  globalThis.innerHeight = 720;
  if (options.fallback) globalThis.__QZ_FALLBACK = 1; else delete globalThis.__QZ_FALLBACK;
  if (options.prof) globalThis.__QZ_PROF = 1; else delete globalThis.__QZ_PROF;
  vm.runInThisContext(fs.readFileSync(threePath, 'utf8'), { filename: 'three.js' });
  vm.runInThisContext(joinScript(path.join(root, 'js', 'three_native')),
    { filename: 'three_native.js' });
  // Runs the queued animation frames once, with time t in milliseconds.
  function runFrame(t) {
    const queued = frames.splice(0, frames.length);
    for (const f of queued) f(t);
  }
  // Evaluates a game script as the player does, after three.js.
  function runGame(file) {
    vm.runInThisContext(fs.readFileSync(path.resolve(root, file), 'utf8'), { filename: file });
  }
  return { THREE: globalThis.THREE, QZN, dropped, runFrame, runGame, root };
}

// Draw record i as an object of named slots.
function record(QZN, i) {
  const d = QZN.draws, o = i * 40;
  return {
    gid: d[o], flags: d[o + 1], world: Array.from(d.subarray(o + 2, o + 18)),
    color: [d[o + 18], d[o + 19], d[o + 20]], opacity: d[o + 21], emissive: [d[o + 22], d[o + 23], d[o + 24]],
    metalness: d[o + 25], tex: d[o + 26], alphaTest: d[o + 27], uv: Array.from(d.subarray(o + 28, o + 34)),
    env: d[o + 34], order: d[o + 35], roughness: d[o + 36],
  };
}

function records(QZN) {
  const out = [];
  for (let i = 0; i < QZN.head[0]; i++) out.push(record(QZN, i));
  return out;
}

module.exports = { load, record, records, root };
