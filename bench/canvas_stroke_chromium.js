// The stroke scenes of canvas_stroke_bench.cpp (bench/canvas_stroke_scenes.h)
// drawn by headless Chromium's software canvas (no GPU), for comparison:
// milliseconds per frame, median of 300 frames after 30, each frame
// rasterized (a one-pixel getImageData forces it); and seconds for one
// frame of the wide dashed strokes. Not part of the benchmark run
// (Chromium is not installed by the set-up):
//   node bench/canvas_stroke_chromium.js
// Needs npm playwright-core in build/node/chromium
// (tests/three/reference_shots.sh installs it).
'use strict';
const path = require('path');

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

(async () => {
  const browser = await chromium.launch({
    executablePath: '/usr/bin/chromium',
    args: ['--no-sandbox', '--disable-gpu', '--disable-accelerated-2d-canvas'],
  });
  try {
    const page = await browser.newPage();
    for (const line of await page.evaluate(drawScenes)) console.log('Chromium ' + line);
  } finally {
    await browser.close();
  }
})().catch((e) => { console.error(e); process.exit(1); });
