// Pausing on uncaught exceptions: an exception that the game does not catch
// stops the game where it was thrown, in a listener, a timer or the frame,
// and the front end hears of it; after the resume the run goes on (or ends)
// as without a debugger.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { startPlayer, hangGuard } = require('./support/player.js');
const { attach } = require('./support/protocol.js');

const cases = [
  { where: 'listener', functionName: 'onMessage' },
  { where: 'timer', functionName: 'inTimer' },
  { where: 'frame', functionName: 'frame' },
];

test('an exception the game does not catch pauses a debugger that asks for it', hangGuard, async (t) => {
  for (const c of cases) {
    await t.test(`thrown in a ${c.where}`, async (tt) => {
      const player = startPlayer('thrower.js', { args: ['--inspect=0', '--bridge'], input: true });
      tt.after(() => player.stop());
      const port = await player.inspectorPort();
      await player.waitFor('[игра] first frame');
      const client = await attach(port);
      tt.after(() => client.close().catch(() => {}));
      const scripts = new Map();
      client.Debugger.scriptParsed(({ scriptId, url }) => scripts.set(scriptId, url));
      const thrown = [];
      client.Runtime.exceptionThrown(({ exceptionDetails }) => thrown.push(exceptionDetails));
      await client.Runtime.enable();
      await client.Debugger.enable();
      await client.Debugger.setPauseOnExceptions({ state: 'uncaught' });

      const pausing = new Promise((resolve) => client.Debugger.paused(resolve));
      player.child.stdin.write(`${JSON.stringify({ throwIn: c.where })}\n`);
      const paused = await pausing;
      const message = `Error: thrown in a ${c.where}`;
      assert.equal(paused.reason, 'exception');
      assert.equal(paused.data.uncaught, true);
      assert.equal(paused.data.description.split('\n')[0], message);
      assert.equal(paused.callFrames[0].functionName, c.functionName);
      assert.match(scripts.get(paused.callFrames[0].location.scriptId), /\/tests\/inspect\/games\/thrower\.js$/);
      // The error is reported only once the debugger lets the game go.
      assert.ok(!player.out.includes('thrown in'), player.out);
      assert.ok(!player.err.includes('thrown in'), player.err);

      // The run may end before the answer to the resume leaves.
      const resumed = client.Debugger.resume().catch(() => {});
      if (c.where === 'frame') {
        assert.deepEqual(await player.exited, { code: 2, signal: null });
        assert.equal(player.err, `ошибка игры: ${message} (frame:29)\n`);
        return;
      }
      await resumed;
      const wentOn = await player.waitFor('[игра] went on');
      // The error line and its stack, as without a debugger.
      const reported = new RegExp(`\\[игра\\] error: ${message}\n\\[игра\\]     at (\\w+\\.)?${c.functionName} \\(`)
        .exec(player.out);
      assert.ok(reported && reported.index < wentOn, player.out);
      // The front end heard of it before the game went on: anything sent
      // before "went on" arrives before the answer to a request sent after.
      await client.Runtime.evaluate({ expression: 'frames' });
      assert.equal(thrown.length, 1, JSON.stringify(thrown));
      assert.equal(thrown[0].text, 'Uncaught');
      assert.equal(thrown[0].exception.description.split('\n')[0], message);
      assert.equal(thrown[0].stackTrace.callFrames[0].functionName, c.functionName);
      assert.equal(player.err, '');
    });
  }
});

test('an uncaught exception at start pauses a debugger that waited for the game', hangGuard, async (t) => {
  const player = startPlayer('thrower.js', { args: ['--inspect-wait=0'], env: { QZ_SETTINGS: '{"throwAtStart":1}' } });
  t.after(() => player.stop());
  const client = await attach(await player.inspectorPort());
  t.after(() => client.close().catch(() => {}));
  await client.Debugger.enable();
  await client.Debugger.setPauseOnExceptions({ state: 'uncaught' });
  const pausing = new Promise((resolve) => client.Debugger.paused(resolve));
  await client.Runtime.runIfWaitingForDebugger();
  const paused = await pausing;
  assert.equal(paused.reason, 'exception');
  assert.equal(paused.data.description.split('\n')[0], 'Error: thrown at start');
  assert.equal(paused.callFrames.length, 1);
  assert.equal(player.err, '');
  client.Debugger.resume().catch(() => {});  // the run may end before the answer leaves
  assert.deepEqual(await player.exited, { code: 2, signal: null });
  assert.match(player.err, /^ошибка игры: Error: thrown at start \(\S*\/tests\/inspect\/games\/thrower\.js:35\)\n$/);
});

// The exceptions that end the run (at start and in a frame): the client
// hears of each before the player exits, whether it pauses on it or not,
// also behind 8 MiB of console calls that it has still to read. Lines of
// games/thrower.js counted from 0.
const endingCases = [
  { where: 'start', message: 'Error: thrown at start', line: 34, functionName: '' },
  { where: 'frame', message: 'Error: thrown in a frame', line: 28, functionName: 'frame' },
];
const chatter = 8 * 1024;

test('an exception that ends the run reaches the client before the run ends', hangGuard, async (t) => {
  for (const c of endingCases) {
    for (const pause of ['uncaught', 'none']) {
      await t.test(`thrown ${c.where === 'start' ? 'at start' : 'in a frame'}, pausing on ${pause}`, async (tt) => {
        const player = c.where === 'start'
          ? startPlayer('thrower.js', {
            args: ['--inspect-wait=0'], env: { QZ_SETTINGS: JSON.stringify({ throwAtStart: 1, chatter }) } })
          : startPlayer('thrower.js', { args: ['--inspect=0', '--bridge'], input: true });
        tt.after(() => player.stop());
        const port = await player.inspectorPort();
        if (c.where === 'frame') await player.waitFor('[игра] first frame');
        const client = await attach(port);
        tt.after(() => client.close().catch(() => {}));
        // Everything the player sent has arrived once its connection is closed.
        const disconnected = new Promise((resolve) => client.on('disconnect', resolve));
        const contexts = [];
        client.Runtime.executionContextCreated(({ context }) => contexts.push(context));
        const thrown = [];
        client.Runtime.exceptionThrown(({ exceptionDetails }) => thrown.push(exceptionDetails));
        let debugCalls = 0;
        client.Runtime.consoleAPICalled(({ type }) => { if (type === 'debug') debugCalls++; });
        client.Debugger.paused(() => client.Debugger.resume().catch(() => {}));
        await client.Runtime.enable();
        await client.Debugger.enable();
        await client.Debugger.setPauseOnExceptions({ state: pause });

        if (c.where === 'start') client.Runtime.runIfWaitingForDebugger().catch(() => {});
        else player.child.stdin.write(`${JSON.stringify({ throwIn: 'frame', chatter })}\n`);
        assert.deepEqual(await player.exited, { code: 2, signal: null });
        await disconnected;

        assert.equal(debugCalls, chatter);
        assert.equal(thrown.length, 1, JSON.stringify(thrown));
        const details = thrown[0];
        assert.equal(details.text, 'Uncaught');
        assert.equal(details.exception.description.split('\n')[0], c.message);
        assert.match(details.url, /\/tests\/inspect\/games\/thrower\.js$/);
        assert.equal(details.lineNumber, c.line);
        assert.equal(details.stackTrace.callFrames[0].functionName, c.functionName);
        assert.equal(details.stackTrace.callFrames[0].lineNumber, c.line);
        assert.equal(contexts.length, 1);
        assert.equal(details.executionContextId, contexts[0].id);
        assert.match(player.err, new RegExp(`^ошибка игры: ${c.message} \\(`));
      });
    }
  }
});
