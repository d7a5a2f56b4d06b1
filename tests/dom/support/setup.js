// Test set-up after the player's scripts: what a DOM program needs from the
// environment and a record of what dom.js sends to the natives. The same
// programs run in Chromium, where `check` and `done` come from the
// reference generator instead.
(function () {
  'use strict';
  const G = globalThis;
  if (typeof G.performance === 'undefined') {
    const start = Date.now();
    G.performance = { now: () => Date.now() - start };
  }
  if (G.innerWidth === undefined) G.innerWidth = 800;
  if (G.innerHeight === undefined) G.innerHeight = 600;
  if (G.devicePixelRatio === undefined) G.devicePixelRatio = 1;

  // Every error line of the game log: the program's console.error calls
  // and the player's own reports (a listener's exception, for one).
  const errors = [];
  const log = QZN.log;
  QZN.log = function (...values) {
    if (values[0] === 'error:') errors.push(values.slice(1).map(String).join(' '));
    return log.apply(QZN, values);
  };

  // Every c2d call and every text measured, in call order.
  const sent = [];
  const measured = [];
  const wrap = (name, record, answer) => {
    const original = QZN[name];
    QZN[name] = function (...args) {
      record(args);
      const result = typeof original === 'function' ? original.apply(QZN, args) : undefined;
      return answer ? answer(args, result) : result;
    };
  };
  wrap('c2d', (args) => sent.push([args[0], args[1], args[2], args[3]]));
  wrap('measure', (args) => measured.push(args[1]), (args, result) => (typeof result === 'number' ? result : args[1].length * 6));
  wrap('c2dPng', () => {}, (args, result) => result || 'data:image/png;base64,AAAA');
  wrap('c2dGet', () => {}, (args, result) => (result instanceof Uint8Array ? result : new Uint8Array(Math.max(0, args[3] * args[4] * 4))));
  wrap('pointerLock', () => {});
  wrap('dropCanvas', () => {});

  const results = {};
  G.__qzTest = { sent, measured, errors, results };
  G.check = (name, value) => { results[name] = value === undefined ? '(undefined)' : value; };
  G.isPlayer = true;
  G.done = () => QZN.log('QZTEST ' + JSON.stringify(results));
})();
