// Makes the Chromium reference of the layout tests: the boxes of every
// page in tests/layout/pages.js, and the widths that Chromium's canvas
// gives for every text the player's layout measures on those pages, so
// that the player lays them out with the browser's own text widths.
//   node tests/layout/support/make_references.js
// Writes tests/layout/reference/boxes.json. The test suite only reads
// that file; it never starts Chromium.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { execFileSync } = require('child_process');
const { chromiumResults, resultsCollector } = require('../../support/chromium_results.js');

const here = __dirname;
const root = path.resolve(here, '../../..');
const pages = fs.readFileSync(path.join(here, '../pages.js'), 'utf8');
const program = fs.readFileSync(path.join(here, 'measure_boxes.js'), 'utf8');
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'qz-layout-ref-'));

function chromium(scripts) {
  const names = Object.keys(scripts);
  for (const name of names) fs.writeFileSync(path.join(work, name), scripts[name]);
  fs.writeFileSync(path.join(work, 'page.html'),
    '<!DOCTYPE html><html><head><style>body { margin: 0 }</style>' +
    names.map((name, i) => '<script src="' + name + '"' + (i === names.length - 1 ? ' defer' : '') + '></script>').join('') +
    '</head><body></body></html>');
  return chromiumResults(work, path.join(work, 'page.html'));
}

// The texts that the player's layout measures, from a run in node with the
// widths known so far (others measure 6 pixels a character).
function textsOfPlayer(widths) {
  const recorder = `
const asked = [];
const known = ${JSON.stringify(widths)};
QZN.measure = (font, text) => {
  asked.push([font, text]);
  const w = known[font + '\\u0001' + text];
  return w === undefined ? text.length * 6 : w;
};
const reportDone = globalThis.done;
globalThis.done = () => { QZN.log('QZTEXTS ' + JSON.stringify(asked)); reportDone(); };
`;
  fs.writeFileSync(path.join(work, 'player.js'), pages + recorder + program);
  const out = execFileSync('node', [path.join(root, 'tests/dom/support/node_main.js'), path.join(work, 'player.js')], { encoding: 'utf8' });
  const line = out.split('\n').find((l) => l.startsWith('QZTEXTS '));
  if (!line) throw new Error('no texts from the player run:\n' + out);
  return JSON.parse(line.slice('QZTEXTS '.length));
}

// Widths are measured until the player asks for no new text: line breaks
// depend on the widths, and so do the texts measured.
const widths = {};
for (let round = 0; round < 6; round++) {
  const fresh = textsOfPlayer(widths).filter(([font, text]) => widths[font + '\u0001' + text] === undefined);
  if (!fresh.length) break;
  const measured = chromium({
    'report.js': resultsCollector,
    'measure.js': `(() => {
      const ctx = document.createElement('canvas').getContext('2d');
      const widths = {};
      for (const [font, text] of ${JSON.stringify(fresh)}) {
        ctx.font = font;
        widths[font + '\\u0001' + text] = ctx.measureText(text).width;
      }
      check('widths', widths);
      done();
    })();`,
  }).widths;
  Object.assign(widths, measured);
}

const boxes = chromium({ 'report.js': resultsCollector, 'pages.js': pages, 'program.js': program }).boxes;
const sorted = {};
for (const key of Object.keys(widths).sort()) sorted[key] = widths[key];
const outFile = path.join(here, '../reference/boxes.json');
fs.writeFileSync(outFile, JSON.stringify({ boxes, widths: sorted }, null, 1) + '\n');
fs.rmSync(work, { recursive: true, force: true });
console.log('wrote ' + path.relative(process.cwd(), outFile) + ' (' + Object.keys(boxes).length + ' pages, ' +
  Object.keys(sorted).length + ' widths)');
