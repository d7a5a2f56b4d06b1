// Makes the browser references of the DOM test programs: each program runs
// in a fresh headless Chromium page and its checks are written to
// tests/dom/reference/<program>.json. Run by hand when a program changes:
//   node tests/dom/support/make_references.js [program.js ...]
// The test suite only reads the JSON files; it never starts Chromium.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { chromiumResults, resultsCollector } = require('../../support/chromium_results.js');

const here = __dirname;
const programs = process.argv.length > 2
  ? process.argv.slice(2).map((p) => path.resolve(p))
  : fs.readdirSync(path.join(here, '../programs')).filter((f) => f.endsWith('.js')).map((f) => path.join(here, '../programs', f));

for (const program of programs) {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'qz-ref-'));
  fs.writeFileSync(path.join(work, 'collector.js'), resultsCollector);
  fs.copyFileSync(program, path.join(work, 'program.js'));
  // Deferred scripts run once the (empty) body exists.
  fs.writeFileSync(path.join(work, 'page.html'),
    '<!DOCTYPE html><html><head><script src="collector.js"></script>' +
    '<script src="program.js" defer></script></head><body></body></html>');
  const results = chromiumResults(work, path.join(work, 'page.html'));
  const out = path.join(here, '../reference', path.basename(program, '.js') + '.json');
  fs.writeFileSync(out, JSON.stringify(results, null, 2) + '\n');
  fs.rmSync(work, { recursive: true, force: true });
  console.log('wrote ' + path.relative(process.cwd(), out) + ' (' + Object.keys(results).length + ' checks)');
}
