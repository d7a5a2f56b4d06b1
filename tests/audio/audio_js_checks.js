// Checks of audio.js, run after it in the player's script runtime (and under
// node while developing: node tests/audio/audio_js_checks.js). The audio
// natives are replaced by recorders; a failing check throws, listing what
// went wrong.

(function () {
  'use strict';

  const standalone = typeof QZN === 'undefined' && typeof require === 'function';
  if (standalone) {
    globalThis.window = globalThis;
    globalThis.QZN = { log: (...values) => console.log(...values) };
    // The player runs callbacks through QZN.callback, which reports their
    // exceptions as the prelude does: an error line of the game log.
    QZN.callback = (f, self, ...args) => {
      try {
        return f.apply(self, args);
      } catch (e) {
        QZN.log('error:', e && e.stack ? e.stack : e);
      }
    };
    const fs = require('fs');
    const path = require('path');
    (0, eval)(fs.readFileSync(path.join(__dirname, '..', '..', 'js', 'audio.js'), 'utf8'));
  }

  // --- Recording natives ----------------------------------------------------

  const sent = { batches: [], buffers: [], ended: [], time: 0, decode: null, decoded: [] };
  QZN.audioRate = () => 44100;
  QZN.audioTime = () => sent.time;
  QZN.audio = (text) => sent.batches.push(JSON.parse(text));
  QZN.audioBuf = (id, rate, first, second) => sent.buffers.push({ id, rate, first, second });
  QZN.audioEnded = () => {
    const ids = sent.ended;
    sent.ended = [];
    return ids;
  };
  QZN.audioDecode = (words, length) => {
    sent.decodeArgs = { words, length };
    return sent.decode;
  };
  QZN.audioDecoded = (c) => sent.decoded[c] || new Uint8Array(0);

  // Commands sent by one flush.
  function flushed() {
    sent.batches = [];
    __flushAudio();
    return sent.batches.length === 0 ? [] : sent.batches[0];
  }

  const failures = [];
  function expectEqual(actual, expected, what) {
    const a = JSON.stringify(actual);
    const e = JSON.stringify(expected);
    if (a !== e) failures.push(`${what}: got ${a}, expected ${e}`);
  }

  const checks = {
    'nothing is sent before any audio object exists'() {
      expectEqual(flushed(), [], 'first flush');
    },

    'a context sends its listener once, and again only when it moves'() {
      const ctx = new AudioContext();
      expectEqual(ctx.sampleRate, 44100, 'sample rate');
      expectEqual(globalThis.__audioCtx === ctx, true, '__audioCtx');
      expectEqual(flushed(), [['L', 0, 0, 0, 0, 0, -1, 0, 1, 0]], 'first listener');
      ctx.listener.positionX.value = 0;
      expectEqual(flushed(), [], 'same values again');
      ctx.listener.setPosition(1, 2, 3);
      expectEqual(flushed(), [['L', 1, 2, 3, 0, 0, -1, 0, 1, 0]], 'moved listener');
    },

    'a second context shares the ids and only its listener is sent'() {
      const first = new AudioContext();
      flushed();
      const a = first.createGain();
      const second = new AudioContext();
      const b = second.createGain();
      expectEqual(b._id, a._id + 1, 'shared id counter');
      first.listener.positionY.value = 9;
      expectEqual(flushed().filter((c) => c[0] === 'L'), [], 'older listener');
      second.listener.positionZ.value = 4;
      expectEqual(flushed(), [['L', 0, 0, 4, 0, 0, -1, 0, 1, 0]], 'newest listener');
    },

    'start with no arguments starts at 0; a duration adds a stop from now'() {
      const ctx = new AudioContext();
      flushed();
      const osc = ctx.createOscillator();
      osc.start();
      sent.time = 5;
      const other = ctx.createOscillator();
      other.start(0, 0, 2);
      sent.time = 0;
      const batch = flushed();
      expectEqual(batch.filter((c) => c[1] === osc._id), [['n', osc._id, 'osc', {}], ['st', osc._id, 0, 0]], 'bare start');
      expectEqual(batch.filter((c) => c[1] === other._id).slice(1), [['st', other._id, 0, 0], ['sp', other._id, 7]], 'duration');
      osc.stop();
      expectEqual(flushed(), [['sp', osc._id, 0]], 'bare stop');
    },

    'options are stored, read back and sent as given'() {
      const ctx = new AudioContext();
      flushed();
      const filter = ctx.createBiquadFilter();
      expectEqual(filter.type, 'lowpass', 'default type');
      filter.type = 'highshelf';
      expectEqual(filter.type, 'highshelf', 'stored type');
      const panner = ctx.createPanner();
      expectEqual([panner.refDistance, panner.maxDistance, panner.coneOuterGain], [1, 10000, 0], 'panner defaults');
      panner.maxDistance = 50;
      const batch = flushed();
      expectEqual(batch.filter((c) => c[0] === 'o'), [['o', filter._id, 'type', 'highshelf'], ['o', panner._id, 'maxDistance', 50]], 'option commands');
    },

    'connections: to nodes and the destination, never to parameters'() {
      const ctx = new AudioContext();
      const a = ctx.createGain();
      const b = ctx.createGain();
      flushed();
      expectEqual(a.connect(b.gain) === b.gain, true, 'returns the parameter');
      expectEqual(a.connect(b) === b, true, 'returns the node');
      a.connect(ctx.destination);
      a.disconnect(b);
      a.disconnect();
      expectEqual(flushed(), [['c', a._id, b._id], ['c', a._id, 0], ['dd', a._id, b._id], ['d', a._id]], 'commands');
    },

    'parameters: scheduling, values and curves'() {
      const ctx = new AudioContext();
      const g = ctx.createGain();
      flushed();
      expectEqual(g.gain.setValueAtTime('x', 1) === g.gain, true, 'chaining');
      expectEqual(g.gain.value, 0, 'NaN value becomes 0');
      g.gain.linearRampToValueAtTime(0.5, 2);
      g.gain.exponentialRampToValueAtTime(0.25, 3);
      g.gain.setTargetAtTime(0, 4, 0.1);
      expectEqual(g.gain.value, 0, 'follows the last scheduled value');
      g.gain.cancelScheduledValues(3);
      g.gain.value = NaN;
      g.gain.setValueCurveAtTime([1, 0, 0.5], 1, 2);
      const id = g._id;
      expectEqual(flushed(), [
        ['p', id, 'gain', 'set', 0, 1, 0], ['p', id, 'gain', 'lin', 0.5, 2, 0], ['p', id, 'gain', 'exp', 0.25, 3, 0],
        ['p', id, 'gain', 'tgt', 0, 4, 0.1], ['p', id, 'gain', 'cancel', 0, 3, 0], ['p', id, 'gain', 'now', null, 0, 0],
        ['p', id, 'gain', 'set', 1, 1, 0], ['p', id, 'gain', 'lin', 0, 2, 0], ['p', id, 'gain', 'lin', 0.5, 3, 0],
      ], 'commands');
      const filter = ctx.createBiquadFilter();
      const panner = ctx.createPanner();
      flushed();
      filter.detune.value = 3;
      panner.setPosition(1, 2, 3);
      expectEqual(flushed(), [['p', filter._id, 'detune', 'now', 3, 0, 0], ['p', panner._id, 'px', 'now', 1, 0, 0],
        ['p', panner._id, 'py', 'now', 2, 0, 0], ['p', panner._id, 'pz', 'now', 3, 0, 0]], 'other nodes');
    },

    'pass-through nodes are gains with detached parameters'() {
      const ctx = new AudioContext();
      flushed();
      const compressor = ctx.createDynamicsCompressor();
      compressor.threshold.value = -20;
      compressor.getByteFrequencyData(new Uint8Array(4));
      expectEqual(flushed(), [['n', compressor._id, 'gain', {}], ['p', -1, 'x', 'now', -20, 0, 0]], 'commands');
    },

    'a buffer is registered once per contents'() {
      const ctx = new AudioContext();
      flushed();
      sent.buffers = [];
      const buffer = ctx.createBuffer(1, 4, 22050);
      expectEqual([buffer.length, buffer.duration, buffer.numberOfChannels], [4, 4 / 22050, 1], 'shape');
      const a = ctx.createBufferSource();
      const b = ctx.createBufferSource();
      a.buffer = buffer;
      b.buffer = buffer;
      expectEqual(sent.buffers.length, 1, 'one registration');
      expectEqual([sent.buffers[0].rate, sent.buffers[0].second], [22050, null], 'rate and missing second channel');
      const firstId = sent.buffers[0].id;
      buffer.copyToChannel(new Float32Array([1, 2]), 0, 1);
      const c = ctx.createBufferSource();
      c.buffer = buffer;
      expectEqual(sent.buffers.length, 2, 'registered again');
      expectEqual(Array.from(sent.buffers[1].first), [0, 1, 2, 0], 'new contents');
      const secondId = sent.buffers[1].id;
      const batch = flushed();
      expectEqual(batch.filter((cmd) => cmd[0] === 'o' || cmd[0] === 'xb'), [
        ['o', a._id, 'buffer', firstId], ['o', b._id, 'buffer', firstId], ['xb', firstId], ['o', c._id, 'buffer', secondId],
      ], 'commands');
      expectEqual(a.buffer === buffer, true, 'buffer read back');
    },

    'ended sources get onended once, and a throwing handler stops no other'() {
      const ctx = new AudioContext();
      const a = ctx.createOscillator();
      const b = ctx.createBufferSource();
      const c = ctx.createOscillator();
      const calls = [];
      a.onended = () => {
        calls.push('a');
        throw new Error('handler failure (expected by the check)');
      };
      b.addEventListener('ended', (event) => calls.push(event.type + (event.target === b)));
      a.start();
      b.start();
      c.start();
      flushed();
      // The report is an error line of the game log.
      const log = QZN.log;
      QZN.log = (...values) => (values[0] === 'error:' ? calls.push('reported') : log.apply(QZN, values));
      sent.ended = [a._id, 999, b._id, c._id];
      flushed();
      sent.ended = [a._id];
      flushed();
      QZN.log = log;
      expectEqual(calls, ['a', 'reported', 'endedtrue'], 'handlers');
    },

    // What they hand over, and when, is checked over frames in
    // audio_js_test.cpp.
    'decodeAudioData answers a promise and calls back only after it returns'() {
      const ctx = new AudioContext();
      sent.decode = [48000, 1, 1];
      sent.decoded = [new Uint8Array(new Float32Array([0.5]).buffer)];
      let called = false;
      const promise = ctx.decodeAudioData(new Uint8Array([1, 2, 3]).buffer, () => { called = true; });
      expectEqual(promise instanceof Promise, true, 'promise');
      sent.decode = null;
      ctx.decodeAudioData(new ArrayBuffer(2), null, () => { called = true; }).catch(() => {});
      expectEqual(called, false, 'called back within the call');
    },

    'decodeAudioData hands over the file as whole words and its length'() {
      const ctx = new AudioContext();
      sent.decode = null;
      const file = new Uint8Array(Array.from({ length: 11 }, (_, i) => 200 + i));
      const cases = [
        ['aligned buffer', file.buffer.slice(0, 8), [200, 201, 202, 203, 204, 205, 206, 207]],
        ['odd length', file.buffer.slice(0, 3), [200, 201, 202]],
        ['view at an odd offset', new Uint8Array(file.buffer, 1, 6), [201, 202, 203, 204, 205, 206]],
        ['empty', new ArrayBuffer(0), []],
      ];
      for (const [name, data, expected] of cases) {
        ctx.decodeAudioData(data).catch(() => {});
        const { words, length } = sent.decodeArgs;
        expectEqual(words instanceof Uint32Array, true, name + ': words');
        expectEqual(length, expected.length, name + ': length');
        expectEqual(Array.from(new Uint8Array(words.buffer, words.byteOffset, length)), expected, name + ': bytes');
      }
      ctx.decodeAudioData(cases[0][1]).catch(() => {});
      expectEqual(sent.decodeArgs.words.buffer === cases[0][1], true, 'an aligned file is not copied');
    },

    'globals'() {
      expectEqual(webkitAudioContext === AudioContext, true, 'webkitAudioContext');
      expectEqual(globalThis.OfflineAudioContext, undefined, 'OfflineAudioContext');
      expectEqual(new AudioContext().createGain() instanceof AudioNode, true, 'AudioNode');
      expectEqual(new AudioContext().createGain().gain instanceof AudioParam, true, 'AudioParam');
    },
  };

  for (const [name, check] of Object.entries(checks)) {
    const before = failures.length;
    try {
      check();
    } catch (e) {
      failures.push(`${name}: threw ${e && e.stack ? e.stack : e}`);
    }
    for (let i = before; i < failures.length; i++) failures[i] = `${name}: ${failures[i]}`;
  }
  if (failures.length > 0) throw new Error('audio.js checks failed:\n' + failures.join('\n'));
  if (standalone) console.log(`audio.js: ${Object.keys(checks).length} checks passed`);
})();
