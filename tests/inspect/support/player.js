// Starts the real player on a small game with the inspector switched on and
// follows its output lines. Paths come from the test runner's environment:
// QZ_TEST_ROOT (the source tree) and QZ_TEST_PLAYER (the built player).
'use strict';
const { spawn } = require('node:child_process');
const net = require('node:net');
const path = require('node:path');

const root = process.env.QZ_TEST_ROOT;
const playerPath = process.env.QZ_TEST_PLAYER;

function gamePath(name) {
  return path.join(root, 'tests/inspect/games', name);
}

// Only a hang reaches these: a test takes seconds, tens of seconds on a
// loaded machine, and a stop a few; nothing waits on a shorter timer.
const hangGuard = { timeout: 10 * 60 * 1000 };
const killAfterMs = 2 * 60 * 1000;

class Player {
  constructor(args, env, fdLimit, input) {
    this.out = '';
    this.err = '';
    this.waiters = [];
    this.closed = false;  // the player has exited and its output is all read
    const childEnv = { ...process.env, SDL_AUDIODRIVER: 'dummy', ...env };
    for (const name of ['QZ_SHOT', 'QZ_SHOT_AT', 'QZ_SETTINGS', 'QZ_THREE', 'QZ_INSPECT', 'QZ_TITLE']) {
      if (!(name in env)) delete childEnv[name];
    }
    if (!childEnv.MESA_SHADER_CACHE_DIR) childEnv.MESA_SHADER_CACHE_DIR = path.join(path.dirname(playerPath), 'mesa-cache');
    // A descriptor limit goes through the shell's ulimit, which then runs the player itself.
    const [program, programArgs] = fdLimit === undefined ? [playerPath, args]
      : ['/bin/sh', ['-c', 'ulimit -n "$0" && exec "$@"', String(fdLimit), playerPath, ...args]];
    this.child = spawn(program, programArgs, { cwd: root, env: childEnv, stdio: [input ? 'pipe' : 'ignore', 'pipe', 'pipe'] });
    // Once it has exited and all its output is read.
    this.exited = new Promise((resolve) => this.child.on('close', (code, signal) => resolve({ code, signal })));
    this.child.stdout.on('data', (chunk) => { this.out += chunk; this.check(); });
    this.child.stderr.on('data', (chunk) => { this.err += chunk; this.check(); });
    this.child.on('close', () => { this.closed = true; this.check(); });
  }

  check() {
    this.waiters = this.waiters.filter((w) => {
      const text = w.stream === 'err' ? this.err : this.out;
      const at = text.indexOf(w.needle, w.from);
      if (at >= 0) w.resolve(at);
      else if (this.closed) w.reject(new Error(`the player ended before "${w.needle}"; out:\n${this.out}\nerr:\n${this.err}`));
      else return true;
      return false;
    });
  }

  // Resolves with the offset of `needle` in the output once it is there
  // (at or after `from`); rejects once the player has ended without it.
  // No timer: however slow a loaded machine makes the player, the answer
  // is the same.
  waitFor(needle, { stream = 'out', from = 0 } = {}) {
    return new Promise((resolve, reject) => {
      this.waiters.push({ needle, stream, from, resolve, reject });
      this.check();
    });
  }

  // The port of the QZINSPECT line.
  async inspectorPort() {
    await this.waitFor('QZINSPECT ');
    const match = /QZINSPECT ws:\/\/127\.0\.0\.1:(\d+)\/qzrt\n/.exec(this.out);
    if (!match) throw new Error(`no QZINSPECT line in:\n${this.out}`);
    return Number(match[1]);
  }

  // Asks the player to stop as a user's session would (SDL turns SIGTERM
  // into a quit request) and answers its exit; one that never ends is
  // killed.
  async stop() {
    if (this.child.exitCode === null && this.child.signalCode === null) this.child.kill('SIGTERM');
    const timer = setTimeout(() => this.child.kill('SIGKILL'), killAfterMs);
    const exit = await this.exited;
    clearTimeout(timer);
    return exit;
  }
}

// With `input`, the player's standard input is a pipe (child.stdin).
function startPlayer(game, { args = ['--inspect=0'], env = {}, fdLimit, input = false } = {}) {
  return new Player([gamePath(game), `--lib=${path.join(root, 'lib')}`, ...args], env, fdLimit, input);
}

// Holds listening sockets on 127.0.0.1 at the given ports.
async function holdPorts(ports) {
  const servers = [];
  const close = (server) => new Promise((resolve) => server.close(resolve));
  const release = () => Promise.all(servers.map(close));
  try {
    for (const port of ports) {
      const server = net.createServer();
      await new Promise((resolve, reject) => {
        server.once('error', reject);
        server.listen({ port, host: '127.0.0.1', exclusive: true }, resolve);
      });
      servers.push(server);
    }
  } catch (e) {
    await release();
    throw e;
  }
  // Lets one of the ports go while the others stay held.
  const releasePort = (port) => close(servers[ports.indexOf(port)]);
  return { release, releasePort };
}

// A base port below the system's range for ephemeral ports whose next
// `count` ports are all free at the moment, held until released.
async function holdFreeRun(count) {
  for (let attempt = 0; attempt < 200; ++attempt) {
    const base = 20000 + Math.floor(Math.random() * 10000);
    try {
      const held = await holdPorts(Array.from({ length: count }, (_, i) => base + i));
      return { base, ...held };
    } catch (e) {
      // Taken by someone else: try another run.
    }
  }
  throw new Error('no free run of ports');
}

module.exports = { startPlayer, holdFreeRun, hangGuard };
