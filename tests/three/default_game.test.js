// The default game runs in the scene writer and draws every kind of record.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { load, records } = require('./harness.js');

const { QZN, runFrame, runGame } = load({ fallback: true });

const BLEND = 16, ADDITIVE = 1024, CAST = 4, VOXEL = 256;

test('the default game draws its town, forest, lamps, sprites, particles and lines', () => {
  runGame('game/three_bench.js');
  const counts = [];
  for (let i = 1; i <= 90; i++) {
    runFrame(i * 1000 / 60);
    counts.push(QZN.head[0]);
  }
  const recs = records(QZN);
  assert.ok(recs.length > 2500, `${recs.length} records`);
  assert.ok(counts.every((n) => n > 1000));
  assert.equal(QZN.head[248], 8);          // nearest lamps in the header
  assert.equal(QZN.head[312], 14);         // all point and spot lamps
  assert.equal(QZN.head[36], 1);           // the sun casts shadows
  assert.equal(QZN.head[307], 3);
  assert.equal(QZN.head[56], 1);           // linear fog
  assert.equal(QZN.head[64], 1);           // ACES filmic
  assert.ok(Math.abs(QZN.head[249] - 0.6) < 1e-6);  // bloom from the composer
  assert.ok(recs.some((r) => (r.flags & (BLEND | ADDITIVE)) === (BLEND | ADDITIVE)));
  assert.ok(recs.some((r) => (r.flags & CAST) && r.tex === 0));
  assert.ok(recs.filter((r) => r.opacity > 0.3 && r.opacity < 0.4).length > 0);  // glass
  assert.ok(!recs.some((r) => r.flags & VOXEL));
  assert.equal(QZN.quits.length, 0);
  // Points and particles are quads of one shared geometry: nothing is resent.
  const before = QZN.geoCalls.length;
  runFrame(91 * 1000 / 60);
  assert.equal(QZN.geoCalls.length, before);
});

test('the camera path is fixed in game time', () => {
  runFrame(5000);
  const a = QZN.head.slice(61, 64);
  runFrame(5000 + 40000);  // one loop later
  const b = QZN.head.slice(61, 64);
  for (let i = 0; i < 3; i++) assert.ok(Math.abs(a[i] - b[i]) < 1e-3);
});
