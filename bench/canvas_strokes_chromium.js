// The frames of bench/games/canvas_strokes.js in headless Chromium's
// software canvas (no GPU), for canvas_strokes_bench: per scene, the game's
// frame function followed by a one-pixel getImageData (which makes Chromium
// rasterize the frame), in milliseconds, the mean of 300 frames after 30,
// timed two ways: inside requestAnimationFrame, one frame every 1/60 s as a
// game runs, and back to back in a loop. Not part of the benchmark run
// (Chromium is not installed by the set-up); run it in turns with the
// benchmark:
//   node bench/canvas_strokes_chromium.js
// Needs npm playwright-core in build/node/chromium
// (tests/three/reference_shots.sh installs it).
'use strict';
const fs = require('fs');
const path = require('path');

const root = path.resolve(__dirname, '..');
const { chromium } = require(path.join(root, 'build', 'node', 'chromium', 'node_modules', 'playwright-core'));
const game = fs.readFileSync(path.join(__dirname, 'games', 'canvas_strokes.js'), 'utf8');
const names = ['200 dashed lines', 'a 64-point dashed polyline', '50 dashed circles', 'a solid 1,000-point polyline'];

// Milliseconds per frame, [in animation frames, back to back].
function timeFrames() {
  const ctx = document.querySelector('canvas').getContext('2d');
  const warm = 30, counted = 300;
  const mean = (ms) => ms.reduce((a, b) => a + b, 0) / ms.length;
  function timed(ms) {
    const start = performance.now();
    frame();
    ctx.getImageData(0, 0, 1, 1);
    ms.push(performance.now() - start);
  }
  return new Promise((resolve) => {
    const paced = [];
    let n = 0;
    function tick() {
      if (n++ < warm) {
        frame();
        ctx.getImageData(0, 0, 1, 1);
      } else {
        timed(paced);
      }
      if (paced.length < counted) {
        requestAnimationFrame(tick);
        return;
      }
      const looped = [];
      for (let f = 0; f < warm; f++) { frame(); ctx.getImageData(0, 0, 1, 1); }
      while (looped.length < counted) timed(looped);
      resolve([mean(paced), mean(looped)]);
    }
    requestAnimationFrame(tick);
  });
}

(async () => {
  const browser = await chromium.launch({
    executablePath: '/usr/bin/chromium',
    args: (process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [])
      .concat(['--disable-gpu', '--disable-accelerated-2d-canvas']),
  });
  try {
    for (let scene = 0; scene < names.length; scene++) {
      const page = await browser.newPage();
      await page.setContent('<!doctype html><html><body><script>window.__QZ_SETTINGS = {scene: ' + scene +
        '};</script><script>' + game + '</script></body></html>');
      const [paced, looped] = await page.evaluate(timeFrames);
      console.log('Chromium ' + names[scene] + ': ' + paced.toFixed(2) + ' ms in animation frames, ' +
        looped.toFixed(2) + ' ms back to back');
      await page.close();
    }
  } finally {
    await browser.close();
  }
})().catch((e) => { console.error(e); process.exit(1); });
