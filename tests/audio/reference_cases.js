// Graphs rendered both by Chromium's OfflineAudioContext and by the player's
// audio engine (through audio.js). Each build function is self-contained:
// it is run as is in both places, given only the context. Times are exact
// binary fractions of a second so that events fall on the same frames.

'use strict';

// Looping buffer of ones: its gain node's output is the gain itself.
function onesThroughGain(ctx) {
  const ones = ctx.createBuffer(1, 128, ctx.sampleRate);
  ones.getChannelData(0).fill(1);
  const source = ctx.createBufferSource();
  source.buffer = ones;
  source.loop = true;
  const gain = ctx.createGain();
  source.connect(gain);
  gain.connect(ctx.destination);
  source.start(0);
  return gain.gain;
}

function noiseThroughFilter(ctx, type, frequency, q, gain) {
  const noise = ctx.createBuffer(1, 512, ctx.sampleRate);
  const data = noise.getChannelData(0);
  let seed = 12345;
  for (let i = 0; i < data.length; i++) {
    seed = (seed * 1103515245 + 12345) % 2147483648;
    data[i] = (seed / 2147483648) * 0.6 - 0.3;
  }
  const source = ctx.createBufferSource();
  source.buffer = noise;
  source.loop = true;
  const filter = ctx.createBiquadFilter();
  filter.type = type;
  filter.frequency.value = frequency;
  filter.Q.value = q;
  filter.gain.value = gain;
  source.connect(filter);
  filter.connect(ctx.destination);
  source.start(0);
}

function rampBuffer(ctx, rate, loop, offset) {
  const buffer = ctx.createBuffer(1, 400, ctx.sampleRate);
  const data = buffer.getChannelData(0);
  for (let i = 0; i < data.length; i++) data[i] = Math.sin(i * 0.05) * 0.5 + (i % 7) * 0.03;
  const source = ctx.createBufferSource();
  source.buffer = buffer;
  source.loop = loop;
  source.playbackRate.value = rate;
  source.connect(ctx.destination);
  source.start(0, offset);
}

const cases = [
  { name: 'sine', lead: 1, build: (ctx) => {
      const osc = ctx.createOscillator();
      osc.frequency.value = 440;
      osc.connect(ctx.destination);
      osc.start(0);
    } },
  { name: 'gain_set', build: (ctx) => {
      const g = onesThroughGain(ctx);
      g.setValueAtTime(0.5, 0.015625);
      g.setValueAtTime(0.25, 0.0625);
      g.setValueAtTime(-0.75, 0.125);
    } },
  { name: 'gain_linear', build: (ctx) => {
      const g = onesThroughGain(ctx);
      g.setValueAtTime(0, 0);
      g.linearRampToValueAtTime(1, 0.0625);
      g.linearRampToValueAtTime(0.2, 0.1875);
    } },
  { name: 'gain_exponential', build: (ctx) => {
      const g = onesThroughGain(ctx);
      g.setValueAtTime(0.01, 0);
      g.exponentialRampToValueAtTime(1, 0.0625);
      g.exponentialRampToValueAtTime(0.1, 0.1875);
    } },
  { name: 'gain_target', build: (ctx) => {
      const g = onesThroughGain(ctx);
      g.setValueAtTime(1, 0);
      g.setTargetAtTime(0.1, 0.03125, 0.02);
    } },
  { name: 'gain_curve', build: (ctx) => {
      const g = onesThroughGain(ctx);
      g.setValueCurveAtTime(new Float32Array([0, 1, 0.5, 0.75, 0.25]), 0.015625, 0.125);
    } },
  { name: 'biquad_lowpass', build: (ctx) => noiseThroughFilter(ctx, 'lowpass', 1000, 3, 0) },
  { name: 'biquad_highpass', build: (ctx) => noiseThroughFilter(ctx, 'highpass', 1500, 6, 0) },
  { name: 'biquad_bandpass', build: (ctx) => noiseThroughFilter(ctx, 'bandpass', 1200, 2, 0) },
  { name: 'biquad_notch', build: (ctx) => noiseThroughFilter(ctx, 'notch', 900, 1.5, 0) },
  { name: 'biquad_peaking', build: (ctx) => noiseThroughFilter(ctx, 'peaking', 1100, 1.2, 6) },
  { name: 'buffer_rate_half_loop', build: (ctx) => rampBuffer(ctx, 0.5, true, 0) },
  { name: 'buffer_rate_one_offset', build: (ctx) => rampBuffer(ctx, 1, false, 0.015625) },
  { name: 'buffer_rate_two_loop_offset', build: (ctx) => rampBuffer(ctx, 2, true, 0.015625) },
];

const helpers = [onesThroughGain, noiseThroughFilter, rampBuffer];

module.exports = { cases, helpers, sampleRate: 8000, frames: 2048 };
