// A CPU profile taken through the inspector, as DevTools takes one: the
// profiler samples at the interval asked, between frames too, where the
// main thread waits for the next frame and the samples are idle; and the
// game's busy function gets about the time it really took (DevTools lets
// each sample last until the next).
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { startPlayer, hangGuard } = require('./support/player.js');
const { attach, sleep } = require('./support/protocol.js');

const intervalUs = 1000;
const recordMs = 3000;

async function busyMs(client) {
  return (await client.Runtime.evaluate({ expression: 'busyMs' })).result.value;
}

// Per function name, the samples whose stack holds it and their
// milliseconds, each sample lasting until the next (a function's total
// time, with what it calls, as DevTools shows it).
function timeByFunction(profile) {
  const nodes = new Map(profile.nodes.map((node) => [node.id, node]));
  const parents = new Map();
  for (const node of profile.nodes) for (const child of node.children || []) parents.set(child, node.id);
  const time = new Map();
  const count = new Map();
  for (let i = 0; i < profile.samples.length; ++i) {
    const lasts = i + 1 < profile.timeDeltas.length ? profile.timeDeltas[i + 1] / 1000 : 0;
    const names = new Set();
    for (let id = profile.samples[i]; id !== undefined; id = parents.get(id)) names.add(nodes.get(id).callFrame.functionName);
    for (const name of names) {
      time.set(name, (time.get(name) || 0) + lasts);
      count.set(name, (count.get(name) || 0) + 1);
    }
  }
  return { time, count };
}

test('a CPU profile samples the whole run at the interval asked', hangGuard, async (t) => {
  const player = startPlayer('busy.js');
  t.after(() => player.stop());
  const port = await player.inspectorPort();
  await player.waitFor('[игра] first frame');
  const client = await attach(port);
  t.after(() => client.close());

  await client.Profiler.enable();
  await client.Profiler.setSamplingInterval({ interval: intervalUs });
  const busyBefore = await busyMs(client);
  await client.Profiler.start();
  await sleep(recordMs);
  const { profile } = await client.Profiler.stop();
  const busyReally = (await busyMs(client)) - busyBefore;

  const spanMs = (profile.endTime - profile.startTime) / 1000;
  const { time, count } = timeByFunction(profile);
  const summary = JSON.stringify({ spanMs, samples: profile.samples.length, busyReally,
    time: Object.fromEntries(time), count: Object.fromEntries(count) });
  // Before, only frames were sampled: 30 to 90 samples in 3 s, none idle,
  // and busy() lasted from one frame's sample to the next (about 900 ms).
  assert.ok(profile.samples.length >= 0.4 * spanMs * 1000 / intervalUs, summary);
  assert.ok((count.get('(idle)') || 0) >= 0.5 * profile.samples.length, summary);
  const busyProfiled = time.get('busy') || 0;
  assert.ok(busyProfiled <= 2.5 * busyReally, summary);
  // Near its real time where the kernel takes a short slice for the
  // sampling thread (0.65-0.77 of it measured); about 0.15 where it does not.
  assert.ok(busyProfiled >= 0.1 * busyReally, summary);
});
