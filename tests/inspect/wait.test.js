// --inspect-wait: the game's scripts run only once a debugger lets them.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { startPlayer, holdFreeRun, hangGuard } = require('./support/player.js');
const { attach, sleep } = require('./support/protocol.js');

test('the game waits for Runtime.runIfWaitingForDebugger', hangGuard, async (t) => {
  const player = startPlayer('ticker.js', { args: ['--inspect-wait=0'] });
  t.after(() => player.stop());
  // The announcement reaches a pipe while start-up waits.
  const port = await player.inspectorPort();
  await sleep(1500);
  assert.equal(player.out, `QZINSPECT ws://127.0.0.1:${port}/qzrt\n`);

  const client = await attach(port);
  t.after(() => client.close());
  await client.Runtime.enable();
  await client.Debugger.enable();
  // No script has run yet, so the breakpoint waits for its script.
  const breakpoint = await client.Debugger.setBreakpointByUrl({ urlRegex: 'ticker\\.js$', lineNumber: 5 });
  assert.deepEqual(breakpoint.locations, []);
  await sleep(500);
  assert.equal(player.out, `QZINSPECT ws://127.0.0.1:${port}/qzrt\n`);

  const paused = new Promise((resolve) => client.Debugger.paused(resolve));
  await client.Runtime.runIfWaitingForDebugger();
  const { callFrames } = await paused;
  assert.equal(callFrames[0].functionName, 'tick');
  const count = await client.Debugger.evaluateOnCallFrame({ callFrameId: callFrames[0].callFrameId, expression: 'count' });
  assert.equal(count.result.value, 0);
  assert.equal(player.out, `QZINSPECT ws://127.0.0.1:${port}/qzrt\n`);

  await client.Debugger.removeBreakpoint({ breakpointId: breakpoint.breakpointId });
  await client.Debugger.resume();
  await player.waitFor('[игра] first frame');
});

test('without a free port nothing is waited for', hangGuard, async (t) => {
  const ports = await holdFreeRun(20);
  t.after(() => ports.release());
  const player = startPlayer('ticker.js', { args: [`--inspect-wait=${ports.base}`] });
  t.after(() => player.stop());
  const started = Date.now();
  await player.waitFor('[игра] first frame');
  // A wait would last the player's whole limit of 60 s; start-up alone
  // takes seconds even on a loaded machine.
  assert.ok(Date.now() - started < 55000, `${Date.now() - started} ms`);
  assert.equal(player.err, `отладка: нет свободного порта ${ports.base}…${ports.base + 19}\n`);
  assert.ok(!player.out.includes('QZINSPECT'));
});
