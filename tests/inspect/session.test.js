// A DevTools-protocol client attached to a running game: evaluation, the
// game's console, breakpoints, pausing and resuming.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { startPlayer, hangGuard } = require('./support/player.js');
const { attach, sleep } = require('./support/protocol.js');

// tick()'s first line in games/ticker.js, counted from 0.
const tickLine = 5;

// Stops at tick() once and answers the pause and the game's frame count.
async function pauseInTick(client, url) {
  // Listening first: the pause may come in the same packet as the answer.
  const pausing = new Promise((resolve) => client.Debugger.paused(resolve));
  const breakpoint = await client.Debugger.setBreakpointByUrl({ url, lineNumber: tickLine });
  assert.equal(breakpoint.locations.length, 1);
  const paused = await pausing;
  await client.Debugger.removeBreakpoint({ breakpointId: breakpoint.breakpointId });
  const frame = paused.callFrames[0];
  const count = await client.Debugger.evaluateOnCallFrame({ callFrameId: frame.callFrameId, expression: 'count' });
  return { paused, frame, count: count.result.value };
}

function nextFrameLine(count) {
  return `[игра] frame ${Math.ceil((count + 1) / 30) * 30}\n`;
}

test('a client attaches to a running game', hangGuard, async (t) => {
  const player = startPlayer('ticker.js');
  t.after(() => player.stop());
  const port = await player.inspectorPort();
  await player.waitFor('[игра] first frame');
  const client = await attach(port);
  t.after(() => client.close());

  const scripts = [];
  const consoleCalls = [];
  let frameLogged;
  const frameCall = new Promise((resolve) => { frameLogged = resolve; });
  client.Debugger.scriptParsed((script) => scripts.push(script));
  client.Runtime.consoleAPICalled((call) => {
    consoleCalls.push(call);
    if (call.args[0].value === 'frame') frameLogged(call);
  });
  await client.Runtime.enable();
  await client.Debugger.enable();

  await t.test('evaluates in the game', async () => {
    assert.deepEqual(await client.Runtime.evaluate({ expression: '1+2' }),
      { result: { type: 'number', value: 3, description: '3' } });
    const text = await client.Runtime.evaluate({ expression: '"кубы " + typeof frames + " \\u{1F600}"' });
    assert.equal(text.result.value, 'кубы number \u{1F600}');
  });

  await t.test("sees the game's console.log", async () => {
    const call = await frameCall;
    assert.equal(call.type, 'log');
    assert.equal(call.args[1].type, 'number');
    assert.ok(consoleCalls.some((c) => c.args[0].value === 'first frame'));
  });

  await t.test('stops at a breakpoint set by the URL of the parsed script', async () => {
    const game = scripts.find((s) => s.url.endsWith('/tests/inspect/games/ticker.js'));
    assert.ok(game, scripts.map((s) => s.url).join('\n'));
    const { paused, frame, count } = await pauseInTick(client, game.url);
    assert.equal(frame.functionName, 'tick');
    assert.equal(frame.location.scriptId, game.scriptId);
    assert.equal(frame.location.lineNumber, tickLine);
    assert.equal(paused.callFrames[1].functionName, 'frame');

    // The game stands still while paused.
    await sleep(1000);
    const again = await client.Debugger.evaluateOnCallFrame({ callFrameId: frame.callFrameId, expression: 'frames' });
    assert.equal(again.result.value, count);

    const resumed = new Promise((resolve) => client.Debugger.resumed(resolve));
    await client.Debugger.resume();
    await resumed;
    await player.waitFor(nextFrameLine(count));
  });

  await t.test("the front end's pause button stops the running game", async () => {
    const paused = new Promise((resolve) => client.Debugger.paused(resolve));
    await client.Debugger.pause();
    const { callFrames } = await paused;
    // Stopped in the player's scripts (their frames name them by id).
    const parsed = new Map(scripts.map((script) => [script.scriptId, script.url]));
    assert.ok(callFrames.length > 0);
    for (const frame of callFrames) assert.match(parsed.get(frame.location.scriptId), /^qzrt:\/\/\//);
    const resumed = new Promise((resolve) => client.Debugger.resumed(resolve));
    await client.Debugger.resume();
    await resumed;
  });

  await t.test('the player ends normally with a client attached', async () => {
    assert.deepEqual(await player.stop(), { code: 0, signal: null });
  });
});

test('disconnecting while paused lets the game go on', hangGuard, async (t) => {
  const player = startPlayer('ticker.js');
  t.after(() => player.stop());
  const port = await player.inspectorPort();
  const client = await attach(port);
  let url;
  client.Debugger.scriptParsed((script) => { if (script.url.endsWith('ticker.js')) url = script.url; });
  await client.Debugger.enable();
  assert.ok(url);
  const { count } = await pauseInTick(client, url);
  await client.close();
  await player.waitFor(nextFrameLine(count));
  const exit = await player.stop();
  assert.deepEqual(exit, { code: 0, signal: null });
});

// More lines than the player keeps waiting for the game (4,096); the game
// logs the last one kept and the first one past them.
const flood = Array.from({ length: 4200 }, (_, i) => JSON.stringify({ n: i, log: i === 4095 || i === 4096 }) + '\n')
  .join('');
const bridged = { args: ['--inspect=0', '--bridge'], input: true };

test('a stop signal or the host\'s QZEXIT ends a run held paused', hangGuard, async (t) => {
  const cases = [
    { name: 'SIGTERM', options: {}, stop: (player) => player.child.kill('SIGTERM') },
    { name: 'QZEXIT', options: bridged, stop: (player) => player.child.stdin.write('QZEXIT\n') },
    // Also when more lines wait than are kept: those past the bound are
    // dropped, and said so.
    { name: 'QZEXIT after 4,200 lines', options: bridged, dropped: 104,
      stop: (player) => player.child.stdin.write(`${flood}QZEXIT\n`) },
    { name: 'the end of input after 4,200 lines', options: bridged, dropped: 104,
      stop: (player) => player.child.stdin.end(flood) },
  ];
  for (const c of cases) {
    await t.test(c.name, async (tt) => {
      const player = startPlayer('ticker.js', c.options);
      tt.after(() => player.stop());
      const port = await player.inspectorPort();
      const client = await attach(port);
      tt.after(() => client.close().catch(() => {}));
      const paused = new Promise((resolve) => client.Debugger.paused(resolve));
      await client.Debugger.enable();
      await client.Debugger.pause();
      await paused;
      c.stop(player);
      // The client stays attached; the run ends as after closing the window.
      assert.deepEqual(await player.exited, { code: 0, signal: null });
      if (c.dropped) {
        // Those kept reach the game before it ends, and no other.
        assert.ok(player.out.includes('[игра] message 4095\n'), player.out);
        assert.ok(!player.out.includes('[игра] message 4096\n'), player.out);
        assert.ok(player.err.includes(`пропущено строк: ${c.dropped}\n`), player.err);
      }
    });
  }
});
