// Compares the player's frames of the scenes in scenes.js with Chromium's
// WebGL frames of the same scenes. For each scene it writes a game script
// (scenes.js and a runner), runs the player on it with a 320 x 240 window and
// a screenshot, and compares the PNG with the reference from
// reference_shots.js. Prints one line per scene and "N passed, N failed";
// exits 1 when any scene is outside the tolerance.
// Usage: node tests/three/compare_shots.js PLAYER REF_DIR OUT_DIR [scene ...]
// Run it under Xvfb (xvfb-run -a -s '-screen 0 1280x1024x24').
'use strict';
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const { spawnSync } = require('child_process');

// Tolerance: the mean absolute difference over all channels, in 8-bit steps,
// and the share of pixels whose largest channel difference exceeds 48.
// Lines are drawn 1.5 pixels wide as quads (WebGL draws 1-pixel lines), and
// shadows are filtered differently, so edges may differ; areas may not.
const MAX_MEAN = 6;
const MAX_BAD_SHARE = 0.03;
const BAD_STEP = 48;

// Decodes an 8-bit, non-interlaced RGB or RGBA PNG into RGBA bytes.
function readPng(file) {
  const buf = fs.readFileSync(file);
  let pos = 8, width = 0, height = 0, colourType = 0;
  const idat = [];
  while (pos < buf.length) {
    const len = buf.readUInt32BE(pos), type = buf.toString('latin1', pos + 4, pos + 8);
    const data = buf.subarray(pos + 8, pos + 8 + len);
    if (type === 'IHDR') {
      width = data.readUInt32BE(0); height = data.readUInt32BE(4); colourType = data[9];
      if (data[8] !== 8 || data[12] !== 0 || (colourType !== 2 && colourType !== 6)) {
        throw new Error(`${file}: only 8-bit non-interlaced RGB or RGBA`);
      }
    } else if (type === 'IDAT') {
      idat.push(data);
    }
    pos += 12 + len;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const bpp = colourType === 6 ? 4 : 3, stride = width * bpp;
  const out = new Uint8Array(width * height * 4);
  let prev = new Uint8Array(stride), line = new Uint8Array(stride);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    const src = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let i = 0; i < stride; i++) {
      const a = i >= bpp ? line[i - bpp] : 0, b = prev[i], c = i >= bpp ? prev[i - bpp] : 0;
      let v = src[i];
      if (filter === 1) v += a;
      else if (filter === 2) v += b;
      else if (filter === 3) v += (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        v += (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
      }
      line[i] = v & 255;
    }
    for (let x = 0; x < width; x++) {
      const o = (y * width + x) * 4;
      out[o] = line[x * bpp]; out[o + 1] = line[x * bpp + 1]; out[o + 2] = line[x * bpp + 2];
      out[o + 3] = bpp === 4 ? line[x * bpp + 3] : 255;
    }
    [prev, line] = [line, prev];
  }
  return { width, height, data: out };
}

function compare(a, b) {
  if (a.width !== b.width || a.height !== b.height) {
    return { ok: false, text: `size ${a.width}x${a.height} vs ${b.width}x${b.height}` };
  }
  let sum = 0, bad = 0;
  const n = a.width * a.height;
  for (let i = 0; i < n; i++) {
    let worst = 0;
    for (let k = 0; k < 3; k++) {
      const d = Math.abs(a.data[i * 4 + k] - b.data[i * 4 + k]);
      sum += d;
      if (d > worst) worst = d;
    }
    if (worst > BAD_STEP) bad++;
  }
  const mean = sum / (n * 3), share = bad / n;
  return { ok: mean <= MAX_MEAN && share <= MAX_BAD_SHARE,
    text: `mean ${mean.toFixed(2)}, differing pixels ${(share * 100).toFixed(2)}%` };
}

// The player's game for one scene: scenes.js, then a runner that draws it.
function sceneGame(name) {
  return fs.readFileSync(path.join(__dirname, 'scenes.js'), 'utf8') + `
(function () {
  const renderer = new THREE.WebGLRenderer({ antialias: true });
  renderer.setSize(window.innerWidth, window.innerHeight);
  document.body.appendChild(renderer.domElement);
  const built = __qzScenes[${JSON.stringify(name)}]();
  if (built.setup) built.setup(renderer);
  renderer.setAnimationLoop(function () { renderer.render(built.scene, built.camera); });
})();
`;
}

function main() {
  const [player, refDir, outDir, ...only] = process.argv.slice(2);
  if (!player || !refDir || !outDir) {
    console.error('usage: compare_shots.js PLAYER REF_DIR OUT_DIR [scene ...]');
    process.exit(2);
  }
  fs.mkdirSync(outDir, { recursive: true });
  const names = only.length ? only : fs.readdirSync(refDir)
    .filter((f) => f.endsWith('.png') && f !== 'game.png').map((f) => f.slice(0, -4)).sort();
  let passed = 0, failed = 0;
  for (const name of names) {
    const game = path.join(outDir, `scene_${name}.js`), shot = path.join(outDir, `${name}.png`);
    fs.writeFileSync(game, sceneGame(name));
    fs.rmSync(shot, { force: true });
    const run = spawnSync(player, [game, '--rect=0,0,320,240'], {
      env: Object.assign({}, process.env, { QZ_SHOT: shot }), encoding: 'utf8', timeout: 60000 });
    let verdict;
    if (!fs.existsSync(shot)) {
      verdict = { ok: false, text: `no screenshot (exit ${run.status}) ${(run.stderr || '').trim().split('\n').pop()}` };
    } else {
      verdict = compare(readPng(shot), readPng(path.join(refDir, `${name}.png`)));
    }
    console.log(`${verdict.ok ? 'ok  ' : 'FAIL'} ${name}: ${verdict.text}`);
    if (verdict.ok) passed++; else failed++;
  }
  console.log(`${passed} passed, ${failed} failed`);
  process.exit(failed ? 1 : 0);
}

if (require.main === module) main();
module.exports = { readPng, compare };
