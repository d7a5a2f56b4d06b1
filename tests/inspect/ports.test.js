// The inspector's port: the first free one of twenty from the given port.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { startPlayer, holdFreeRun, hangGuard } = require('./support/player.js');

test('a taken port is skipped for the next free one', hangGuard, async (t) => {
  const run = await holdFreeRun(3);
  t.after(() => run.release());
  // The base and the one after it stay taken; the third is let go.
  await run.releasePort(run.base + 2);
  const player = startPlayer('ticker.js', { args: [`--inspect=${run.base}`] });
  t.after(() => player.stop());
  assert.equal(await player.inspectorPort(), run.base + 2);
  await player.waitFor('[игра] first frame');
  assert.equal(player.err, '');
});

test('with all twenty ports taken the game runs without an inspector', hangGuard, async (t) => {
  const run = await holdFreeRun(20);
  t.after(() => run.release());
  const player = startPlayer('ticker.js', { args: [`--inspect=${run.base}`] });
  t.after(() => player.stop());
  await player.waitFor('[игра] first frame');
  assert.equal(player.err, `отладка: нет свободного порта ${run.base}…${run.base + 19}\n`);
  assert.ok(!player.out.includes('QZINSPECT'), player.out);
  const exit = await player.stop();
  assert.deepEqual(exit, { code: 0, signal: null });
});
