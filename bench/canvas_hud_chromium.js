// The frames of canvas_hud_bench.cpp drawn by headless Chromium's software
// canvas (no GPU), for comparison: milliseconds per frame, each frame
// rasterized (a one-pixel getImageData forces it); the typical frame, where
// only the scores change, and the one where everything moves. Not part of the
// benchmark run (Chromium is not installed by the set-up):
//   node bench/canvas_hud_chromium.js
// Needs npm playwright-core in build/node/chromium
// (tests/three/reference_shots.sh installs it).
'use strict';
const path = require('path');

const root = path.resolve(__dirname, '..');
const { chromium } = require(path.join(root, 'build', 'node', 'chromium', 'node_modules', 'playwright-core'));

function drawFrames(moving) {
  const hud = document.createElement('canvas');
  hud.width = 1280; hud.height = 720;
  const ctx = hud.getContext('2d');
  const sprite = document.createElement('canvas');
  sprite.width = 64; sprite.height = 64;
  const s = sprite.getContext('2d');
  s.fillStyle = '#ffcc00';
  s.beginPath(); s.arc(32, 32, 28, 0, Math.PI * 2); s.fill();
  function frame(score) {
    const f = moving ? score : 0;
    ctx.clearRect(0, 0, 1280, 720);
    for (let i = 0; i < 200; i++) {
      ctx.fillStyle = 'rgb(' + (i * 37 + f) % 256 + ', ' + (i * 91) % 256 + ', ' + (i * 53 + 2 * f) % 256 + ')';
      ctx.fillRect((i % 20) * 62 + 4 + f % 7, Math.floor(i / 20) * 60 + 10, 48, 40);
    }
    ctx.strokeStyle = '#ffffff';
    ctx.lineWidth = 3;
    for (let i = 0; i < 50; i++) {
      ctx.beginPath();
      ctx.arc((i % 10) * 120 + 60, Math.floor(i / 10) * 90 + 60, 20 + i % 15, 0, Math.PI * 2);
      ctx.stroke();
    }
    for (let i = 0; i < 20; i++) ctx.drawImage(sprite, 0, 0, 64, 64, i * 62 + f % 5, 600, 64, 64);
    const bar = ctx.createLinearGradient(0, 0, 1280, 0);
    bar.addColorStop(0, '#203040');
    bar.addColorStop(1, '#80a0c0');
    ctx.fillStyle = bar;
    ctx.fillRect(0, 680, 1280, 40);
    const textColours = ['#ffffff', '#ffd700', 'rgba(0,0,0,0.6)', '#7fff7f'];
    ctx.font = '16px sans-serif';
    for (let i = 0; i < 100; i++) {
      ctx.fillStyle = textColours[i % 4];
      ctx.fillText(i < 10 ? 'Score ' + (score * 100 + i) : 'Label ' + i + ': 12,345', (i % 5) * 250 + 20, Math.floor(i / 5) * 34 + 30);
    }
    ctx.getImageData(0, 0, 1, 1);
  }
  for (let f = 0; f < 30; f++) frame(f);
  const ms = [];
  for (let f = 0; f < 300; f++) {
    const start = performance.now();
    frame(f);
    ms.push(performance.now() - start);
  }
  ms.sort((a, b) => a - b);
  return { median: ms[150], best: ms[0] };
}

(async () => {
  const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox', '--disable-gpu'] });
  try {
    const page = await browser.newPage();
    for (const moving of [false, true]) {
      const { median, best } = await page.evaluate(drawFrames, moving);
      console.log('Chromium canvas HUD frame 1280x720, ' + (moving ? 'everything moves' : 'only the 10 scores change') +
                  ': ' + median.toFixed(2) + ' ms median, ' + best.toFixed(2) + ' ms best');
    }
  } finally {
    await browser.close();
  }
})().catch((e) => { console.error(e); process.exit(1); });
