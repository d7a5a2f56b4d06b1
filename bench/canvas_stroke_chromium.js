// The stroke scenes of canvas_stroke_bench.cpp (bench/canvas_stroke_scenes.h)
// drawn by headless Chromium's software canvas (no GPU), for comparison:
// milliseconds per frame, median of 300 frames after 30, each frame
// rasterized (a one-pixel getImageData forces it); and seconds for one
// frame of the wide dashed strokes; then the milliseconds of one frame of
// each costly stroke, median of its runs, its batch (the commands the
// player's canvas gets) taken from `canvas_stroke_bench --batches` and
// drawn through the same 2D calls. Not part of the benchmark run
// (Chromium is not installed by the set-up):
//   node bench/canvas_stroke_chromium.js
// Needs npm playwright-core in build/node/chromium
// (tests/three/reference_shots.sh installs it) and a built
// build/bench/canvas_stroke_bench.
'use strict';
const path = require('path');
const { execFileSync } = require('child_process');

const root = path.resolve(__dirname, '..');
const { chromium } = require(path.join(root, 'build', 'node', 'chromium', 'node_modules', 'playwright-core'));

function drawScenes() {
  const canvas = document.createElement('canvas');
  canvas.width = 480; canvas.height = 300;
  const ctx = canvas.getContext('2d');
  function cleared() {
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.clearRect(0, 0, 480, 300);
    ctx.strokeStyle = '#204080';
    ctx.lineCap = 'butt';
  }
  const scenes = [
    ['200 dashed lines [4,3], width 3', (f) => {
      cleared(); ctx.lineWidth = 3; ctx.setLineDash([4, 3]);
      for (let i = 0; i < 200; i++) {
        const a = i * 2.399, x = (i * 37) % 480 + f % 7, y = (i * 53) % 300;
        ctx.beginPath(); ctx.moveTo(x, y); ctx.lineTo(x + 150 * Math.cos(a), y + 150 * Math.sin(a)); ctx.stroke();
      }
    }],
    ['a 64-point dashed polyline, width 3', (f) => {
      cleared(); ctx.lineWidth = 3; ctx.setLineDash([4, 3]); ctx.beginPath();
      for (let i = 0; i < 64; i++) {
        const x = 10 + i * 7.3 + f % 5, y = 150 + 120 * Math.sin(i * 0.9 + f * 0.05) * Math.cos(i * 0.21);
        if (i === 0) ctx.moveTo(x, y); else ctx.lineTo(x, y);
      }
      ctx.stroke();
    }],
    ['50 dashed circles, width 3', (f) => {
      cleared(); ctx.lineWidth = 3; ctx.setLineDash([4, 3]);
      for (let i = 0; i < 50; i++) {
        ctx.beginPath(); ctx.arc((i % 10) * 48 + 24 + f % 3, Math.floor(i / 10) * 60 + 30, 18 + i % 15, 0, Math.PI * 2, false);
        ctx.stroke();
      }
    }],
    ['a solid 1,000-point polyline, width 2', (f) => {
      cleared(); ctx.lineWidth = 2; ctx.setLineDash([]); ctx.beginPath();
      for (let i = 0; i < 1000; i++) {
        const x = i * 0.48, y = 150 + 100 * Math.sin(i * 0.05 + f * 0.02) + 20 * Math.sin(i * 0.7) + f % 3;
        if (i === 0) ctx.moveTo(x, y); else ctx.lineTo(x, y);
      }
      ctx.stroke();
    }],
  ];
  const out = [];
  for (const [name, draw] of scenes) {
    for (let f = 0; f < 30; f++) { draw(f); ctx.getImageData(0, 0, 1, 1); }
    const ms = [];
    for (let f = 30; f < 330; f++) {
      const start = performance.now();
      draw(f);
      ctx.getImageData(0, 0, 1, 1);
      ms.push(performance.now() - start);
    }
    ms.sort((a, b) => a - b);
    out.push(name + ': ' + ms[150].toFixed(2) + ' ms median');
  }
  function wide(draw) {
    cleared(); ctx.strokeStyle = 'rgba(32,64,128,0.5)'; ctx.lineWidth = 250;
    const start = performance.now();
    draw();
    ctx.getImageData(0, 0, 1, 1);
    return ((performance.now() - start) / 1000).toFixed(2) + ' s';
  }
  for (const k of [8, 16, 32]) {
    out.push(k + ' lines 400 px, dash [0.25,0.25,0.1], square caps: ' + wide(() => {
      ctx.lineCap = 'square'; ctx.setLineDash([0.25, 0.25, 0.1]);
      for (let i = 0; i < k; i++) {
        const a = 0.3 + i * 0.7;
        ctx.beginPath(); ctx.moveTo(240 - 200 * Math.cos(a), 150 - 200 * Math.sin(a));
        ctx.lineTo(240 + 200 * Math.cos(a), 150 + 200 * Math.sin(a)); ctx.stroke();
      }
    }));
  }
  out.push('a 400-point polyline, dash [3,2,1]: ' + wide(() => {
    ctx.setLineDash([3, 2, 1]); ctx.beginPath();
    for (let i = 0; i < 400; i++) {
      const x = 20 + (i * 97) % 440, y = 20 + (i * 61) % 260;
      if (i === 0) ctx.moveTo(x, y); else ctx.lineTo(x, y);
    }
    ctx.stroke();
  }));
  return out;
}

