// Runs a DOM test program in node the way the player runs it: dom.js and
// layout.js (with the test probe in its scope) over a stand-in QZN, then
// the test set-up and the program.
// Usage: node node_main.js program.js  (prints the program's results)
'use strict';
const fs = require('fs');
const path = require('path');
const vm = require('vm');
const { joinScript } = require('../../../tools/join_script.js');

const root = path.resolve(__dirname, '../../..');
globalThis.window = globalThis;
globalThis.self = globalThis;
globalThis.QZN = {
  dump: false,
  width: 800,
  height: 600,
  scale: 1,
  log: (...values) => process.stdout.write(values.join(' ') + '\n'),
  c2d() {},
  measure() { return undefined; },
  c2dGet(id, x, y, w, h) { return new Uint8Array(Math.max(0, w * h * 4)); },
  c2dPng() { return ''; },
  pointerLock() {},
  dropCanvas() {},
};
// The player's own console functions (prelude.js), which dom.js reports through.
globalThis.__playerConsole = {
  log: (...values) => QZN.log(...values),
  warn: (...values) => QZN.log('warn:', ...values),
  error: (...values) => QZN.log('error:', ...values),
};
// node's own DOM-like globals would shadow what the tests look for.
for (const name of ['Event', 'EventTarget', 'CustomEvent', 'DOMException']) delete globalThis[name];

const run = (file) => vm.runInThisContext(fs.readFileSync(file, 'utf8'), { filename: file });
vm.runInThisContext(joinScript(path.join(root, 'js/dom')), { filename: 'dom.js' });
const layout = joinScript(path.join(root, 'js/layout'));
const end = layout.lastIndexOf('})();');
const probe = fs.readFileSync(path.join(__dirname, 'layout_probe.js'), 'utf8');
vm.runInThisContext(layout.slice(0, end) + probe + layout.slice(end), { filename: 'layout.js' });
run(path.join(__dirname, 'setup.js'));
run(path.resolve(process.argv[2]));
