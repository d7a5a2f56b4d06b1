// Web Audio front end: what the game engine uses of the Web Audio interface
// (generator, volume, filter, ready sound, panorama and spatial sound). The
// objects live here as in a browser; every change that matters for the sound
// becomes a command in a queue, and once per frame __flushAudio sends the
// queue to the audio thread as one JSON batch through QZN.audio, sends the
// listener when it has moved, and fires onended for the sources that the
// audio thread reports as finished. Nodes the native side does not render
// (compressor, delay, wave shaper, analyser, convolver) pass sound through.

(function () {
  'use strict';

  // --- Script state ---------------------------------------------------------

  let commands = [];
  let nextNodeId = 1;
  let nextBufferId = 1;
  let lastListenerText = '';
  let currentContext = null;

  // Sources from start until the audio thread reports their end. A source
  // with an onended handler is held; one without is only watched, so that a
  // source the game dropped (and its buffer) can be collected even if it
  // never ends, as without an output device.
  const playing = new Map();
  const canWatch = typeof WeakRef === 'function';

  function trackPlaying(node) {
    const held = node._onended || !canWatch ? node : new WeakRef(node);
    playing.set(node._id, held);
  }

  function playingNode(id) {
    const held = playing.get(id);
    return canWatch && held instanceof WeakRef ? held.deref() : held;
  }

  function queue(command) {
    commands.push(command);
  }

  // Taken before any game runs, so that decoding settles its promises and
  // calls back in the same way whatever the game does to the globals
  // (queueMicrotask is the prelude's; tools that run this script alone to
  // record its commands have none and decode nothing).
  const EnginePromise = Promise;
  const later = globalThis.queueMicrotask;

  // Unary plus, with NaN sent as 0.
  function num(value) {
    const n = +value;
    return n !== n ? 0 : n;
  }

  // Objects the script no longer holds are released on the audio thread:
  // a node may then be collected once nothing feeds it, a buffer once no
  // source plays it.
  const makeRegistry = (release) =>
    typeof FinalizationRegistry === 'function' ? new FinalizationRegistry(release) : null;
  const nodeRegistry = makeRegistry((id) => {
    queue(['x', id]);
    playing.delete(id);
  });
  const bufferRegistry = makeRegistry((record) => {
    if (record.id !== 0) queue(['xb', record.id]);
  });

  // --- Parameters -----------------------------------------------------------

  class AudioParam {
    constructor(nodeId, name, defaultValue) {
      this._node = nodeId;
      this._name = name;
      this._value = defaultValue;
      this.defaultValue = defaultValue;
      this.minValue = -3.4e38;
      this.maxValue = 3.4e38;
    }

    get value() {
      return this._value;
    }

    set value(v) {
      const n = +v;
      queue(['p', this._node, this._name, 'now', n, 0, 0]);
      this._value = n;
    }

    _schedule(op, v, t, c) {
      const value = num(v);
      queue(['p', this._node, this._name, op, value, num(t), num(c)]);
      this._value = value;
      return this;
    }

    setValueAtTime(v, t) {
      return this._schedule('set', v, t, 0);
    }

    linearRampToValueAtTime(v, t) {
      return this._schedule('lin', v, t, 0);
    }

    exponentialRampToValueAtTime(v, t) {
      return this._schedule('exp', v, t, 0);
    }

    setTargetAtTime(v, t, c) {
      return this._schedule('tgt', v, t, c);
    }

    cancelScheduledValues(t) {
      queue(['p', this._node, this._name, 'cancel', 0, num(t), 0]);
      return this;
    }

    cancelAndHoldAtTime(t) {
      return this.cancelScheduledValues(t);
    }

    // The curve becomes a set of its first value and linear ramps through
    // the others, evenly spread over the duration.
    setValueCurveAtTime(values, t, d) {
      const n = values.length;
      for (let i = 0; i < n; i++) {
        const time = t + (d * i) / Math.max(1, n - 1);
        queue(['p', this._node, this._name, i === 0 ? 'set' : 'lin', +values[i], time, 0]);
      }
      return this;
    }
  }

  // A parameter the native node does not have: its commands go nowhere.
  function detachedParam() {
    return new AudioParam(-1, 'x', 0);
  }

  // --- Nodes ----------------------------------------------------------------

  class AudioNode {
    constructor(context, kind) {
      this.context = context;
      this._id = nextNodeId++;
      this.numberOfInputs = 1;
      this.numberOfOutputs = 1;
      this.channelCount = 2;
      this._onended = null;
      queue(['n', this._id, kind, {}]);
      if (nodeRegistry) nodeRegistry.register(this, this._id);
    }

    get onended() {
      return this._onended;
    }

    set onended(handler) {
      this._onended = handler;
      if (playing.has(this._id)) trackPlaying(this);
    }

    connect(destination) {
      if (destination instanceof AudioParam) return destination;
      if (destination && typeof destination._id === 'number') {
        queue(['c', this._id, destination._id]);
      }
      return destination;
    }

    disconnect(destination) {
      if (destination && typeof destination._id === 'number') {
        queue(['dd', this._id, destination._id]);
      } else {
        queue(['d', this._id]);
      }
    }

    addEventListener(type, listener) {
      if (type === 'ended') this.onended = listener;
    }

    removeEventListener() {}
  }

  function defineParams(node, params) {
    for (const [scriptName, nativeName, value] of params) {
      node[scriptName] = new AudioParam(node._id, nativeName, value);
    }
  }

  // Option properties: reading gives the stored value or the default;
  // writing stores it and tells the audio thread.
  function defineOptions(proto, options) {
    for (const [name, fallback] of options) {
      Object.defineProperty(proto, name, {
        get() {
          const stored = this._options && this._options[name];
          return stored === undefined ? fallback : stored;
        },
        set(value) {
          if (!this._options) this._options = {};
          this._options[name] = value;
          queue(['o', this._id, name, value]);
        },
        configurable: true,
      });
    }
  }

  // Sources: start and stop, with onended once the audio thread reports
  // the end.
  const sourceMethods = {
    start(when, offset, duration) {
      trackPlaying(this);
      const at = num(when);
      queue(['st', this._id, at, num(offset)]);
      if (+duration > 0) {
        queue(['sp', this._id, (at === 0 ? QZN.audioTime() : at) + +duration]);
      }
    },
    stop(when) {
      queue(['sp', this._id, when === undefined ? 0 : when]);
    },
  };

  class OscillatorNode extends AudioNode {
    constructor(context) {
      super(context, 'osc');
      defineParams(this, [
        ['frequency', 'frequency', 440],
        ['detune', 'detune', 0],
      ]);
    }
  }
  defineOptions(OscillatorNode.prototype, [['type', 'sine']]);
  Object.assign(OscillatorNode.prototype, sourceMethods);

  class GainNode extends AudioNode {
    constructor(context) {
      super(context, 'gain');
      defineParams(this, [['gain', 'gain', 1]]);
    }
  }

  class BiquadFilterNode extends AudioNode {
    constructor(context) {
      super(context, 'biquad');
      defineParams(this, [
        ['frequency', 'frequency', 350],
        ['Q', 'Q', 1],
        ['gain', 'gain', 0],
        ['detune', 'detune', 0],
      ]);
    }
  }
  defineOptions(BiquadFilterNode.prototype, [['type', 'lowpass']]);

  class AudioBufferSourceNode extends AudioNode {
    constructor(context) {
      super(context, 'buf');
      defineParams(this, [
        ['playbackRate', 'playbackRate', 1],
        ['detune', 'detune', 0],
      ]);
      this._buffer = null;
    }

    get buffer() {
      return this._buffer;
    }

    set buffer(buffer) {
      this._buffer = buffer;
      if (buffer !== null && buffer !== undefined) {
        registerBuffer(buffer);
        queue(['o', this._id, 'buffer', buffer._record.id]);
      }
    }
  }
  defineOptions(AudioBufferSourceNode.prototype, [['loop', false]]);
  Object.assign(AudioBufferSourceNode.prototype, sourceMethods);

  class StereoPannerNode extends AudioNode {
    constructor(context) {
      super(context, 'spanner');
      defineParams(this, [['pan', 'pan', 0]]);
    }
  }

  class PannerNode extends AudioNode {
    constructor(context) {
      super(context, 'panner');
      defineParams(this, [
        ['positionX', 'px', 0],
        ['positionY', 'py', 0],
        ['positionZ', 'pz', 0],
        ['orientationX', 'ox', 1],
        ['orientationY', 'oy', 0],
        ['orientationZ', 'oz', 0],
      ]);
    }

    setPosition(x, y, z) {
      this.positionX.value = x;
      this.positionY.value = y;
      this.positionZ.value = z;
    }

    setOrientation() {}
  }
  defineOptions(PannerNode.prototype, [
    ['panningModel', 'equalpower'],
    ['distanceModel', 'inverse'],
    ['refDistance', 1],
    ['maxDistance', 10000],
    ['rolloffFactor', 1],
    ['coneInnerAngle', 360],
    ['coneOuterAngle', 360],
    ['coneOuterGain', 0],
  ]);

  // Compressor, delay, wave shaper, analyser and convolver: a gain of 1.
  class PassThroughNode extends AudioNode {
    constructor(context) {
      super(context, 'gain');
      defineParams(this, [['gain', 'gain', 1]]);
      for (const name of ['threshold', 'knee', 'ratio', 'attack', 'release', 'delayTime']) {
        this[name] = detachedParam();
      }
    }

    getFloatFrequencyData() {}
    getByteFrequencyData() {}
    getByteTimeDomainData() {}
  }

  // --- Buffers --------------------------------------------------------------

  class AudioBuffer {
    constructor(channels, length, sampleRate) {
      this.numberOfChannels = channels;
      this.length = length;
      this.sampleRate = sampleRate;
      this.duration = length / sampleRate;
      this._data = [];
      for (let c = 0; c < channels; c++) this._data.push(new Float32Array(length));
      // The registered id lives apart from the buffer so that it can be
      // released after the buffer is collected.
      this._record = { id: 0 };
      if (bufferRegistry) bufferRegistry.register(this, this._record);
    }

    getChannelData(c) {
      return this._data[c];
    }

    // New contents are registered again, under a new id, when the buffer is
    // next assigned to a source.
    copyToChannel(source, c, offset) {
      this._data[c].set(source, offset || 0);
      if (this._record.id !== 0) queue(['xb', this._record.id]);
      this._record.id = 0;
    }
  }

  function registerBuffer(buffer) {
    if (buffer._record.id !== 0) return;
    buffer._record.id = nextBufferId++;
    const second = buffer.numberOfChannels > 1 ? buffer._data[1] : null;
    QZN.audioBuf(buffer._record.id, buffer.sampleRate, buffer._data[0], second);
  }

  // The file's bytes as 32-bit words for QZN.audioDecode, which copies a
  // Uint32Array in one piece: a view of the same memory when its offset and
  // length allow one, else a copy padded to whole words.
  function fileWords(bytes) {
    if (bytes.byteOffset % 4 === 0 && bytes.byteLength % 4 === 0) {
      return new Uint32Array(bytes.buffer, bytes.byteOffset, bytes.byteLength / 4);
    }
    const padded = new Uint8Array(Math.ceil(bytes.byteLength / 4) * 4);
    padded.set(bytes);
    return new Uint32Array(padded.buffer);
  }

  function decodedBuffer(data) {
    const bytes = data instanceof ArrayBuffer ? new Uint8Array(data)
      : new Uint8Array(data.buffer, data.byteOffset, data.byteLength);
    const r = QZN.audioDecode(fileWords(bytes), bytes.byteLength);
    if (r === null || r === undefined) {
      throw new Error('decodeAudioData: unsupported or broken audio file');
    }
    const buffer = new AudioBuffer(0, r[2], r[0]);
    buffer.numberOfChannels = r[1];
    buffer.duration = r[2] / r[0];
    for (let c = 0; c < r[1]; c++) {
      const channel = QZN.audioDecoded(c);
      buffer._data.push(new Float32Array(channel.buffer, channel.byteOffset, channel.byteLength / 4));
    }
    return buffer;
  }

  // --- Listener -------------------------------------------------------------

  class ListenerValue {
    constructor(value) {
      this._value = value;
    }

    get value() {
      return this._value;
    }

    set value(v) {
      this._value = +v;
    }

    setValueAtTime(v) {
      this.value = v;
      return this;
    }

    linearRampToValueAtTime(v) {
      this.value = v;
      return this;
    }

    setTargetAtTime(v) {
      this.value = v;
      return this;
    }
  }

  const listenerNames = [
    'positionX', 'positionY', 'positionZ',
    'forwardX', 'forwardY', 'forwardZ',
    'upX', 'upY', 'upZ',
  ];
  const listenerDefaults = [0, 0, 0, 0, 0, -1, 0, 1, 0];

  class AudioListener {
    constructor() {
      listenerNames.forEach((name, i) => {
        this[name] = new ListenerValue(listenerDefaults[i]);
      });
    }

    setPosition(x, y, z) {
      this.positionX._value = x;
      this.positionY._value = y;
      this.positionZ._value = z;
    }

    setOrientation(fx, fy, fz, ux, uy, uz) {
      [fx, fy, fz, ux, uy, uz].forEach((v, i) => {
        this[listenerNames[3 + i]]._value = v;
      });
    }

    _values() {
      return listenerNames.map((name) => this[name]._value);
    }
  }

  // --- Context --------------------------------------------------------------

  class AudioContext {
    constructor() {
      this.sampleRate = QZN.audioRate();
      this.state = 'running';
      const destination = Object.create(AudioNode.prototype);
      destination._id = 0;
      destination.context = this;
      destination.maxChannelCount = 2;
      destination.channelCount = 2;
      destination.numberOfInputs = 1;
      destination.numberOfOutputs = 0;
      this.destination = destination;
      this.listener = new AudioListener();
      this.baseLatency = 0.01;
      this.onstatechange = null;
      currentContext = this;
      globalThis.__audioCtx = this;
    }

    get currentTime() {
      return QZN.audioTime();
    }

    createOscillator() {
      return new OscillatorNode(this);
    }

    createGain() {
      return new GainNode(this);
    }

    createBiquadFilter() {
      return new BiquadFilterNode(this);
    }

    createBufferSource() {
      return new AudioBufferSourceNode(this);
    }

    createStereoPanner() {
      return new StereoPannerNode(this);
    }

    createPanner() {
      return new PannerNode(this);
    }

    createDynamicsCompressor() {
      return new PassThroughNode(this);
    }

    createDelay() {
      return new PassThroughNode(this);
    }

    createWaveShaper() {
      return new PassThroughNode(this);
    }

    createAnalyser() {
      return new PassThroughNode(this);
    }

    createConvolver() {
      return new PassThroughNode(this);
    }

    createBuffer(channels, length, sampleRate) {
      return new AudioBuffer(channels, length, sampleRate);
    }

    // The file is decoded at once, but, as in a browser, the callback and
    // the promise come later (in a microtask), in the order of the calls:
    // a loader that counts its files after each call sees them all. The
    // callbacks' exceptions are reported as any callback's are.
    decodeAudioData(data, ok, fail) {
      let buffer = null;
      let error = null;
      let failed = false;
      try {
        buffer = decodedBuffer(data);
      } catch (e) {
        error = e;
        failed = true;
      }
      return new EnginePromise((resolve, reject) => {
        later(() => {
          if (failed) {
            if (fail) QZN.callback(fail, undefined, error);
            reject(error);
          } else {
            if (ok) QZN.callback(ok, undefined, buffer);
            resolve(buffer);
          }
        });
      });
    }

    resume() {
      return Promise.resolve();
    }

    suspend() {
      return Promise.resolve();
    }

    close() {
      return Promise.resolve();
    }

    addEventListener() {}

    removeEventListener() {}
  }

  // --- Frame flush ----------------------------------------------------------

  function reportEnded() {
    if (typeof QZN.audioEnded !== 'function') return;
    for (const id of QZN.audioEnded()) {
      if (!playing.has(id)) continue;
      const node = playingNode(id);
      playing.delete(id);
      if (node === undefined) continue;
      if (typeof node.onended !== 'function') continue;
      QZN.callback(node.onended, node, { type: 'ended', target: node });
    }
  }

  function __flushAudio() {
    if (currentContext !== null) {
      const values = currentContext.listener._values();
      const text = values.join(',');
      if (text !== lastListenerText) {
        lastListenerText = text;
        queue(['L'].concat(values));
      }
    }
    if (commands.length > 0) {
      const batch = commands;
      commands = [];
      QZN.audio(JSON.stringify(batch));
    }
    reportEnded();
  }

  globalThis.AudioContext = AudioContext;
  globalThis.webkitAudioContext = AudioContext;
  globalThis.OfflineAudioContext = undefined;
  globalThis.AudioParam = AudioParam;
  globalThis.AudioNode = AudioNode;
  globalThis.__flushAudio = __flushAudio;
})();
