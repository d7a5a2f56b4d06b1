// Makes the browser references of the DOM test programs: each program runs
// in a fresh headless Chromium page and its checks are written to
// tests/dom/reference/<program>.json. Run by hand when a program changes:
//   node tests/dom/support/make_references.js [program.js ...]
// The test suite only reads the JSON files; it never starts Chromium.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { execFileSync } = require('child_process');

const here = __dirname;
const programs = process.argv.length > 2
  ? process.argv.slice(2).map((p) => path.resolve(p))
  : fs.readdirSync(path.join(here, '../programs')).filter((f) => f.endsWith('.js')).map((f) => path.join(here, '../programs', f));

const collector = `
window.isPlayer = false;
window.__results = {};
window.check = (name, value) => { window.__results[name] = value === undefined ? '(undefined)' : value; };
window.done = () => {
  const pre = document.createElement('pre');
  pre.id = 'qz-results';
  pre.textContent = JSON.stringify(window.__results);
  document.documentElement.replaceChildren(pre);
};`;

for (const program of programs) {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'qz-ref-'));
  fs.writeFileSync(path.join(work, 'collector.js'), collector);
  fs.copyFileSync(program, path.join(work, 'program.js'));
  // Deferred scripts run once the (empty) body exists.
  fs.writeFileSync(path.join(work, 'page.html'),
    '<!DOCTYPE html><html><head><script src="collector.js"></script>' +
    '<script src="program.js" defer></script></head><body></body></html>');
  const dom = execFileSync('chromium', [
    '--headless=new', '--no-sandbox', '--disable-gpu', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--no-first-run',
    '--user-data-dir=' + path.join(work, 'profile'), '--virtual-time-budget=2000',
    // The headless window's frame takes 143 pixels of its height: this
    // gives the 800 x 600 viewport that the player's tests run at.
    '--window-size=800,743',
    '--dump-dom', 'file://' + path.join(work, 'page.html'),
  ], { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] });
  const match = /<pre id="qz-results">([\s\S]*?)<\/pre>/.exec(dom);
  if (!match) throw new Error('no results from ' + program + ':\n' + dom);
  const text = match[1].replace(/&lt;/g, '<').replace(/&gt;/g, '>').replace(/&quot;/g, '"').replace(/&nbsp;/g, '\u00a0').replace(/&amp;/g, '&');
  const results = JSON.parse(text);
  const out = path.join(here, '../reference', path.basename(program, '.js') + '.json');
  fs.writeFileSync(out, JSON.stringify(results, null, 2) + '\n');
  fs.rmSync(work, { recursive: true, force: true });
  console.log('wrote ' + path.relative(process.cwd(), out) + ' (' + Object.keys(results).length + ' checks)');
}
