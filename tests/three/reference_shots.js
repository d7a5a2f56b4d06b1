// Draws the scenes of scenes.js with three.js's own WebGL renderer in
// headless Chromium (SwiftShader) and writes one PNG per scene: the
// reference frames in tests/three/reference that the player's screenshots
// are compared with (scene_shots_test.cpp). The scene name "game" draws the
// default game at game time 0, to look at beside the player's frame.
// Usage: node tests/three/reference_shots.js OUT_DIR [scene ...]
// Needs npm playwright-core in build/node/chromium (tests/three/reference_shots.sh).
'use strict';
const fs = require('fs');
const path = require('path');

const root = path.resolve(__dirname, '..', '..');
const { chromium } = require(path.join(root, 'build', 'node', 'chromium', 'node_modules', 'playwright-core'));
const bundle = path.join(root, 'lib', 'velmar', 'three-0.186.1-fx.js');

const WIDTH = 320, HEIGHT = 240;
const GAME_TIME_MS = 0;

async function shootScene(page, name) {
  await page.setViewportSize({ width: WIDTH, height: HEIGHT });
  await page.setContent('<html><body style="margin:0"><canvas id="c" width="320" height="240"></canvas></body></html>');
  await page.addScriptTag({ path: bundle });
  await page.addScriptTag({ path: path.join(__dirname, 'scenes.js') });
  return page.evaluate(([sceneName, w, h]) => {
    const canvas = document.getElementById('c');
    const renderer = new THREE.WebGLRenderer({ canvas, antialias: true, preserveDrawingBuffer: true });
    renderer.setPixelRatio(1);
    renderer.setSize(w, h, false);
    const built = __qzScenes[sceneName]();
    if (built.setup) built.setup(renderer);
    if (built.compose) built.compose(renderer).render();
    else renderer.render(built.scene, built.camera);
    return canvas.toDataURL('image/png');
  }, [name, WIDTH, HEIGHT]);
}

// The default game at a fixed game time, as the player's screenshot frame
// without QZ_SHOT_AT sees it: animation frames get that time.
async function shootGame(page) {
  await page.setViewportSize({ width: 640, height: 360 });
  await page.setContent('<html><body style="margin:0"></body></html>');
  await page.evaluate((t) => {
    window.requestAnimationFrame = (f) => { if (!window.__shot) { window.__shot = true; setTimeout(() => f(t), 0); } return 1; };
  }, GAME_TIME_MS);
  await page.addScriptTag({ path: bundle });
  await page.addScriptTag({ path: path.join(root, 'game', 'three_bench.js') });
  await page.waitForTimeout(1000);
  // The game's renderer keeps no drawing buffer: take the page's pixels.
  const png = await page.screenshot({ type: 'png' });
  return 'data:image/png;base64,' + png.toString('base64');
}

async function main() {
  const out = process.argv[2];
  if (!out) { console.error('usage: reference_shots.js OUT_DIR [scene ...]'); process.exit(2); }
  fs.mkdirSync(out, { recursive: true });
  const vm = require('vm');
  const sandbox = { THREE: {} };
  vm.runInNewContext(fs.readFileSync(path.join(__dirname, 'scenes.js'), 'utf8'), Object.assign(sandbox, { globalThis: sandbox }));
  const names = process.argv.length > 3 ? process.argv.slice(3) : Object.keys(sandbox.__qzScenes);
  const browser = await chromium.launch({
    executablePath: '/usr/bin/chromium',
    args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--disable-background-networking',
      '--disable-component-update', '--disable-sync', '--no-first-run'],
  });
  try {
    const page = await browser.newPage();
    page.on('pageerror', (e) => console.error('page error:', e.message));
    for (const name of names) {
      const url = name === 'game' ? await shootGame(page) : await shootScene(page, name);
      const file = path.join(out, name + '.png');
      fs.writeFileSync(file, Buffer.from(url.split(',')[1], 'base64'));
      console.log(file);
    }
  } finally {
    await browser.close();
  }
}

main().catch((e) => { console.error(e); process.exit(1); });
