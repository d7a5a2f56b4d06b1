// The automation graph of audio_render_bench.cpp rendered by headless Chromium's
// OfflineAudioContext, for comparison: the real-time factor of each 10 s
// block (timed between suspensions of the render) and of the whole 60 s.
// Not part of the benchmark run (Chromium is not installed by the set-up):
//   node bench/audio_voices_chromium.js
// Needs npm playwright-core in build/node/chromium
// (tests/three/reference_shots.sh installs it).
'use strict';
const path = require('path');

const root = path.resolve(__dirname, '..');
const { chromium } = require(path.join(root, 'build', 'node', 'chromium', 'node_modules', 'playwright-core'));

async function renderVoices() {
  const rate = 48000, seconds = 60, block = 10, voices = 64;
  const context = new OfflineAudioContext(2, rate * seconds, rate);
  for (let i = 0; i < voices; i++) {
    const osc = context.createOscillator();
    osc.type = i % 2 === 0 ? 'sine' : 'square';
    osc.frequency.value = 110 * Math.pow(2, (i % 24) / 12);
    const filter = context.createBiquadFilter();
    filter.Q.value = 1;
    filter.frequency.value = 800;
    for (let ramp = 1; ramp * 5 <= seconds; ramp++) {
      filter.frequency.linearRampToValueAtTime((ramp + i) % 2 === 0 ? 600 : 4000, ramp * 5);
    }
    const gain = context.createGain();
    gain.gain.value = 0;
    for (let at = (i % 16) * 0.125; at < seconds; at += 2) {
      gain.gain.setTargetAtTime(0.008, at, 0.05);
      gain.gain.setTargetAtTime(0, at + 1, 0.25);
    }
    const pan = context.createStereoPanner();
    pan.pan.value = -1 + (2 * i) / (voices - 1);
    osc.connect(filter).connect(gain).connect(pan).connect(context.destination);
    osc.start(0);
  }
  const marks = [];
  let last = 0;
  for (let t = block; t < seconds; t += block) {
    context.suspend(t).then(() => {
      const now = performance.now();
      marks.push(now - last);
      last = now;
      context.resume();
    });
  }
  last = performance.now();
  const start = last;
  await context.startRendering();
  const end = performance.now();
  marks.push(end - last);
  return { blocks: marks.map((ms) => block / (ms / 1000)), whole: seconds / ((end - start) / 1000) };
}

(async () => {
  const browser = await chromium.launch({
    executablePath: '/usr/bin/chromium',
    args: ['--headless=new', '--no-sandbox', '--disable-gpu', '--disable-background-networking',
      '--disable-component-update', '--disable-sync', '--no-first-run'],
  });
  const page = await browser.newPage();
  const result = await page.evaluate(renderVoices);
  await browser.close();
  console.log('Chromium ' + 'OfflineAudioContext, 64 voices, 60 s at 48000 Hz, stereo');
  result.blocks.forEach((factor, i) => console.log(`  ${i * 10}-${(i + 1) * 10} s: real-time factor ${factor.toFixed(2)}`));
  console.log(`whole 60 s: real-time factor ${result.whole.toFixed(2)}`);
})();
