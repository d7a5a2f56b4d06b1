#!/usr/bin/env node
// Writes the reference renders of reference_cases.js: for each case, the
// command batches and buffers that audio.js sends for the graph (run here
// under node with a recording QZN), and the left channel that headless
// Chromium's OfflineAudioContext renders for the same graph, as raw
// little-endian float32. Run it by hand when the cases change:
//   node tests/audio/make_references.js
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');
const vm = require('vm');
const { spawn } = require('child_process');

const here = __dirname;
const root = path.resolve(here, '..', '..');
const outDir = path.join(here, 'reference');
const { cases, helpers, sampleRate, frames } = require('./reference_cases.js');
const audioJs = fs.readFileSync(path.join(root, 'js', 'audio.js'), 'utf8');
const helperSource = helpers.map((f) => f.toString()).join('\n');

// What audio.js hands to the natives for one case.
function recordCommands(testCase) {
  const batches = [];
  const buffers = [];
  const QZN = {
    audioRate: () => sampleRate,
    audioTime: () => 0,
    audio: (text) => batches.push(JSON.parse(text)),
    audioBuf: (id, rate, first, second) => {
      // Channels as base64 of their little-endian float32 samples.
      const channels = [first, second].filter((c) => c && c.length > 0)
        .map((c) => Buffer.from(new Float32Array(c).buffer).toString('base64'));
      buffers.push({ id, rate, channels });
    },
    audioEnded: () => [],
  };
  const sandbox = vm.createContext({ QZN, console });
  vm.runInContext(audioJs, sandbox);
  vm.runInContext(`${helperSource}\n(${testCase.build.toString()})(new AudioContext()); __flushAudio();`, sandbox);
  return { batches, buffers };
}

// The script that renders every case in Chromium and answers a JSON text of
// base64 float32 left channels by case name.
function renderScript() {
  return `(async () => {
${helperSource}
const builds = [${cases.map((c) => `[${JSON.stringify(c.name)}, ${c.build.toString()}]`).join(',\n')}];
function base64(floats) {
  const bytes = new Uint8Array(floats.buffer);
  let text = '';
  for (let i = 0; i < bytes.length; i++) text += String.fromCharCode(bytes[i]);
  return btoa(text);
}
const out = {};
for (const [name, build] of builds) {
  const ctx = new OfflineAudioContext(2, ${frames}, ${sampleRate});
  build(ctx);
  const rendered = await ctx.startRendering();
  out[name] = base64(rendered.getChannelData(0));
}
return JSON.stringify(out);
})()`;
}

// Runs the script in a blank page of headless Chromium, driven over the
// DevTools protocol on a pipe (messages end with a NUL byte).
function chromiumRenders() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'qz-audio-ref-'));
  const browser = spawn('chromium', [
    '--headless=new', '--no-sandbox', '--disable-gpu', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--no-first-run', '--remote-debugging-pipe',
    `--user-data-dir=${dir}`, 'about:blank',
  ], { stdio: ['ignore', 'ignore', 'ignore', 'pipe', 'pipe'] });
  const toBrowser = browser.stdio[3];
  const fromBrowser = browser.stdio[4];
  let nextId = 1;
  const waiting = new Map();
  let pending = Buffer.alloc(0);
  fromBrowser.on('data', (chunk) => {
    pending = Buffer.concat([pending, chunk]);
    let end;
    while ((end = pending.indexOf(0)) >= 0) {
      const message = JSON.parse(pending.subarray(0, end).toString('utf8'));
      pending = pending.subarray(end + 1);
      if (message.id && waiting.has(message.id)) {
        waiting.get(message.id)(message);
        waiting.delete(message.id);
      }
    }
  });
  const send = (method, params = {}, sessionId) => new Promise((resolve, reject) => {
    const id = nextId++;
    waiting.set(id, (message) => (message.error ? reject(new Error(message.error.message)) : resolve(message.result)));
    toBrowser.write(JSON.stringify({ id, method, params, sessionId }) + '\0');
  });
  const exited = new Promise((resolve) => browser.on('exit', resolve));
  const finish = async () => {
    browser.kill();
    await exited;
    fs.rmSync(dir, { recursive: true, force: true, maxRetries: 5 });
  };
  return (async () => {
    try {
      const { targetId } = await send('Target.createTarget', { url: 'about:blank' });
      const { sessionId } = await send('Target.attachToTarget', { targetId, flatten: true });
      const result = await send('Runtime.evaluate',
        { expression: renderScript(), awaitPromise: true, returnByValue: true }, sessionId);
      if (result.exceptionDetails) throw new Error(JSON.stringify(result.exceptionDetails));
      return JSON.parse(result.result.value);
    } finally {
      await finish();
    }
  })();
}

async function main() {
  fs.mkdirSync(outDir, { recursive: true });
  const renders = await chromiumRenders();
  for (const testCase of cases) {
    const recorded = recordCommands(testCase);
    const description = { rate: sampleRate, frames, lead: testCase.lead || 0, ...recorded };
    fs.writeFileSync(path.join(outDir, `${testCase.name}.json`), JSON.stringify(description) + '\n');
    fs.writeFileSync(path.join(outDir, `${testCase.name}.f32`), Buffer.from(renders[testCase.name], 'base64'));
    console.log(`${testCase.name}: ${recorded.batches.length} batch, ${recorded.buffers.length} buffers`);
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
