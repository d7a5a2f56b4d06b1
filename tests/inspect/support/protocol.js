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
    this.waiters = [];
    this.closed = false;
    socket.on('message', (data) => { this.received.push(JSON.parse(data)); this.check(); });
    socket.on('close', () => { this.closed = true; this.check(); });
  }

  check() {
    this.waiters = this.waiters.filter((w) => {
      const found = this.received.find((m) => m.id === w.id);
      if (found) w.resolve(found);
      else if (this.closed) w.reject(new Error(`the connection closed without an answer to ${w.id}`));
      else return true;
      return false;
    });
  }

  send(id, method, params = {}) {
    this.socket.send(JSON.stringify({ id, method, params }));
  }

  // The answer to request `id` once it arrives, however long a loaded
  // machine takes; rejects if the connection closes first.
  answer(id) {
    return new Promise((resolve, reject) => {
      this.waiters.push({ id, resolve, reject });
      this.check();
    });
  }

  close() {
    this.socket.close();
    return new Promise((resolve) => this.socket.once('close', resolve));
  }
}

module.exports = { attach, sleep, RawClient };
