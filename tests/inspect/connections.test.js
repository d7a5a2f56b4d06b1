// Who may open the WebSocket, and what happens when a second client comes.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const net = require('node:net');
const { startPlayer, hangGuard } = require('./support/player.js');
const { RawClient, sleep } = require('./support/protocol.js');

// The status line that answers a hand-written upgrade request.
function upgradeStatus(port, headers) {
  return new Promise((resolve, reject) => {
    const socket = net.connect(port, '127.0.0.1');
    let answer = '';
    socket.setEncoding('utf8');
    socket.on('data', (chunk) => {
      answer += chunk;
      if (answer.includes('\r\n')) {
        socket.destroy();
        resolve(answer.slice(0, answer.indexOf('\r\n')));
      }
    });
    socket.on('error', reject);
    socket.on('end', () => resolve(answer));
    socket.write('GET /qzrt HTTP/1.1\r\nConnection: Upgrade\r\nUpgrade: websocket\r\n' +
      'Sec-WebSocket-Version: 13\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n' +
      headers.map((h) => `${h}\r\n`).join('') + '\r\n');
  });
}

// The opening handshake of a WebSocket client written by hand.
const upgradeRequest = 'GET /qzrt HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: Upgrade\r\n' +
  'Upgrade: websocket\r\nSec-WebSocket-Version: 13\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n\r\n';

// A WebSocket client written by hand that sees the server's frames one by
// one, as they arrive: their FIN bit, opcode and payload.
class FrameClient {
  static open(port) {
    const client = new FrameClient(net.connect(port, '127.0.0.1'));
    return new Promise((resolve, reject) => {
      client.upgraded = resolve.bind(null, client);
      client.refused = reject;
    });
  }

  constructor(socket) {
    this.socket = socket;
    this.pending = Buffer.alloc(0);
    this.handshaken = false;
    this.frames = [];
    this.waiting = null;
    socket.on('error', (e) => this.refused(e));
    socket.on('connect', () => socket.write(upgradeRequest));
    socket.on('data', (chunk) => this.take(chunk));
  }

  take(chunk) {
    this.pending = Buffer.concat([this.pending, chunk]);
    if (!this.handshaken) {
      const end = this.pending.indexOf('\r\n\r\n');
      if (end < 0) return;
      const head = this.pending.subarray(0, end).toString('latin1');
      if (!head.startsWith('HTTP/1.1 101')) return this.refused(new Error(head));
      this.handshaken = true;
      this.pending = this.pending.subarray(end + 4);
      this.upgraded();
    }
    for (;;) {
      if (this.pending.length < 2) return;
      let length = this.pending[1] & 0x7f;
      let at = 2;
      if (length === 126) {
        if (this.pending.length < 4) return;
        length = this.pending.readUInt16BE(2);
        at = 4;
      } else if (length === 127) {
        if (this.pending.length < 10) return;
        length = Number(this.pending.readBigUInt64BE(2));
        at = 10;
      }
      if (this.pending.length < at + length) return;
      this.frames.push({ fin: (this.pending[0] & 0x80) !== 0, opcode: this.pending[0] & 0x0f,
        payload: this.pending.subarray(at, at + length) });
      this.pending = this.pending.subarray(at + length);
      if (this.waiting) this.waiting();
    }
  }

  // The server's next frame.
  async frame() {
    while (this.frames.length === 0) await new Promise((resolve) => { this.waiting = resolve; });
    this.waiting = null;
    return this.frames.shift();
  }

  close() {
    this.socket.destroy();
  }
}

const evaluate = (expression) => ({ expression });

