// Node's own command-line debugger attaches to the game, evaluates, and
// pauses and resumes it. Its client takes only whole, unfragmented frames.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { spawn } = require('node:child_process');
const { startPlayer, hangGuard } = require('./support/player.js');

// `node inspect` on the player's port, followed through its output. Every
// wait ends on what the debugger prints or on its end, never on a timer.
class NodeInspect {
  constructor(port) {
    this.out = '';
    this.ended = null;
    this.waiters = [];
    this.child = spawn(process.execPath, ['inspect', `127.0.0.1:${port}`], { stdio: ['pipe', 'pipe', 'pipe'] });
    this.exited = new Promise((resolve) => this.child.on('exit', (code, signal) => {
      this.ended = { code, signal };
      this.check();
      resolve(this.ended);
    }));
    const take = (chunk) => { this.out += chunk; this.check(); };
    this.child.stdout.on('data', take);
    this.child.stderr.on('data', take);
  }

  check() {
    this.waiters = this.waiters.filter((w) => {
      const at = this.out.indexOf(w.needle, w.from);
      if (at >= 0) w.settle(null, at);
      else if (this.ended) w.settle(new Error(`node inspect ended (${JSON.stringify(this.ended)}) before "${w.needle}"`));
      else return true;
      return false;
    });
  }

  // The offset of `needle` in the output at or after `from`, once printed.
  waitFor(needle, from = 0) {
    return new Promise((resolve, reject) => {
      this.waiters.push({ needle, from, settle: (error, at) => {
        if (error) reject(new Error(`${error.message}; output:\n${this.out}`)); else resolve(at);
      } });
      this.check();
    });
  }

  // Types a command and answers what the debugger printed before its next prompt.
  async command(text) {
    const from = this.out.length;
    this.child.stdin.write(`${text}\n`);
    const prompt = await this.waitFor('debug> ', from);
    return this.out.slice(from, prompt);
  }
}

test('node inspect evaluates, pauses and resumes the game', hangGuard, async (t) => {
  const player = startPlayer('ticker.js');
  t.after(() => player.stop());
  const port = await player.inspectorPort();
  const debug = new NodeInspect(port);
  t.after(() => debug.child.kill());
  await debug.waitFor('debug> ');
  assert.match(debug.out, new RegExp(`connecting to 127\\.0\\.0\\.1:${port} \\.\\.\\. ok`));

  assert.equal(await debug.command('exec 1+2'), '3\n');
  assert.equal(await debug.command('exec typeof tick'), "'function'\n");
  // Answers over 4 KB, which once came in several frames.
  assert.equal(await debug.command('exec "x".repeat(5000).length'), '5000\n');
  assert.equal(await debug.command('exec "x".repeat(5000)'), `'${'x'.repeat(5000)}'\n`);

  // The pause takes effect in the next frame, with a Debugger.paused
  // notification over 4 KB (the call frames and their scopes).
  const pausedFrom = debug.out.length;
  debug.child.stdin.write('pause\n');
  const breakAt = await debug.waitFor('break in qzrt:///', pausedFrom);
  await debug.waitFor('debug> ', breakAt);
  const pausedFrames = await debug.command('exec frames');
  assert.match(pausedFrames, /^\d+\n$/);
  assert.equal(await debug.command('exec frames'), pausedFrames, 'no frame runs while paused');

  const resumedFrom = player.out.length;
  await debug.command('cont');
  await player.waitFor('[игра] frame', { from: resumedFrom });
  const framesNow = Number(await debug.command('exec frames'));
  assert.ok(framesNow > Number(pausedFrames), `${framesNow} frames after the pause at ${pausedFrames}`);

  debug.child.stdin.write('.exit\n');
  assert.deepEqual(await debug.exited, { code: 0, signal: null });
});

test("node inspect's breakOnUncaught stops at an exception the game does not catch", hangGuard, async (t) => {
  const player = startPlayer('thrower.js', { args: ['--inspect=0', '--bridge'], input: true });
  t.after(() => player.stop());
  const port = await player.inspectorPort();
  await player.waitFor('[игра] first frame');
  const debug = new NodeInspect(port);
  t.after(() => debug.child.kill());
  await debug.waitFor('debug> ');
  await debug.command('breakOnUncaught');

  const pausedFrom = debug.out.length;
  player.child.stdin.write('{"throwIn":"timer"}\n');
  const breakAt = await debug.waitFor('exception in qzrt:///', pausedFrom);
  await debug.waitFor('debug> ', breakAt);
  assert.match(debug.out.slice(breakAt), /^exception in qzrt:\/\/\/\S*\/tests\/inspect\/games\/thrower\.js:22\n/);
  assert.ok(!player.out.includes('thrown in a timer'), player.out);

  await debug.command('cont');
  await player.waitFor('[игра] went on');
  assert.match(player.out, /\[игра\] error: Error: thrown in a timer\n/);
  debug.child.stdin.write('.exit\n');
  assert.deepEqual(await debug.exited, { code: 0, signal: null });
});