// One costly stroke's batch drawn `runs` times on a canvas of its size:
// the median milliseconds. Chromium's clock steps by a tenth of a
// millisecond: on canvases under a million pixels each run is timed over
// 10 frames.
function drawBatch({ width, height, runs, batch }) {
  const canvas = document.createElement('canvas');
  canvas.width = width; canvas.height = height;
  const ctx = canvas.getContext('2d');
  const calls = {
    cr: (...a) => ctx.clearRect(...a), sv: () => ctx.save(), rs: () => ctx.restore(),
    bp: () => ctx.beginPath(), cp: () => ctx.closePath(), clip: () => ctx.clip(), s: () => ctx.stroke(),
    m: (...a) => ctx.moveTo(...a), l: (...a) => ctx.lineTo(...a), b: (...a) => ctx.bezierCurveTo(...a),
    a: (...a) => ctx.arc(...a), r: (...a) => ctx.rect(...a),
    tf: (...a) => ctx.setTransform(...a), x: (...a) => ctx.transform(...a),
    ss: (v) => { ctx.strokeStyle = v; }, lw: (v) => { ctx.lineWidth = v; }, lc: (v) => { ctx.lineCap = v; },
    lj: (v) => { ctx.lineJoin = v; }, ld: (v) => ctx.setLineDash(v),
  };
  const draw = () => { for (const [op, ...args] of batch) calls[op](...args); ctx.getImageData(0, 0, 1, 1); };
  ctx.clearRect(0, 0, width, height);
  ctx.getImageData(0, 0, 1, 1);
  const frames = width * height < 1e6 ? 10 : 1;
  const ms = [];
  for (let run = 0; run < runs; run++) {
    const start = performance.now();
    for (let frame = 0; frame < frames; frame++) draw();
    ms.push((performance.now() - start) / frames);
  }
  ms.sort((a, b) => a - b);
  return ms[Math.floor(runs / 2)];
}

(async () => {
  const costly = execFileSync(path.join(root, 'build', 'bench', 'canvas_stroke_bench'), ['--batches'], {
    encoding: 'utf8', maxBuffer: 1 << 24,
  }).trim().split('\n').map((line) => JSON.parse(line));
  const root_user = typeof process.getuid === 'function' && process.getuid() === 0;
  const browser = await chromium.launch({
    executablePath: '/usr/bin/chromium',
    args: [...(root_user ? ['--no-sandbox'] : []), '--disable-gpu', '--disable-accelerated-2d-canvas'],
  });
  try {
    const page = await browser.newPage();
    for (const line of await page.evaluate(drawScenes)) console.log('Chromium ' + line);
    for (const stroke of costly) {
      const ms = await page.evaluate(drawBatch, stroke);
      console.log('Chromium ' + stroke.name + ': ' + ms.toFixed(2) + ' ms median of ' + stroke.runs);
    }
  } finally {
    await browser.close();
  }
})().catch((e) => { console.error(e); process.exit(1); });
