// Makes the browser reference of canvas text widths: in every group of
// text_width_cases.json each font × text is measured with measureText in a headless Chromium
// on this machine's fonts and written to reference/text_widths.json. Run by
// hand when the cases change (with the fonts that tools/setup.sh installs):
//   node tests/canvas/make_text_references.js
// The test suite only reads the JSON file; it never starts Chromium.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { chromiumResults } = require('../support/chromium_results.js');

const cases = JSON.parse(fs.readFileSync(path.join(__dirname, 'text_width_cases.json'), 'utf8'));

const page = `<!DOCTYPE html><html><head><meta charset="utf-8"></head><body><script>
const cases = ${JSON.stringify(cases)};
const ctx = document.createElement('canvas').getContext('2d');
const rows = [];
for (const group of cases.groups) {
  for (const font of group.fonts) {
    for (const text of group.texts) {
      ctx.font = font;
      rows.push({ font, text, width: ctx.measureText(text).width, tolerance_em: group.tolerance_em });
    }
  }
}
const pre = document.createElement('pre');
pre.id = 'qz-results';
pre.textContent = JSON.stringify(rows);
document.documentElement.replaceChildren(pre);
</script></body></html>`;

const work = fs.mkdtempSync(path.join(os.tmpdir(), 'qz-text-ref-'));
fs.writeFileSync(path.join(work, 'page.html'), page);
const rows = chromiumResults(work, path.join(work, 'page.html'));
fs.rmSync(work, { recursive: true, force: true });
const out = path.join(__dirname, 'reference', 'text_widths.json');
fs.writeFileSync(out, JSON.stringify(rows, null, 1) + '\n');
console.log('wrote ' + path.relative(process.cwd(), out) + ' (' + rows.length + ' widths)');
