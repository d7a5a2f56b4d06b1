// Draws the cases of cases.js in headless Chromium's software canvas (no
// GPU), and those of fade_cases.js in its accelerated canvas (on
// SwiftShader), and writes reference/<case>.png, the pixels
// canvas_compare_test.cpp compares the player's with. Run by hand when a
// case changes:
//   node tests/canvas_compare/make_references.js [case ...]
// Needs npm playwright-core in build/node/chromium
// (tests/three/reference_shots.sh installs it).
'use strict';
const fs = require('fs');
const path = require('path');

const root = path.resolve(__dirname, '..', '..');
const { chromium } = require(path.join(root, 'build', 'node', 'chromium', 'node_modules', 'playwright-core'));

const software = ['--disable-gpu', '--disable-accelerated-2d-canvas'];
const accelerated = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader'];

// The cases drawn with the browser's flags: the accelerated cases, or all
// others; only those named when names are given.
async function drawCases(flags, acceleratedOnes, names) {
  const browser = await chromium.launch({
    executablePath: '/usr/bin/chromium',
    args: [...(process.getuid() === 0 ? ['--no-sandbox'] : []), ...flags, '--disable-background-networking',
      '--disable-component-update', '--disable-sync', '--no-first-run'],
  });
  try {
    const page = await browser.newPage();
    page.on('pageerror', (e) => console.error('page error:', e.message));
    await page.setContent('<html><body></body></html>');
    await page.addScriptTag({ path: path.join(__dirname, 'cases.js') });
    await page.addScriptTag({ path: path.join(__dirname, 'fade_cases.js') });
    return await page.evaluate(([names, acceleratedOnes]) => {
      const out = {};
      for (const [name, c] of Object.entries(__canvasCases)) {
        if (names.length && !names.includes(name)) continue;
        if (__acceleratedCases.includes(name) !== acceleratedOnes) continue;
        const canvas = document.createElement('canvas');
        canvas.width = c.width;
        canvas.height = c.height;
        c.draw(canvas.getContext('2d'));
        out[name] = canvas.toDataURL('image/png');
      }
      return out;
    }, [names, acceleratedOnes]);
  } finally {
    await browser.close();
  }
}

(async () => {
  const wanted = process.argv.slice(2);
  const shots = { ...(await drawCases(software, false, wanted)), ...(await drawCases(accelerated, true, wanted)) };
  for (const [name, url] of Object.entries(shots)) {
    const file = path.join(__dirname, 'reference', name + '.png');
    fs.writeFileSync(file, Buffer.from(url.split(',')[1], 'base64'));
    console.log('wrote ' + path.relative(process.cwd(), file));
  }
})().catch((e) => { console.error(e); process.exit(1); });