test('WebSocket connections', hangGuard, async (t) => {
  const player = startPlayer('ticker.js');
  t.after(() => player.stop());
  const port = await player.inspectorPort();

  await t.test('web pages and foreign hosts may not upgrade', async () => {
    const local = `Host: 127.0.0.1:${port}`;
    assert.equal(await upgradeStatus(port, [local]), 'HTTP/1.1 101 Switching Protocols');
    assert.equal(await upgradeStatus(port, [local, 'Origin: devtools://devtools']), 'HTTP/1.1 101 Switching Protocols');
    for (const refused of [
      [local, 'Origin: http://evil.example'],
      [local, 'Origin: https://evil.example'],
      [local, `Origin: http://127.0.0.1:${port}`],
      [local, 'Origin: null'],
      ['Host: evil.example'],
      [`Host: evil.example:${port}`, 'Origin: devtools://devtools'],
    ]) {
      assert.equal(await upgradeStatus(port, refused), 'HTTP/1.1 403 Forbidden', refused.join(', '));
    }
    await assert.rejects(RawClient.open(port, { origin: 'http://evil.example' }), /refused: 403/);
  });

  await t.test('a second client takes over and no answer crosses over', async () => {
    const first = await RawClient.open(port);
    first.send(1, 'Runtime.evaluate', evaluate('1+1'));
    assert.equal((await first.answer(1)).result.result.value, 2);

    const second = await RawClient.open(port);
    second.send(2, 'Runtime.evaluate', evaluate('2+2'));
    assert.equal((await second.answer(2)).result.result.value, 4);
    first.send(3, 'Runtime.evaluate', evaluate('globalThis.fromFirst = 3'));
    second.send(4, 'Runtime.evaluate', evaluate('typeof globalThis.fromFirst'));
    assert.equal((await second.answer(4)).result.result.value, 'undefined');

    // The first client's late disconnect leaves the second one attached.
    // Its request went before its close, so the game has seen it before
    // anything the second one sends from now on: had it run, it would show.
    await first.close();
    second.send(5, 'Runtime.evaluate', evaluate('typeof globalThis.fromFirst'));
    assert.equal((await second.answer(5)).result.result.value, 'undefined');
    assert.deepEqual(first.received.map((m) => m.id), [1]);
    assert.deepEqual(second.received.filter((m) => m.id !== undefined).map((m) => m.id), [2, 4, 5]);
    await second.close();

    // A third client gets a fresh session.
    const third = await RawClient.open(port);
    third.send(6, 'Runtime.evaluate', evaluate('6'));
    assert.equal((await third.answer(6)).result.result.value, 6);
    await third.close();
  });

  await t.test('pings are answered and binary messages are ignored', async () => {
    const client = await RawClient.open(port);
    const pong = new Promise((resolve) => client.socket.once('pong', (data) => resolve(data.toString())));
    client.socket.ping('are you there');
    assert.equal(await pong, 'are you there');
    client.socket.send(Buffer.from(JSON.stringify({ id: 9, method: 'Runtime.evaluate', params: evaluate('9') })));
    client.send(10, 'Runtime.evaluate', evaluate('10'));
    assert.equal((await client.answer(10)).result.result.value, 10);
    // One connection's messages are answered in order: none came for 9.
    assert.deepEqual(client.received.filter((m) => m.id !== undefined).map((m) => m.id), [10]);
    await client.close();
  });

  await t.test('an answer of 100 KB arrives as one frame', async () => {
    const client = await FrameClient.open(port);
    const request = { id: 11, method: 'Runtime.evaluate', params: evaluate("'x'.repeat(100000)") };
    client.socket.write(textFrame(JSON.stringify(request)));
    const frame = await client.frame();
    assert.equal(frame.opcode, 1, 'a text frame');
    assert.ok(frame.fin, `the final frame of its message (${frame.payload.length} bytes)`);
    const answer = JSON.parse(frame.payload.toString('utf8'));
    assert.equal(answer.id, 11);
    assert.equal(answer.result.result.value, 'x'.repeat(100000));
    client.close();
  });

  await t.test('large messages travel whole both ways', async () => {
    const client = await RawClient.open(port);
    client.send(7, 'Runtime.evaluate', evaluate(`"${'я'.repeat(300000)}".length`));
    assert.equal((await client.answer(7)).result.result.value, 300000);
    client.send(8, 'Runtime.evaluate', evaluate("'ж'.repeat(2000000)"));
    assert.equal((await client.answer(8)).result.result.value, 'ж'.repeat(2000000));
    await client.close();
  });
});

// A WebSocket client written by hand that sends requests and never reads.
function openDeafClient(port) {
  return new Promise((resolve, reject) => {
    const socket = net.connect(port, '127.0.0.1');
    socket.on('error', () => {});
    socket.once('data', (chunk) => {
      if (!chunk.toString('latin1').startsWith('HTTP/1.1 101')) reject(new Error(chunk.toString()));
      socket.pause();
      resolve(socket);
    });
    socket.on('connect', () => socket.write(upgradeRequest));
  });
}


