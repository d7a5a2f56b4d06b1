// Node's own command-line debugger attaches to the game.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { spawn } = require('node:child_process');
const { startPlayer } = require('./support/player.js');
const { sleep } = require('./support/protocol.js');

test('node inspect attaches and evaluates', { timeout: 90000 }, async (t) => {
  const player = startPlayer('ticker.js');
  t.after(() => player.stop());
  const port = await player.inspectorPort();
  const debug = spawn(process.execPath, ['inspect', `127.0.0.1:${port}`], { stdio: ['pipe', 'pipe', 'pipe'] });
  t.after(() => debug.kill());
  let out = '';
  debug.stdout.on('data', (chunk) => { out += chunk; });
  debug.stderr.on('data', (chunk) => { out += chunk; });
  const prompt = async (count) => {
    for (let i = 0; i < 400 && out.split('debug> ').length - 1 < count; ++i) await sleep(50);
  };
  await prompt(1);
  assert.match(out, new RegExp(`connecting to 127\\.0\\.0\\.1:${port} \\.\\.\\. ok`));
  debug.stdin.write('exec 1+2\n');
  await prompt(2);
  debug.stdin.write('exec typeof tick\n');
  await prompt(3);
  debug.stdin.write('.exit\n');
  await new Promise((resolve) => debug.on('exit', resolve));
  assert.match(out, /debug> 3\n/);
  assert.match(out, /debug> 'function'\n/);
});
