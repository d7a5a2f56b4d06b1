// Runs a page in a fresh headless Chromium and answers the JSON that the
// page left as the text of its <pre id="qz-results"> element. For the
// generators of browser reference data; the test suite never runs Chromium.
'use strict';
const fs = require('fs');
const path = require('path');
const { execFileSync } = require('child_process');

// The page script that gives programs `check` and `done` as the player's
// test set-up does, and leaves the results where chromiumResults reads them.
const resultsCollector = `
window.isPlayer = false;
window.__results = {};
window.check = (name, value) => { window.__results[name] = value === undefined ? '(undefined)' : value; };
window.done = () => {
  const pre = document.createElement('pre');
  pre.id = 'qz-results';
  pre.textContent = JSON.stringify(window.__results);
  document.documentElement.replaceChildren(pre);
};`;

// `work` is a scratch folder (it receives Chromium's profile); `page` the
// page's path.
function chromiumResults(work, page) {
  const dom = execFileSync('chromium', [
    '--headless=new', '--no-sandbox', '--disable-gpu', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--no-first-run',
    '--user-data-dir=' + path.join(work, 'profile'), '--virtual-time-budget=2000',
    // The headless window's frame takes 143 pixels of its height: this
    // gives the 800 x 600 viewport that the player's tests run at.
    '--window-size=800,743',
    '--dump-dom', 'file://' + page,
  ], { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] });
  const match = /<pre id="qz-results">([\s\S]*?)<\/pre>/.exec(dom);
  if (!match) throw new Error('no results from ' + page + ':\n' + dom);
  const text = match[1].replace(/&lt;/g, '<').replace(/&gt;/g, '>').replace(/&quot;/g, '"')
    .replace(/&nbsp;/g, '\u00a0').replace(/&amp;/g, '&');
  return JSON.parse(text);
}

module.exports = { chromiumResults, resultsCollector };