// One masked client text frame.
function textFrame(text) {
  const payload = Buffer.from(text);
  const mask = Buffer.from([1, 2, 3, 4]);
  const header = payload.length < 126 ? Buffer.from([0x81, 0x80 | payload.length])
    : Buffer.from([0x81, 0x80 | 126, payload.length >> 8, payload.length & 0xff]);
  return Buffer.concat([header, mask, payload.map((byte, i) => byte ^ mask[i % 4])]);
}

test('a client that stops reading is dropped and the game goes on', hangGuard, async (t) => {
  const player = startPlayer('ticker.js');
  t.after(() => player.stop());
  const port = await player.inspectorPort();
  const deaf = await openDeafClient(port);
  const closed = new Promise((resolve) => deaf.on('close', resolve));
  for (let id = 1; id <= 64; ++id) {
    deaf.write(textFrame(JSON.stringify({ id, method: 'Runtime.evaluate', params: { expression: "'x'.repeat(1 << 20)" } })));
  }
  // The game goes on; reading again shows that the rest of the answers was
  // dropped with the connection.
  const from = player.out.length;
  await player.waitFor('[игра] frame', { from });
  let received = 0;
  deaf.on('data', (chunk) => { received += chunk.length; });
  deaf.resume();
  await closed;
  assert.ok(received < 40 << 20, `${received} bytes`);
  const client = await RawClient.open(port);
  client.send(1, 'Runtime.evaluate', evaluate('1+2'));
  assert.equal((await client.answer(1)).result.result.value, 3);
  await client.close();
});

// The player's resident memory in MiB.
function residentMiB(pid) {
  const status = fs.readFileSync(`/proc/${pid}/status`, 'utf8');
  return Number(/VmRSS:\s+(\d+)/.exec(status)[1]) / 1024;
}

// A player whose game runs, and its resident memory then.
async function runningPlayer(t) {
  const player = startPlayer('ticker.js');
  t.after(() => player.stop());
  const port = await player.inspectorPort();
  await player.waitFor('[игра] frame 30');
  return { player, port, before: residentMiB(player.child.pid) };
}

test('a client that sends faster than the game applies its messages is held back', hangGuard, async (t) => {
  const { player, port, before } = await runningPlayer(t);
  const client = await RawClient.open(port);
  // 64 requests of 8 MiB each, sent as fast as the connection takes them.
  const junk = 'j'.repeat(8 << 20);
  let peak = before;
  for (let id = 1; id <= 64; ++id) {
    client.send(id, 'Runtime.evaluate', { expression: String(id), junk });
    while (client.socket.bufferedAmount > 8 << 20 && !client.closed) await sleep(5);
    peak = Math.max(peak, residentMiB(player.child.pid));
  }
  // The last is answered; the player never held much more than the limit
  // of texts waiting (16 MiB) and the one being applied, where before what
  // the game had not yet applied piled up (about 350 MiB here).
  assert.equal((await client.answer(64)).result.result.value, 64);
  assert.ok(peak - before < 200, `resident memory grew by ${Math.round(peak - before)} MiB`);
  await client.close();
});

test('many clients together hold no more than one', hangGuard, async (t) => {
  const { player, port, before } = await runningPlayer(t);
  // 24 clients, each taking over from the one before, each sending a
  // request of 8 MiB: only the last one's is read into memory, and the
  // game applies it alone. Before, every client's was read and the
  // connections kept room for it (some 300 MiB here).
  const clients = [];
  for (let i = 0; i < 24; ++i) clients.push(await RawClient.open(port));
  const junk = 'j'.repeat(8 << 20);
  clients.forEach((client, i) => client.send(i + 1, 'Runtime.evaluate', { expression: String(i + 1), junk }));
  const last = clients[clients.length - 1];
  assert.equal((await last.answer(24)).result.result.value, 24);
  const grown = residentMiB(player.child.pid) - before;
  assert.ok(grown < 100, `resident memory grew by ${Math.round(grown)} MiB`);
  for (const client of clients.slice(0, -1)) assert.deepEqual(client.received, []);
  await Promise.all(clients.map((client) => client.close()));
});
