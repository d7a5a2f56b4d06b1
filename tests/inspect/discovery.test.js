// DevTools discovery over HTTP, asked with curl and with raw sockets.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { execFile, execFileSync } = require('node:child_process');
const { promisify } = require('node:util');
const net = require('node:net');
const { startPlayer, hangGuard } = require('./support/player.js');
const { RawClient } = require('./support/protocol.js');

// curl's own limit only ends a hung request: a loaded machine answers in seconds.
function curlArguments(port, path, headers = []) {
  const args = ['-s', '-i', '--max-time', '120'];
  for (const header of headers) args.push('-H', header);
  args.push(`http://127.0.0.1:${port}${path}`);
  return args;
}

function curl(port, path, headers = []) {
  return execFileSync('curl', curlArguments(port, path, headers), { encoding: 'utf8' });
}

function jsonAnswer(body) {
  return 'HTTP/1.1 200 OK\r\nContent-Type: application/json; charset=UTF-8\r\n' +
    `Content-Length: ${Buffer.byteLength(body)}\r\nConnection: close\r\n\r\n${body}`;
}

const notFound = 'HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n';

// Sends the parts of a request with pauses between them and answers
// everything the server wrote until it closed.
function rawRequest(port, parts, pauseMs = 300) {
  return new Promise((resolve, reject) => {
    const socket = net.connect(port, '127.0.0.1');
    let answer = '';
    socket.setEncoding('utf8');
    socket.on('data', (chunk) => { answer += chunk; });
    socket.on('end', () => resolve(answer));
    socket.on('error', reject);
    socket.on('connect', async () => {
      for (const [i, part] of parts.entries()) {
        if (i > 0) await new Promise((r) => setTimeout(r, pauseMs));
        socket.write(part);
      }
    });
  });
}

test('discovery answers', hangGuard, async (t) => {
  const player = startPlayer('ticker.js', { args: ['--inspect=0', '--title=Игра «кубы»'] });
  t.after(() => player.stop());
  const port = await player.inspectorPort();
  const host = `127.0.0.1:${port}/qzrt`;
  const list = '[{"description":"Quzelle game (qzrt)",' +
    `"devtoolsFrontendUrl":"devtools://devtools/bundled/js_app.html?experiments=true&v8only=true&ws=${host}",` +
    '"id":"qzrt","title":"Игра «кубы»","type":"node","url":"qzrt:///game.js",' +
    `"webSocketDebuggerUrl":"ws://${host}"}]`;
  const version = '{"Browser":"qzrt/Quzelle","Protocol-Version":"1.3"}';

  await t.test('the list, with a non-ASCII title counted in bytes', () => {
    for (const path of ['/json', '/json/list', '/json/list?for_tab']) {
      assert.equal(curl(port, path), jsonAnswer(list), path);
    }
  });

  await t.test('the version, also for a longer path', () => {
    for (const path of ['/json/version', '/json/versionX']) {
      assert.equal(curl(port, path), jsonAnswer(version), path);
    }
  });

  await t.test('anything else is not found, paths compared as sent', () => {
    for (const path of ['/', '/JSON', '/json/', '/qzrt', '/json/protocol']) {
      assert.equal(curl(port, path), notFound, path);
    }
  });

  await t.test('only local hosts are answered', () => {
    assert.equal(curl(port, '/json', [`Host: localhost:${port}`]), jsonAnswer(list));
    assert.equal(curl(port, '/json', [`Host: [::1]:${port}`]), jsonAnswer(list));
    for (const foreign of ['evil.example', `evil.example:${port}`, `localhost.evil.example:${port}`]) {
      const answer = curl(port, '/json', [`Host: ${foreign}`]);
      assert.match(answer, /^HTTP\/1\.1 403 Forbidden\r\n/, foreign);
      assert.ok(!answer.includes('webSocketDebuggerUrl'), foreign);
    }
  });

  await t.test('a request split across packets is read whole', async () => {
    const answer = await rawRequest(port, ['GET /json/li', 'st HTTP/1.1\r\nHost: 127.0.0.1\r\n', '\r\n']);
    assert.equal(answer, jsonAnswer(list));
  });

  await t.test('an idle connection does not hold up discovery', async () => {
    const idle = net.connect(port, '127.0.0.1');
    const half = net.connect(port, '127.0.0.1');
    await Promise.all([idle, half].map((s) => new Promise((r) => s.on('connect', r))));
    const closed = [];
    idle.on('end', () => closed.push('idle'));
    half.on('end', () => closed.push('half'));
    half.write('GET /json HTTP/1.1\r\n');
    // Answered while the server still holds both: one held up by them
    // would answer only after their request time (10 s) ran out and it
    // had closed them.
    const { stdout } = await promisify(execFile)('curl', curlArguments(port, '/json/version'), { encoding: 'utf8' });
    assert.equal(stdout, jsonAnswer(version));
    assert.deepEqual(closed, []);
    idle.destroy();
    half.destroy();
  });
});

