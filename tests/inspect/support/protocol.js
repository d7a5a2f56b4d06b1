// Small DevTools-protocol helpers for the inspector tests.
'use strict';
const CDP = require('chrome-remote-interface');
const WebSocket = require('ws');

// Attaches the way a DevTools client does: the target from /json/list,
// then its WebSocket.
function attach(port) {
  return CDP({ host: '127.0.0.1', port, local: true });
}

function sleep(ms) {
  return new Promise((resolve) => setTimeout(resolve, ms));
}

// A bare WebSocket client that records every message it receives.
class RawClient {
  static open(port, options = {}) {
    const client = new RawClient(new WebSocket(`ws://127.0.0.1:${port}/qzrt`, options));
    return new Promise((resolve, reject) => {
      client.socket.once('open', () => resolve(client));
      client.socket.once('error', reject);
      client.socket.once('unexpected-response', (req, res) => reject(new Error(`refused: ${res.statusCode}`)));
    });
  }

  constructor(socket) {
    this.socket = socket;
    this.received = [];
    socket.on('message', (data) => this.received.push(JSON.parse(data)));
  }

  send(id, method, params = {}) {
    this.socket.send(JSON.stringify({ id, method, params }));
  }

  // The answer to request `id`, or undefined after `ms`.
  async answer(id, ms = 10000) {
    for (const end = Date.now() + ms; Date.now() < end; await sleep(20)) {
      const found = this.received.find((m) => m.id === id);
      if (found) return found;
    }
    return undefined;
  }

  close() {
    this.socket.close();
    return new Promise((resolve) => this.socket.once('close', resolve));
  }
}

module.exports = { attach, sleep, RawClient };