test('running out of descriptors is reported and serving goes on', hangGuard, async (t) => {
  const player = startPlayer('ticker.js', { fdLimit: 64 });
  t.after(() => player.stop());
  const port = await player.inspectorPort();
  // The inspector listens before the game's scripts have run; the flood
  // waits for the first frame, so that it cannot take the descriptors that
  // start-up still needs (the store file, the code cache).
  await player.waitFor('[игра] first frame');
  const sockets = [];
  t.after(() => sockets.forEach((s) => s.destroy()));
  for (let i = 0; i < 100; ++i) {
    const socket = net.connect(port, '127.0.0.1');
    socket.on('error', () => {});
    sockets.push(socket);
  }
  // The whole line: it may come in more than one piece.
  const said = await player.waitFor('отладка: ошибка приёма соединения: ', { stream: 'err' });
  await player.waitFor('\n', { stream: 'err', from: said });
  sockets.forEach((s) => s.destroy());
  for (let i = 0; i < 100; ++i) {
    try {
      assert.match(curl(port, '/json/version'), /^HTTP\/1\.1 200 OK\r\n/);
      break;
    } catch (e) {
      if (i === 99) throw e;
      await new Promise((r) => setTimeout(r, 100));
    }
  }
  // Said once, with the system's words for the error.
  assert.match(player.err, /^отладка: ошибка приёма соединения: [^\n]+\n$/);
  await player.waitFor('[игра] frame 30');
});

test('an accept error is said once though an accept succeeds in between', hangGuard, async (t) => {
  const player = startPlayer('ticker.js', { fdLimit: 64 });
  t.after(() => player.stop());
  const port = await player.inspectorPort();
  await player.waitFor('[игра] first frame');
  // WebSocket clients keep their descriptors: opened one by one until the
  // player has none left, so that the last one waits unaccepted.
  const said = player.waitFor('отладка: ошибка приёма соединения: ', { stream: 'err' });
  const clients = [];
  t.after(() => clients.forEach((c) => c.socket.terminate()));
  const waiting = [];
  for (;;) {
    const opening = RawClient.open(port);
    if (await Promise.race([opening.then(() => false), said.then(() => true)])) {
      waiting.push(opening);
      break;
    }
    clients.push(await opening);
  }
  // More wait behind it. One descriptor comes free: a waiting client is
  // accepted, and the accept after it finds none again, while the game
  // runs on through its next 30 frames.
  for (let i = 0; i < 10; ++i) waiting.push(RawClient.open(port));
  for (const opening of waiting) opening.catch(() => {});
  await clients.pop().close();
  clients.push(await Promise.any(waiting));
  await player.waitFor('[игра] frame', { from: player.out.length });
  clients.forEach((c) => c.socket.terminate());
  // Everything it wrote is read once it has ended.
  assert.deepEqual(await player.stop(), { code: 0, signal: null });
  assert.match(player.err, /^отладка: ошибка приёма соединения: [^\n]+\n$/);
});
